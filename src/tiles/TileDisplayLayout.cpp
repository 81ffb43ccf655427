// CTileDisplay: the tile's bands (header, describe lines, data area), the
// room of the axes, the planes of offset and 3D plots, each block's place,
// and the header texts taken from the header block.
#include "tiles/TileDisplay.h"

#include "annotations/Annotate.h"
#include "geometry/TransformException.h"
#include "platform/DesktopServices.h"
#include "platform/DrawContext.h"
#include "platform/StringUtil.h"
#include "settings/DisplaySettings.h"
#include "vamas/AcquisitionTexts.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <cmath>

namespace {

// Truncation toward zero of a product kept inside int range.
int Trunc(double v) { return static_cast<int>(std::clamp(v, -2.0e9, 2.0e9)); }

// Measures with the scaled font, since that is the one the tile's texts are drawn with; heights of
// the unscaled font would give bands that do not match them.
int TextHeight(qx::CDrawContext* dc, const qx::LogFont& font, const char* sample)
{
    const qx::LogFont old = dc->SelectFont(CTileDisplay::CreateTileFont(font, dc));
    const int h = dc->GetTextExtent(sample).cy;
    dc->SelectFont(old);
    return h;
}

// One counter for all tiles, not a field of each. It counts the reversals made by CycleOffsetPlot
// and starts again whenever that switches the offset on or off.
int OffsetPlotCounter = 0;

// The desktop's own selection colour, or the fixed one without a desktop.
qx::COLORREF DesktopColour(qx::SysColour which)
{
    return qx::HasDesktop() ? qx::GetSysColour(which) : qx::DefaultSysColour(which);
}

// A block's label value places it in depth when it is a number and set.
bool TileLayoutHasDepthValue(double v) { return std::isfinite(v) && v != CVamasBlock::kUnset; }

}  // namespace

qx::LogFont CTileDisplay::CreateTileFont(const qx::LogFont& font, const qx::CDrawContext*)
{
    // A copy is scaled, so the stored font keeps its size and can be scaled afresh at the next
    // draw.
    qx::LogFont scaled = font;
    CAnnotate::CreateScaledFont(scaled);
    return scaled;
}

// Cuts the tile from its upper edge, which is m_tile_rect.bottom because y grows upward: heading,
// describe lines, then the data area. For a tile from 0 to 1000 with a heading of 40 and three
// lines of 20, the bands are 960 to 1000, 900 to 960 and 0 to 900. The line lists must be filled
// before this is called, as their sizes set the height.
int CTileDisplay::CalcLayout(qx::CDrawContext* dc, CVamasFile*)
{
    if (!dc)
        return 0;
    const int w = m_tile_rect.right - m_tile_rect.left;
    const int l = m_tile_rect.left;
    const int t = m_tile_rect.top;
    const int b = m_tile_rect.bottom;
    int h = 0;
    if (m_draw_title || m_draw_title_using_sampleid || m_draw_title_from_text) {
        h = TextHeight(dc, m_heading_font, "Mg");
    } else {
        // Without a title a gap of two thirds of a text line remains, and at least 4 units.
        h = TextHeight(dc, m_data_area_font, "1") * 2 / 3;
        if (std::abs(h) < 4)
            h = 4;
    }
    m_heading_rect = qx::CRect(l, b - h, l + w, b);
    // A boxed header costs one extra line for each group of lines that is shown.
    int n = 0;
    if (m_draw_block_comments)
        n += static_cast<int>(m_describe_lines.size()) + (m_draw_box_on_header ? 1 : 0);
    if (m_draw_acquisition_parameters)
        n += static_cast<int>(m_acquisition_lines.size()) + (m_draw_box_on_header ? 1 : 0);
    const int d = TextHeight(dc, m_describe_font, "Mg");
    const int describe_bottom = b - h - n * d;
    m_describe_rect = qx::CRect(l, describe_bottom, l + w, b - h);
    m_describe_rect.NormalizeRect();
    int lower = t;
    // A half page keeps the upper half of what is left: 0 to 900 becomes 450 to 900.
    if (m_half_page)
        lower = t + (describe_bottom - t) / 2;
    m_data_area_rect = qx::CRect(l, lower, l + w, describe_bottom);
    m_data_area_rect.NormalizeRect();
    return 1;
}

// Takes the data area's corners in c1 and c2 and moves them inward to leave room for axes and
// titles. The reduced corners go back to the caller, which needs them for the planes. Without a
// context nothing is measured, so the room for axis numbers and titles is 0.
int CTileDisplay::LayoutDataArea(CVamasFile* file, qx::CDrawContext* dc, qx::CPoint& c1, qx::CPoint& c2)
{
    if (!file || m_blocks.empty())
        return 0;
    CBlockDisplay& ref = m_blocks[0];
    int wy = 0, hy = 0, wx = 0, hx = 0, tick = 0;
    if (dc) {
        const qx::LogFont old = dc->SelectFont(CreateTileFont(m_data_area_font, dc));
        ref.SetGrid(m_draw_major_axes_lines, GetContrastColour());
        // An axis that cannot be measured (an empty data range) takes no room.
        try {
            // The axis routines are called for the sizes they report. They are given
            // m_graph_position as the previous layout left it, since the new one is set further
            // down.
            ref.DrawOrdinateAxis(dc, m_graph_position, m_x10_with_y_label, m_scientific_notation, GetYTickStyle(),
                                 &wy, &hy, &tick);
        } catch (...) {
            // A size may have been written before the exception, so both are set back to 0.
            wy = hy = 0;
        }
        try {
            ref.DrawAbscissaAxis(file, dc, m_graph_position, GetXTickStyle(), &wx, &hx, &tick);
        } catch (...) {
            wx = hx = 0;
        }
        dc->SelectFont(old);
    }
    if (m_arbitrary_unit_flag)
        wy = 0;
    int x1 = c1.x, y1 = c1.y, x2 = c2.x, y2 = c2.y;
    // Below the area there is room for the abscissa numbers, or else for the height of one
    // ordinate number, or else a gap of 2.
    if (m_label_x_axis)
        y1 += hx;
    else if (m_label_y_axis)
        y1 += hy;
    else
        y1 += 2;
    if (!m_arbitrary_unit_flag && !m_x10_with_y_label && !m_scientific_notation && m_label_y_axis)
        y2 -= hy;
    if (m_label_y_axis) {
        // On the left both the ordinate numbers and the first abscissa number need room, on the
        // right the last abscissa number: with wy 60 and wx 20 an area from 0 to 1000 becomes 80
        // to 980.
        x1 += wy + wx;
        x2 -= wx;
    } else if (m_label_x_axis) {
        x1 += wx;
        x2 -= wx;
    }
    if (dc) {
        std::string title = GetOrdinateLabel();
        if (m_x10_with_y_label)
            title += "x10";
        qx::LogFont font = CreateTileFont(m_vertical_label_font, dc);
        // The title is measured unturned, so that its height is the plain line height; that is the
        // width it takes once it is turned.
        font.escapement = font.orientation = 0;
        const qx::LogFont old = dc->SelectFont(font);
        const qx::CSize extent = dc->GetTextExtent(title);
        const int ascent = dc->GetTextMetrics().ascent;
        dc->SelectFont(old);
        if (m_display_string_on_y_axis) {
            // The turned title runs up the page, its height to the right of
            // where it is written.
            if (m_x10_with_y_label || m_arbitrary_unit_flag)
                x1 = Trunc(x1 + extent.cy + 0.5 * ascent);
            else
                x1 += extent.cy;
        }
        if (m_display_string_on_x_axis && m_label_x_axis)
            y1 += hx;
    }
    c1 = qx::CPoint(x1, y1);
    c2 = qx::CPoint(x2, y2);
    m_graph_position = CWinPosition(c1, c2);
    // The residual gets the top fifth of the area: for y from 100 to 1100 it starts at 900.
    m_residual_position = CWinPosition(qx::CPoint(x1, y1 + Trunc(0.8 * (static_cast<double>(y2) - y1))), c2);
    // In geometry 0 the header bands line up with the plot; in the others they keep the tile's
    // full width from CalcLayout.
    if (m_tile_geometry == 0) {
        m_heading_rect.left = m_describe_rect.left = x1;
        m_heading_rect.right = m_describe_rect.right = x2;
        m_heading_rect.NormalizeRect();
        m_describe_rect.NormalizeRect();
    }
    return 1;
}

// Sets the front and back planes and the depth range that GetBlockPosition interpolates between.
// m_depth_scale is the inverse of the range and may be negative, which reversed orders rely on; an
// empty range gets 1.0, so there is no division by zero.
int CTileDisplay::CalcPlanes(CVamasFile* file, qx::CPoint c1, qx::CPoint c2)
{
    const int n = static_cast<int>(m_blocks.size());
    const int x1 = c1.x, y1 = c1.y, x2 = c2.x, y2 = c2.y;
    auto depth_scale = [this]() {
        const double d = m_depth_max - m_depth_min;
        m_depth_scale = std::fabs(d) < 1e-20 ? 1.0 : 1.0 / d;
    };
    if (m_tile_geometry == 1) {
        // The range is given values before the file is checked, so that it is defined even when
        // this returns 0.
        m_depth_min = 0.0;
        m_depth_max = n - 1;
        depth_scale();
        if (!file)
            return 0;
        double lo = 1e38, hi = -1e38;
        for (const CBlockDisplay& block : m_blocks) {
            double v = 0.0;
            if (file->GetBlockLabelVariableValue(block.GetBlockIndex(), &v) && TileLayoutHasDepthValue(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
        if (lo > hi)
            lo = hi = 0.0;  // no block has a value
        double first = 0.0, last = 0.0;
        // The first block belongs at the front whichever way the values run: for 30, 20, 10 the
        // limits are swapped to 30 and 10, which puts 30 on the front plane and 10 on the back
        // one.
        if (n > 1 && file->GetBlockLabelVariableValue(m_blocks.front().GetBlockIndex(), &first) &&
            file->GetBlockLabelVariableValue(m_blocks.back().GetBlockIndex(), &last) &&
            TileLayoutHasDepthValue(first) && TileLayoutHasDepthValue(last) && first > last)
            std::swap(lo, hi);
        // Equal values would leave no depth. A range of 1 puts these blocks on the front plane, or
        // on the back one when the order is reversed.
        if (std::fabs(hi - lo) < 1e-20)
            hi = lo + 1.0;
        m_depth_min = m_reverse_flag ? hi : lo;
        m_depth_max = m_reverse_flag ? lo : hi;
        depth_scale();
        const qx::CPoint c(x1 + Trunc(0.5 * (static_cast<double>(x2) - x1)),
                           y1 + Trunc(0.5 * (static_cast<double>(y2) - y1)));
        // Scales the area about its centre and then shifts it by a percentage of the margin this
        // opened. For x from 0 to 1000, a scale of 80 gives 100 to 900, and a shift of 50 moves
        // that by 50 to 150 to 950. A plane at full scale has no margin and therefore does not
        // move.
        auto plane = [&](int sx, int sy, int shx, int shy) {
            qx::CPoint f1(Trunc(c.x + (static_cast<double>(x1) - c.x) * sx / 100.0),
                          Trunc(c.y + (static_cast<double>(y1) - c.y) * sy / 100.0));
            qx::CPoint f2(Trunc(c.x + (static_cast<double>(x2) - c.x) * sx / 100.0),
                          Trunc(c.y + (static_cast<double>(y2) - c.y) * sy / 100.0));
            const int dx = Trunc((static_cast<double>(f1.x) - x1) * shx / 100.0);
            const int dy = Trunc((static_cast<double>(f1.y) - y1) * shy / 100.0);
            return CWinPosition(qx::CPoint(f1.x + dx, f1.y + dy), qx::CPoint(f2.x + dx, f2.y + dy));
        };
        m_front_plane_position =
            plane(m_front_plane_scale_x, m_front_plane_scale_y, m_front_plane_shift_x, m_front_plane_shift_y);
        m_back_plane_position =
            plane(m_back_plane_scale_x, m_back_plane_scale_y, m_back_plane_shift_x, m_back_plane_shift_y);
        if (file->GetExperiment().GetExperimentMode() == kModeMAPSV) {
            // Planes and depth limits are exchanged together, so a block with a depth value keeps
            // its place, while blocks without one go to the front plane, which is now the other
            // rectangle.
            std::swap(m_front_plane_position, m_back_plane_position);
            std::swap(m_depth_min, m_depth_max);
            depth_scale();
        }
        return 1;
    }
    if (m_offset_enabled_flag || m_independent_intensity_range) {
        const int p = m_percentage_offset;
        // Both planes have p percent of the height, the front one at the bottom and the back one
        // at the top. For a height of 1000 and p = 40 they are 0 to 400 and 600 to 1000, and the
        // middle one of three blocks lies at 300 to 700.
        m_front_plane_position =
            CWinPosition(qx::CPoint(x1, y1), qx::CPoint(x2, y1 + Trunc((static_cast<double>(y2) - y1) * p / 100.0)));
        m_back_plane_position =
            CWinPosition(qx::CPoint(x1, y2 + Trunc((static_cast<double>(y1) - y2) * p / 100.0)), qx::CPoint(x2, y2));
        m_depth_min = m_reverse_flag ? n - 1 : 0.0;
        m_depth_max = m_reverse_flag ? 0.0 : n - 1;
        depth_scale();
        return 1;
    }
    // A plain plot has no depth: both planes are the whole data area, so the blocks lie on top of
    // each other.
    m_front_plane_position = m_back_plane_position = CWinPosition(c1, c2);
    m_depth_min = 0.0;
    m_depth_max = n - 1;
    m_depth_scale = 1.0;
    return 1;
}

CWinPosition CTileDisplay::GetBlockPosition(const CVamasFile* file, const CBlockDisplay& block, int position) const
{
    auto at = [this](double d) {
        // t is 0 on the front plane and 1 on the back plane, and all corners are interpolated
        // alike.
        const double t = (d - m_depth_min) * m_depth_scale;
        return m_front_plane_position + (m_back_plane_position - m_front_plane_position) * t;
    };
    // In geometry 1 the depth comes from the block's label value, in an offset plot from its
    // position in the list. A block without a usable value goes to the front plane.
    if (m_tile_geometry == 1) {
        double v = 0.0;
        if (file && file->GetBlockLabelVariableValue(block.GetBlockIndex(), &v) && TileLayoutHasDepthValue(v))
            return at(v);
        return m_front_plane_position;
    }
    if (m_offset_enabled_flag)
        return at(position);
    return m_front_plane_position;
}

// The order matters: LayoutDataArea shrinks the corners, CalcPlanes builds the planes from them,
// and the block positions and the 3D transform follow from those. CalcLayout must have set
// m_data_area_rect before.
int CTileDisplay::PrepareBlockTransforms(qx::CDrawContext* dc, CVamasFile* file)
{
    qx::CPoint c1(m_data_area_rect.left, m_data_area_rect.top);
    qx::CPoint c2(m_data_area_rect.right, m_data_area_rect.bottom);
    if (m_blocks.empty())
        return 1;
    LayoutDataArea(file, dc, c1, c2);
    CalcPlanes(file, c1, c2);
    for (int i = 0; i < static_cast<int>(m_blocks.size()); ++i) {
        const CWinPosition p = GetBlockPosition(file, m_blocks[i], i);
        try {
            // Caught for each block separately, so that one rectangle that gives no valid
            // transform does not keep the remaining blocks from their places.
            m_blocks[i].SetClientRect(p.m_corner1, p.m_corner2);
        } catch (const CTransformException&) {
        }
    }
    try {
        Setup3DTransform(dc, file, c1, c2);
    } catch (const CTransformException&) {
    }
    return 1;
}

int CTileDisplay::UpdateHeaderAndAbscissaLabels(qx::CDrawContext* dc, CVamasFile* file,
                                                const std::vector<int>& blocks)
{
    return UpdateHeaderTexts(dc, file, blocks, true);
}

// Works without a context and leaves the axis labels alone; the tick length counts as 0 when the
// key is rebuilt.
void CTileDisplay::UpdateHeader(CVamasFile* file) { UpdateHeaderTexts(nullptr, file, GetBlockIndices(), false); }

// The counterpart of UpdateHeaderTexts, which reads this annotation back into m_heading_text. A
// result of 1 does not mean that a title was written; stored tells that.
int CTileDisplay::StoreTitleText(qx::CDrawContext*, CVamasFile* file, const std::vector<int>& blocks, bool* stored)
{
    if (stored)
        *stored = false;
    if (!file)
        return 0;
    if (blocks.empty() || m_current_block < 0 || m_current_block >= static_cast<int>(blocks.size()))
        return 1;
    CVamasBlock* block = file->GetBlock(blocks[static_cast<std::size_t>(m_current_block)]);
    if (block && m_draw_title_from_text) {
        block->SetTitleAnnotation(m_heading_text);
        block->SetModified(true);
        if (stored)
            *stored = true;
    }
    return 1;
}

int CTileDisplay::UpdateHeaderTexts(qx::CDrawContext* dc, CVamasFile* file, const std::vector<int>& blocks,
                                    bool labels)
{
    if (!file)
        return 0;
    // m_current_block is a position in the given list, not a block number of the file. Outside the
    // list nothing is updated and the old texts stay.
    if (blocks.empty() || m_current_block < 0 || m_current_block >= static_cast<int>(blocks.size()))
        return 1;
    const int index = blocks[m_current_block];
    const CDisplaySettings* settings = GetDisplaySettings();
    if (labels) {
        std::string label;
        const int be = file->IsBlockBindingEnergy(index);
        if (file->GetBlockAbscissaLabel(index, label))
            (be ? m_be_label : m_ke_label) = label;
        // The user's replacement is applied to both labels after the file's own label has been
        // taken, so it also catches a label that came from there.
        if (settings && !settings->m_abscissa_input_label.empty() && !settings->m_abscissa_new_label.empty()) {
            if (m_be_label == settings->m_abscissa_input_label)
                m_be_label = settings->m_abscissa_new_label;
            if (m_ke_label == settings->m_abscissa_input_label)
                m_ke_label = settings->m_abscissa_new_label;
        }
    }
    m_describe_lines.clear();
    file->GetBlockComments(index, m_describe_lines, 1);
    if (const CVamasBlock* block = file->GetBlock(index)) {
        std::string source;
        block->GetAnalysisSourceLabel(source);
        // These sources get the same label in both places. This has to follow the label update
        // above, or an outdated text would be copied.
        if (labels && (source == "FTIR" || source == "Raman" || source == "NMR"))
            m_be_label = m_ke_label;
        // The stored title text goes before the identifiers. With both identifiers the heading
        // reads like "S1 : C 1s", sample first; with none of the flags it stays as it was.
        if (m_draw_title_from_text) {
            block->GetTitleAnnotation(m_heading_text);
        } else if (m_draw_title && m_draw_title_using_sampleid) {
            m_heading_text = block->GetSampleIdentifier() + " : " + block->GetBlockIdentifier();
        } else if (m_draw_title) {
            m_heading_text = block->GetBlockIdentifier();
        } else if (m_draw_title_using_sampleid) {
            m_heading_text = block->GetSampleIdentifier();
        }
        std::replace(m_heading_text.begin(), m_heading_text.end(), '\t', ' ');
        BuildAcquisitionLines(file, index);
    }
    if (labels) {
        std::string label;
        const int units = file->GetBlockOrdinateUnits(index);
        if (file->GetBlockOrdinateLabel(index, label))
            (units != 0 ? m_cpbin_label : m_cps_label) = label;
        if (settings && !settings->m_ordinate_input_label.empty() && !settings->m_ordinate_new_label.empty()) {
            if (m_cpbin_label == settings->m_ordinate_input_label)
                m_cpbin_label = settings->m_ordinate_new_label;
            if (m_cps_label == settings->m_ordinate_input_label)
                m_cps_label = settings->m_ordinate_new_label;
        }
    }
    // The header texts stand even when the key cannot be rebuilt.
    try {
        UpdateKeyAnnotation(file, dc);
    } catch (...) {
    }
    return 1;
}

// The number of lines made here enters the header's height in CalcLayout, so this must run before
// the layout. If the block is missing, the previous lines are kept.
void CTileDisplay::BuildAcquisitionLines(CVamasFile* file, int index)
{
    const CVamasBlock* block = file->GetBlock(index);
    if (!block)
        return;
    m_acquisition_lines.clear();
    std::string variable;
    // The test is on a part of the text, so a variable with "None" anywhere in it is left out.
    if (!file->FormatBlockLabelVariableText(index, variable) || variable.find("None") != std::string::npos)
        variable.clear();
    std::string date, source, analyser, total, lens, neutraliser;
    const bool has_date = acquisition_texts::AcquiredOn(*block, date) != 0;
    const bool has_source = acquisition_texts::SourceDescription(*block, source) != 0;
    const bool has_analyser = acquisition_texts::AnalyserSettings(*block, file, analyser) != 0;
    const bool has_total = acquisition_texts::TotalAcquisitionTime(*block, file, total) != 0;
    acquisition_texts::InstrumentCommentSettings(*block, lens, neutraliser);
    const CVamasExp& exp = file->GetExperiment();
    std::string model, op, institution, experiment;
    exp.GetInstrumentModelIdentifier(model);
    exp.GetOperatorIdentifier(op);
    exp.GetInstitutionIdentifier(institution);
    exp.GetExperimentIdentifier(experiment);
    auto specified = [](const std::string& s) { return !s.empty() && s.find("Not Specified") == std::string::npos; };
    auto add = [this](const std::string& line) {
        if (!line.empty())
            m_acquisition_lines.push_back(line);
    };
    // Two texts on one line, six blanks apart when both are there.
    auto pair = [](std::string first, bool has_second, const std::string& second) {
        // Trimming the result means that a pair with nothing in it comes out empty, and add then
        // drops the line.
        if (has_second) {
            if (!first.empty())
                first += "      ";
            first += second;
        }
        return qx::Trim(first);
    };
    // The boxed header packs texts in pairs and joins the identifiers in one line, separated by "
    // , ". The plain one gives each text its own line and names the operator and the instrument,
    // but neither institution nor experiment.
    if (m_draw_box_on_header) {
        add(pair(variable, has_date, date));
        add(pair(has_source ? source : std::string(), has_analyser, analyser));
        if (has_total)
            add(total);
        add(lens);
        add(neutraliser);
        std::string ids;
        for (const std::string* s : {&model, &op, &institution, &experiment}) {
            if (!specified(*s))
                continue;
            if (!ids.empty())
                ids += " , ";
            ids += *s;
        }
        add(ids);
    } else {
        add(variable);
        if (has_analyser)
            add(analyser);
        if (has_total)
            add(total);
        add(lens);
        add(neutraliser);
        if (has_date)
            add(date);
        if (has_source)
            add(source);
        if (specified(op))
            add("Operator: " + op);
        if (specified(model))
            add("Instrument: " + model);
    }
}

// Blank lines in the same number as the first tile's lines keep the describe band equally high in
// CalcLayout, so the data areas stay level although the text is shown in the first tile alone. The
// first tile's lines must be up to date, and the layout has to come afterwards.
int CTileDisplay::MatchFirstTileComment(const CTileDisplay& first)
{
    if (this == &first || !m_only_display_block_comment_in_first_tile)
        return 1;
    m_describe_lines.assign(first.m_describe_lines.size(), " ");
    return 1;
}

qx::COLORREF CTileDisplay::GetHighlightColour()
{
    const CDisplaySettings* settings = GetDisplaySettings();
    // Without settings the desktop's colours are used, and without a desktop the fixed defaults.
    return settings ? settings->m_selection_colours[2] : DesktopColour(qx::SysColour::Highlight);
}

qx::COLORREF CTileDisplay::GetHighlightTextColour()
{
    const CDisplaySettings* settings = GetDisplaySettings();
    return settings ? settings->m_selection_colours[3] : DesktopColour(qx::SysColour::HighlightText);
}

void CTileDisplay::ToggleAbscissaType() { m_abscissa_type = m_abscissa_type == 1 ? 0 : 1; }

// Steps through three states of type and arbitrary unit flag: 1 and 0, then 0 and 0, then 1 and 1,
// and back to 1 and 0.
void CTileDisplay::CycleOrdinateType()
{
    if (m_arbitrary_unit_flag) {
        m_arbitrary_unit_flag = 0;
        m_ordinate_type = 1;
        return;
    }
    m_ordinate_type = m_ordinate_type == 0 ? 1 : 0;
    m_arbitrary_unit_flag = m_ordinate_type;
}

// Runs from 0 to 5 and round again; a value outside that range goes to 1. With reset it leaves 4
// and 5 for 0 and keeps the other geometries.
void CTileDisplay::CycleGeometry(int reset)
{
    if (reset) {
        if (m_tile_geometry == 4 || m_tile_geometry == 5)
            m_tile_geometry = 0;
        return;
    }
    m_tile_geometry = (m_tile_geometry >= 0 && m_tile_geometry <= 4) ? m_tile_geometry + 1
                      : m_tile_geometry == 5                         ? 0
                                                                     : 1;
}

int CTileDisplay::IsTableOrSlideGeometry() const { return m_tile_geometry == 4 || m_tile_geometry == 5; }

void CTileDisplay::CycleOffsetPlot()
{
    // Pressed on one tile: offset on, order reversed, order restored, off.
    int& c = OffsetPlotCounter;
    if (!m_offset_enabled_flag) {
        m_offset_enabled_flag = 1;
        c = 0;
    } else if (c >= 2) {
        // By now the order has been reversed twice, so m_reverse_flag is back at the value it had
        // before the offset was switched on.
        m_offset_enabled_flag = 0;
        c = 0;
    } else {
        m_reverse_flag = !m_reverse_flag;
        ++c;
    }
}

void CTileDisplay::ToggleResidual()
{
    if (m_draw_residual) {
        m_draw_residual = 0;
    } else {
        m_draw_residual = 1;
        m_corresponding_variable_index = 0;
    }
}

void CTileDisplay::ToggleRegions()
{
    if (m_draw_regions) {
        m_draw_regions = 0;
    } else {
        m_draw_regions = 1;
        // The labels flip at each switching on, so repeated calls give regions with labels, off,
        // regions without labels, off.
        m_draw_region_labels = !m_draw_region_labels;
    }
}

void CTileDisplay::ToggleComponents()
{
    // The envelope is switched together with the components. The labels are left alone on the way
    // out and flip on the way in, as for the regions.
    if (m_draw_components) {
        m_draw_components = 0;
        m_draw_envelope = 0;
    } else {
        m_draw_components = 1;
        m_draw_envelope = 1;
        m_draw_comp_labels = !m_draw_comp_labels;
    }
}

void CTileDisplay::ToggleBackground() { m_draw_background = !m_draw_background; }

void CTileDisplay::ToggleBackgroundSubtracted() { m_draw_bg_subtracted = !m_draw_bg_subtracted; }

// Sets all three to the same state, whereas ToggleComponents alternates the labels.
void CTileDisplay::SetComponentsDisplay(int on)
{
    m_draw_comp_labels = m_draw_components = m_draw_envelope = on ? 1 : 0;
}

// Goes from neither flag to m_normalise_display, then to m_independent_intensity_range, then back
// to neither; the two are not left set together. The result tells whether the independent range is
// now on.
int CTileDisplay::CycleNormaliseDisplay()
{
    if (m_normalise_display) {
        m_normalise_display = 0;
        m_independent_intensity_range = 1;
    } else {
        m_normalise_display = !m_independent_intensity_range;
        m_independent_intensity_range = 0;
    }
    return m_independent_intensity_range;
}
