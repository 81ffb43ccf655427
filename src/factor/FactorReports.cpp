// Shared pieces of the factor reports and the Monte Carlo tables.
#include "factor/FactorReports.h"

#include "factor/FactorBlocks.h"
#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "numerics/Interpolate.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

std::string CFactorReports::BlockName(CVamasFile& file, int index)
{
    int region = 0;
    std::string text;
    if (!file.FindBlockSpectralRegion(index, &region, text))
        text.clear();
    return text;
}

int CFactorReports::RegionChannels(const CVamasBlock& block, double& x0, double& dx, int& a, int& b)
{
    // Looked up first so that a missing region is told apart from a failed range; PrepareTarget
    // gives its message only for the 0.
    const CQuantRegion* region = block.GetRegion(0);
    if (region == nullptr)
        return 0;
    int count = 0;
    if (!block.GetAbscissa(x0, dx, count, 0) || !region->GetChannelRange(count, x0, dx, a, b))
        return -1;
    return 1;
}

int CFactorReports::PrepareTarget(qx::IReporter& reporter, CVamasBlock& block, bool subtract_background, int r,
                                  std::vector<double>& work, CTarget& target)
{
    target = CTarget();
    if (!block.GetOrdinateArray(block.GetActiveVariableIndex(), target.points, target.data) || target.data == nullptr)
        return -1;
    // The subtraction works on a copy; target.data still points at the block's own values, which a
    // predicting caller overwrites later.
    std::vector<double> own(target.data, target.data + target.points);
    // Without subtraction target.background stays null, and the regression report goes by that
    // when it decides whether to add a background back.
    if (subtract_background) {
        int count = 0;
        if (!block.GetBackgroundArray(count, target.background) || target.background == nullptr ||
            count < target.points)
            return -1;
        for (int i = 0; i < target.points; ++i)
            own[static_cast<std::size_t>(i)] -= target.background[i];
    }
    const int found = RegionChannels(block, target.x0, target.dx, target.a, target.b);
    if (found == 0) {
        CFactorBlocks::Fail(reporter, kRegionMissing);
        return 0;
    }
    // With x0 = 100, dx = 0.5 and channels 10 to 20 the ends are 105 and 110.
    target.xa = target.x0 + target.a * target.dx;
    target.xb = target.x0 + target.b * target.dx;
    work.resize(static_cast<std::size_t>(r));
    if (found < 0 || !ResampleRange(own.data(), target.points, target.a, target.b, target.xa, target.xb, r, work.data()))
        return -1;
    return 1;
}

double CFactorReports::ScaleToUnitLength(std::vector<double>& work, bool normalise, double threshold)
{
    const double s = CFactorBlocks::Norm(work.data(), static_cast<int>(work.size()));
    // The negated test also catches a NaN length. Values 3 and 4 become 0.6 and 0.8 and the result
    // is 5, by which a caller can multiply to return to the original scale.
    if (!normalise || !(s > threshold))
        return 1.0;
    for (double& v : work)
        v /= s;
    return s;
}

bool CFactorReports::ResampleRange(const double* values, int count, int a, int b, double xa, double xb, int r,
                                   double* out)
{
    // Having b above a gives the table at least two points, and r of 2 or more keeps the divisor r
    // - 1 from being zero.
    if (values == nullptr || a < 0 || b <= a || b >= count || r < 2)
        return false;
    CInterpolate table;
    if (!table.SetRegular(xa, xb, b - a + 1, values + a))
        return false;
    const double h = (xb - xa) / (r - 1);
    // Clamping covers a last point that rounding puts just past xb.
    for (int i = 0; i < r; ++i)
        out[i] = table.InterpolateClamped(xa + i * h);
    return true;
}

