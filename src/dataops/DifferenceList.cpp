/*
 * Builds a new file whose blocks step from one spectrum to another in equal percentages, as
 * mixtures, differences or plain copies. Both spectra are loaded into interpolation tables, so
 * that they can be evaluated on the energies of the first one even when their own points differ.
 * Each member starts as a copy of the first block and then has its active values replaced. The
 * difference entry point takes the first and last block of a tile, runs the series and names the
 * result.
 */
#include "dataops/DifferenceList.h"

#include "dataops/ResultName.h"
#include "platform/StringUtil.h"
#include "numerics/Interpolate.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasException.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>

namespace dataops {

namespace {

// Requires at least one value, so the table loader can use the array without further checks.
bool ActiveValues(const CVamasBlock& block, int variable, const double*& values, int& count)
{
    return block.GetOrdinateArray(variable, count, values) && values != nullptr && count > 0;
}

}  // namespace

// The two variable indices count only for irregular data, where the energies are an array of the
// block. Regular data takes the block's own active variable and works out the energies from start
// and step.
bool LoadSpectrumTable(const CVamasBlock& block, bool irregular, int abscissa, int active, CInterpolate& table)
{
    const double* y = nullptr;
    int n = 0;
    if (irregular) {
        const double* x = nullptr;
        int nx = 0;
        if (!ActiveValues(block, active, y, n) || !ActiveValues(block, abscissa, x, nx))
            return false;
        // The shorter of the two arrays sets the length, so neither is read past its end.
        return table.SetIrregular(x, std::min(n, nx), y, 0.0);
    }
    double s = 0.0, h = 0.0;
    int count = 0;
    if (!block.GetAbscissa(s, h, count, 0) || !ActiveValues(block, block.GetActiveVariableIndex(), y, n))
        return false;
    // The last energy lies count - 1 steps from the start: 101 points from 280 in steps of 0.1 end
    // at 290.
    return table.SetRegular(s, s + (count - 1) * h, std::min(n, count), y);
}

bool VectorAngleDegrees(const double* u, const double* w, int count, double& degrees)
{
    if (u == nullptr || w == nullptr || count <= 0)
        return false;
    double d = 0.0, p = 0.0, q = 0.0;
    for (int i = 0; i < count; ++i) {
        d += u[i] * w[i];
        p += u[i] * u[i];
        q += w[i] * w[i];
    }
    // A vector without length has no direction. Written as a negated comparison, the test also
    // turns away NaN sums.
    if (!(p > 1e-200) || !(q > 1e-200))
        return false;
    // Rounding can push the quotient of parallel vectors slightly above 1, where acos would give
    // NaN.
    const double cosine = std::clamp(d / (std::sqrt(p) * std::sqrt(q)), -1.0, 1.0);
    // 45 / atan(1) is 180 / pi. For example, (1, 0) and (1, 1) give 45 degrees.
    degrees = std::acos(cosine) * 45.0 / std::atan(1.0);
    return true;
}

// Counts the members from 0 to 100 percent, both ends included. An increment of 5 gives 20 steps
// and 21 members. With 30, three steps reach only 90, so one more member is added for 100: 0, 30,
// 60, 90, 100. The limit of 99.999 keeps rounding from adding a second member at 100. Zero,
// negative and NaN increments give 0.
int SeriesLength(double increment)
{
    if (!(increment > 0.0))
        return 0;
    const double w = std::floor(100.0 / increment);
    if (!(w < 1e6))
        return 0;
    return static_cast<int>(w) + (w * increment < 99.999 ? 2 : 1);
}

// Returns null on failure; `message` is set only for an increment out of range, so a null result
// can come without a text.
std::unique_ptr<CVamasFile> MixTwoSpectraSeries(const CVamasFile& file, int ia, int ib, double increment,
                                                SeriesMode mode, std::string& message)
{
    const CVamasExp& source_header = file.GetExperiment();
    const bool irregular = source_header.GetScanMode() == 1;
    const CVamasBlock* a = file.GetBlock(ia);
    const CVamasBlock* b = file.GetBlock(ib);
    if (a == nullptr || b == nullptr)
        return nullptr;
    std::string comment = a->GetBlockIdentifier() + "   " + b->GetBlockIdentifier() +
                          qx::Format("   (vb%d and vb%d)", ia, ib);

    // The irregular form takes both variable indices from B.
    const int abscissa = b->GetAbscissaVariableIndex();
    const int active = b->GetActiveVariableIndex();
    if (irregular && (abscissa < 0 || active < 0))
        return nullptr;
    CInterpolate table_b, table_a;
    if (!LoadSpectrumTable(*b, irregular, abscissa, active, table_b) ||
        !LoadSpectrumTable(*a, irregular, abscissa, active, table_a))
        return nullptr;
    // The negated form refuses NaN as well.
    if (!(increment >= 0.05 && increment <= 100.0)) {
        message = kSeriesIncrementMessage;
        return nullptr;
    }
    const int members = SeriesLength(increment);
    const double* ax = nullptr;
    int anx = 0;
    if (irregular && !ActiveValues(*a, abscissa, ax, anx))
        return nullptr;

    auto out = std::make_unique<CVamasFile>();
    out->GetExperiment() = source_header;
    out->CopyFileInfo(&file);
    // This variable holds the percentage of the second spectrum in each member.
    out->GetExperiment().SetExperimentalVariable("Exp Variable", kUnitsDimensionless);
    if (!out->SetNumberOfBlocks(members))
        return nullptr;
    const CVamasExp& header = out->GetExperiment();
    std::vector<double> x;
    for (int i = 0; i < members; ++i) {
        CVamasBlock* block = out->GetBlock(i);
        // The cap makes the last member exactly the second spectrum when the increment does not
        // divide 100: with 30, member 4 would otherwise be at 1.2.
        const double t = std::min(i * increment / 100.0, 1.0);
        try {
            block->CopyFrom(*a, header, i, 0, 0, 0);
        } catch (const CVamasException&) {
            return nullptr;
        }
        double* y = nullptr;
        int n = 0;
        bool readable = block->GetOrdinateArray(irregular ? active : block->GetActiveVariableIndex(), n, y) &&
                        y != nullptr;
        // Irregular members take the energies of the first spectrum, and are calculated only when
        // their arrays have exactly as many points.
        if (irregular) {
            double* bx = nullptr;
            int nbx = 0;
            if (!block->GetOrdinateArray(abscissa, nbx, bx) || bx == nullptr)
                return nullptr;
            std::copy(ax, ax + std::min(anx, nbx), bx);
            readable = readable && n == anx && nbx == anx;
            x.assign(ax, ax + anx);
        } else if (readable) {
            double s = 0.0, h = 0.0;
            int count = 0;
            // The regular scale must cover all the values before energies are derived from it.
            readable = block->GetAbscissa(s, h, count, 0) && count >= n;
            x.resize(static_cast<std::size_t>(std::max(n, 0)));
            for (int j = 0; j < n; ++j)
                x[static_cast<std::size_t>(j)] = s + j * h;
        }
        // In copy mode, or when the arrays do not fit, the member keeps the values copied from the
        // first block but still gets its percentage.
        if (readable && mode != SeriesMode::kCopies) {
            double sum = 0.0;
            for (int j = 0; j < n; ++j) {
                const double xj = x[static_cast<std::size_t>(j)];
                const double va = irregular ? table_a.Interpolate(xj, 0.0, 0.0) : table_a.InterpolateClamped(xj);
                const double vb = irregular ? table_b.Interpolate(xj, 0.0, 0.0) : table_b.InterpolateClamped(xj);
                // With t = 0.25 and values 100 and 40, the difference is 75 - 10 = 65 and the
                // mixture 75 + 10 = 85.
                y[j] = mode == SeriesMode::kDifference ? (1.0 - t) * va - t * vb : (1.0 - t) * va + t * vb;
                sum += y[j];
            }
            // A difference is turned over when its sum is negative. At t = 1 it is the second
            // spectrum with its sign reversed, so a spectrum with a positive sum comes out upright
            // again.
            if (mode == SeriesMode::kDifference && sum < 0.0) {
                for (int j = 0; j < n; ++j)
                    y[j] = -y[j];
            }
        }
        block->SetExperimentalVariableValue(100.0 * t);
    }

    const double* u = nullptr;
    const double* w = nullptr;
    int nu = 0, nw = 0;
    const CVamasBlock* first = out->GetBlock(0);
    const CVamasBlock* last = out->GetBlock(members - 1);
    double angle = 0.0;
    // The angle is taken between the two end members, which share one set of energies; the source
    // blocks might not. Unequal counts or an empty vector just leave it out of the comment.
    if (first->GetOrdinateArray(first->GetActiveVariableIndex(), nu, u) &&
        last->GetOrdinateArray(last->GetActiveVariableIndex(), nw, w) && nu == nw &&
        VectorAngleDegrees(u, w, nu, angle))
        comment += qx::Format(" : Vector Angle (deg) = %lg", angle);
    // A separate loop, because the angle in the comment is known only after the last member has
    // been calculated.
    for (int i = 0; i < members; ++i)
        out->GetBlock(i)->AddCommentLine(comment);
    out->BuildSpectralRegionList();
    return out;
}

// Uses only the first and last block of the tile; blocks between them have no effect. Experiment
// mode 2 returns an empty result without a message.
CNewFileResult GenerateDifferenceSpectra(const CVamasFile& file, const std::vector<int>& tile_blocks,
                                         const std::string& title, std::time_t when)
{
    CNewFileResult result;
    const CVamasExp& source_header = file.GetExperiment();
    if (source_header.GetExperimentMode() == 2)
        return result;
    const bool irregular = source_header.GetScanMode() == 1;
    if (tile_blocks.size() < 2) {
        result.message = "Error: Please load two spectra into the active tile.";
        return result;
    }
    std::unique_ptr<CVamasFile> out = MixTwoSpectraSeries(file, tile_blocks.front(), tile_blocks.back(),
                                                          kDifferenceListIncrement, SeriesMode::kDifference,
                                                          result.message);
    // Any message for the user has already been put into the result by the series.
    if (!out)
        return result;
    if (irregular) {
        const std::string name = CutExtension(title) + TimeStamp(when) + "_interpolated.vms";
        result.Take(std::move(out), name, name);
    } else {
        std::string name = BaseName(title) + TimeStamp(when);
        // The suffix is left out when the name already contains it together with the extension.
        if (!qx::Contains(name, "_interpolated.vms"))
            name += "_interpolated";
        result.Take(std::move(out), name, name + ".vms");
    }
    return result;
}

}  // namespace dataops
