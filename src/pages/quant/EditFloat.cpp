/*
 * Turns key presses in a cell's edit control into calls on the owning table, and reports whether
 * each key was consumed.
 */
#include "pages/quant/EditFloat.h"

#include "platform/ChildEdit.h"
#include "platform/Keys.h"

void CEditFloat::Attach(qx::CChildEdit& edit)
{
    // The handler keeps this object's pointer and a reference to the edit, so both must outlive
    // its use.
    edit.on_key = [this, &edit](int key, qx::Modifiers modifiers) { return OnKey(edit, key, modifiers); };
}

bool CEditFloat::OnKey(qx::CChildEdit& edit, int key, const qx::Modifiers& modifiers)
{
    switch (key) {
    case qx::VK_RETURN:
        if (m_owner != nullptr)
            m_owner->StoreEditorText();
        return true;
    case qx::VK_ESCAPE:
        return true;
    case qx::VK_TAB:
        if (m_owner != nullptr && (m_owner_kind == kComponentTable || m_owner_kind == kRegionsTable))
            m_owner->MoveToNextColumn();
        return true;
    default:
        break;
    }
    if (key == 'A' && modifiers.ctrl) {
        edit.SetSel(0, -1);
        return true;
    }
    return false;
}
