// The main frame's factor-analysis tool-bar commands: "Do PCA" on the
// active tile and the reconstructions from 2 to 6 abstract factors.
#include "shell/MainFrame.h"

#include "commands/CommandIds.h"

namespace {
constexpr struct {
    int id;
    int factors;
} kReconstructions[] = {{cmd::kPredict2Factors, 2},
                        {cmd::kPredict3Factors, 3},
                        {cmd::kPredict4Factors, 4},
                        {cmd::kPredict5Factors, 5},
                        {cmd::kPredict6Factors, 6}};
}  // namespace

void CMainFrame::AddMultivariateCommands()
{
    AddCommand(cmd::kCalculatePCA, [this] { m_multivariate_link.Operations().CalculateAbstractFactors(); });
    for (const auto& r : kReconstructions)
        AddCommand(r.id, [this, n = r.factors] { m_multivariate_link.Operations().ReconstructSpectraWithFactors(n); });
}
