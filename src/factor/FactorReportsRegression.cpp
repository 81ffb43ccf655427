// The linear regression report.
#include "factor/FactorReports.h"

#include "factor/FactorBlocks.h"
#include "multivariate/SVDecom.h"
#include "numerics/Interpolate.h"
#include "processing/Processing.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <cmath>
#include <string>

namespace {



// Coefficients of the columns by least squares; with `positive`, columns
// whose coefficient comes out negative are dropped and the rest solved
// again, at most once per column.
bool SolveCoefficients(CSVDecom& svd, const std::vector<std::vector<double>>& basis, const double* work, int r,
                       bool positive, std::vector<double>& z)
{
    const int p = static_cast<int>(basis.size());
    // The caller's decomposition of the full basis is enough here; the positive path makes its
    // own, because its columns change between passes.
    if (!positive)
        return svd.Solve(work, r, z.data());
    // Columns are zeroed in this copy only, since the caller still needs the full basis for the
    // fitted curve and for the next target.
    std::vector<std::vector<double>> copy = basis;
    std::vector<const double*> columns;
    for (const auto& column : copy)
        columns.push_back(column.data());
    // Dropping a column overwrites it in place without moving its storage, so the pointers stay
    // valid and each coefficient keeps its index. With 3 columns there are at most 3 passes,
    // ending early once no coefficient is negative.
    for (int pass = 0; pass < p; ++pass) {
        CSVDecom again(r, p);
        if (!again.DecomposeColumns(columns, 0) || !again.Solve(work, r, z.data()))
            return false;
        bool negative = false;
        for (int j = 0; j < p; ++j)
            if (z[static_cast<std::size_t>(j)] < 0.0) {
                negative = true;
                std::fill(copy[static_cast<std::size_t>(j)].begin(), copy[static_cast<std::size_t>(j)].end(), 0.0);
            }
        if (!negative)
            break;
    }
    return true;
}

}  // namespace

// Copies the tile's spectra into columns of r values, decomposes them once, then treats the
// targets one after another: prepare, scale, solve, fill the table row, and in predict mode write
// the fit back. The first tile block sets r and may override the options. A target that fails ends
// the report, with the rows before it already filled.
bool CFactorReports::FillRegressionReport(qx::IReporter& reporter, CResultsTable& table,
                                          const CFactorReportSource& source, int normalise, int subtract_background,
                                          int predict, int positive)
{
    table = CResultsTable();
    table.m_titles = {"Name", "RMS"};
    // Value column 0 is the RMS, 1 to p are the coefficients and p + 1 to 2p the coefficients over
    // sensitivity. The titles also hold the name, so each title index is one above its value
    // column.
    table.m_values.assign(1, {});
    CVamasFile* file = source.file;
    if (file == nullptr || !source.targets || source.targets->empty() || !source.tile)
        return false;
    const std::vector<int>& targets = *source.targets;
    const std::vector<int>& basis = *source.tile;
    const int p = static_cast<int>(basis.size());
    if (p < 1 || p > kMaxBasis)
        return false;
    const CVamasBlock* first = file->GetBlock(basis.front());
    if (first == nullptr)
        return false;
    // A basis of abstract factors is used as the analysis left it.
    int flag = 0, mode = 0;
    double ignored_norm = 0.0;
    const bool prepared = first->GetPCADataSettings(flag, mode, ignored_norm) != 0;
    if (prepared) {
        // The stored settings replace the caller's options for the targets as well, since both
        // variables are used again in the target loop.
        subtract_background = flag;
        normalise = mode;
    }
    const int T = static_cast<int>(targets.size());
    for (int k = 0; k < 2 * p; ++k)
        table.m_values.emplace_back(static_cast<std::size_t>(T), 0.0);
    int r = 0;
    const double* values = nullptr;
    // Refusing p >= r keeps r - p, the divisor of the RMS, at 1 or more.
    if (!first->GetOrdinateArray(first->GetActiveVariableIndex(), r, values) || values == nullptr || p >= r)
        return false;

    // These are copies of the block data, so a target that is also in the basis can be overwritten
    // by its prediction without changing the fit of later targets.
    std::vector<std::vector<double>> columns(static_cast<std::size_t>(p));
    std::vector<double> sensitivity(static_cast<std::size_t>(p), 0.0);
    for (int j = 0; j < p; ++j) {
        CVamasBlock* block = file->GetBlock(basis[static_cast<std::size_t>(j)]);
        int count = 0;
        if (block == nullptr || !block->GetOrdinateArray(block->GetActiveVariableIndex(), count, values) ||
            values == nullptr || count != r)
            return false;
        std::vector<double>& column = columns[static_cast<std::size_t>(j)];
        if (prepared) {
            column.assign(values, values + r);
        } else {
            CTarget prepared_basis;
            // Raw basis spectra take the same route as the targets, so region 0 of each is spread
            // over r points and a missing region stops the report.
            if (PrepareTarget(reporter, *block, subtract_background != 0, r, column, prepared_basis) < 1)
                return false;
            // The length is not kept, so with normalisation the coefficients refer to columns of
            // unit length.
            ScaleToUnitLength(column, normalise != 0, 1e-20);
        }
        table.m_titles.push_back(BlockName(*file, basis[static_cast<std::size_t>(j)]));
        // The sensitivity stays 0 without a region or a usable ratio, and the target loop skips
        // such a column. An RSF of 2, a transmission of 0.5 and a ratio of 0.8 give 1.25.
        if (const CQuantRegion* region = block->GetRegion(0)) {
            const double ratio = CProcessing::EscapeDepthRatio(region->GetPosition(), block->GetEscapeDepthType(),
                                                               1.0, block->GetMfpExponent());
            if (ratio != 0.0 && std::isfinite(ratio))
                sensitivity[static_cast<std::size_t>(j)] = region->GetRSF() * region->GetTransmission() / ratio;
        }
    }
    // A separate loop, so that these titles follow all the spectrum names, in the order of the
    // value columns.
    for (int j = 0; j < p; ++j)
        table.m_titles.push_back(table.m_titles[static_cast<std::size_t>(2 + j)] + " / (RSF*T)");

    std::vector<const double*> pointers;
    for (const auto& column : columns)
        pointers.push_back(column.data());
    CSVDecom svd(r, p);
    if (!svd.DecomposeColumns(pointers, 0))
        return false;
    table.m_values[0].assign(static_cast<std::size_t>(T), 0.0);
    table.m_row_labels.assign(static_cast<std::size_t>(T), std::string());
    std::vector<double> work(static_cast<std::size_t>(r)), z(static_cast<std::size_t>(p));
    for (int t = 0; t < T; ++t) {
        const int index = targets[static_cast<std::size_t>(t)];
        CVamasBlock* block = file->GetBlock(index);
        if (block == nullptr)
            return false;
        if (predict) {
            // Has to come before the fit is written into the block's data at the end of this pass.
            block->SaveOriginalData();
            block->InsertHistoryEntry(-1, "PCA LR PREDICTED VECTOR");
        }
        table.m_row_labels[static_cast<std::size_t>(t)] = BlockName(*file, index);
        CTarget target;
        if (PrepareTarget(reporter, *block, subtract_background != 0, r, work, target) < 1)
            return false;
        const double s = ScaleToUnitLength(work, normalise != 0, 1e-20);
        if (!SolveCoefficients(svd, columns, work.data(), r, positive != 0, z))
            return false;
        double u = 0.0;
        for (int j = 0; j < p; ++j) {
            table.m_values[static_cast<std::size_t>(1 + j)][static_cast<std::size_t>(t)] = z[static_cast<std::size_t>(j)];
            if (std::fabs(sensitivity[static_cast<std::size_t>(j)]) > 1e-200)
                u += z[static_cast<std::size_t>(j)] / sensitivity[static_cast<std::size_t>(j)];
        }
        // The sum u only decides whether the ratios are filled in; each entry is its own
        // coefficient over its own sensitivity, so 3 over 1.5 gives 2. Skipped entries keep the 0
        // they were created with.
        if (std::fabs(u) > 1e-200)
            for (int j = 0; j < p; ++j)
                if (std::fabs(sensitivity[static_cast<std::size_t>(j)]) > 1e-200)
                    table.m_values[static_cast<std::size_t>(1 + p + j)][static_cast<std::size_t>(t)] =
                        z[static_cast<std::size_t>(j)] / sensitivity[static_cast<std::size_t>(j)];
        double e = 0.0;
        for (int i = 0; i < r; ++i) {
            double y = 0.0;
            for (int j = 0; j < p; ++j)
                y += columns[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] * z[static_cast<std::size_t>(j)];
            // Multiplying by s returns the residual to the target's own units: with s = 5, a value
            // of 0.6 fitted as 0.5 leaves 0.5. It must be taken before predict mode overwrites the
            // same element of work with the fit.
            const double residual = (work[static_cast<std::size_t>(i)] - y) * s;
            e += residual * residual;
            if (predict)
                work[static_cast<std::size_t>(i)] = y * s;
        }
        if (predict) {
            // The prediction goes back onto the target's own abscissa,
            // clamped outside its region.
            CInterpolate prediction;
            // The r fitted points span the region from xa to xb, while the block has its own step,
            // so each sample is interpolated. The fit was made on data less background, so the
            // background is added again where one was subtracted.
            if (prediction.SetRegular(target.xa, target.xb, r, work.data()))
                for (int J = 0; J < target.points; ++J)
                    target.data[J] = prediction.InterpolateClamped(target.x0 + J * target.dx) +
                                     (target.background != nullptr ? target.background[J] : 0.0);
        }
        table.m_values[0][static_cast<std::size_t>(t)] = std::sqrt(e) / (r - p);
    }
    return true;
}
