/*
 * Translates Qt key codes by range where both sets run in step, and by a table search for the
 * rest. Modifiers are converted separately, so a key's code alone does not tell whether Shift was
 * held.
 */
#include "platform/qt/QtKeys.h"

namespace qx::qt {
namespace {

struct KeyPair {
    int qt;
    int vk;
};

// Several Qt keys may share a virtual key: Backtab becomes VK_TAB, and Return and Enter both
// become VK_RETURN.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},  {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},      {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},   {Qt::Key_PageDown, VK_NEXT},  {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},      {Qt::Key_Left, VK_LEFT},      {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},      {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},  {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},
    {Qt::Key_Minus, VK_SUBTRACT}, {Qt::Key_Slash, VK_DIVIDE},   {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
};

}  // namespace

int ToVirtualKey(int qt_key)
{
    // Relies on both sets numbering F1 to F12 consecutively: Key_F5 is 4 past Key_F1, giving VK_F1
    // + 4.
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F12)
        return VK_F1 + (qt_key - Qt::Key_F1);
    if ((qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) || (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9))
        return qt_key;  // the same codes as the characters
    for (const KeyPair& k : kKeys)
        if (k.qt == qt_key)
            return k.vk;
    return 0;
}

Modifiers ToModifiers(Qt::KeyboardModifiers modifiers)
{
    // The values are positional: Shift, Control, Alt. Other Qt modifiers, such as Meta, are
    // dropped.
    return Modifiers{(modifiers & Qt::ShiftModifier) != 0, (modifiers & Qt::ControlModifier) != 0,
                     (modifiers & Qt::AltModifier) != 0};
}

}  // namespace qx::qt
