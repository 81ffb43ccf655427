// The font buttons of the display pages: the platform's font dialog with
// effects, started on a font and its colour.
#pragma once

#include "platform/Colour.h"
#include "platform/LogFont.h"

// True after OK: `font` and `colour` hold the choice. A choice without a
// face name keeps the face the dialog started on.
bool ChooseDisplayFont(qx::LogFont& font, qx::COLORREF& colour);
