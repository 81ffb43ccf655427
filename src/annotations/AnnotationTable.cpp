/*
 * Lays out annotation tables column by column on a draw context, for drawers that supply
 * ready-made text. The constructor checks the command's kind, reads its style and selects colour
 * and font; unless that succeeds the table stays closed and its drawing methods do nothing. The
 * name column must come first, because each further column is placed from the left edge and width
 * that the previous one left behind. Rows go down from the anchor by one font height each, with
 * the header as row 0. The destructor gives the context its old state back, so the context must
 * outlive the table.
 */
#include "annotations/AnnotationTable.h"

#include "annotations/Annotate.h"
#include "geometry/BlockTransform.h"
#include "platform/StringUtil.h"
#include "settings/Settings.h"

#include <algorithm>

namespace {

// DT_NOPREFIX keeps an ampersand in a label as it is, and DT_NOCLIP lets a header wider than its
// column run over the edges instead of being cut.
constexpr unsigned kCellFlags = qx::DT_SINGLELINE | qx::DT_VCENTER | qx::DT_NOCLIP | qx::DT_NOPREFIX;

}  // namespace

CAnnotationTable::CAnnotationTable(const std::string& command, const char* kind, const CTransform& transform,
                                   qx::CDrawContext* dc)
    : m_dc(dc), m_command(qx::TrimLeft(command))
{
    if (!dc || m_command.rfind(kind, 0) != 0)
        return;
    m_markup = Has("v2315");
    // The style is parsed from a copy because m_command must stay whole for the later Has and
    // Shows queries.
    std::string style = m_command;
    int vertical = 0;
    if (!CAnnotate::ParseStyle(style, transform, m_colour, m_font, m_x, m_y, vertical))
        return;
    m_open = true;
    m_old_colour = dc->SetTextColor(m_colour);
    m_old_mode = dc->SetBkMode(qx::BkMode::Transparent);
    qx::LogFont scaled = m_font;
    CAnnotate::CreateScaledFont(scaled);
    m_old_font = dc->SelectFont(scaled);
    // Read after the scaled font is selected, since this height serves as both the row step and
    // the gap between columns.
    m_h = dc->GetTextMetrics().height;
    m_left = m_x;
}

CAnnotationTable::~CAnnotationTable()
{
    if (!m_open)
        return;
    m_dc->SetBkMode(m_old_mode);
    m_dc->SetTextColor(m_old_colour);
    m_dc->SelectFont(m_old_font);
}

bool CAnnotationTable::Has(const char* word) const { return m_command.find(word) != std::string::npos; }

bool CAnnotationTable::Shows(const char* word) const
{
    const std::string_view w(word);
    // Any word that does not begin with "In" is treated as a hiding switch, so its absence shows
    // the column.
    return w.substr(0, 2) == "In" ? Has(word) : !Has(word);
}

int CAnnotationTable::Decimals(int (CDecimalSettings::*get)() const)
{
    const CSettings* settings = GetSettings();
    return settings ? (settings->*get)() : -1;
}

std::string CAnnotationTable::Number(double value, int decimals)
{
    // The format is built first: 3 decimals give "%.3lf", which prints 1.23456 as 1.235. Values
    // outside 0 to 8, such as the -1 from Decimals, take the two-decimal form.
    if (decimals >= 0 && decimals <= 8)
        return qx::Format(qx::Format("%%.%dlf", decimals).c_str(), value);
    return qx::Format("%.2lf", value);
}

void CAnnotationTable::Cell(const std::string& text, int left, int width, int row, unsigned align)
{
    // Top and bottom fall as the row grows: with the anchor at 400 and a height of 20, row 2 spans
    // 360 to 340.
    qx::CRect r(left, m_y - row * m_h, left + width, m_y - (row + 1) * m_h);
    m_dc->DrawText(text, r, kCellFlags | align);
}

void CAnnotationTable::HeaderText(const std::string& text)
{
    if (m_open)
        Cell(text, m_left, m_dc->GetTextExtent(text).cx, 0, qx::DT_LEFT);
}

void CAnnotationTable::NameColumn(const std::vector<std::string>& labels, bool draw_header,
                                  const std::vector<qx::COLORREF>* colours)
{
    // "Name" counts towards the width even when it is not drawn, so the column is at least that
    // wide.
    TextColumn(draw_header ? "Name" : "", "Name", labels, colours, false, true);
}

void CAnnotationTable::TextColumn(const std::string& header, const std::string& counted,
                                  const std::vector<std::string>& labels, const std::vector<qx::COLORREF>* colours,
                                  bool after, bool markup)
{
    if (!m_open)
        return;
    const bool as_markup = markup && m_markup;
    m_left = after ? m_left + m_width + m_h : m_x;
    m_width = m_dc->GetTextExtent(counted).cx;
    for (const std::string& label : labels) {
        // Markup is stripped before measuring, or its codes would widen the column without being
        // seen.
        std::string measured = label;
        if (as_markup)
            CAnnotate::StripMarkup(measured);
        if (!label.empty())
            m_width = std::max(m_width, m_dc->GetTextExtent(measured).cx);
    }
    if (!header.empty())
        Cell(header, m_left, m_width, 0, qx::DT_LEFT);
    for (std::size_t k = 0; k < labels.size(); ++k) {
        const std::string& label = labels[k];
        if (label.empty())
            continue;
        const int row = static_cast<int>(k) + 1;
        if (colours && k < colours->size())
            m_dc->SetTextColor((*colours)[k]);
        if (as_markup) {
            int drawn = 0;
            CAnnotate::DrawMarkupText(m_dc, m_left, m_y - row * m_h, m_font, label, drawn, 0, 0);
            // Sets the transparent mode again after the markup drawing, as the cells that follow
            // depend on it.
            m_dc->SetBkMode(qx::BkMode::Transparent);
        } else {
            Cell(label, m_left, m_width, row, qx::DT_LEFT);
        }
    }
    m_dc->SetTextColor(m_colour);
}

void CAnnotationTable::Column(const char* header, bool header_counts, const std::vector<std::string>& cells,
                              const std::vector<qx::COLORREF>* colours)
{
    Column(header, header_counts ? header : nullptr, cells, colours, true);
}

void CAnnotationTable::Column(const char* header, const char* counted, const std::vector<std::string>& cells,
                              const std::vector<qx::COLORREF>* colours, bool draw)
{
    if (!m_open)
        return;
    // A column at 100 that is 40 wide, with a height of 12, puts the next one at 152.
    m_left += m_width + m_h;
    m_width = counted ? m_dc->GetTextExtent(counted).cx : 0;
    for (const std::string& cell : cells)
        if (!cell.empty())
            m_width = std::max(m_width, m_dc->GetTextExtent(cell).cx);
    // Position and width are already updated here, so an undrawn column still takes its room and
    // the next one lands beyond it.
    if (!draw)
        return;
    Cell(header, m_left, m_width, 0, qx::DT_CENTER);
    // With no header counted and no text in the cells the width is 0: the header has been drawn
    // and there is nothing to add.
    if (m_width < 1)
        return;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (cells[k].empty())
            continue;
        const bool coloured = colours && k < colours->size();
        const qx::COLORREF old = coloured ? m_dc->SetTextColor((*colours)[k]) : 0;
        Cell(cells[k], m_left, m_width, static_cast<int>(k) + 1, qx::DT_RIGHT);
        if (coloured)
            m_dc->SetTextColor(old);
    }
}

// Returns by value, so a caller that needs references to the result must first store it in a
// local.
CBlockTransform CAnnotationTable::AsBlockTransform(const CTransform& transform)
{
    if (const auto* block_transform = dynamic_cast<const CBlockTransform*>(&transform))
        return *block_transform;
    return CBlockTransform();
}
