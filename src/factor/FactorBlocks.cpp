/*
 * Checks, saves and hands out the block data that factor analyses work on, and rebuilds a block
 * from finished factors. CommonLength only reads, while GatherVariables and PrepareScaled save
 * each block's data and then return raw pointers to the blocks' ordinate arrays, so whoever writes
 * through those vectors changes the file itself. RebuildFromFactors goes the other way, from the
 * saved data and the factors back into the active array. Nothing here restores a block: a failure
 * after saving has begun leaves that to the caller.
 */
#include "factor/FactorBlocks.h"

#include "platform/Reporter.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
constexpr const char* kGatherError = "Error in calculating data for Ordering Process.";
}

// The 0 doubles as false, so the bool members can end with `return Fail(...)`.
int CFactorBlocks::Fail(qx::IReporter& reporter, const char* message)
{
    if (message != nullptr)
        reporter.Warn(message);
    return 0;
}

double CFactorBlocks::Norm(const double* values, int n)
{
    double ss = 0.0;
    for (int i = 0; i < n; ++i)
        ss += values[i] * values[i];
    return std::sqrt(ss);
}

// A block with no points passes even when its array is null, so a caller that reads values must
// check the pointer or the count itself.
bool CFactorBlocks::ReadActive(CVamasFile& file, int index, int& count, double*& values, CVamasBlock*& block)
{
    count = 0;
    values = nullptr;
    block = file.GetBlock(index);
    return block != nullptr && file.GetBlockActiveOrdinate(index, count, values) && (values != nullptr || count == 0);
}

int CFactorBlocks::CommonLength(qx::IReporter& reporter, CVamasFile& file, const std::vector<int>& blocks,
                                bool refuse_empty, const char* message)
{
    // -1 stands for no count seen yet: it exempts the first block from the comparison below and is
    // also the result for an empty list.
    int n = -1;
    for (int index : blocks) {
        int count = 0;
        double* values = nullptr;
        CVamasBlock* block = nullptr;
        if (!ReadActive(file, index, count, values, block))
            return -1;
        if (n >= 0 && (count != n || (refuse_empty && count == 0))) {
            Fail(reporter, message);
            return -2;
        }
        n = count;
    }
    return n;
}

// Each factor is projected on separately and the parts are summed, which is the projection onto
// their span only when the factors are mutually orthogonal. With data (3, 4) and factor (2, 0), g
// = 6 and h = 4, so x gains 1.5 * (2, 0) = (3, 0) and the line records 6 / 2 = 3.
bool CFactorBlocks::RebuildFromFactors(CVamasBlock& block, const std::vector<const double*>& factors, int n,
                                       bool square_root)
{
    const int v = block.GetActiveVariableIndex();
    int o_count = 0, x_count = 0;
    const double* o = nullptr;
    double* x = nullptr;
    if (!static_cast<const CVamasBlock&>(block).GetOriginalOrdinateArray(v, o_count, o) || o == nullptr ||
        o_count != n || !block.GetOrdinateArray(v, x_count, x) || x == nullptr || x_count != n)
        return false;
    // The roots are taken on a copy, so the saved data stays as it was.
    std::vector<double> w(o, o + n);
    if (square_root)
        for (double& value : w)
            value = std::sqrt(std::fabs(value));
    std::fill(x, x + n, 0.0);
    std::string line = "PCA Coefs = ";
    for (const double* f : factors) {
        double g = 0.0, h = 0.0;
        for (int j = 0; j < n; ++j) {
            g += w[static_cast<std::size_t>(j)] * f[j];
            h += f[j] * f[j];
        }
        // A factor of no length (the data ran out) adds nothing.
        if (!(h > 1e-200)) {
            // The zero keeps the k-th number of the line with the k-th factor. The negated test
            // above also sends a NaN length here.
            qx::AppendFormat(line, "%lg, ", 0.0);
            continue;
        }
        for (int j = 0; j < n; ++j)
            x[j] += g / h * f[j];
        // Dividing by the root of h gives the coefficient for a unit-length factor, whatever scale
        // the factor came in.
        qx::AppendFormat(line, "%lg, ", g / std::sqrt(h));
    }
    // Squaring undoes the roots but loses the sign: a projected -2 becomes 4.
    if (square_root)
        for (int j = 0; j < n; ++j)
            x[j] *= x[j];
    block.AddCommentLine(line);
    return true;
}

// The first loop only checks, so a list with unequal counts is refused before any block is saved.
// Later failures can leave blocks saved.
bool CFactorBlocks::GatherVariables(qx::IReporter& reporter, CVamasFile& file, const std::vector<int>& blocks,
                                    bool irregular_check, bool first_variable, std::vector<double*>& vectors,
                                    std::vector<const double*>& unprocessed, int& n, const char* length_message)
{
    vectors.clear();
    unprocessed.clear();
    n = 0;
    int variables = 0;
    bool first = true;
    for (int index : blocks) {
        int count = 0;
        double* values = nullptr;
        CVamasBlock* block = nullptr;
        if (!ReadActive(file, index, count, values, block))
            return false;
        const int v = block->GetNumberOfCorrespondingVariables();
        if (!first && count != n)
            return Fail(reporter, length_message);
        if (!first && v != variables)
            return Fail(reporter, "VAMAS blocks must have same number of corresponding variables.");
        n = count;
        variables = v;
        first = false;
    }
    // Dropping the abscissa works by lowering the count, hence the demand that it come last: with
    // three variables its index must be 2, and variables 0 and 1 are gathered.
    if (irregular_check && file.GetExperiment().GetScanMode() == 1) {
        for (int index : blocks)
            if (file.GetBlock(index)->GetAbscissaVariableIndex() != variables - 1)
                return false;
        --variables;
    }
    if (n <= 0 || variables <= 0)
        return false;
    if (first_variable)
        variables = 1;
    // Every block is saved before the first pointer is collected, so the vectors are read from the
    // blocks as they stand after saving.
    for (int index : blocks) {
        CVamasBlock* block = file.GetBlock(index);
        if (block == nullptr)
            return Fail(reporter, kGatherError);
        block->SaveOriginalData();
    }
    // With 2 variables and 3 blocks, vector 4 is variable 1 of the block at list position 1 (1 * 3
    // + 1).
    for (int v = 0; v < variables; ++v) {
        for (int index : blocks) {
            CVamasBlock* block = file.GetBlock(index);
            if (block == nullptr)
                return Fail(reporter, kGatherError);
            int count = 0;
            double* values = nullptr;
            // Every variable of a block has its point count; anything else
            // would be read past its end.
            if (!block->GetOrdinateArray(v, count, values) || values == nullptr || count != n)
                return Fail(reporter, kGatherError);
            // A missing or wrongly sized saved array is no failure; the null entry keeps
            // `unprocessed` in step with `vectors`.
            int o_count = 0;
            const double* original = nullptr;
            if (!static_cast<const CVamasBlock*>(block)->GetOriginalOrdinateArray(v, o_count, original) ||
                o_count != n)
                original = nullptr;
            vectors.push_back(values);
            unprocessed.push_back(original);
        }
    }
    return true;
}


// Checks and changes go block by block, so a failure at a later block leaves earlier ones saved
// and, in mode 2, already rooted.
bool CFactorBlocks::PrepareScaled(qx::IReporter& reporter, CVamasFile& file, const std::vector<int>& blocks, int n,
                                  int mode, std::vector<double*>& vectors, bool factor_abscissa)
{
    vectors.clear();
    vectors.reserve(blocks.size());
    for (int index : blocks) {
        int count = 0;
        double* values = nullptr;
        CVamasBlock* block = nullptr;
        if (!ReadActive(file, index, count, values, block) || count != n || values == nullptr)
            return Fail(reporter, "Error in calculating data for PCA.");
        block->SaveOriginalData();
        // Saving may have moved nothing, but read the array again to be sure.
        if (!ReadActive(file, index, count, values, block) || count != n || values == nullptr)
            return Fail(reporter, "Error in calculating data for PCA.");
        // The norm is taken before the roots: for (9, 16) it is sqrt(337), about 18.4, not the 5
        // of the rooted (3, 4).
        const double norm = Norm(values, n);
        // Zero and negative values keep their value, so no root of a negative number arises.
        if (mode == 2)
            for (int i = 0; i < n; ++i)
                if (values[i] > 1e-100)
                    values[i] = std::sqrt(values[i]);
        block->SetPCADataSettings(0, mode, norm);
        if (factor_abscissa)
            block->SetPCAAbscissa(0.0, 1.0);
        vectors.push_back(values);
    }
    return true;
}
