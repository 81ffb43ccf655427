/*
 * Supplies the starting font and colour of the annotation pages and writes them as command tokens.
 */
#include "pages/annotations/AnnotationPageStyle.h"

#include "annotations/Annotate.h"
#include "pages/display/PageFont.h"
#include "platform/DesktopServices.h"
#include "settings/DisplaySettings.h"

#include <cmath>

AnnotationPageStyle AnnotationPageStyle::Initial()
{
    AnnotationPageStyle style;
    const CDisplaySettings* settings = GetDisplaySettings();
    const double factor = settings ? settings->GetFontUnitFactor() : 2.54;
    // Truncation is towards zero: -14 x 2.54 = -35.56 gives -35. The metric factor also serves
    // when there are no settings.
    style.font.height = static_cast<int>(std::trunc(-14.0 * factor));
    style.font.face = "Times New Roman";
    style.font.out_precision = 4;
    style.font.clip_precision = 0;
    style.font.quality = 2;
    style.font.pitch_and_family = 18;
    style.colour = settings ? settings->m_default_font_colour : qx::RGB(0, 0, 0);
    return style;
}

// Without a desktop the dialog is not opened, the style stays unchanged and the result is false.
bool AnnotationPageStyle::Choose() { return qx::HasDesktop() && ChooseDisplayFont(font, colour); }

void AnnotationPageStyle::Append(std::string& command, int vertical) const
{
    CAnnotate::AppendRGB(command, colour);
    CAnnotate::AppendFont(command, font, vertical != 0);
}
