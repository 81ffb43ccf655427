/*
 * Measures how sharp the edges in each selected image are and sorts the images by it.
 * OrderImagesByFocus finds the centroid, cuts profiles through it and passes each to
 * FitProfileEdges, which fits a rising and a falling edge in a scratch file of its own. The edge
 * widths of an image add up to its focus value, which decides its place in the order. Along the
 * way the results are written into the block's comment, between a first and a last marker line
 * that let a later run find and replace them.
 */
#include "images/ImageFocusAnalysis.h"

#include "fit/blocks/BlockFit.h"
#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cmath>

namespace images {

namespace {

constexpr double kRoot2 = 1.41421356237309504880;

// Truncation toward zero of a double that may lie far outside int.
long long Trunc(double v)
{
    // The clamp keeps the cast defined, since converting a double outside the range of long long
    // is not.
    return static_cast<long long>(std::clamp(std::trunc(v), -1e15, 1e15));
}

// The comment lines other than an earlier analysis.
void DropEarlierAnalysis(CVamasFile& file, int index, CVamasBlock& block)
{
    std::vector<std::string> lines;
    file.GetBlockComments(index, lines, 0);
    block.ClearCommentLines();
    bool skipping = false;
    for (const std::string& line : lines) {
        if (line.find("Image Focus Centroid") != std::string::npos) {
            skipping = true;
            continue;
        }
        if (line.find("Image Focus Information End") != std::string::npos) {
            skipping = false;
            continue;
        }
        if (!skipping)
            block.AddCommentLine(line);
    }
}

void AddEdgeLines(CVamasBlock& block, const char* name, const CEdgePair& e)
{
    block.AddCommentLine("Linescan:");
    block.AddCommentLine(qx::Format("%s: Diameter = %lg", name, e.position[1] - e.position[0]));
    block.AddCommentLine(qx::Format("%s: FWHM = %lg and %lg", name, e.width[0], e.width[1]));
    block.AddCommentLine(qx::Format("%s: Step-Size = %lg and %lg", name, e.step[0], e.step[1]));
}

}  // namespace

// Builds a one-block work file around the profile, because the background optimiser works on the
// regions of a block. Region 0 covers the rising edge and region 1 the falling one, meeting at
// `split`. The work file is gone on return; only the numbers in `edges` remain.
bool FitProfileEdges(const std::vector<double>& values, double increment, double split, double end,
                     double rising_width, double falling_width, CEdgePair& edges)
{
    if (values.empty())
        return false;
    CVamasFile work;
    work.GetExperiment().SetExperimentMode(0);
    if (!work.SetNumberOfBlocks(1))
        return false;
    CVamasBlock& block = *work.GetBlock(0);
    block.SetNumberOfCorrespondingVariables(1);
    block.SetCorrespondingVariable(0, "counts", kUnitsDimensionless);
    block.SetTechnique(12);
    block.SetAnalyserMode(0);
    block.SetAbscissaStart(0.0);
    block.SetAbscissaIncrement(increment);
    block.SetSignalCollectionTime(1.0);
    block.SetNumberOfScans(1);
    block.InitialiseOrdinates(static_cast<int>(values.size()));
    int count = 0;
    double* y = nullptr;
    if (!block.GetOrdinateArray(0, count, y) || count != static_cast<int>(values.size()))
        return false;
    std::copy(values.begin(), values.end(), y);
    block.InsertRegionSlot(0);
    block.InsertRegionSlot(1);
    const double bounds[2][2] = {{0.0, split}, {split, end}};
    const double widths[2] = {rising_width, falling_width};
    for (int r = 0; r < 2; ++r) {
        CQuantRegion* region = block.GetRegion(r);
        if (region == nullptr)
            return false;
        region->SetParameter(CQuantRegion::PARAM_START, bounds[r][0]);
        region->SetParameter(CQuantRegion::PARAM_END, bounds[r][1]);
        // A first calculation with a zero background provides the region's largest and smallest
        // data values, from which the edge's starting parameters are made.
        region->SetBackgroundType(CQuantRegion::BG_ZERO);
        CalculateBackground(block);
        CalculateRegionAreas(block);
        region = block.GetRegion(r);
        const double high = region->GetMaxData();
        const double low = region->GetMinData();
        region->SetBackgroundType(r == 0 ? CQuantRegion::BG_STEP_UP : CQuantRegion::BG_STEP_DOWN);
        // The starting position is the middle of the region: with split 20 and end 63 the edges
        // start at 10 and 41.5. Places 2 and 3 hold position and width, and are read back from the
        // same places after the fit.
        region->SetBackgroundParameters(
            {0.0, high - low, 0.5 * (bounds[r][0] + bounds[r][1]), widths[r], low, 0.0});
    }
    // The edges are read back whether or not the optimiser could run: a
    // profile too short to fit keeps its starting edges.
    OptimiseRegionBackgrounds(block, 200, 0);
    CalculateBackground(block);
    CalculateRegionAreas(block);
    for (int r = 0; r < 2; ++r) {
        std::vector<double> p(6);
        if (!block.GetRegion(r)->GetBackgroundParameters(p))
            return false;
        edges.position[r] = p[2];
        edges.width[r] = p[3];
        edges.step[r] = p[1] - p[4];
    }
    return true;
}

// `order` is cleared at once and filled only after the last image, so a failure part way leaves it
// empty. `focus` and `images` are kept in step, entry by entry, and sorted as they grow.
bool OrderImagesByFocus(CVamasFile* file, const std::vector<int>& selected, std::vector<int>& order)
{
    order.clear();
    if (file == nullptr || selected.empty())
        return false;
    std::vector<double> focus;
    std::vector<int> images;
    for (int index : selected) {
        CVamasBlock* block = file->GetBlock(index);
        CImage image;
        if (block == nullptr || !GetImage(*block, 0, image))
            return false;
        const long long W = image.width;
        const long long H = image.height;
        const long long N = image.Count();
        double S = 0.0, Sx = 0.0, Sy = 0.0;
        for (long long i = 0; i < N; ++i) {
            const double v = image.values[i];
            S += v;
            // Values are stored row after row, so i % W is the column and i / W the row.
            Sx += v * static_cast<double>(i % W);
            Sy += v * static_cast<double>(i / W);
        }
        // The centroid divides by S. The negated test catches a NaN as well as a sum close to
        // zero.
        if (!(std::fabs(S) >= kTiny) || !std::isfinite(S))
            return false;
        const double cx = Sx / S;
        const double cy = Sy / S;
        // Elements outside the value array read as 0, so a cut that runs off the top or bottom is
        // filled up with zeros.
        auto pixel = [&](long long element) { return element >= 0 && element < N ? image.values[element] : 0.0; };

        // Old results have to go before the first new line is added, since the new lines carry the
        // same markers.
        DropEarlierAnalysis(*file, index, *block);
        block->AddCommentLine(qx::Format("Image Focus Centroid = %lg and %lg", cx, cy));
        double total = 0.0;
        auto analyse = [&](const char* name, const std::vector<double>& profile, double increment, double split,
                           double end, double w0, double w1) {
            CEdgePair e;
            if (FitProfileEdges(profile, increment, split, end, w0, w1, e)) {
                AddEdgeLines(*block, name, e);
                total += e.width[0] + e.width[1];
            }
        };
        std::vector<double> profile(static_cast<std::size_t>(W));
        const long long row = Trunc(cy);
        for (long long k = 0; k < W; ++k)
            profile[k] = pixel(k + row * W);
        // With a step of 1 the abscissa is the column number, so the centroid column itself is the
        // split between the edges.
        analyse("Horizontal", profile, 1.0, cx, W - 1.0, cx / 2.5, std::fabs(W - cx) / 2.5);
        profile.assign(static_cast<std::size_t>(H), 0.0);
        const long long column = Trunc(cx);
        for (long long k = 0; k < H; ++k)
            profile[k] = pixel(column + k * W);
        analyse("Vertical", profile, 1.0, cy, H - 1.0, cy / 5.0, std::fabs(H - cy) / 2.5);

        // d becomes the truncated distance from the centroid to the nearest border. For a 64 x 64
        // image with centroid (32, 30) the distances are 32, 30, 32 and 34, so d = 30.
        long long d = Trunc(cx);
        if (cy < d)
            d = Trunc(cy);
        if (W - cx < d)
            d = Trunc(W - cx);
        if (H - cy < d)
            d = Trunc(H - cy);
        auto limit = [&](long long x) {
            x = std::max(x, 0LL);
            if (x >= W)
                x = W - 1;
            if (x >= H)
                x = H - 1;
            return x;
        };
        const long long x0 = limit(Trunc(cx - d));
        const long long x1 = limit(Trunc(cx + d));
        const long long n = x1 - x0 + 1;
        // Diagonals are cut only when their span exceeds half the width or height. In the example
        // x runs from 2 to 62, so n = 61 and they are used; a centroid at (10, 30) gives d = 10
        // and n = 21, and they are skipped.
        if (n > W / 2 || n > H / 2) {
            const double L = n * kRoot2;
            const long long o = Trunc(cy - cx);
            const long long s = Trunc(cy + cx);
            for (int diagonal = 0; diagonal < 2; ++diagonal) {
                profile.assign(static_cast<std::size_t>(std::max(n, 0LL)), 0.0);
                for (long long k = 0; k < n; ++k) {
                    const long long x = x0 + k;
                    // The first diagonal keeps y - x constant, the second y + x. With centroid
                    // (32, 30) they run from (2, 0) to (62, 60) and from (2, 60) to (62, 0).
                    const long long y = diagonal == 0 ? x + o : s - x;
                    profile[k] = pixel(x + y * W);
                }
                // Neighbouring points on a diagonal lie the square root of 2 apart, which keeps
                // these widths in the same pixel unit as the horizontal and vertical ones. The
                // last point is at L - kRoot2.
                analyse(diagonal == 0 ? "Diagonal A" : "Diagonal B", profile, kRoot2, L / 2.0, L - kRoot2, L / 10.0,
                        L / 10.0);
            }
        }
        block->AddCommentLine("Image Focus Information End");
        std::size_t p = 0;
        // Finds the place after the last smaller value. With {2, 5} and a total of 5, p is 1, so
        // the new image goes before the equal one.
        for (std::size_t i = 0; i < focus.size(); ++i)
            if (focus[i] < total)
                p = i + 1;
        focus.insert(focus.begin() + static_cast<std::ptrdiff_t>(p), total);
        images.insert(images.begin() + static_cast<std::ptrdiff_t>(p), index);
    }
    order = images;
    return !order.empty();
}

}  // namespace images
