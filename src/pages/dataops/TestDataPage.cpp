/*
 * Builds the page of test-data, model, sum and merge buttons and carries out their clicks. A click
 * may send a history line to the active block through Apply, open a new document through
 * OpenResult, or change the current file and then ask the context to redraw. Handlers ask the
 * context for the file, blocks and tiles at the time of the click and do nothing when one they
 * need is missing. The four Gain/Offset values are static and hold what was typed only after
 * UpdateData(true), so the handlers that read them call it first.
 */
#include "pages/dataops/TestDataPage.h"

#include "app/QuorXPSApp.h"
#include "dataops/BlockGrid.h"
#include "dataops/MergeIrregular.h"
#include "dataops/MergeTileSpectra.h"
#include "dataops/MonteCarloAnalysisTable.h"
#include "dataops/MonteCarloReplicas.h"
#include "dataops/QuantScale.h"
#include "dataops/SpecsLabTransmission.h"
#include "dataops/SpectrumSums.h"
#include "dataops/NewFileResult.h"
#include "dataops/TileSums.h"
#include "fit/blocks/BlockComponentLinks.h"
#include "images/ImageTestSpectra.h"
#include "pages/dataops/DataOpsContext.h"
#include "platform/DataExchange.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "processing/Processing.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <cmath>

// M1 serves several buttons: a remapping value for Apply, a perturbation for Perturb PkMdl, the
// ordinate for Set Value and the increment scale for Regions. Since T2 starts at 0.0, Perturb
// PkMdl leaves the region limits and background alone until T2 is given a positive value.
double CTestDataPage::s_m1 = 0.15;
double CTestDataPage::s_m2 = 0.15;
double CTestDataPage::s_t1 = 0.15;
double CTestDataPage::s_t2 = 0.0;

namespace test_data_page {

// An empty text means there is nothing to report, so callers can pass a result's message without
// testing it.
void Show(const std::string& text)
{
    if (!text.empty())
        qx::Desktop().MessageBox(text, "QuorXPS", qx::MsgButtons::Ok, qx::MsgIcon::Warning);
}

}  // namespace test_data_page

CTestDataPage::CTestDataPage(IDataOpsContext* context) : CPropertyPage(163, "Test Data"), m_context(context)
{
    // The position in this list is the test number: entry 5, "PVA + Shirley", gets the id kPmma +
    // 5 = 1243 and sends "Test 5". Moving a name therefore changes which test its button runs.
    static const char* const kPolymers[] = {"PMMA", "PVA", "PVC", "PIB",
                                            "PMMA + Shirley", "PVA + Shirley", "PVC + Shirley", "PIB + Shirley"};
    BeginColumns();
    BeginGroup(-1, "Generate Test Data");
    for (int i = 0; i < 8; ++i) {
        AddButton(kPmma + i, kPolymers[i]);
        // The index is captured by value because the loop variable no longer exists when the
        // button is clicked.
        OnClicked(kPmma + i, [this, i] { Apply(qx::Format("Test %d", i)); });
    }
    AddButton(kMcSim, "MC Sim");
    AddButton(kMcData, "MC data");
    AddButton(kMcPoissonData, "MC P data");
    AddButton(kImageSpectra, "Image Spectra");
    EndGroup();
    BeginGroup(-1, "Gain/Offset");
    const struct {
        int id;
        const char* left;
        const char* right;
    } fields[] = {{kM1, "Area:", ":M1"}, {kM2, "FWHM:", ":M2"}, {kT1, "Pos.:", ":T1"}, {kT2, "BG.:", ":T2"}};
    for (const auto& field : fields) {
        BeginRow();
        AddStatic(-1, field.left);
        AddEdit(field.id);
        AddStatic(-1, field.right);
        EndRow();
    }
    AddButton(kApply, "Apply");
    AddButton(kPerturb, "Perturb PkMdl");
    EndGroup();
    NextColumn();
    AddButton(kReplaceByEnvelope, "Replace By Envelope");
    AddButton(kAddNoise, "Add Noise");
    AddButton(kBackgroundSubtract, "Background Subtract");
    AddButton(kDataMinusBg, "(Data - Bg) / Bg");
    AddButton(kPositive, "Positive");
    AddButton(kReplaceByCompsIndex, "Replace by Comps Index");
    AddButton(kReplaceByDiffComps, "Replace by Diff. Comps Index");
    AddButton(kSubtractBgAndComps, "Subtract BG and BG Comps");
    AddButton(kSubtractBgComps, "Subtract BG Comps");
    AddButton(kBgFromComps, "BG From Comps");
    AddButton(kSpecFromComps, "Cr. Spec From Comps");
    AddButton(kSetValue, "Set Value");
    AddButton(kDiffSyntheticEnvelope, "Diff Synthetic Env.");
    AddButton(kMcAnalysis, "MC Analysis");
    NextColumn();
    AddButton(kMerge, "Merge");
    AddButton(kMergeRegular, "Merge Regular");
    AddButton(kMergeIrregular, "Merge Irregular");
    AddButton(kSum, "Sum");
    AddButton(kSumAll, "Sum All");
    AddButton(kWriteAscii, "Write ASCII");
    AddButton(kRegions, "Regions");
    AddButton(kSpecsLabTrf, "Create SPECSLAB I TRF");
    AddButton(kQuantScale, "Quant Scale");
    NextColumn();
    AddButton(kSumColumn, "Sum SampleId Col ACTIVE File");
    AddButton(kSumColumnIgnore, "Sum SampleId Col ACTIVE File, Ignore \"(n)\"");
    AddButton(kSumRow, "Sum SampleId Row ACTIVE File");
    AddButton(kSumRowIgnore, "Sum SampleId Row ACTIVE File, Ignore \"(n)\"");
    AddButton(kSumColumnAllFiles, "Sum Selected SampleId Col ALL Files");
    AddButton(kSumRowAllFiles, "Sum Selected SampleId Row ALL Files");
    EndColumns();

    // No test for a file is needed here: without one IrregularFile returns false, and without a
    // context Apply does nothing.
    OnClicked(kReplaceByEnvelope, [this] { Apply(IrregularFile() ? "Replace by Irregular" : "Replace"); });
    OnClicked(kAddNoise, [this] { Apply("Random Noise"); });
    OnClicked(kBackgroundSubtract, [this] { Apply("BackgroundSubtract"); });
    OnClicked(kDataMinusBg, [this] { Apply("(Data-BG)/BG"); });
    OnClicked(kPositive, [this] { Apply("Replace by Positive"); });
    OnClicked(kApply, [this] {
        // Typed values reach the statics only through this exchange; without it the line would
        // carry the previous numbers.
        UpdateData(true);
        // The line pairs each M with its T, unlike the order of the edits: M1, T1, M2, T2. The
        // starting values give "rebin 0.15 0.15 0.15 0 ".
        Apply(qx::Format("rebin %lg %lg %lg %lg ", s_m1, s_t1, s_m2, s_t2));
    });
    OnClicked(kReplaceByCompsIndex, [this] {
        // The context is tested before Apply because building the text already calls
        // GetSelectedCompIndex on it. With no component selected the index is -1 and the line ends
        // in "Comps -1".
        if (m_context && m_context->GetCurrentFile())
            Apply(qx::Format(IrregularFile() ? "Replace by Irregular Comps %d" : "Replace by Comps %d",
                             m_context->GetSelectedCompIndex()));
    });
    OnClicked(kReplaceByDiffComps, [this] {
        if (m_context && m_context->GetCurrentFile())
            Apply(qx::Format(IrregularFile() ? "Replace by Derivative Irregular Comps %d"
                                             : "Replace by Derivative Comps %d",
                             m_context->GetSelectedCompIndex()));
    });
    OnClicked(kSubtractBgAndComps, [this] {
        if (m_context && m_context->GetCurrentFile())
            Apply(IrregularFile() ? "BG Comps Subtract Irregular" : "BG Comps Subtract");
    });
    OnClicked(kSubtractBgComps, [this] {
        if (m_context && m_context->GetCurrentFile())
            Apply("Subtract BG Comps");
    });
    OnClicked(kBgFromComps, [this] { OnTaggedBackgrounds(false); });
    OnClicked(kSpecFromComps, [this] { OnTaggedBackgrounds(true); });
    OnClicked(kSetValue, [this] { OnSetValue(); });
    OnClicked(kPerturb, [this] { OnPerturbPeakModel(); });
    OnClicked(kMergeIrregular, [this] { OnMergeIrregular(); });
    OnClicked(kMerge, [this] { OnMergeTiles(0); });
    OnClicked(kMergeRegular, [this] { OnMergeTiles(1); });
    OnClicked(kSumColumn, [this] { OnSumByLine(true, false); });
    OnClicked(kSumColumnIgnore, [this] { OnSumByLine(true, true); });
    OnClicked(kSumRow, [this] { OnSumByLine(false, false); });
    OnClicked(kSumRowIgnore, [this] { OnSumByLine(false, true); });
    // The two sums over all files go to the application, since the page's context knows only the
    // current file. They capture nothing from the page.
    OnClicked(kSumColumnAllFiles, [] {
        if (CQuorXPSApp* app = GetQuorXPSApp())
            app->SumSampleIdAllFiles(true);
    });
    OnClicked(kSumRowAllFiles, [] {
        if (CQuorXPSApp* app = GetQuorXPSApp())
            app->SumSampleIdAllFiles(false);
    });
    // The argument is an index into the table of kinds in OnReplicas, so the two must be kept in
    // step.
    OnClicked(kMcSim, [this] { OnReplicas(0); });
    OnClicked(kMcData, [this] { OnReplicas(1); });
    OnClicked(kMcPoissonData, [this] { OnReplicas(2); });
    OnClicked(kDiffSyntheticEnvelope, [this] { OnDiffSyntheticEnvelope(); });
    OnClicked(kSum, [this] { OnSum(false); });
    OnClicked(kSumAll, [this] { OnSum(true); });
    OnClicked(kWriteAscii, [this] { OnWriteAscii(); });
    OnClicked(kRegions, [this] { OnSaveRegionsAsBlocks(); });
    OnClicked(kMcAnalysis, [this] { MonteCarloAnalysis(true); });
    OnClicked(kSpecsLabTrf, [this] { OnCreateSpecsLabTrf(); });
    OnClicked(kQuantScale, [this] { OnQuantScale(); });
    OnClicked(kImageSpectra, [this] { OnImageSpectra(); });
    OnChanged(kM1, [this] { SetModified(true); });
}

// The targets are static, so values outlive the page object and a page created later in the run
// starts with them.
void CTestDataPage::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kM1, s_m1);
    qx::DDX_Text(dx, kM2, s_m2);
    qx::DDX_Text(dx, kT1, s_t1);
    qx::DDX_Text(dx, kT2, s_t2);
}

// Fills one measured/true pair and leaves the other as it is, so a remapping is set up with two
// calls, one for each value of `first_pair`.
void CTestDataPage::SetGainOffset(double measured, double truth, bool first_pair)
{
    if (!HasWindow())
        return;
    // Reads all four edits first, so that numbers typed but not yet exchanged are not overwritten
    // by the older static values when UpdateData(false) writes every edit back.
    UpdateData(true);
    (first_pair ? s_m1 : s_m2) = measured;
    (first_pair ? s_t1 : s_t2) = truth;
    UpdateData(false);
}

void CTestDataPage::Apply(const std::string& text)
{
    if (m_context)
        m_context->ApplyToActiveBlock(text);
}

// Chooses between the regular and irregular wording of a history line. Only scan mode 1 counts as
// irregular; with no context or file the answer is false, so callers fall back to the regular
// wording.
bool CTestDataPage::IrregularFile()
{
    const CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    return file && file->GetExperiment().GetScanMode() == 1;
}

// The common end of the operations that make a new file. Message and file are handled
// independently: a result may carry a warning along with its file, or a message alone, in which
// case no document is opened.
void CTestDataPage::OpenResult(CNewFileResult& result)
{
    test_data_page::Show(result.message);
    if (result.file && m_context)
        m_context->OpenNewDocument(result);
}

namespace {
// The image operations' new documents, opened through the page's window.
class CContextDocuments : public images::IImageDocuments {
public:
    // Keeps a reference, so the context must outlive the adapter; OnImageSpectra meets this with a
    // local object used for one call.
    explicit CContextDocuments(IDataOpsContext& context) : m_context(context) {}
    bool OpenNewDocument(std::unique_ptr<CVamasFile> file, const std::string& title) override
    {
        CNewFileResult result;
        // Ownership of the file moves into the result, which is what the context's OpenNewDocument
        // accepts.
        result.Take(std::move(file), title, title);
        return m_context.OpenNewDocument(result);
    }

private:
    IDataOpsContext& m_context;
};
}  // namespace

void CTestDataPage::OnImageSpectra()
{
    if (!m_context)
        return;
    CContextDocuments documents(*m_context);
    images::CreateTestImageSpectra(&documents);
}

// Serves two buttons: BG From Comps passes false and Cr. Spec From Comps passes true, which
// reaches CalculateTaggedBackgrounds as 0 or 1. Both work on the active block only.
void CTestDataPage::OnTaggedBackgrounds(bool make_spectrum)
{
    CVamasBlock* block = m_context ? m_context->GetActiveBlock() : nullptr;
    if (block == nullptr)
        return;
    // Held by pointer so that the cursor can be shown for the spectrum case alone and still last
    // until the method returns.
    std::unique_ptr<qx::WaitCursor> wait;
    if (make_spectrum)
        wait = std::make_unique<qx::WaitCursor>();
    // Saving comes before the calculation, so that what is kept is the data as it stood before
    // this operation.
    block->SaveOriginalData();
    CalculateTaggedBackgrounds(*block, make_spectrum ? 1 : 0);
    // Rescales the active tile without laying it out again, and does not mark the document
    // modified.
    m_context->ActiveTileChanged(false, false);
}

// Overwrites the active ordinate of the active tile's blocks with the constant in M1. With M1 at
// 0.15, each point of such an array becomes 0.15.
void CTestDataPage::OnSetValue()
{
    UpdateData(true);
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    std::vector<int> tile;
    if (file == nullptr || !m_context->GetActiveTileBlockIndices(tile))
        return;
    for (int index : tile) {
        CVamasBlock* block = file->GetBlock(index);
        if (block == nullptr)
            return;
        // Must precede the fill below: afterwards only the constant would be left to save.
        block->SaveOriginalData();
        double* y = nullptr;
        int n = 0;
        if (block->GetOrdinateArray(block->GetActiveVariableIndex(), n, y) && y != nullptr)
            std::fill(y, y + n, s_m1);
    }
    // Redraw is used rather than ActiveTileChanged, so the tiles keep their scales, and the
    // document is marked modified.
    m_context->Redraw(true);
}

// Works on the blocks selected in the browser, not on the active tile. Each of the four values
// drives its own step, and a value outside that step's range skips it, so entering 0 switches a
// step off.
void CTestDataPage::OnPerturbPeakModel()
{
    UpdateData(true);
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    const IBlockGrid* grid = m_context ? m_context->GetGrid() : nullptr;
    if (file == nullptr || grid == nullptr)
        return;
    for (int index : grid->GetSelectedBlocks()) {
        CVamasBlock* block = file->GetBlock(index);
        if (block == nullptr)
            continue;
        // The upper limit is exclusive here: 0.99 is applied and 1.0 is skipped, whereas the tests
        // below accept their upper limits.
        if (s_m1 > 0.0 && s_m1 < 1.0)
            PerturbComponents(*block, 3, s_m1);
        if (s_m2 > 0.0 && s_m2 <= 3.0)
            PerturbComponents(*block, 5, s_m2);
        if (s_t1 > 0.0 && s_t1 <= 3.0)
            PerturbComponents(*block, 7, s_t1);
        int failing = -1;
        // Runs after the three perturbations, which may have broken relations between components,
        // and before the background and areas are worked out.
        ApplyComponentConstraints(*block, failing);
        // Background and region areas are recalculated only when the limits were perturbed. The
        // background comes first because region areas are measured against it.
        if (s_t2 > 0.0 && s_t2 <= 100.0) {
            PerturbRegionLimits(*block, 2, s_t2);
            qx::WaitCursor wait;
            CalculateBackground(*block);
            CalculateRegionAreas(*block);
        }
    }
    // The peak models changed: closing must not lose them silently.
    m_context->FileChanged(true);
}

// Sums along a browser column or row into a new document. Only the first block index of the active
// tile is handed on, to tell which line is meant, so an empty tile ends the call early.
void CTestDataPage::OnSumByLine(bool by_column, bool ignore)
{
    const CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    const IBlockGrid* grid = m_context ? m_context->GetGrid() : nullptr;
    std::vector<int> tile;
    if (file == nullptr || grid == nullptr || !m_context->GetActiveTileBlockIndices(tile) || tile.empty())
        return;
    const std::string title = m_context->GetDocumentTitle();
    CNewFileResult result = by_column ? dataops::SumSpectraByColumn(*file, *grid, tile.front(), title, false, ignore)
                                      : dataops::SumSpectraByRow(*file, *grid, tile.front(), title, false, ignore);
    OpenResult(result);
}

// Makes a new document of replicas from the active block; the current file is only read. `kind`
// must be 0, 1 or 2.
void CTestDataPage::OnReplicas(int kind)
{
    const CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    const CVamasBlock* block = m_context ? m_context->GetActiveBlock() : nullptr;
    if (file == nullptr || block == nullptr)
        return;
    // The order matches the buttons: 0 for MC Sim, 1 for MC data, 2 for MC P data.
    static const dataops::EReplicaDocument kinds[] = {
        dataops::EReplicaDocument::Sim, dataops::EReplicaDocument::Data, dataops::EReplicaDocument::PoissonData};
    CNewFileResult result = dataops::MonteCarloReplicas(*file, *block, kinds[kind], m_context->GetDocumentTitle());
    OpenResult(result);
}

// Passes the whole active tile and puts the outcome in a new document, leaving the current file
// unchanged.
void CTestDataPage::OnDiffSyntheticEnvelope()
{
    const CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    std::vector<int> tile;
    if (file == nullptr || !m_context->GetActiveTileBlockIndices(tile))
        return;
    qx::WaitCursor wait;
    CNewFileResult result = dataops::DiffSyntheticEnvelope(*file, tile, m_context->GetDocumentTitle());
    OpenResult(result);
}

// Appends sums to the current file instead of opening a new document, so the file is taken as
// non-const and its views have to be told.
void CTestDataPage::OnSum(bool all)
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    std::vector<int> tile;
    if (file == nullptr || !m_context->GetActiveTileBlockIndices(tile))
        return;
    // Views are updated only when the sum reports success; otherwise the document is not marked
    // modified.
    if (all ? dataops::SumAllTileVariables(*file, tile) : dataops::SumTileBlocks(*file, tile)) {
        // This call marks the document modified, so the tile update after it passes false for
        // `modified`.
        m_context->BlocksAdded();
        // The active tile is laid out again with its axis ranges kept.
        m_context->ActiveTileChanged(false, true);
    }
}

// Writes the active tile's blocks to a text file chosen by the user. The tile is checked before
// the dialog opens, so no path is asked for when there is nothing to write.
void CTestDataPage::OnWriteAscii()
{
    const CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    std::vector<int> tile;
    if (file == nullptr || !m_context->GetActiveTileBlockIndices(tile) || tile.empty())
        return;
    qx::FileDialogSpec spec;
    spec.title = "Save ASCII File";
    spec.filter = "Text (*.TXT)|*.TXT|All Files (*.*)|*.*||";
    spec.default_ext = "TXT";
    const std::optional<std::string> path = qx::Desktop().ChooseSaveFile(spec);
    if (!path || path->empty())
        return;
    // The writer returns its message as text, and an empty one shows no box.
    test_data_page::Show(dataops::WriteImageText(*file, tile, *path));
}

// Saves regions as blocks of a separate VAMAS file, with M1 as the increment scale. The scale is
// checked before a path is asked for.
void CTestDataPage::OnSaveRegionsAsBlocks()
{
    UpdateData(true);
    // Written as a negated range so that a NaN, which fails both comparisons, is rejected too.
    // Both ends are allowed, and the starting value 0.15 passes.
    if (!(s_m1 >= 0.1 && s_m1 <= 3.0)) {
        test_data_page::Show("Increment Scale entered in the Gain field should be between 0.1 and 3.0");
        return;
    }
    qx::FileDialogSpec spec;
    spec.title = "Save Regions As Blocks";
    spec.filter = "VAMAS (*.vms)|*.vms|All Files (*.*)|*.*||";
    spec.default_name = "regions.vms";
    spec.default_ext = "vms";
    const std::optional<std::string> path = qx::Desktop().ChooseSaveFile(spec);
    if (!path || path->empty())
        return;
    // Looked up after the dialog has closed, so no file pointer is held while it is open.
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    if (file == nullptr)
        return;
    // A failed save is said; the file at the path is left as it was.
    const qx::CFileResult saved = file->SaveRegionsAsBlocks(*path, s_m1);
    if (!saved.Ok() && !saved.reason.empty())
        test_data_page::Show(saved.reason);
}

// Takes the blocks of all tiles in the active view, not just the active one, and opens the merged
// spectra as a new document.
void CTestDataPage::OnMergeIrregular()
{
    const CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    if (file == nullptr)
        return;
    CNewFileResult result =
        dataops::MergeIrregularSpectra(*file, m_context->GetTileBlockIndices(), m_context->GetDocumentTitle());
    OpenResult(result);
}

// Unlike OnMergeIrregular, appends to the current file. Merge passes mode 0 and Merge Regular mode
// 1.
void CTestDataPage::OnMergeTiles(int mode)
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    if (file == nullptr)
        return;
    // The font and colour of the default tile display are passed along for labelling what the
    // merge adds.
    qx::LogFont font;
    qx::COLORREF colour = 0;
    m_context->GetDataAreaFont(font, colour);
    const dataops::CMergeTilesResult result =
        dataops::MergeTileSpectra(*file, m_context->GetTileBlockIndices(), mode, colour, font);
    test_data_page::Show(result.message);
    // The message above is shown whatever the outcome, but the views are updated and the document
    // marked modified only if blocks were really appended.
    if (result.appended > 0)
        m_context->BlocksAdded();
}

// Runs in two stages, each of which can end the call without a message: the tile's fitted results
// are gathered into a table, then the statistics turn the table into a new file. The MC Analysis
// button passes true.
void CTestDataPage::MonteCarloAnalysis(bool use_comp_index)
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    std::vector<int> tile;
    if (!file || !m_context->GetActiveTileBlockIndices(tile))
        return;
    dataops::CMonteCarloAnalysisTable table;
    if (!dataops::BuildMonteCarloAnalysisTable(*file, tile, use_comp_index, table))
        return;
    std::unique_ptr<CVamasFile> analysis;
    // Success and the file are tested separately, so a success that produced no file does not
    // reach Take with a null pointer.
    if (!CProcessing::AnalyseMonteCarloTable(table.allocated, table.values.data(), table.params, table.quantities,
                                             table.rows, table.labels, &analysis) ||
        !analysis)
        return;
    CNewFileResult result;
    result.Take(std::move(analysis), "QuorXPS_MC_Analysis", "QuorXPS_MC_Analysis");
    OpenResult(result);
}

// Depends on the current file alone; neither a tile nor a browser selection is needed.
void CTestDataPage::OnCreateSpecsLabTrf()
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    if (!file)
        return;
    CNewFileResult result = dataops::SpecsLabTransmissionFile(*file);
    OpenResult(result);
}

// Works on the browser selection grouped by row, so blocks are handed over with the rows they
// belong to. On success the tiles are rescaled and redrawn, but the document is not marked
// modified.
void CTestDataPage::OnQuantScale()
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    const IBlockGrid* grid = m_context ? m_context->GetGrid() : nullptr;
    if (!file || !grid)
        return;
    if (dataops::QuantScaleRows(*file, grid->GetSelectedBlocksByRow()))
        m_context->FileChanged(false);
}
