/*
 * Gives the calculator its access to the open documents and the application. Most requests go
 * straight to the data operations link, which knows the current file, the active tile and the
 * browser grid. Results take one of two ways: a newly made file opens as its own document, while a
 * change to existing blocks is written to their history, recomputed and announced through
 * FileChanged. The evaluator installed at the end is separate from both and serves the
 * application's expressions across documents.
 */
#include "shell/CalculatorLink.h"

#include "app/AppReferenceBlock.h"
#include "app/ApplicationShell.h"
#include "app/QuorXPSApp.h"
#include "platform/DesktopReporter.h"
#include "shell/DataOpsLink.h"
#include "shell/QuorXPSDoc.h"
#include "calculator/ops/BlockCalculator.h"
#include "calculator/ops/LinearRegression.h"
#include "dataops/BlockGrid.h"
#include "factor/FactorCommands.h"
#include "pages/processing/ProcessingPrSh.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"

CVamasFile* CCalculatorLink::GetCurrentFile() { return m_data.GetCurrentFile(); }

bool CCalculatorLink::GetActiveTileBlockIndices(std::vector<int>& blocks)
{
    return m_data.GetActiveTileBlockIndices(blocks);
}

// No grid is treated like an empty selection, so callers need only one test.
std::vector<int> CCalculatorLink::GetSelectedBlocks()
{
    const IBlockGrid* grid = m_data.GetGrid();
    return grid ? grid->GetSelectedBlocks() : std::vector<int>();
}

std::vector<int> CCalculatorLink::GetSelectedBlocksByColumn()
{
    const IBlockGrid* grid = m_data.GetGrid();
    return grid ? grid->GetSelectedBlocksByColumn() : std::vector<int>();
}

std::string CCalculatorLink::GetDocumentTitle() { return m_data.GetDocumentTitle(); }

// A named result goes through the data link; one without a name gets its document made here. On
// failure of this second way the result's file is destroyed, so the caller must not expect to use
// it afterwards.
bool CCalculatorLink::OpenNewDocument(CNewFileResult& result)
{
    if (!result.name.empty())
        return m_data.OpenNewDocument(result);
    // An image result keeps the new document's own title and no path.
    CQuorXPSApp* app = GetQuorXPSApp();
    IApplicationShell* shell = app ? app->GetShell() : nullptr;
    // The shell is asked for a document only when there is a file to put in it, so a missing file
    // does not leave an empty window behind.
    CQuorXPSDoc* doc = (result.file && shell) ? CQuorXPSDoc::From(shell->NewVamasDocument()) : nullptr;
    if (doc == nullptr) {
        result.file.reset();
        return false;
    }
    doc->SetModifiedFlag(true);
    // release() ends the result's ownership without deleting the file; from here on the file
    // belongs to the document.
    doc->SetMainVamasFile(result.file.release());
    doc->UpdateAllViews(nullptr);
    return true;
}

void CCalculatorLink::SetCurrentFilePath(const std::string& path)
{
    if (CQuorXPSApp* app = GetQuorXPSApp())
        app->SetCurrentFilePath(path);
}

// The basis spectra are the blocks of the active tile and the targets are the browser's selection.
// Both counts are shown before anything is computed: two blocks in the tile and five selected ask
// about 2 and 5. The fit goes to a new document.
void CCalculatorLink::LinearAnalysis()
{
    qx::WaitCursor wait;
    CVamasFile* file = GetCurrentFile();
    std::vector<int> basis;
    const std::vector<int> targets = GetSelectedBlocks();
    if (file == nullptr || targets.empty())
        return;
    GetActiveTileBlockIndices(basis);
    const std::string question =
        qx::Format("Number of Basis Spectra = %d\nNumber of Target Spectra = %d\n\nContinue LLS Analysis?",
                   static_cast<int>(basis.size()), static_cast<int>(targets.size()));
    if (qx::Desktop().MessageBox(question, "QuorXPS", qx::MsgButtons::YesNo, qx::MsgIcon::Question) !=
        qx::MsgAnswer::Yes)
        return;
    CLinearRegression regression;
    // The question about copying peak models is passed as a callable, so it appears only if the
    // fit asks for it.
    CNewFileResult result = regression.FitTargetsToBasis(*file, basis, targets, false, GetDocumentTitle(),
                                                             [] { return CLinearRegression::AskCopyPeakModels(qx::DesktopReporter()); });
    // Message and file are handled independently: a result may bring a warning and still open its
    // document.
    if (!result.message.empty())
        qx::Desktop().MessageBox(result.message, "QuorXPS", qx::MsgButtons::Ok, qx::MsgIcon::Warning);
    if (result.file)
        OpenNewDocument(result);
}

CVamasBlock* CCalculatorLink::GetActiveBlock() { return m_data.GetActiveBlock(); }

// Returns 0 when there is no file, no selection or no result from the calculation, and in those
// cases adds no history and announces no change.
int CCalculatorLink::ApplyToBrowserSelection(std::string& text)
{
    CVamasFile* file = GetCurrentFile();
    const std::vector<int> blocks = GetSelectedBlocks();
    if (file == nullptr || blocks.empty())
        return 0;
    const int result = CFactorCommands::CalculatePCA(qx::DesktopReporter(), text, file, blocks, nullptr, GetOperand());
    if (result == 0)
        return 0;
    for (int index : blocks)
        if (CVamasBlock* block = file->GetBlock(index)) {
            // The entry holds `text` as it stands after the calculation. It must be in the history
            // before Recompute, which would otherwise work without it.
            block->InsertHistoryEntry(-1, text);
            CProcessingPrSh::Recompute(*block);
        }
    FileChanged(true);
    return result;
}

void CCalculatorLink::FileChanged(bool modified) { m_data.FileChanged(modified); }

// The old results are cleared first, so a false return leaves none behind. True means only that
// the application took the request, not that each expression could be evaluated.
bool CCalculatorLink::ExpressionForSelectedFiles(int action, CVamasFile* target, const std::string& text,
                                                 std::vector<std::string>& results)
{
    results.clear();
    CQuorXPSApp* app = GetQuorXPSApp();
    if (app == nullptr)
        return false;
    app->EvaluateExpressionAllFiles(action, target, text, results);
    return true;
}

void CCalculatorLink::InstallExpressionEvaluator()
{
    // The lambda captures nothing and so does not depend on a link staying alive. Each call builds
    // its own engine with the reference block current at that moment, and a missing source or
    // target file gives false before the engine calculates.
    CQuorXPSApp::SetDocumentExpressionEvaluator(
        [](CVamasFile* file, const std::string& expression, CVamasFile* target, int& next_block) {
            CBlockCalculator engine(GetAppReferenceBlock());
            return file != nullptr && target != nullptr &&
                   engine.CalculateExpressionListInto(*file, expression, *target, next_block);
        });
}
