// Eigenanalysis of a block list by NIPALS or the iterative SVD engine.
#include "factor/FactorAnalysis.h"

#include "multivariate/Nipals.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "svd/BallOptimisation.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>
#include <string>

int CFactorAnalysis::PCAEigenanalysis(CVamasFile& file, const std::vector<int>& blocks, int& passes, int& sweeps,
                                      int factors, int coefficients, int keep_going, int raw)
{
    const int m = static_cast<int>(blocks.size());
    const bool nipals = sweeps < 0;
    passes = 0;
    sweeps = 0;
    if (m < 1)
        return 0;
    const int a = std::min(factors, m);
    // Every block is checked before any is changed.
    int n = -1;
    for (int index : blocks) {
        int count = 0;
        double* values = nullptr;
        if (file.GetBlock(index) == nullptr || !file.GetBlockActiveOrdinate(index, count, values))
            return 0;
        if (n >= 0 && (count != n || count == 0)) {
            qx::Desktop().Message("Spectra must have same number of data channels.");
            return 0;
        }
        n = count;
    }
    if (m < 2 || a < 1 || n < 1)
        return 0;
    std::vector<double*> vectors;
    vectors.reserve(blocks.size());
    for (int index : blocks) {
        file.GetBlock(index)->SaveOriginalData();
        int count = 0;
        double* values = nullptr;
        if (!file.GetBlockActiveOrdinate(index, count, values) || count != n || values == nullptr)
            return 0;
        if (!raw)
            for (int j = 0; j < n; ++j)
                values[j] = std::sqrt(std::fabs(values[j]));
        vectors.push_back(values);
    }

    std::vector<double> table;
    int k = 0;
    if (nipals) {
        k = CNipals::Run(vectors, n, a, keep_going != 0, table, passes);
    } else {
        CBallOptimisation engine;
        int engine_sweeps = 0;
        engine.Run(vectors, vectors, m, n, a, &engine_sweeps, keep_going, 3);
        sweeps += engine_sweeps;
        k = a;
        table.resize(static_cast<std::size_t>(a) * static_cast<std::size_t>(n));
        for (int f = 0; f < a; ++f)
            std::copy(vectors[static_cast<std::size_t>(f)], vectors[static_cast<std::size_t>(f)] + n,
                      table.begin() + static_cast<std::ptrdiff_t>(f) * n);
    }
    for (int i = 0; i < k && i < m; ++i)
        std::copy(table.begin() + static_cast<std::ptrdiff_t>(i) * n,
                  table.begin() + static_cast<std::ptrdiff_t>(i + 1) * n, vectors[static_cast<std::size_t>(i)]);

    if (coefficients) {
        std::vector<double> w(static_cast<std::size_t>(n));
        for (int index : blocks) {
            CVamasBlock* block = file.GetBlock(index);
            const int v = block->GetActiveVariableIndex();
            int o_count = 0, x_count = 0;
            const double* o = nullptr;
            double* x = nullptr;
            if (!static_cast<const CVamasBlock*>(block)->GetOriginalOrdinateArray(v, o_count, o) || o == nullptr ||
                o_count != n || !block->GetOrdinateArray(v, x_count, x) || x == nullptr || x_count != n)
                return 0;
            for (int j = 0; j < n; ++j)
                w[static_cast<std::size_t>(j)] = raw ? o[j] : std::sqrt(std::fabs(o[j]));
            std::fill(x, x + n, 0.0);
            std::string line = "PCA Coefs = ";
            for (int f = 0; f < k; ++f) {
                const double* g_row = table.data() + static_cast<std::size_t>(f) * static_cast<std::size_t>(n);
                double g = 0.0, h = 0.0;
                for (int j = 0; j < n; ++j) {
                    g += w[static_cast<std::size_t>(j)] * g_row[j];
                    h += g_row[j] * g_row[j];
                }
                // A factor of no length (the data ran out) adds nothing.
                if (!(h > 1e-200)) {
                    qx::AppendFormat(line, "%lg, ", 0.0);
                    continue;
                }
                for (int j = 0; j < n; ++j)
                    x[j] += g / h * g_row[j];
                qx::AppendFormat(line, "%lg, ", g / std::sqrt(h));
            }
            if (!raw)
                for (int j = 0; j < n; ++j)
                    x[j] *= x[j];
            block->AddCommentLine(line);
        }
    }
    return k;
}
