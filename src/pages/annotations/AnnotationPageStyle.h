// The font and colour a page of the annotation sheet writes into the
// commands it composes, and the font button that changes them.
#pragma once

#include "platform/Colour.h"
#include "platform/Geometry.h"
#include "platform/LogFont.h"

#include <string>

// The size of the sheet's pages, dialog units.
inline constexpr qx::CSize kAnnotationPageSize{320, 245};

struct AnnotationPageStyle {
    qx::LogFont font;
    qx::COLORREF colour = 0;

    // Times New Roman, 14 points in the view's units (-35 in the metric
    // units, -14 in the English ones), the application's default colour.
    static AnnotationPageStyle Initial();
    // Runs the font dialog on the style; true after OK.
    bool Choose();
    // Appends the colour and the font tokens to `command`.
    void Append(std::string& command, int vertical) const;
};
