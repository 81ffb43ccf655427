// Component names written beside their peaks, horizontally or turned.
#include "display/BlockDisplay.h"

#include "annotations/Annotate.h"
#include "display/BlockChannels.h"
#include "geometry/ClientClamp.h"
#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "settings/DisplaySettings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>

namespace {

// Angles are in tenths of a degree, so the fallback of -900 without settings is a quarter turn
// clockwise.
int VerticalEscapement(const qx::CDrawContext& dc)
{
    const CDisplaySettings* settings = GetDisplaySettings();
    return settings ? settings->VerticalTextAngle(dc.IsPrinting()) : -900;
}

}  // namespace

// The position in the full component list gives both the colour and the number in the prefix.
// Hidden labels and null entries still use up a position, so the remaining labels keep their
// numbers.
void CBlockDisplay::DrawComponentLabels(CVamasFile* file, qx::CDrawContext* dc, int subtracted, int vertical,
                                        int index_prefix, const qx::LogFont& font, const std::vector<CComponent>& list,
                                        int by_comp_index, int all_labels)
{
    CVamasBlock* block = LookUpBlock(file);
    if (!block || !dc)
        return;
    const std::vector<const CComponent*> components = qx::display::ComponentsToDraw(*block, list);
    for (std::size_t i = 0; i < components.size(); ++i) {
        const CComponent* c = components[i];
        if (!c || !(c->GetShowLabel() || all_labels))
            continue;
        // The colour is set and put back for each label, which leaves the context as it was found.
        const qx::COLORREF old = dc->SetTextColor(GetComponentColour(by_comp_index, c, static_cast<int>(i)));
        DrawComponentLabel(file, dc, subtracted, vertical, index_prefix ? static_cast<int>(i) : -1, font, c);
        dc->SetTextColor(old);
    }
}

void CBlockDisplay::DrawComponentLabel(CVamasFile* file, qx::CDrawContext* dc, int subtracted, int vertical,
                                       int label_index, const qx::LogFont& font, const CComponent* component)
{
    if (!dc)
        return;
    // The turned copy is both selected and passed on, so the markup drawing gets a font
    // description that matches the selected font. Any angle the caller's font had is overwritten,
    // with 0 for horizontal text.
    qx::LogFont copy = font;
    copy.escapement = copy.orientation = vertical ? VerticalEscapement(*dc) : 0;
    const qx::LogFont old = dc->SelectFont(CreateLabelFont(copy));
    DrawComponentLabelText(file, dc, subtracted, vertical, label_index, copy, component);
    dc->SelectFont(old);
}

// Finds the peak point in client coordinates, measures the text and then draws it centred on that
// point.
void CBlockDisplay::DrawComponentLabelText(CVamasFile* file, qx::CDrawContext* dc, int subtracted, int vertical,
                                           int label_index, const qx::LogFont& font, const CComponent* component)
{
    CVamasBlock* block = LookUpBlock(file);
    if (!block || !dc || !component)
        return;
    double x0 = 0.0;
    // The position parameter is preferred; GetPosition serves only when it cannot be read.
    if (!component->GetParameter(CComponent::PARAM_POSITION, x0))
        x0 = component->GetPosition();
    double b = 0.0;
    if (block->HasAbscissaVariable() == 1) {
        b = block->GetBackgroundAtIrregular(x0);
    } else {
        double start = 0.0, step = 0.0;
        int count = 0;
        if (!block->GetAbscissa(start, step, count, 0) || count < 1)
            return;
        // The abscissa may run downwards: a start of 10 with a step of -0.5 and 21 points ends at
        // 0, so the limits are ordered before the test.
        const double end = start + (count - 1) * step;
        // Written as a negated range test so that a NaN position is rejected too. Labels outside
        // the block's range are dropped; the irregular branch has no such test.
        if (!(x0 >= std::min(start, end) && x0 <= std::max(start, end)))
            return;
        b = block->GetBackgroundAt(x0);
    }
    const double v = m_transform.ScaleOrdinate(component->GetPeakValue(x0));
    // A height of zero, or NaN, counts as below, as a negative peak does.
    const bool below = !(v > 0.0);
    const int px = m_transform.XToClient(x0), py = m_transform.YToClient(subtracted ? v : v + b);
    std::string text = component->GetName();
    if (label_index >= 0)
        text = qx::Format("c%d: ", label_index) + text;
    const int h = dc->GetTextExtent(text).cy;
    const qx::BkMode old_mode = dc->SetBkMode(qx::BkMode::Transparent);
    int L = 0;
    // This call is made for the text length L, which the placement below needs before the text can
    // be drawn at its real position.
    CAnnotate::DrawMarkupText(dc, 0, 0, font, text, L, 1, vertical);
    int x, y;
    // Vertical text swaps the roles of length and height. With h 25, L 60 and the peak at (100,
    // 200), it goes to (88, 212), or (88, 128) when below; horizontal text goes to (70, 235), or
    // (70, 190) when below.
    if (vertical) {
        x = px - h / 2;
        y = below ? py - L - h / 2 : py + h / 2;
    } else {
        x = px - L / 2;
        y = below ? py - static_cast<int>(0.4 * h) : py + static_cast<int>(1.4 * h);
    }
    int width = 0;
    CAnnotate::DrawMarkupText(dc, x, y, font, text, width, 0, vertical);
    dc->SetBkMode(old_mode);
}
