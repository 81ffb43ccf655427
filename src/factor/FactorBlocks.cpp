#include "factor/FactorBlocks.h"

#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>
#include <string>

int CFactorBlocks::Fail(const char* message)
{
    if (message != nullptr)
        qx::Desktop().Message(message);
    return 0;
}

double CFactorBlocks::Norm(const double* values, int n)
{
    double ss = 0.0;
    for (int i = 0; i < n; ++i)
        ss += values[i] * values[i];
    return std::sqrt(ss);
}

bool CFactorBlocks::ReadActive(CVamasFile& file, int index, int& count, double*& values, CVamasBlock*& block)
{
    count = 0;
    values = nullptr;
    block = file.GetBlock(index);
    return block != nullptr && file.GetBlockActiveOrdinate(index, count, values) && (values != nullptr || count == 0);
}

int CFactorBlocks::CommonLength(CVamasFile& file, const std::vector<int>& blocks, bool refuse_empty)
{
    int n = -1;
    for (int index : blocks) {
        int count = 0;
        double* values = nullptr;
        CVamasBlock* block = nullptr;
        if (!ReadActive(file, index, count, values, block))
            return -1;
        if (n >= 0 && (count != n || (refuse_empty && count == 0))) {
            Fail("Spectra must have same number of data channels.");
            return -2;
        }
        n = count;
    }
    return n;
}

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
            qx::AppendFormat(line, "%lg, ", 0.0);
            continue;
        }
        for (int j = 0; j < n; ++j)
            x[j] += g / h * f[j];
        qx::AppendFormat(line, "%lg, ", g / std::sqrt(h));
    }
    if (square_root)
        for (int j = 0; j < n; ++j)
            x[j] *= x[j];
    block.AddCommentLine(line);
    return true;
}
