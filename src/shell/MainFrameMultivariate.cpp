// The main frame's factor-analysis tool-bar commands: "Do PCA" on the
// active tile and the reconstructions from 2 to 6 abstract factors.
#include "shell/MainFrame.h"

namespace {
constexpr int kCmdCalculatePCA = 33030;
constexpr struct {
    int id;
    int factors;
} kReconstructions[] = {{33032, 2}, {33033, 3}, {33034, 4}, {33046, 5}, {33048, 6}};
}  // namespace

void CMainFrame::AddMultivariateCommands()
{
    AddCommand(kCmdCalculatePCA, [this] { m_multivariate_link.Operations().CalculateAbstractFactors(); });
    for (const auto& r : kReconstructions)
        AddCommand(r.id, [this, n = r.factors] { m_multivariate_link.Operations().ReconstructSpectraWithFactors(n); });
}
