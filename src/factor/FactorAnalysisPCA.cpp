// Principal component analysis of whole spectra and images, and of
// quantification regions.
#include "factor/FactorAnalysis.h"

#include "factor/FactorBlocks.h"
#include "multivariate/PrincipalComponents.h"
#include "numerics/Interpolate.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <cmath>

namespace {


// Runs a principal component analysis on the listed blocks, over whole arrays in PCAImage and over
// one region per spectrum in PCAFromRegions. Both save each block, prepare its live array in place
// and collect the array pointers as matrix columns. StoreFactors then decomposes the columns and
// attaches eigenvalues and loadings to the blocks. The settings stored during preparation are what
// target factor analysis later reads back to treat its targets in the same way.
const char kPCAError[] = "Error in calculating data for PCA.";
const char kSameChannels[] = "Spectra must have same number of data channels.";
const char kRegionMissing[] = "A Region MUST be defined for each spectrum.";
const char kNoBackground[] = "Failed to get a valid background for a spectrum.";

// Region 0's first and last channel on the block's displayed abscissa.
bool RegionRange(const CVamasBlock& block, double& start, double& step, int& first, int& last)
{
    // Besides the channel range, start and step are handed back, so that the caller can turn first
    // and last into abscissa values.
    const CQuantRegion* region = block.GetRegion(0);
    int count = 0;
    if (region == nullptr || !block.GetAbscissa(start, step, count, 0))
        return false;
    return region->GetChannelRange(count, start, step, first, last);
}

// Decomposes the columns and stores the factor data on every block.
int StoreFactors(qx::IReporter& reporter, CVamasFile& file, const std::vector<int>& blocks,
                 std::vector<double*>& columns, int rows, bool unit_factors)
{
    CPrincipalComponents pca;
    if (!pca.Analyse(columns, rows, unit_factors))
        return CFactorBlocks::Fail(reporter, kPCAError);
    for (std::size_t j = 0; j < blocks.size(); ++j) {
        CVamasBlock* block = file.GetBlock(blocks[j]);
        if (block == nullptr)
            return CFactorBlocks::Fail(reporter, kPCAError);
        // Result j goes to the block at position j, together with the whole block list. That list
        // lets RunTargetFactorAnalysis find all the factors of an analysis from its first block.
        block->SetFactorLoadings(pca.GetEigenvalue(static_cast<int>(j)), blocks, pca.GetLoadings(static_cast<int>(j)));
    }
    return 1;
}

}  // namespace

// Needs at least as many channels as blocks: 10 blocks of 10 channels pass, 11 blocks do not.
// PCAFromRegions is stricter and needs more channels than blocks.
int CFactorAnalysis::PCAImage(CVamasFile& file, const std::vector<int>& blocks, int mode, int background)
{
    const int n = static_cast<int>(blocks.size());
    if (n < 1 || n > kMaxImageBlocks)
        return 0;
    const int rows = CFactorBlocks::CommonLength(m_reporter, file, blocks, false);
    if (rows < 0)
        return 0;
    // Refused before anything is changed, so the data stay as they were.
    if (rows < n)
        return CFactorBlocks::Fail(m_reporter, "Too many vectors for number of data channels.");
    std::vector<double*> columns;
    columns.reserve(blocks.size());
    for (int index : blocks) {
        CVamasBlock* block = file.GetBlock(index);
        if (block == nullptr)
            return CFactorBlocks::Fail(m_reporter, kPCAError);
        block->SaveOriginalData();
        int count = 0;
        double* values = nullptr;
        if (!CFactorBlocks::ReadActive(file, index, count, values, block) || count != rows || values == nullptr)
            return CFactorBlocks::Fail(m_reporter, kPCAError);
        // The norm is taken before the square roots, so the stored value describes the data as
        // read.
        const double norm = CFactorBlocks::Norm(values, count);
        // Values at or below 1e-100, negative ones included, are left alone, so 9 becomes 3 but -4
        // stays -4 and the root never yields NaN.
        if (mode == 2)
            for (int i = 0; i < count; ++i)
                if (values[i] > 1e-100)
                    values[i] = std::sqrt(values[i]);
        block->SetPCADataSettings(background, mode, norm);
        double start = 0.0, step = 0.0;
        int points = 0;
        if (block->GetAbscissa(start, step, points, 0))
            block->SetPCAAbscissa(start, step);
        columns.push_back(values);
    }
    return StoreFactors(m_reporter, file, blocks, columns, rows, false);
}

// Stretches each spectrum's region over the full array length, so regions of different widths
// still give columns of equal length. The first loop checks all blocks without changing them; the
// second fetches the arrays again, repeats the checks it depends on and does the work.
int CFactorAnalysis::PCAFromRegions(CVamasFile& file, const std::vector<int>& blocks, int mode, int background,
                                    int unit_factors)
{
    const int n = static_cast<int>(blocks.size());
    if (n < 1 || n > kMaxRegionBlocks)
        return 0;
    int rows = -1;
    for (int index : blocks) {
        int count = 0;
        double* values = nullptr;
        CVamasBlock* block = nullptr;
        if (!CFactorBlocks::ReadActive(file, index, count, values, block))
            return 0;
        if (block->GetNumberOfRegions() != 1)
            return CFactorBlocks::Fail(m_reporter, kRegionMissing);
        if (rows < 0)
            rows = count;
        else if (count != rows)
            return CFactorBlocks::Fail(m_reporter, kSameChannels);
        if (background) {
            int bg_count = 0;
            const double* bg = nullptr;
            if (!block->GetBackgroundArray(bg_count, bg) || bg == nullptr)
                return CFactorBlocks::Fail(m_reporter, kNoBackground);
            // The background is later subtracted channel by channel, so both arrays need the same
            // length.
            if (bg_count != rows)
                return 0;
        }
        if (block->GetRegion(0) == nullptr)
            return CFactorBlocks::Fail(m_reporter, kRegionMissing);
        double start = 0.0, step = 0.0;
        int first = 0, last = 0;
        int points = 0;
        if (!block->GetAbscissa(start, step, points, 0))
            return 0;
        if (!RegionRange(*block, start, step, first, last))
            return CFactorBlocks::Fail(m_reporter, kNoBackground);
        // Both ends are inclusive and must lie inside the array, and the region must span at least
        // two channels. The absolute value allows an abscissa that runs downwards, and the width
        // limit keeps the resampling step away from zero.
        if (last - first < 1 || std::fabs((last - first) * step) < 1e-12 || first < 0 || last >= count)
            return CFactorBlocks::Fail(m_reporter, kPCAError);
    }
    // Refused before anything is changed, so the data stay as they were.
    if (rows <= n)
        return CFactorBlocks::Fail(m_reporter, "Error\nToo many spectra for number of acquisition steps.");
    std::vector<double*> columns;
    columns.reserve(blocks.size());
    // Holds the new points until all are ready, so the block array is not overwritten while the
    // table built from it is still in use.
    std::vector<double> resampled(static_cast<std::size_t>(rows));
    for (int index : blocks) {
        int count = 0;
        double* values = nullptr;
        CVamasBlock* block = nullptr;
        if (!CFactorBlocks::ReadActive(file, index, count, values, block))
            return CFactorBlocks::Fail(m_reporter, kPCAError);
        block->SaveOriginalData();
        if (!CFactorBlocks::ReadActive(file, index, count, values, block) || count != rows || values == nullptr)
            return CFactorBlocks::Fail(m_reporter, kPCAError);
        // The background lies on the original channels, so it has to be subtracted before the
        // resampling moves the data to another grid.
        if (background) {
            int bg_count = 0;
            const double* bg = nullptr;
            if (!block->GetBackgroundArray(bg_count, bg) || bg == nullptr || bg_count != rows)
                return CFactorBlocks::Fail(m_reporter, kNoBackground);
            for (int i = 0; i < rows; ++i)
                values[i] -= bg[i];
        }
        double start = 0.0, step = 0.0;
        int first = 0, last = 0;
        if (!RegionRange(*block, start, step, first, last) || first < 0 || last >= rows)
            return CFactorBlocks::Fail(m_reporter, kPCAError);
        const double x0 = start + first * step;
        const double x1 = start + last * step;
        // Spacing that spreads the region over all rows points. With start 0, step 1, channels 10
        // to 20 and 101 rows, x0 is 10, x1 is 20 and h is 0.1. The division is defined because
        // rows is greater than n, which is at least 1.
        const double h = (x1 - x0) / (rows - 1);
        CInterpolate table;
        if (!table.SetRegular(x0, x1, last - first + 1, values + first))
            return CFactorBlocks::Fail(m_reporter, kPCAError);
        // Rounding can put the last point slightly beyond x1, which is why the clamped lookup is
        // used.
        for (int k = 0; k < rows; ++k)
            resampled[static_cast<std::size_t>(k)] = table.InterpolateClamped(x0 + k * h);
        std::copy(resampled.begin(), resampled.end(), values);
        // The array now covers only the region, so the stored abscissa is that of the new grid and
        // not the block's own.
        block->SetPCAAbscissa(x0, h);
        const double norm = CFactorBlocks::Norm(values, rows);
        // Mode 2 divides by the norm here, whereas PCAImage takes square roots. The norm is that
        // of the corrected and resampled data; a tiny one leaves the values undivided but is still
        // stored.
        if (mode == 2 && norm > 1e-40)
            for (int i = 0; i < rows; ++i)
                values[i] /= norm;
        block->SetPCADataSettings(background, mode, norm);
        columns.push_back(values);
    }
    return StoreFactors(m_reporter, file, blocks, columns, rows, unit_factors != 0);
}
