// CTileDisplay: the abscissa and ordinate titles and the turned ordinate
// title beside the data area.
#include "tiles/TileDisplay.h"

#include "platform/DrawContext.h"
#include "platform/StringUtil.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

// Chooses the axis titles and paints the ordinate title turned beside the data area. The two
// getters only read the display switches and return text, with the rescaled or normalised title
// taking precedence over the plain unit. The drawing method knows nothing of that choice: it
// places any text it is given by the graph rectangle, the line width and the tick length.
std::string CTileDisplay::GetAbscissaLabel(const CVamasFile* file, const CBlockDisplay& block) const
{
    if (m_rescale_x_axis)
        return m_rescale_x_label;
    std::string suffix;
    if (file) {
        if (const CVamasBlock* b = file->GetBlock(block.GetBlockIndex()); b && b->IsToFTimeBinSpectrum())
            suffix = " [time plot]";
    }
    std::string title = m_abscissa_type == 0 ? m_be_label : m_ke_label;
    // An empty title stays empty, so the suffix never stands alone.
    if (!title.empty() && !suffix.empty())
        title += suffix;
    return title;
}

std::string CTileDisplay::GetOrdinateLabel() const
{
    const int n = static_cast<int>(m_blocks.size());
    std::string normalised;
    if (m_independent_intensity_range) {
        normalised = "Min to Max Normalised";
    } else if (m_normalise_display) {
        // The marker is shown in the units of the first block's axis; without blocks the stored
        // value is used.
        const double x = m_blocks.empty() ? m_normalise_marker_energy
                                          : m_blocks[0].GetTransform().ToDataX(m_normalise_marker_energy);
        const CSettings* settings = GetSettings();
        const int d = settings ? settings->GetPositionDecimalPlaces() : -1;
        // With two decimal places 284.8 reads 284.80; a setting that is missing or outside 0 to 8
        // falls back to the general format.
        if (d >= 0 && d <= 8)
            normalised = "Normalised at X = " + qx::Format("%.*f", d, x);
        else
            normalised = "Normalised at X = " + qx::Format("%g", x);
    }
    const bool normalising = m_independent_intensity_range || m_normalise_display;
    if (m_arbitrary_unit_flag) {
        if (!m_arbitrary_units_label_flag || n <= 1)
            return m_arbitrary_units_label;
        return normalising ? normalised : m_arbitrary_units_label;
    }
    // A single block has nothing to be normalised against on screen, so it keeps the plain unit
    // title.
    if (!normalising || n < 2)
        return m_ordinate_type == 0 ? m_cps_label : m_cpbin_label;
    if (m_x10_with_y_label && !m_scientific_notation)
        return "[" + normalised + "] ";
    return normalised;
}

void CTileDisplay::DrawVerticalLabel(qx::CDrawContext* dc, qx::LogFont& font, qx::COLORREF colour,
                                     const std::string& text)
{
    if (!dc || m_blocks.empty())
        return;
    const CSettings* settings = GetSettings();
    // Font angles are in tenths of a degree, so the fallback of -900 is a quarter turn.
    const int angle = settings ? settings->VerticalTextAngle(dc->IsPrinting()) : -900;
    // This changes the caller's font; pass a copy if it must stay as it is.
    font.escapement = font.orientation = angle;
    const qx::LogFont old_font = dc->SelectFont(CreateTileFont(font, dc));
    const qx::CSize extent = dc->GetTextExtent(text);
    const qx::CPoint c1 = m_graph_position.m_corner1, c2 = m_graph_position.m_corner2;
    // With corners at 100 and 500 the middle is 300, and a text 80 long then starts at 260 and
    // ends at 340.
    const int yc = c1.y + (c2.y - c1.y) / 2;
    // The extent is measured along the text, so once turned its height is the room needed to the
    // left of the axis.
    int x = c1.x - extent.cy - m_line_width / 2;
    // Outward ticks take up space between the axis and the title.
    if (!m_tick_marks_inwards)
        x -= GetTickLength(dc);
    // Turned by -90 degrees the text runs up the page from its reference
    // point, over its length: centred along the axis.
    const int y = yc - extent.cx / 2;
    const qx::COLORREF old_colour = dc->SetTextColor(colour);
    const qx::BkMode old_mode = dc->SetBkMode(qx::BkMode::Transparent);
    dc->TextOut(x, y, text);
    dc->SetBkMode(old_mode);
    dc->SetTextColor(old_colour);
    dc->SelectFont(old_font);
}
