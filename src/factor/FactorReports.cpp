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
    const CQuantRegion* region = block.GetRegion(0);
    if (region == nullptr)
        return 0;
    int count = 0;
    if (!block.GetAbscissa(x0, dx, count, 0) || !region->GetChannelRange(count, x0, dx, a, b))
        return -1;
    return 1;
}

int CFactorReports::PrepareTarget(CVamasBlock& block, bool subtract_background, int r, std::vector<double>& work,
                                  CTarget& target)
{
    target = CTarget();
    if (!block.GetOrdinateArray(block.GetActiveVariableIndex(), target.points, target.data) || target.data == nullptr)
        return -1;
    std::vector<double> own(target.data, target.data + target.points);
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
        CFactorBlocks::Fail(kRegionMissing);
        return 0;
    }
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
    if (!normalise || !(s > threshold))
        return 1.0;
    for (double& v : work)
        v /= s;
    return s;
}

bool CFactorReports::ResampleRange(const double* values, int count, int a, int b, double xa, double xb, int r,
                                   double* out)
{
    if (values == nullptr || a < 0 || b <= a || b >= count || r < 2)
        return false;
    CInterpolate table;
    if (!table.SetRegular(xa, xb, b - a + 1, values + a))
        return false;
    const double h = (xb - xa) / (r - 1);
    for (int i = 0; i < r; ++i)
        out[i] = table.InterpolateClamped(xa + i * h);
    return true;
}

std::string CFactorReports::ParameterTitle(const CVamasBlock* block, int i)
{
    static const char* const kKinds[] = {"%d:Area", "%d:Pos.", "%d:FWHM"};
    std::string title = qx::Format(kKinds[i % 3], i / 3 + 1);
    if (block != nullptr)
        if (const CComponent* component = block->GetComponent(i / 3))
            title += ":" + component->GetName();
    return title;
}

void CFactorReports::FillMonteCarloTable(CResultsTable& table, const CVamasBlock* block, int columns,
                                         int simulations, const double* values)
{
    table = CResultsTable();
    if (block == nullptr)
        return;
    table.m_titles = {"Simulation"};
    if (columns <= 0 || simulations <= 0 || values == nullptr)
        return;
    for (int k = 0; k < simulations; ++k)
        table.m_row_labels.push_back(qx::Format(" Sim %d", k + 1));
    const bool summaries = columns % 3 == 0;
    static const char* const kSummaries[] = {"Comp. Sum", "Chi-sq Start", "Chi-sq End"};
    for (int j = 0; j < columns; ++j) {
        table.m_titles.push_back(summaries && j >= columns - 3 ? kSummaries[j - (columns - 3)]
                                                               : ParameterTitle(block, j));
        std::vector<double> column(static_cast<std::size_t>(simulations));
        for (int k = 0; k < simulations; ++k)
            column[static_cast<std::size_t>(k)] = values[static_cast<std::size_t>(k) * columns + j];
        table.m_values.push_back(std::move(column));
    }
}

void CFactorReports::FillErrorMatrix(CResultsTable& table, const CVamasBlock* block, int n, const double* matrix)
{
    table = CResultsTable();
    table.m_std_dev_column = true;
    if (block == nullptr || n <= 0 || matrix == nullptr)
        return;
    table.m_titles = {"Name"};
    for (int i = 0; i < n; ++i) {
        table.m_titles.push_back(ParameterTitle(block, i));
        table.m_row_labels.push_back(table.m_titles.back());
        std::vector<double> column(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k)
            column[static_cast<std::size_t>(k)] = matrix[static_cast<std::size_t>(k) * n + i];
        table.m_values.push_back(std::move(column));
    }
}
