// The main frame's calculator commands: the linear analysis of the browser
// selection against the spectra of the active tile; the block calculator as
// the evaluator of expressions over several open files.
#include "shell/MainFrame.h"

#include "commands/CommandIds.h"

void CMainFrame::AddCalculatorCommands()
{
    AddCommand(cmd::kLinearAnalysis, [this] { m_calculator_link.LinearAnalysis(); });
    CCalculatorLink::InstallExpressionEvaluator();
}
