// The main frame's calculator commands: the linear analysis of the browser
// selection against the spectra of the active tile; the block calculator as
// the evaluator of expressions over several open files.
#include "shell/MainFrame.h"

namespace {
constexpr int kCmdLinearAnalysis = 33036;
}  // namespace

void CMainFrame::AddCalculatorCommands()
{
    AddCommand(kCmdLinearAnalysis, [this] { m_calculator_link.LinearAnalysis(); });
    CCalculatorLink::InstallExpressionEvaluator();
}
