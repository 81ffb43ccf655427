/*
 * Runs the platform's font dialog on copies, so a cancelled dialog leaves the caller's font and
 * colour untouched.
 */
#include "pages/display/PageFont.h"

#include "platform/DesktopServices.h"

bool ChooseDisplayFont(qx::LogFont& font, qx::COLORREF& colour)
{
    qx::FontChoice choice{font, colour};
    if (!qx::Desktop().ChooseFont(choice))
        return false;
    if (choice.font.face.empty())
        choice.font.face = font.face;
    font = choice.font;
    colour = choice.colour;
    return true;
}
