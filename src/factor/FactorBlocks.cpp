#include "factor/FactorBlocks.h"

#include "platform/DesktopServices.h"
#include "vamas/VamasFile.h"

#include <cmath>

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
