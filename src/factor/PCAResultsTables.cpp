/*
 * Builds the tables of a principal component analysis: error measures for each number of factors,
 * and the loadings of the analysed spectra. RealErrors turns the eigenvalues left out of a model
 * into its error, and FillResults derives further columns from that before rebuilding the spectra
 * from their factors to measure RMS and chi-square. The active block supplies the list of blocks
 * that drives both tables. In the error columns -1 stands for an unknown value, which occurs when
 * a listed block is missing.
 */
#include "factor/PCAResultsTables.h"

#include "factor/FactorBlocks.h"
#include "factor/FactorReports.h"
#include "numerics/Interpolate.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <cmath>
#include <string>

namespace {

bool Loadings(const CVamasBlock& block, double& eigenvalue, std::vector<int>& list, std::vector<double>& coords)
{
    return block.GetFactorLoadings(eigenvalue, list, coords) != 0;
}

}  // namespace

// Entry k - 1 is the error with k factors kept. The list comes back empty unless 0 < c < r and the
// existing blocks have PCA settings, so callers test its size before indexing.
std::vector<double> CPCAResultsTables::RealErrors(CVamasFile& file, const std::vector<int>& list, int r,
                                                  std::vector<double>* eigenvalues_out)
{
    const int c = static_cast<int>(list.size());
    std::vector<double> re;
    if (!(c > 0 && c < r))
        return re;
    double sum = 0.0, norm = 0.0;
    int mode = 0;
    std::vector<double> eigenvalues;
    for (int index : list) {
        const CVamasBlock* block = file.GetBlock(index);
        // The -1 stays when the block is missing and marks its eigenvalue as unknown.
        double e = -1.0;
        if (block != nullptr) {
            int background = 0;
            if (!block->GetPCADataSettings(background, mode, norm))
                return re;
            sum += norm * norm;
            std::vector<int> ignored;
            std::vector<double> coords;
            Loadings(*block, e, ignored, coords);
        }
        eigenvalues.push_back(e);
    }
    // Mean squared norm of the blocks; in mode 2 it scales the error back from normalised data.
    const double n2 = sum / c;
    for (int k = 1; k < c; ++k) {
        // Sums the eigenvalues left out by k factors and stops at the first unknown one. For 90, 8
        // and 2 with r = 10, k = 1 gives sqrt(10 / 20) = 0.707 and k = 2 gives sqrt(2 / 10) =
        // 0.447. For 90, -1 and 2 only k = 1 is unknown.
        double s = 0.0;
        for (int j = k; j < c && s >= 0.0; ++j)
            s = eigenvalues[static_cast<std::size_t>(j)] < 0.0 ? -1.0 : s + eigenvalues[static_cast<std::size_t>(j)];
        const long long dof = static_cast<long long>(r) * (c - k);
        // An eigenvalue of a missing block makes the error unknown.
        if (s < 0.0)
            re.push_back(-1.0);
        else if (mode == 2 && norm > 1e-40)
            re.push_back(std::sqrt(n2 * s / static_cast<double>(dof)));
        else
            re.push_back(std::sqrt(s / static_cast<double>(dof)));
    }
    // With all c factors nothing is left out, and the formula above would divide by c - k = 0.
    re.push_back(0.0);
    if (eigenvalues_out)
        *eigenvalues_out = eigenvalues;
    return re;
}

void CPCAResultsTables::SetResultsTitles(CResultsTable& table)
{
    table.m_titles = {"Name", "Eigenvalue", "RMS", "RE (RSD)", "IE", "IND * 1000", "Chi-sq Calc.", "Chi-sq Expected"};
    table.m_values.assign(7, {});
    table.m_row_labels.clear();
}

bool CPCAResultsTables::FillResults(qx::IReporter& reporter, CResultsTable& table, CVamasFile& file,
                                    const CVamasBlock& active)
{
    // The titles are set before any check, so a refused table still has its headings.
    SetResultsTitles(table);
    int r = 0;
    const double* ignored = nullptr;
    double eigenvalue = 0.0;
    std::vector<int> list;
    std::vector<double> coords;
    if (!active.GetOrdinateArray(active.GetActiveVariableIndex(), r, ignored) ||
        !Loadings(active, eigenvalue, list, coords))
        return false;
    const int c = static_cast<int>(list.size());
    table.m_row_labels.assign(static_cast<std::size_t>(c), std::string());
    if (!(c > 0 && c < r))
        return false;
    for (int i = 0; i < c; ++i)
        table.m_row_labels[static_cast<std::size_t>(i)] = CFactorReports::BlockName(file, list[static_cast<std::size_t>(i)]);
    std::vector<double> eigenvalues;
    const std::vector<double> re = RealErrors(file, list, r, &eigenvalues);
    if (re.empty())
        return false;
    std::vector<double>& rms = table.m_values[1];
    std::vector<double>& re_col = table.m_values[2];
    std::vector<double>& ie_col = table.m_values[3];
    std::vector<double>& ind_col = table.m_values[4];
    std::vector<double>& chi = table.m_values[5];
    std::vector<double>& expected = table.m_values[6];
    table.m_values[0] = eigenvalues;
    for (int k = 1; k <= c; ++k) {
        const double e = re[static_cast<std::size_t>(k - 1)];
        // IE is RE * sqrt(k / c) and IND is RE / (c - k)^2, shown times 1000: RE = 2 with k = 1
        // and c = 4 gives IE 1 and IND 222.2. The last row, k = c, gets 0 in both, which avoids
        // dividing by zero.
        const bool known = k < c && e >= 0.0;
        re_col.push_back(e);
        ie_col.push_back(known ? e * std::sqrt(static_cast<double>(k) / c) : (k < c ? -1.0 : 0.0));
        ind_col.push_back(known ? e * 1000.0 / static_cast<double>((c - k) * (c - k)) : (k < c ? -1.0 : 0.0));
    }
    // Every spectrum reproduced from its first m factors against its
    // unprocessed data, on its region's grid.
    for (int m = 1; m <= c; ++m) {
        double x2 = 0.0, q = 0.0;
        for (int index : list) {
            const CVamasBlock* block = file.GetBlock(index);
            if (block == nullptr)
                continue;
            std::vector<int> own;
            std::vector<double> t;
            int background = 0, mode = 0;
            double norm = 0.0, e = 0.0;
            // The spectrum needs a coordinate for each of the c factors, since the sum below reads
            // the first m of them.
            if (!Loadings(*block, e, own, t) || static_cast<int>(t.size()) != c ||
                !block->GetPCADataSettings(background, mode, norm))
                return false;
            const int v = block->GetActiveVariableIndex();
            int points = 0;
            const double* unprocessed = nullptr;
            if (!block->GetOriginalOrdinateArray(v, points, unprocessed) || unprocessed == nullptr)
                return false;
            double x0 = 0.0, dx = 0.0;
            int count = 0;
            if (!block->GetAbscissa(x0, dx, count, 1))
                return false;
            const CQuantRegion* region = block->GetRegion(0);
            if (region == nullptr)
                return CFactorBlocks::Fail(reporter, "A Region MUST be defined for each spectrum.") != 0;
            int a = 0, b = 0;
            // The channel range must lie inside the data and hold at least two channels. That also
            // makes `points` at least 2, so the step below does not divide by zero.
            if (!region->GetChannelRange(count, x0, dx, a, b) || b >= points || a < 0 || b <= a)
                return false;
            const double xa = x0 + a * dx, xb = x0 + b * dx;
            // The region is stretched over as many points as the spectrum has: channels 20 to 60
            // with dx = 1 and 101 points give a step of 0.4. Measured data and background are
            // therefore interpolated onto this grid, on which the factors are read point by point.
            const double h = (xb - xa) / (points - 1);
            int bg_count = 0;
            const double* bg = nullptr;
            if (!block->GetBackgroundArray(bg_count, bg) || bg == nullptr || bg_count != points)
                return false;
            CInterpolate measured, base;
            if (!measured.SetRegular(xa, xb, b - a + 1, unprocessed + a) || !base.SetRegular(xa, xb, b - a + 1, bg + a))
                return false;
            std::vector<const double*> factors;
            for (int j = 0; j < m; ++j) {
                const CVamasBlock* f = file.GetBlock(list[static_cast<std::size_t>(j)]);
                int fn = 0;
                const double* fv = nullptr;
                // A factor shorter than `points` would be read past its end in the loop below.
                if (f == nullptr || !f->GetOrdinateArray(f->GetActiveVariableIndex(), fn, fv) || fv == nullptr ||
                    fn < points)
                    return false;
                factors.push_back(fv);
            }
            for (int p = 0; p < points; ++p) {
                const double x = xa + p * h;
                double y = 0.0;
                for (int j = 0; j < m; ++j)
                    y += t[static_cast<std::size_t>(j)] * factors[static_cast<std::size_t>(j)][p];
                // The norm is undone before the background is added, because the background is not
                // scaled by it.
                if (mode == 2 && norm > 1e-40)
                    y *= norm;
                if (background)
                    y += base.InterpolateClamped(x);
                const double w = measured.InterpolateClamped(x);
                q += (w - y) * (w - y);
                // Points measured near 0 are left out of chi-square, where they would divide by
                // almost nothing, but they still count in q and so in RMS.
                if (std::fabs(w) > 1e-8)
                    x2 += (w - y) * (w - y) / std::fabs(w);
            }
        }
        chi.push_back(x2);
        // The degrees of freedom left by m factors: r = 100, c = 5 and m = 2 give 98 * 3 = 294,
        // and m = c gives 0.
        expected.push_back(static_cast<double>((r - m) * (c - m)));
        rms.push_back(std::sqrt(q / (static_cast<double>(r) * c)));
    }
    return true;
}

bool CPCAResultsTables::FillLoadings(CResultsTable& table, CVamasFile& file, const CVamasBlock& active)
{
    // The table is emptied first and filled only after all blocks have been read, so a failure
    // midway leaves it empty, not half filled.
    table.m_titles.clear();
    table.m_values.clear();
    table.m_row_labels.clear();
    double eigenvalue = 0.0;
    std::vector<int> list;
    std::vector<double> coords;
    // No analysis (c = 0) leaves the table empty.
    if (!Loadings(active, eigenvalue, list, coords) || list.size() != coords.size() || list.empty())
        return false;
    const int c = static_cast<int>(list.size());
    // Indexed by factor first and spectrum second, as table columns are: the third loading of the
    // second block goes to values[2][1].
    std::vector<std::vector<double>> values(static_cast<std::size_t>(c), std::vector<double>(static_cast<std::size_t>(c)));
    std::vector<std::string> labels, titles = {"Name"};
    for (int l = 1; l <= c; ++l)
        titles.push_back(std::to_string(l));
    for (int k = 0; k < c; ++k) {
        labels.push_back(CFactorReports::BlockName(file, list[static_cast<std::size_t>(k)]));
        const CVamasBlock* block = file.GetBlock(list[static_cast<std::size_t>(k)]);
        std::vector<int> own;
        std::vector<double> t;
        if (block == nullptr || !Loadings(*block, eigenvalue, own, t) || static_cast<int>(own.size()) != c ||
            static_cast<int>(t.size()) != c)
            return false;
        for (int l = 0; l < c; ++l)
            values[static_cast<std::size_t>(l)][static_cast<std::size_t>(k)] = t[static_cast<std::size_t>(l)];
    }
    table.m_titles = std::move(titles);
    table.m_values = std::move(values);
    table.m_row_labels = std::move(labels);
    return true;
}
