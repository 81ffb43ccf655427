/*
 * Answers colour queries in two ways: GetSysColour asks the current desktop each time, while
 * DefaultSysColour reads a fixed table and needs no desktop.
 */
#include "platform/SysColours.h"

#include "platform/DesktopServices.h"

namespace qx {

COLORREF GetSysColour(SysColour which)
{
    return Desktop().GetSysColour(which);
}

COLORREF DefaultSysColour(SysColour which)
{
    switch (which) {
    case SysColour::Window: return RGB(255, 255, 255);
    case SysColour::WindowText: return RGB(0, 0, 0);
    case SysColour::Highlight: return RGB(0, 120, 215);
    case SysColour::HighlightText: return RGB(255, 255, 255);
    case SysColour::ButtonFace: return RGB(240, 240, 240);
    case SysColour::ButtonText: return RGB(0, 0, 0);
    case SysColour::ButtonShadow: return RGB(160, 160, 160);
    case SysColour::ButtonDarkShadow: return RGB(105, 105, 105);
    case SysColour::ButtonHighlight: return RGB(255, 255, 255);
    case SysColour::ButtonLight: return RGB(227, 227, 227);
    case SysColour::GrayText: return RGB(109, 109, 109);
    }
    // Reached only by a value outside the enumerators. With no default label, compilers can warn
    // when a new enumerator lacks a case.
    return RGB(0, 0, 0);
}

}  // namespace qx
