/*
 * Holds the range exchange and label font handling shared by the axis pages. A derived page calls
 * ExchangeRange and BindFontButton with its own control ids.
 */
#include "pages/display/AxisPage.h"

#include "pages/display/PageFont.h"
#include "platform/DataExchange.h"

void CAxisPage::GetLabelFont(qx::LogFont& font, qx::COLORREF& colour) const
{
    font = m_label_font;
    colour = m_label_colour;
}

void CAxisPage::SetLabelFont(const qx::LogFont& font, qx::COLORREF colour)
{
    m_label_font = font;
    m_label_colour = colour;
}

void CAxisPage::ExchangeRange(qx::CDataExchange& dx, int min_id, int max_id)
{
    // Each limit check follows its own transfer, so it tests the value just read.
    qx::DDX_Text(dx, min_id, m_min);
    qx::DDV_MinMaxDouble(dx, m_min, -1e38, 1e38);
    qx::DDX_Text(dx, max_id, m_max);
    qx::DDV_MinMaxDouble(dx, m_max, -1e38, 1e38);
}

void CAxisPage::BindFontButton(int id)
{
    OnClicked(id, [this] {
        if (ChooseDisplayFont(m_label_font, m_label_colour))
            SetModified();
    });
}
