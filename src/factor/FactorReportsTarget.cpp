// The target factor analysis report.
#include "factor/FactorReports.h"

#include "factor/FactorBlocks.h"
#include "factor/PCAResultsTables.h"
#include "multivariate/SVDecom.h"
#include "numerics/Interpolate.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Shared by the two refusals below: a front block without PCA settings, and one whose factor list
// is empty.
const char kNotAnAbstractFactor[] = "First Block in Active Tile is not an Abstract Factor!";


}  // namespace

// Fits each target spectrum as a combination of the first factors of an analysis and tabulates the
// quality of the fit, one row per target. The factor list, background flag and mode come from the
// front block of the tile, while the real errors come from the active block. With `predict` set,
// the fitted curve also replaces the target's data in the file.
bool CFactorReports::FillTargetFactorReport(qx::IReporter& reporter, CResultsTable& table,
                                            const CFactorReportSource& source, int factor_count, int predict)
{
    table = CResultsTable();
    table.m_titles = {"Name", "AET", "REP", "RET", "SPOIL"};
    // The titles count the name column and m_values does not, so value column i has title i + 1.
    // The factor columns are appended after these four, which is why later code indexes them as 4
    // + j.
    table.m_values.assign(4, {});
    CVamasFile* file = source.file;
    // The real errors of the analysis the active block belongs to.
    std::vector<double> real_errors;
    if (file != nullptr && source.active != nullptr) {
        int r = 0;
        const double* ignored = nullptr;
        double eigenvalue = 0.0;
        std::vector<int> list;
        std::vector<double> coords;
        if (!source.active->GetOrdinateArray(source.active->GetActiveVariableIndex(), r, ignored) ||
            !source.active->GetFactorLoadings(eigenvalue, list, coords))
            return false;
        real_errors = CPCAResultsTables::RealErrors(*file, list, r);
    }
    if (file == nullptr || !source.targets)
        return false;
    const std::vector<int>& targets = *source.targets;
    if (targets.empty())
        return CFactorBlocks::Fail(reporter, "No Target Spectra Selected!") != 0;
    if (!source.tile)
        return false;
    if (source.tile->empty())
        return CFactorBlocks::Fail(reporter, "No Abstract Factor Selected!") != 0;
    if (factor_count < 1 || factor_count > kMaxFactors)
        return false;
    const CVamasBlock* first = file->GetBlock(source.tile->front());
    if (first == nullptr)
        return false;
    int background = 0, mode = 0;
    double first_norm = 0.0, eigenvalue = 0.0;
    std::vector<int> list;
    std::vector<double> coords;
    if (!first->GetPCADataSettings(background, mode, first_norm))
        return CFactorBlocks::Fail(reporter, kNotAnAbstractFactor) != 0;
    first->GetFactorLoadings(eigenvalue, list, coords);
    // A request beyond the analysis is cut down: 5 factors asked of a list of 3 gives n = 3.
    const int n = std::min(factor_count, static_cast<int>(list.size()));
    if (n < 1)
        return CFactorBlocks::Fail(reporter, kNotAnAbstractFactor) != 0;

    const int T = static_cast<int>(targets.size());
    std::vector<const double*> factors;
    // -1 marks that no factor has set the common length yet.
    int r = -1;
    for (int j = 0; j < n; ++j) {
        const int index = list[static_cast<std::size_t>(j)];
        const CVamasBlock* block = file->GetBlock(index);
        int count = 0;
        const double* values = nullptr;
        if (block == nullptr || !block->GetOrdinateArray(block->GetActiveVariableIndex(), count, values) ||
            values == nullptr)
            return false;
        // The factors of one analysis share their length.
        if (r >= 0 && count != r)
            return false;
        r = count;
        factors.push_back(values);
        table.m_values.emplace_back(static_cast<std::size_t>(T), 0.0);
        table.m_titles.push_back(BlockName(*file, index));
    }
    table.m_row_labels.assign(static_cast<std::size_t>(T), std::string());
    // AET divides by r - n, so with no points to spare the fit is skipped. The result is still
    // true, with the titles set but the value columns empty and the row labels blank.
    if (n >= r) {
        for (int j = 0; j < n; ++j)
            table.m_values[static_cast<std::size_t>(4 + j)].clear();
        return true;
    }
    // The factors are decomposed once, and the same decomposition solves each target in the loop
    // below.
    CSVDecom svd(r, n);
    if (!svd.DecomposeColumns(factors, 0))
        return false;
    // REP needs the real error of n factors: without it REP, RET and SPOIL stay 0.
    const double re_n = n <= static_cast<int>(real_errors.size()) ? real_errors[static_cast<std::size_t>(n - 1)] : -1.0;
    // Gives the four fixed columns, empty until now, a zero for each target; the factor columns
    // already have T entries.
    for (auto& column : table.m_values)
        column.resize(static_cast<std::size_t>(T), 0.0);

    std::vector<double> z(static_cast<std::size_t>(n)), resampled(static_cast<std::size_t>(r));
    for (int t = 0; t < T; ++t) {
        const int index = targets[static_cast<std::size_t>(t)];
        CVamasBlock* block = file->GetBlock(index);
        if (block == nullptr)
            return false;
        // The original must be saved before the fitted curve is written over the data further
        // down.
        if (predict) {
            block->SaveOriginalData();
            block->InsertHistoryEntry(-1, "PCA TFA PREDICTED VECTOR");
        }
        table.m_row_labels[static_cast<std::size_t>(t)] = BlockName(*file, index);
        CTarget target;
        if (PrepareTarget(reporter, *block, background != 0, r, resampled, target) < 1)
            return false;
        double* data = target.data;
        const int points = target.points;
        const double xa = target.xa, xb = target.xb;
        // r points span xa to xb, hence r - 1 steps; r exceeds n here, so it is at least 2 and the
        // divisor is not 0.
        if (predict)
            block->SetPCAAbscissa(xa, (xb - xa) / (r - 1));
        // The fit is made on the scaled target; multiplying by s later brings residuals and
        // predicted values back to the size before scaling.
        const double s = ScaleToUnitLength(resampled, mode == 2, 1e-40);
        if (!svd.Solve(resampled.data(), r, z.data()))
            return false;
        double z_length = 0.0;
        for (int j = 0; j < n; ++j) {
            table.m_values[static_cast<std::size_t>(4 + j)][static_cast<std::size_t>(t)] = z[static_cast<std::size_t>(j)];
            z_length += z[static_cast<std::size_t>(j)] * z[static_cast<std::size_t>(j)];
        }
        z_length = std::sqrt(z_length);
        double e = 0.0;
        // A target shorter than the factors is predicted on its own points only.
        const int written = std::min(points, r);
        for (int i = 0; i < r; ++i) {
            double y = 0.0;
            for (int j = 0; j < n; ++j)
                y += factors[static_cast<std::size_t>(j)][i] * z[static_cast<std::size_t>(j)];
            const double residual = (resampled[static_cast<std::size_t>(i)] - y) * s;
            e += residual * residual;
            if (predict && i < written)
                data[i] = y * s;
        }
        // With the background flag set, the background is resampled onto the same r points and
        // added to the prediction. If the resampling fails, the prediction stays without it.
        if (predict && background) {
            std::vector<double> base(static_cast<std::size_t>(r));
            if (ResampleRange(target.background, points, target.a, target.b, xa, xb, r, base.data()))
                for (int i = 0; i < written; ++i)
                    data[i] += base[static_cast<std::size_t>(i)];
        }
        // n fitted coefficients leave r - n degrees of freedom: e = 32 with r = 11 and n = 3 gives
        // 32 / 8 = 4, so AET is 2.
        const double aet = std::sqrt(e / (r - n));
        table.m_values[0][static_cast<std::size_t>(t)] = aet;
        if (re_n >= 0.0) {
            // RET is what remains of AET once REP is taken out in squares: AET 5 and REP 3 give
            // RET 4 and SPOIL 4 / 3. When AET does not exceed REP, RET is 0, which avoids the root
            // of a negative number. A REP near 0 leaves SPOIL at 0.
            const double rep = z_length * re_n;
            const double ret = aet > rep ? std::sqrt(aet * aet - rep * rep) : 0.0;
            table.m_values[1][static_cast<std::size_t>(t)] = rep;
            table.m_values[2][static_cast<std::size_t>(t)] = ret;
            if (std::fabs(rep) > 1e-40)
                table.m_values[3][static_cast<std::size_t>(t)] = ret / rep;
        }
    }
    return true;
}
