// System colours of the desktop (window, text, selection, 3D edges); the Qt
// backend reads them from the palette, the headless one uses fixed values.
#pragma once

#include "platform/Colour.h"

namespace qx {

enum class SysColour {
    Window,
    WindowText,
    Highlight,
    HighlightText,
    ButtonFace,
    ButtonText,
    ButtonShadow,
    ButtonDarkShadow,
    ButtonHighlight,
    ButtonLight,
    GrayText,
};

// The colour of the current desktop (qx::Desktop()).
COLORREF GetSysColour(SysColour which);
// The fixed values used where no desktop supplies its own.
COLORREF DefaultSysColour(SysColour which);

}  // namespace qx
