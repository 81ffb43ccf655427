// CTileDisplay: the tile key (one annotation per displayed block), block
// labels inserted as annotations, peak labels of the first block's
// components and the tick length.
#include "tiles/TileDisplay.h"

#include "fit/Component.h"
#include "platform/DrawContext.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Builds the text in steps: the block identifier, replaced by the first comment line if that is
// wanted and present, then the sample identifier, then the variable in brackets. With both flags
// the result looks like "S1: first comment [10]"; with m_tile_key_sample_id alone the sample
// identifier takes the place of the block's. The index must be that of the given block in the
// file.
std::string CTileDisplay::KeyText(const CVamasFile* file, const CVamasBlock& block, int index) const
{
    std::string text = block.GetBlockIdentifier();
    if (m_tile_key_description) {
        std::vector<std::string> lines;
        if (file->GetBlockComments(index, lines, 0) && !lines.empty())
            text = lines.front();
    }
    if (m_tile_key_sample_id)
        text = m_tile_key_description ? block.GetSampleIdentifier() + ": " + text : block.GetSampleIdentifier();
    if (m_include_exp_variable) {
        std::string s;
        double value = 0.0;
        file->FormatBlockLabelVariableValue(index, &value, s);
        if (!s.empty())
            text = text.empty() ? "[" + s + "]" : text + " [" + s + "]";
    }
    return text;
}

// The scale is read when m_graph_colour_use_scale is set, so callers must have filled it with
// BuildTileGraphColourScale in that case.
qx::COLORREF CTileDisplay::KeyColour(const CVamasFile* file, int position, const ColourScale& scale) const
{
    int step = ColourStep(file);
    int index = GetColourIndex(file, position);
    // With cycling on, the colour follows the tile and not the block, so all blocks of a tile
    // share one.
    if (m_cycle_graph_colour) {
        index = m_tile_index;
        step = 6;
    }
    // The product is formed in long long so that it cannot overflow, negative values become 0 and
    // the remainder keeps the index inside the 256 entries: tile 50 with step 6 gives 300 % 256 =
    // 44.
    if (m_graph_colour_use_scale)
        return scale[static_cast<std::size_t>(std::max(0LL, static_cast<long long>(index) * step) % 256)];
    return m_colour_spectra[std::max(0, index) % 16];
}

// Places the key from m_graph_position, so the data area should be laid out first.
int CTileDisplay::UpdateKeyAnnotation(CVamasFile* file, qx::CDrawContext* dc)
{
    if (!file)
        return 0;
    const int n = static_cast<int>(m_blocks.size());
    // One annotation per block, at the block's position in the list. A block that the file does
    // not have is skipped below, and its entry keeps what it held.
    m_annotations.resize(m_blocks.size());
    ColourScale scale{};
    if (m_graph_colour_use_scale)
        BuildTileGraphColourScale(scale);
    const int w = std::abs(m_graph_position.m_corner2.x - m_graph_position.m_corner1.x);
    const int mode = GetYTickStyle();
    int t = GetTickLength(dc);
    if (mode == 1 || mode == 3)
        t = t * 4 / 2;
    // A data area of no width is narrower than any tick: the key keeps the least inset.
    double x = w != 0 ? 1.0 - std::fabs(static_cast<double>(t) / w) : (t != 0 ? 0.0 : 1.0);
    // x is a fraction of the data area's width: a tick of 10 in a width of 500 gives 0.98, or 0.96
    // when the tick style doubles it. The lower bound keeps the key inside when the ticks are
    // wider than the area.
    x = std::max(x, 0.01);
    double y = 0.01;
    if (mode == 3) {
        // In an offset plot a block takes up just a percentage of the height, so the inset grows
        // to match: at 50 percent f is 2, and 1 - x = 0.04 becomes y = 0.08.
        const double f = (m_offset_enabled_flag && m_percentage_offset > 0) ? 100.0 / m_percentage_offset : 1.0;
        y = (1.0 - x) * f;
    }
    for (int i = 0; i < n; ++i) {
        const int index = m_blocks[i].GetBlockIndex();
        const CVamasBlock* block = file->GetBlock(index);
        if (!block)
            continue;
        bool left = m_tile_key_left != 0;
        // The first half keeps the chosen side and has the extra block when the count is odd: of
        // five blocks, 0 to 2 stay and 3 and 4 change sides.
        if (m_tile_key_both_sides && i >= (n + 1) / 2)
            left = !left;
        std::string command = left ? qx::Format("annot key Left Display %g %g", 1.0 - x, y)
                                   : qx::Format("annot key Right Display %g %g", x, y);
        CAnnotate::AppendRGB(command, KeyColour(file, i, scale));
        CAnnotate::AppendFont(command, m_data_area_font, false);
        m_annotations[i].Set(command, KeyText(file, *block, index));
    }
    return 1;
}

// Adds the labels to the file's blocks and not to the tile's key, so calling it again adds further
// ones. The first block must exist even when into_first is 0.
int CTileDisplay::InsertTextAnnotations(CVamasFile* file, int into_first, const qx::LogFont& font)
{
    if (!file || m_blocks.empty())
        return 0;
    const CBlockTransform t = m_blocks[0].GetTransform();
    // The labels stand a quarter of the range in from either end: for data from 0 to 100, xa is 25
    // and xb is 75.
    const double xa = t.GetDataXMin() + 0.25 * (t.GetDataXMax() - t.GetDataXMin());
    const double xb = t.GetDataXMax() - 0.25 * (t.GetDataXMax() - t.GetDataXMin());
    CVamasBlock* first = file->GetBlock(m_blocks[0].GetBlockIndex());
    if (!first)
        return 0;
    ColourScale scale{};
    if (m_graph_colour_use_scale)
        BuildTileGraphColourScale(scale);
    for (int i = 0; i < static_cast<int>(m_blocks.size()); ++i) {
        const int index = m_blocks[i].GetBlockIndex();
        CVamasBlock* block = file->GetBlock(index);
        if (!block)
            continue;
        double x = xa, y = block->GetMaximumOrdinate();
        if (m_offset_enabled_flag && into_first) {
            x = xb;
            // The label is stored in the first block, so the client height of this block's first
            // corner is turned into the first block's data units.
            y = t.ClientToY(m_blocks[i].GetTransform().GetClientY1());
        }
        std::string command = qx::Format("annot text formula Data %g %g", x, y);
        CAnnotate::AppendRGB(command, KeyColour(file, i, scale));
        CAnnotate::AppendFont(command, font, false);
        (into_first ? first : block)->InsertAnnotation(-1, command, KeyText(file, *block, index));
    }
    return 1;
}

// Four tenths of the data font's height, cut to a whole number: a height of 20 gives 8. Without a
// context the length is 0, and the key then goes to the very edge.
int CTileDisplay::GetTickLength(qx::CDrawContext* dc) const
{
    if (!dc)
        return 0;
    const qx::LogFont old = dc->SelectFont(CreateTileFont(m_data_area_font, dc));
    const int length = static_cast<int>(0.4 * dc->GetTextMetrics().height);
    dc->SelectFont(old);
    return length;
}

int CTileDisplay::BuildPeakLabelAnnotations(const CVamasFile* file, std::vector<std::string>& commands,
                                            std::vector<std::string>& texts) const
{
    if (!file || m_blocks.empty())
        return 0;
    const CBlockTransform transform = m_blocks[0].GetTransform();
    const CVamasBlock* block = file->GetBlock(m_blocks[0].GetBlockIndex());
    if (!block)
        return 0;
    // The lists are cleared after the checks, so a call that returns 0 leaves them alone. They
    // grow in step, but components without a label are left out, so a position in them is not a
    // component number.
    commands.clear();
    texts.clear();
    for (int c = 0; c < block->GetNumberOfComponents(); ++c) {
        const CComponent* component = block->GetComponent(c);
        std::string command, text;
        if (component && MakePeakLabelAnnotation(block, component, transform, command, text)) {
            commands.push_back(command);
            texts.push_back(text);
        }
    }
    return 1;
}

int CTileDisplay::MakePeakLabelAnnotation(const CVamasBlock* block, const CComponent* component,
                                          const CBlockTransform& transform, std::string& command, std::string& text)
{
    if (!block || !component)
        return 0;
    double p = 0.0;
    if (!component->GetParameter(CComponent::PARAM_POSITION, p) || !std::isfinite(p))
        return 0;
    double b = 0.0;
    // An irregular abscissa has its own background lookup and no range test. A regular one also
    // requires the peak to lie between the block's ends.
    if (block->HasAbscissaVariable() == 1) {
        b = block->GetBackgroundAtIrregular(p);
    } else {
        b = block->GetBackgroundAt(p);
        double start = 0.0, step = 0.0;
        int count = 0;
        block->GetAbscissa(start, step, count, 0);
        // The step may be negative, hence min and max in the test: start 10, step -0.1 and 101
        // points end at 0.
        const double end = start + (count - 1) * step;
        if (p < std::min(start, end) || p > std::max(start, end))
            return 0;
    }
    // The peak height is scaled by the transform, and the background is added after that,
    // unscaled.
    const double y = transform.ScaleOrdinate(component->GetPeakValue(p)) + b;
    text = component->GetName();
    command = qx::Format("annot text peak Data %g %g", p, y);
    return 1;
}
