/*
 * Gathers the arrays of one block for drawing and resamples them on a fine grid. Load must succeed
 * before FineGrid::Build can use the channels, and the pointers it sets last only until Release,
 * the next Load or destruction. The component helpers apply one rule: a non-empty list replaces
 * the block's own components.
 */
#include "display/BlockChannels.h"

#include "fit/Component.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>

namespace qx::display {

BlockChannels::~BlockChannels()
{
    Release();
}

void BlockChannels::Release()
{
    // Clearing file below makes a second call harmless; y and bg are merely dropped, not freed.
    if (file)
        file->FreeAbscissaBuffer();
    file = nullptr;
    block = nullptr;
    n = 0;
    x = y = bg = nullptr;
}

bool BlockChannels::Load(CVamasFile* f, int block_index)
{
    Release();
    if (!f)
        return false;
    CVamasBlock* b = f->GetBlock(block_index);
    if (!b)
        return false;
    int yn = 0, xn = 0, bn = 0;
    double* yv = nullptr;
    double* xv = nullptr;
    const double* bv = nullptr;
    if (!f->GetBlockActiveOrdinate(block_index, yn, yv) || !yv || yn < 2 || yn > 1000000)
        return false;
    // A block whose background was never computed has no region: its
    // background is the data.
    if (!b->GetBackgroundArray(bn, bv) || !bv)
        bv = yv, bn = yn;
    if (bn != yn)
        return false;
    file = f;  // the buffer is released from here on
    // A failure here leaves block null but file set, so the next Release still frees the buffer.
    if (!f->GetBlockAbscissaValues(block_index, xn, xv) || !xv || xn != yn)
        return false;
    block = b;
    n = yn;
    x = xv;
    y = yv;
    bg = bv;
    return true;
}

bool BlockChannels::IsSimsRegular() const
{
    return block && block->GetTechnique() == kTechniqueSIMS && file->GetExperiment().GetScanMode() == kScanRegular;
}

bool FineGrid::Build(const BlockChannels& c, int line_width, bool data)
{
    if (!c.block || c.n < 2)
        return false;
    // Taking the extremes lets the abscissa run in either direction.
    const auto [lo, hi] = std::minmax_element(c.x, c.x + c.n);
    const double span = (*hi - *lo) / 0.05;
    // Refuses NaN and keeps the cast to int in range. A span of 280 to 290 gives 200 points, the
    // last at 289.95.
    if (!(span >= 2.0) || span > 2e9)
        return false;
    m = static_cast<int>(span);
    if (m > 4000 && m > 40.0 * c.n && line_width > 1)
        return false;
    too_long = m > 1000000;
    // Returns true without sizing the vectors to m, so callers must test too_long before reading
    // them.
    if (too_long)
        return true;
    x.assign(static_cast<std::size_t>(m), 0.0);
    bg.assign(static_cast<std::size_t>(m), 0.0);
    // The last argument selects the channel: 1 fills x, 2 the background and 0 the ordinate.
    if (!c.block->InterpolateOntoArray(*lo, 0.05, x, 1) || !c.block->InterpolateOntoArray(*lo, 0.05, bg, 2))
        return false;
    if (data) {
        y.assign(static_cast<std::size_t>(m), 0.0);
        if (!c.block->InterpolateOntoArray(*lo, 0.05, y, 0))
            return false;
    }
    return true;
}

// The pointers refer to elements of the chosen vector, so they hold only while it lives and is not
// resized.
std::vector<const CComponent*> ComponentsToDraw(const CVamasBlock& block, const std::vector<CComponent>& list)
{
    std::vector<const CComponent*> out;
    const std::vector<CComponent>& source = list.empty() ? block.GetComponents() : list;
    out.reserve(source.size());
    for (const CComponent& c : source)
        out.push_back(&c);
    return out;
}

bool NoComponentsToDraw(const CVamasBlock* block, const std::vector<CComponent>& list)
{
    return !block || (list.empty() && block->GetComponents().empty());
}

}  // namespace qx::display
