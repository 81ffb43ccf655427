// Eigenanalysis of a block list by NIPALS or the iterative SVD engine.
#include "factor/FactorAnalysis.h"

#include "factor/FactorBlocks.h"
#include "multivariate/Nipals.h"
#include "svd/BallOptimisation.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>

// Replaces the active data of the listed blocks with abstract factors, found by NIPALS when sweeps
// comes in negative and by the iterative SVD engine otherwise. The vectors point at the blocks'
// own arrays, so the square roots, the engine and the final copy change them in place. Both
// methods end in one flat table of k rows by n channels, which feeds the first k blocks and the
// optional rebuild. Blocks are altered while they are being checked, so a return of 0 can leave
// data changed.
int CFactorAnalysis::PCAEigenanalysis(CVamasFile& file, const std::vector<int>& blocks, int& passes, int& sweeps,
                                      int factors, int coefficients, int keep_going, int raw)
{
    const int m = static_cast<int>(blocks.size());
    // The sign of sweeps selects the method, so it has to be read before the counter is cleared
    // for output.
    const bool nipals = sweeps < 0;
    passes = 0;
    sweeps = 0;
    if (m < 1)
        return 0;
    const int a = std::min(factors, m);
    // Each block is saved (and square-rooted) as it is taken; on a failure
    // the caller restores the list from those copies.
    std::vector<double*> vectors;
    vectors.reserve(blocks.size());
    int n = -1;
    for (int index : blocks) {
        CVamasBlock* block = file.GetBlock(index);
        if (block == nullptr)
            return 0;
        block->SaveOriginalData();
        int count = 0;
        double* values = nullptr;
        if (!file.GetBlockActiveOrdinate(index, count, values) || (values == nullptr && count > 0))
            return 0;
        // An empty first block gets past this test because n is still -1; the n < 1 test after the
        // loop stops it.
        if (n >= 0 && (count != n || count == 0))
            return CFactorBlocks::Fail(m_reporter, CFactorBlocks::kSameChannels);
        n = count;
        // The absolute value keeps the root defined for negative data: -9 becomes 3.
        if (!raw)
            for (int j = 0; j < n; ++j)
                values[j] = std::sqrt(std::fabs(values[j]));
        vectors.push_back(values);
    }
    if (m < 2 || a < 1 || n < 1)
        return 0;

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
        // The factors are copied out of the block arrays so that the rebuild has sources that stay
        // fixed while the blocks are rewritten.
        table.resize(static_cast<std::size_t>(a) * static_cast<std::size_t>(n));
        for (int f = 0; f < a; ++f)
            std::copy(vectors[static_cast<std::size_t>(f)], vectors[static_cast<std::size_t>(f)] + n,
                      table.begin() + static_cast<std::ptrdiff_t>(f) * n);
    }
    // After the engine this writes equal values back; after NIPALS it is the step that puts the
    // rows of the table into the blocks.
    for (int i = 0; i < k && i < m; ++i)
        std::copy(table.begin() + static_cast<std::ptrdiff_t>(i) * n,
                  table.begin() + static_cast<std::ptrdiff_t>(i + 1) * n, vectors[static_cast<std::size_t>(i)]);

    if (coefficients) {
        // This local list of row pointers hides the int parameter of the same name.
        std::vector<const double*> factors;
        for (int f = 0; f < k; ++f)
            factors.push_back(table.data() + static_cast<std::size_t>(f) * static_cast<std::size_t>(n));
        for (int index : blocks)
            if (!CFactorBlocks::RebuildFromFactors(*file.GetBlock(index), factors, n, !raw))
                return 0;
    }
    return k;
}
