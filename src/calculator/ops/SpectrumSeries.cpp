/*
 * Builds files whose blocks blend the blocks of the active tile. MixTwoSpectra sends image files
 * to MixTwoImages, which works pixel by pixel, and leaves pairs and copies of spectra to
 * dataops::MixTwoSpectraSeries. MixThreeSpectra interpolates three tables itself. Both of the
 * functions that fill blocks here start from SeriesFile, copy A into each member and then
 * overwrite its ordinates. A file reaches the result once it is complete, so an early return
 * carries at most a message.
 */
#include "calculator/ops/SpectrumSeries.h"

#include "calculator/ops/RotateSpectra.h"
#include "dataops/ResultName.h"
#include "platform/StringUtil.h"
#include "numerics/Interpolate.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasException.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <cmath>
#include <memory>

namespace calculator {

namespace {

constexpr const char* kTwoSpectra = "Error: Please load two spectra into the active tile.";
constexpr const char* kTwoImages = "Error: Please load images spectra into the active tile.";
constexpr const char* kConstantStep =
    "Error: Please load three spectra with constant step-size in energy into the active tile.";
constexpr int kMaxImageSide = 1024;

// Copies header and file info before the blocks are made, and returns null when the blocks cannot
// be made. The caller still has to fill them.
std::unique_ptr<CVamasFile> SeriesFile(const CVamasFile& file, int members)
{
    auto out = std::make_unique<CVamasFile>();
    out->GetExperiment() = file.GetExperiment();
    out->CopyFileInfo(&file);
    out->GetExperiment().SetExperimentalVariable("Exp Variable", kUnitsDimensionless);
    if (!out->SetNumberOfBlocks(members))
        return nullptr;
    return out;
}

// Blends two images of equal size, at most 1024 points a side. A wrong tile size or increment
// gives a message; unreadable or unequal images end without one.
CNewFileResult MixTwoImages(const CVamasFile& file, const std::vector<int>& tile_blocks, double increment,
                            bool difference)
{
    CNewFileResult result;
    if (tile_blocks.size() != 2) {
        result.message = kTwoImages;
        return result;
    }
    const CVamasBlock* a = file.GetBlock(tile_blocks[0]);
    const CVamasBlock* b = file.GetBlock(tile_blocks[1]);
    int a1 = 0, a2 = 0, b1 = 0, b2 = 0;
    if (a == nullptr || b == nullptr || !a->GetImageDimensions(a1, a2) || !b->GetImageDimensions(b1, b2) ||
        a1 != b1 || a2 != b2 || a1 <= 0 || a2 <= 0 || a1 > kMaxImageSide || a2 > kMaxImageSide)
        return result;
    const double* ya = nullptr;
    const double* yb = nullptr;
    int na = 0, nb = 0;
    if (!a->GetOrdinateArray(a->GetActiveVariableIndex(), na, ya) || ya == nullptr ||
        !b->GetOrdinateArray(b->GetActiveVariableIndex(), nb, yb) || yb == nullptr)
        return result;
    // Written as a negated range test so that a NaN increment is refused too.
    if (!(increment >= 0.1 && increment <= 100.0)) {
        result.message = dataops::kSeriesIncrementMessage;
        return result;
    }
    const int members = dataops::SeriesLength(increment);
    std::unique_ptr<CVamasFile> out = SeriesFile(file, members);
    if (!out)
        return result;
    for (int i = 0; i < members; ++i) {
        CVamasBlock* block = out->GetBlock(i);
        // Fraction of A in member i, capped at 1. With an increment of 30, i = 3 gives 0.9, while
        // i = 4 would give 1.2 and is cut to 1.0.
        const double t = std::min(i * increment / 100.0, 1.0);
        try {
            block->CopyFrom(*a, out->GetExperiment(), i, 0, 0, 0);
        } catch (const CVamasException&) {
            return result;
        }
        double* y = nullptr;
        int n = 0;
        if (block->GetOrdinateArray(block->GetActiveVariableIndex(), n, y) && y != nullptr) {
            // The images swap roles: B first, A added or taken away.
            const int points = std::min({n, na, nb});
            double sum = 0.0;
            for (int j = 0; j < points; ++j) {
                // With ya = 10, yb = 20 and t = 0.25 the sum is 15 + 2.5 = 17.5 and the difference
                // 15 - 2.5 = 12.5.
                y[j] = difference ? (1.0 - t) * yb[j] - t * ya[j] : (1.0 - t) * yb[j] + t * ya[j];
                sum += y[j];
            }
            // The sign is turned for the image as a whole, judged by its total, so single pixels
            // may still be negative afterwards.
            if (difference && sum < 0.0)
                for (int j = 0; j < points; ++j)
                    y[j] = -y[j];
        }
        // The label is the percentage of A, so the first member, pure B, has 0.
        block->SetExperimentalVariableValue(100.0 * t);
    }
    out->BuildSpectralRegionList();
    // An image series keeps the new document's own title and no path.
    result.Take(std::move(out), std::string(), std::string());
    return result;
}

}  // namespace

bool SeriesAsksForCopies(const CVamasFile& file, const std::vector<int>& tile_blocks, bool difference)
{
    return !difference && tile_blocks.size() == 1 && file.GetExperiment().GetExperimentMode() != kModeMAPSV;
}

// Chooses the series mode from the tile size and `difference`, lets the dataops series build the
// file and then names it. A difference needs two blocks; one block is accepted in interpolation
// mode alone.
CNewFileResult MixTwoSpectra(const CVamasFile& file, const std::vector<int>& tile_blocks, double increment,
                             bool difference, bool copies, const std::string& title, std::time_t when)
{
    const CVamasExp& header = file.GetExperiment();
    if (header.GetExperimentMode() == kModeMAPSV)
        return MixTwoImages(file, tile_blocks, increment, difference);
    CNewFileResult result;
    const bool irregular = header.GetScanMode() == kScanIrregular;
    const bool one = SeriesAsksForCopies(file, tile_blocks, difference);
    if (tile_blocks.size() != 2 && !one) {
        result.message = kTwoSpectra;
        return result;
    }
    // The copies were declined, which is no error, so no message is set.
    if (one && !copies)
        return result;
    const int ia = tile_blocks.front();
    // With one block both ends of the series are the same spectrum.
    const int ib = one ? ia : tile_blocks[1];
    const dataops::SeriesMode mode = difference ? dataops::SeriesMode::kDifference
                                     : one      ? dataops::SeriesMode::kCopies
                                                : dataops::SeriesMode::kInterpolation;
    std::unique_ptr<CVamasFile> out = dataops::MixTwoSpectraSeries(file, ia, ib, increment, mode, result.message);
    if (!out)
        return result;
    std::string name = dataops::CutExtension(title);
    // Tested before `one`, so copies from an irregular file also get the time stamp and
    // "_interpolated.vms".
    if (irregular) {
        name += LongTimeStamp(when) + "_interpolated.vms";
    } else if (one) {
        if (!qx::Contains(name, "_copy.vms"))
            name += "_copy.vms";
    } else {
        name += LongTimeStamp(when);
        if (!qx::Contains(name, "_interpolated.vms"))
            name += "_interpolated.vms";
    }
    result.Take(std::move(out), name, name);
    return result;
}

CNewFileResult MixThreeSpectra(const CVamasFile& file, const std::vector<int>& tile_blocks,
                               const std::string& title, std::time_t when)
{
    CNewFileResult result;
    const CVamasExp& header = file.GetExperiment();
    if (header.GetExperimentMode() == kModeMAPSV)
        return result;
    // Irregular files are refused because the abscissa below is computed as start plus k steps.
    if (header.GetScanMode() == kScanIrregular) {
        result.message = kConstantStep;
        return result;
    }
    std::array<const CVamasBlock*, 3> abc{};
    std::string triple;
    if (!ThreeTileBlocks(file, tile_blocks, abc, false, triple, result.message))
        return result;
    const CVamasBlock* a = abc[0];
    const CVamasBlock* b = abc[1];
    const CVamasBlock* c = abc[2];
    CInterpolate table_a, table_b, table_c;
    // The tables let b and c be read at A's abscissa points, so the three spectra need not share a
    // grid.
    if (!dataops::LoadSpectrumTable(*c, false, -1, -1, table_c) ||
        !dataops::LoadSpectrumTable(*b, false, -1, -1, table_b) ||
        !dataops::LoadSpectrumTable(*a, false, -1, -1, table_a))
        return result;
    std::unique_ptr<CVamasFile> out = SeriesFile(file, kMixtureMembers);
    if (!out)
        return result;
    const double pi = 4.0 * std::atan(1.0);
    for (int i = 0; i < kMixtureMembers; ++i) {
        CVamasBlock* block = out->GetBlock(i);
        // Integer division picks the ring: members 0 to 20 have r = 0.2, member 21 starts r = 0.4,
        // and member 230 has r = 0.2 * 11 = 2.2.
        const double r = 0.2 * (i / kMixtureAngles + 1);
        // Dividing by 20 rather than 21 puts the last angle of a ring at 360 degrees, the same
        // mixture as its first. Member 5 lies at 90 degrees.
        const double theta = (i % kMixtureAngles) * 2.0 * pi / (kMixtureAngles - 1);
        try {
            block->CopyFrom(*a, out->GetExperiment(), i, 0, 0, 0);
        } catch (const CVamasException&) {
            return result;
        }
        double s = 0.0, h = 0.0;
        int count = 0;
        double* y = nullptr;
        int n = 0;
        if (block->GetAbscissa(s, h, count, 0) && block->GetOrdinateArray(block->GetActiveVariableIndex(), n, y) &&
            y != nullptr) {
            for (int k = 0; k < std::min(n, count); ++k) {
                const double x = s + k * h;
                // At r = 0.2 and theta = 0, values a = 10, b = 20 and c = 30 give 4 + 40 + 30 =
                // 74.
                y[k] = 2.0 * r * table_a.InterpolateClamped(x) + (1.0 + std::cos(theta)) * table_b.InterpolateClamped(x) +
                       (1.0 + std::sin(theta)) * table_c.InterpolateClamped(x);
            }
        }
        // The angle repeats on every ring, so this label alone does not tell two members apart.
        block->SetExperimentalVariableValue(theta * 180.0 / pi);
        block->AddCommentLine(triple);
    }
    out->BuildSpectralRegionList();
    std::string name = dataops::CutExtension(title) + LongTimeStamp(when);
    if (!qx::Contains(name, "_cylinder.vms"))
        name += "_cylinder.vms";
    result.Take(std::move(out), name, name);
    return result;
}

}  // namespace calculator
