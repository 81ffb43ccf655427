// What the two axis pages share: the displayed range, exchanged with its
// Min and Max edits within -1e38 .. 1e38, and the label font with its button.
#pragma once

#include "platform/Colour.h"
#include "platform/LogFont.h"
#include "platform/PropertyPage.h"

#include <string>

class CAxisPage : public qx::CPropertyPage {
public:
    void GetLabelFont(qx::LogFont& font, qx::COLORREF& colour) const;
    void SetLabelFont(const qx::LogFont& font, qx::COLORREF colour);

    double m_min = 0.0;
    double m_max = 0.0;

protected:
    CAxisPage(int template_id, std::string caption) : CPropertyPage(template_id, std::move(caption)) {}
    void ExchangeRange(qx::CDataExchange& dx, int min_id, int max_id);
    // The font dialog on the label font; OK marks the page modified.
    void BindFontButton(int id);

    qx::LogFont m_label_font;
    qx::COLORREF m_label_colour = 0;
};
