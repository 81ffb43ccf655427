/*
 * Lays out the component table with its buttons and turns clicks into edits, fits and Monte Carlo
 * runs on the active block. The three fit commands share one path: store the peak model, flatten
 * the component links, fit, recompute the derived quantities, then repaint and refill the table.
 * Caption, fit method and statistic choice are mirrored in members, which UpdateData(true) reads
 * from the controls and UpdateData(false) writes back. The block is looked up afresh when a
 * command runs, and a fit is refused while the context's worker is running.
 */
#include "pages/quant/ComponentPage.h"

#include "app/AppLibraries.h"
#include "fit/blocks/BlockFit.h"
#include "pages/quant/MCErrorMatrixDlg.h"
#include "pages/quant/QuantContext.h"
#include "pages/quant/QuantPrompts.h"
#include "platform/StringUtil.h"
#include "pages/sims/SimsSelectionCopy.h"
#include "processing/Processing.h"
#include "quant/BackgroundTypes.h"
#include "platform/DataExchange.h"
#include "platform/DesktopServices.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "settings/QuantSettings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <vector>

// Creates the controls first, then attaches the table and wires the handlers. The handlers capture
// the page itself, so it must stay at the same address for as long as its controls can call back.
CComponentPage::CComponentPage(IQuantContext* context) : CPropertyPage(143, "Components", qx::CSize(236, 310))
{
    using qx::CRect;
    AddEdit(IDC_CAPTION, CRect(7, 7, 229, 21), qx::kStyleReadOnly);
    AddList(IDC_COMPONENT_LIST, CRect(7, 25, 229, 164), qx::kStyleOwnerDrawFixed | qx::kStyleSingleSel);
    AddButton(IDC_CREATE, "Create", 0, CRect(7, 173, 39, 187));
    AddButton(IDC_CREATE_PAIR, "Create x 2", 0, CRect(43, 173, 92, 187));
    AddRadioButton(IDC_MARQUARDT, "Marquardt", CRect(113, 172, 160, 182), qx::kStyleGroup);
    AddRadioButton(IDC_SIMPLEX, "Simplex", CRect(113, 185, 153, 195));
    AddButton(IDC_PASTE, "Paste", 0, CRect(176, 174, 229, 188));
    AddButton(IDC_PASTE_REPLACE, "Paste Replace", 0, CRect(176, 191, 229, 205));
    AddButton(IDC_COPY_ALL, "Copy All", 0, CRect(7, 194, 51, 208));
    AddButton(IDC_FIT, "Fit Components", 0, CRect(78, 196, 149, 210));
    AddButton(IDC_COPY, "Copy", 0, CRect(7, 215, 51, 229));
    AddCheckBox(IDC_USE_RMS, "Use RMS", CRect(60, 216, 107, 226));
    AddButton(IDC_TEST_PEAK_MODEL, "Test Peak Model", 0, CRect(112, 215, 177, 229));
    AddButton(IDC_MONTE_CARLO, "Monte Carlo", 0, CRect(179, 215, 229, 229));
    AddButton(IDC_CUT, "Cut", 0, CRect(7, 233, 51, 247));
    AddButton(IDC_FIT_SPLINE_BG, "Fit Spline BG", 0, CRect(54, 233, 110, 247));
    AddButton(IDC_FIT_STEP_BG, "Fit Step BG", 0, CRect(112, 233, 168, 247));
    AddButton(IDC_COPY_AND_FIT, "Copy and Fit", 0, CRect(170, 233, 229, 247));
    AddButton(IDC_CONSTRAIN, "Constrain Comps to Regions", 0, CRect(7, 251, 124, 265));
    AddButton(IDC_COPY_TAGS, "Copy TAGs", 0, CRect(130, 251, 174, 265));
    AddButton(IDC_COPY_NAMES, "Copy Names", 0, CRect(177, 251, 229, 265));
    AddButton(IDC_COPY_RSFS, "Copy RSFs", 0, CRect(185, 270, 229, 284));
    AddGroupBox(-1, "Recover Peak Model from Fit Components List", CRect(7, 271, 182, 303));
    AddButton(IDC_STORE, "STORE to List", 0, CRect(12, 285, 63, 299));
    AddButton(IDC_RECALL, "RECALL from List", 0, CRect(66, 285, 129, 299));
    AddButton(IDC_RESET, "RESET List", 0, CRect(132, 285, 176, 299));

    SetGrowingControl(IDC_COMPONENT_LIST);
    SetGrowRightOnly(10);
    List(IDC_COMPONENT_LIST).SetPreferredSize(CCompList::kRowCount, CQuantTable::kPreferredWidthChars);
    // Has to come after AddList, because it hands the list control to m_comp_list.
    SetContext(context);
    // These callbacks let the table drive the page: a selection or change made there also updates
    // the caption and the Use RMS box.
    m_comp_list.on_select_component = [this](int index) { SelectComponent(index); };
    m_comp_list.on_refresh = [this] { RefreshFromActiveBlock(); };

    // Wraps an action so that the block is found at the time of the click, not when the page is
    // built. The action is skipped when there is no block or while the worker runs, so the actions
    // below need not check either.
    auto block_command = [this](std::function<void(CVamasBlock&)> action) {
        return [this, action] {
            CVamasBlock* block = m_comp_list.GetActiveBlock();
            if (block && !m_context->IsWorkerRunning())
                action(*block);
        };
    };
    OnClicked(IDC_FIT, [this] { OnFitComponents(); });
    // Reads the choice into m_fit_method at once. Nothing is refitted until a fit is asked for.
    OnClicked(IDC_MARQUARDT, [this] { UpdateData(true); });
    OnClicked(IDC_SIMPLEX, [this] { UpdateData(true); });
    OnClicked(IDC_COPY, [this] { m_comp_list.CopyCurrent(); });
    OnClicked(IDC_PASTE, [this] { m_comp_list.PasteAppend(); });
    OnClicked(IDC_COPY_ALL, [this] { m_comp_list.CopyAll(); });
    OnClicked(IDC_PASTE_REPLACE, [this] {
        // Asked first because the existing components are replaced; plain Paste appends and needs
        // no question.
        if (quant_pages::AskYesNo("This will overwrite the current components.\n Continue Paste Replace?"))
            m_comp_list.PasteReplace();
    });
    OnClicked(IDC_COPY_AND_FIT, [this] { OnCopyAndFit(); });
    OnClicked(IDC_MONTE_CARLO, [this] { OnMonteCarlo(); });
    OnClicked(IDC_CREATE, [this] { m_comp_list.CreateComponent(0); });
    OnClicked(IDC_CREATE_PAIR, [this] { m_comp_list.CreateComponentPair(0); });
    OnClicked(IDC_CUT, [this] { m_comp_list.CutCurrent(); });
    OnClicked(IDC_USE_RMS, [this] {
        UpdateData(true);
        if (CVamasBlock* block = m_comp_list.GetActiveBlock(); block && !m_context->IsWorkerRunning()) {
            // The statistic is stored on the block, 1 for RMS and 0 for chi-square, so each block
            // keeps its own choice and LoadFromBlock can show it again.
            block->SetFitStatisticType(m_use_rms ? 1 : 0);
            m_context->SetModified();
        }
    });
    OnClicked(IDC_FIT_SPLINE_BG, [this] { OnFitSplineBackground(); });
    OnClicked(IDC_FIT_STEP_BG, [this] { OnFitStepBackground(); });
    // The dialog's action, then the properties copied in turn: names and
    // Comp Indices, component and region tags, RSFs.
    struct CopyCommand {
        int id;
        int action;
        std::vector<int> codes;
    };
    // Must stay static: the click handlers hold references to these entries and run long after the
    // constructor has returned.
    static const CopyCommand kCopies[] = {
        {IDC_COPY_NAMES, 2, {2, 14}},
        {IDC_COPY_TAGS, 5, {5, 7}},
        {IDC_COPY_RSFS, 6, {6}},
    };
    for (const CopyCommand& copy : kCopies) {
        OnClicked(copy.id, block_command([this, &copy](CVamasBlock& block) {
                      // The block is both the source and the sole target. The view is redrawn only
                      // when the run reports a count above 0.
                      if (CSimsSelectionCopy::Run(block, {&block}, copy.action, copy.codes) > 0)
                          m_context->InvalidateView(true);
                  }));
    }
    OnClicked(IDC_STORE, block_command([this](CVamasBlock& block) {
                  block.StorePeakModel();
                  m_context->SetModified();
              }));
    OnClicked(IDC_RECALL, block_command([this](CVamasBlock& block) {
                  // The recalled model makes the derived quantities stale, so they are recomputed
                  // before the table is refilled from the block.
                  block.RecallPeakModel();
                  Repaint();
                  Recompute(block);
                  RefreshFromActiveBlock();
              }));
    OnClicked(IDC_RESET, block_command([this](CVamasBlock& block) {
                  if (quant_pages::AskYesNo("Reset the list of Peak Models?")) {
                      block.ResetPeakModelList();
                      m_context->SetModified();
                  }
              }));
    OnClicked(IDC_CONSTRAIN, block_command([this](CVamasBlock& block) {
                  if (quant_pages::AskYesNo("Constrain Position for ALL Components to Region Limits?")) {
                      ConstrainComponentsToRegions(block, 0);
                      m_context->SetModified();
                  }
              }));
    OnClicked(IDC_TEST_PEAK_MODEL, [this] {
        UpdateData(true);
        // The test gives its copies the statistic stored on the block, so the check box has to
        // reach the block before the test starts.
        if (CVamasBlock* block = m_comp_list.GetActiveBlock(); block && !m_context->IsWorkerRunning())
            block->SetFitStatisticType(m_use_rms ? 1 : 0);
        m_comp_list.TestCurrentCell();
    });
}

// Points the page and its table at the same context. The layout flags are applied only if settings
// exist; otherwise the table keeps the layout it has.
void CComponentPage::SetContext(IQuantContext* context)
{
    m_context = context;
    m_comp_list.Attach(&List(IDC_COMPONENT_LIST), context);
    if (const CQuantSettings* settings = GetQuantSettings())
        m_comp_list.SetWideLayout(settings->m_use_quant_windows, settings->m_wide_quant_window);
}

void CComponentPage::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, IDC_CAPTION, m_block_caption);
    // The radio pair is exchanged as one index counted from the first button of the group: 0 is
    // Marquardt, 1 is Simplex. OnFitComponents relies on this numbering, so the order of the
    // buttons matters.
    qx::DDX_Radio(dx, IDC_MARQUARDT, m_fit_method);
    qx::DDX_Check(dx, IDC_USE_RMS, m_use_rms);
}

// Without an active block the check box keeps its last state. The members may be set before the
// window exists, but the controls are written only once it does.
void CComponentPage::LoadFromBlock()
{
    if (CVamasBlock* block = m_comp_list.GetActiveBlock())
        m_use_rms = block->GetFitStatisticType() == 1 ? 1 : 0;
    if (IsCreated())
        UpdateData(false);
}

bool CComponentPage::OnInitDialog()
{
    // The caption and the statistic are loaded before the base class runs, so they are current if
    // it transfers members to the controls.
    m_comp_list.Fill(m_block_caption);
    if (CVamasBlock* block = m_comp_list.GetActiveBlock())
        m_use_rms = block->GetFitStatisticType() == 1 ? 1 : 0;
    return CPropertyPage::OnInitDialog();
}

bool CComponentPage::OnSetActive()
{
    if (m_context)
        m_context->InvalidateView(true);
    // The active block may have changed while another page was in front, so the table is rebuilt
    // each time this one is shown.
    RefreshFromActiveBlock();
    return CPropertyPage::OnSetActive();
}

bool CComponentPage::OnKillActive()
{
    if (m_context)
        m_context->InvalidateView(true);
    return CPropertyPage::OnKillActive();
}

// Fill has to come first: it writes the caption into m_block_caption, and LoadFromBlock then sends
// that member to the control.
void CComponentPage::RefreshFromActiveBlock()
{
    m_comp_list.Fill(m_block_caption);
    LoadFromBlock();
}

void CComponentPage::OnSize(qx::CSize)
{
    // The table has grown with the page: its column widths follow.
    if (IsCreated())
        RefreshFromActiveBlock();
}

// As in RefreshFromActiveBlock, the table call updates the caption member and LoadFromBlock then
// shows it. The fit commands pass -1 when they finish, as they leave no particular component
// chosen.
void CComponentPage::SelectComponent(int index)
{
    m_comp_list.SelectComponent(index, m_block_caption);
    LoadFromBlock();
}

// Besides redrawing, this marks the document as modified, so call it only after a real change. For
// a redraw alone, use InvalidateView.
void CComponentPage::Repaint()
{
    if (!m_context)
        return;
    m_context->InvalidateView(true);
    m_context->SetModified();
}

// The order matters: region areas are measured above the background, so the background has to be
// current first, and the concentrations come last. Call this after anything that alters the model
// or the background.
void CComponentPage::Recompute(CVamasBlock& block)
{
    CalculateBackground(block, 0);
    CalculateRegionAreas(block);
    CalculateComponentConcentrations(block);
}

// Fits the active block, or several spectra of the active tile if the user agrees. A block without
// components gets one created and is not fitted on that click, which leaves the user to adjust it
// and press again.
void CComponentPage::OnFitComponents()
{
    m_comp_list.CopyAll();
    // Reads the Marquardt or Simplex choice before it is used below.
    UpdateData(true);
    CVamasBlock* block = m_comp_list.GetActiveBlock();
    if (!block || m_context->IsWorkerRunning())
        return;
    // Runs before the model is stored further down, so the stored model already carries the region
    // constraints.
    ConstrainComponentsToRegions(*block, 0);
    CVamasFile* file = m_context->GetCurrentFile();
    if (block->GetNumberOfComponents() == 0) {
        m_comp_list.CreateComponent(0);
        SelectComponent(-1);
        return;
    }
    std::vector<int> blocks;
    // The question comes up only for a tile with more than one spectrum. A No empties the list,
    // which sends the fit down the single-block path.
    if (file && m_context->GetActiveTileBlockIndices(blocks) && blocks.size() > 1) {
        if (!quant_pages::AskYesNo("Fit to Multiple spectra?")) {
            blocks.clear();
        } else {
            bool ready = true;
            for (int index : blocks) {
                CVamasBlock* other = file->GetBlock(index);
                if (!other)
                    return;
                int count = 0;
                const double* background = nullptr;
                // The joint fit needs at least one region and a background on every listed
                // spectrum. One spectrum without them is enough to stop the whole fit, before the
                // peak model is stored.
                if (other->GetNumberOfRegions() == 0 || !other->GetBackgroundArray(count, background))
                    ready = false;
            }
            if (!ready) {
                qx::Desktop().MessageBox("Please ensure regions are defined for all spectra in active tile.", "QuorXPS",
                                         qx::MsgButtons::Ok, qx::MsgIcon::Warning);
                return;
            }
        }
    } else {
        blocks.clear();
    }
    // Stored before the fit changes anything, so that RECALL can bring back the starting model.
    block->StorePeakModel();
    int failing = -1;
    block->FlattenComponentLinks(failing);
    {
        // The inner scope ends the wait cursor as soon as the fit returns, before the recompute
        // and the redraw.
        qx::WaitCursor wait;
        // A joint fit takes precedence over the method choice and receives it as an argument.
        // Three agreed spectra go to FitComponentsOverBlocks even with Simplex selected; after a
        // No the list is empty and the choice decides between SimplexFit and FitComponents.
        if (blocks.size() > 1)
            FitComponentsOverBlocks(*block, m_fit_method, file, blocks, 1, nullptr, 0);
        else if (m_fit_method == 1)
            SimplexFit(*block, 400);
        else
            FitComponents(*block, 1, nullptr, 0, 1);
    }
    Recompute(*block);
    Repaint();
    SelectComponent(-1);
}

// Fits the components together with the backgrounds of the regions, so at least one region is
// required.
void CComponentPage::OnFitSplineBackground()
{
    CVamasBlock* block = m_comp_list.GetActiveBlock();
    if (!block || block->GetNumberOfRegions() == 0 || m_context->IsWorkerRunning())
        return;
    // A single region with a fitted-step background rules out this option for the whole block. The
    // check stands ahead of StorePeakModel, so a refusal adds nothing to the stored models.
    for (int i = 0; i < block->GetNumberOfRegions(); ++i) {
        if (BackgroundTypeHas(block->GetRegion(i)->GetBackgroundType(), BackgroundTypeInfo::kFittedStep)) {
            qx::Desktop().MessageBox("Cannot optimise Erfc background using Spline option.", "QuorXPS",
                                     qx::MsgButtons::Ok, qx::MsgIcon::Warning);
            return;
        }
    }
    block->StorePeakModel();
    int failing = -1;
    block->FlattenComponentLinks(failing);
    FitComponentsAndBackgrounds(*block, 200);
    Recompute(*block);
    Repaint();
    SelectComponent(-1);
    // The region side is an optional hook. It is called because the fit may have changed the
    // region backgrounds as well as the components.
    if (on_select_region)
        on_select_region(-1);
    m_context->NotifyLimitsChanged();
}

// Follows the same steps as the spline command but calls OptimiseRegionBackgrounds and has no
// check on the background type. The model is stored beforehand, so RECALL can return to it.
void CComponentPage::OnFitStepBackground()
{
    CVamasBlock* block = m_comp_list.GetActiveBlock();
    if (!block || block->GetNumberOfRegions() == 0 || m_context->IsWorkerRunning())
        return;
    block->StorePeakModel();
    int failing = -1;
    block->FlattenComponentLinks(failing);
    {
        qx::WaitCursor wait;
        OptimiseRegionBackgrounds(*block, 200, 0);
    }
    Recompute(*block);
    Repaint();
    SelectComponent(-1);
    if (on_select_region)
        on_select_region(-1);
    m_context->NotifyLimitsChanged();
}

void CComponentPage::OnCopyAndFit()
{
    // The active block's peak model goes to the first block of every tile,
    // each refitted on the view's worker.
    if (!m_context || m_context->IsWorkerRunning())
        return;
    // Only a positive return marks the document as modified. The view and the page are refreshed
    // either way.
    if (m_context->StartPasteAndFit(1) > 0)
        m_context->SetModified();
    m_context->InvalidateView(true);
    RefreshFromActiveBlock();
}

// Runs the simulations through the context's worker, then opens a results document and two result
// windows. If the engine cannot begin, nothing is opened and the page stays as it is.
void CComponentPage::OnMonteCarlo()
{
    CVamasBlock* block = m_comp_list.GetActiveBlock();
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    if (!block || !file || m_context->IsWorkerRunning())
        return;
    CProcessing engine(GetAppElementLibraries());
    if (!engine.BeginMonteCarloComponents(file, block))
        return;
    // The callback refers to an engine that lives on this function's stack, and EndMonteCarlo
    // follows directly. RunWorker therefore must not return while replicas are still being made.
    m_context->RunWorker(engine.GetNumberOfSimulations(), [&engine](int) { engine.MonteCarloReplica(); });
    engine.EndMonteCarlo(nullptr);
    int completed = 0, columns = 0, rows = 0, dimension = 0;
    const double* table = nullptr;
    const double* matrix = nullptr;
    // Both the table and the deviations are needed before anything is shown; if either is lacking,
    // only the page is refreshed. The windows opened below outlive the local engine, so they must
    // not count on these pointers staying valid.
    if (engine.GetMonteCarloTable(completed, columns, rows, table) &&
        engine.GetMonteCarloDeviations(dimension, matrix)) {
        std::unique_ptr<CVamasFile> results;
        // The results document is opened only if the analysis succeeds and yields a file, while
        // the windows below are shown in either case.
        if (CProcessing::AnalyseMonteCarloComponents(columns, completed, table, block, &results) && results) {
            m_context->OpenNewDocument(std::move(results),
                                       CProcessing::MonteCarloDocumentName(block->GetBlockIdentifier()));
        }
        m_context->SetModified();
        // Windows from an earlier run are closed first, so at most one pair is open for the page.
        CloseMonteCarloWindows();
        m_monte_carlo_window = std::make_unique<CMonteCarloDlg>(block, columns, completed, table);
        // A window that cannot be created is released at once, and the error matrix is tried only
        // after the table window has opened.
        if (!m_monte_carlo_window->Create()) {
            m_monte_carlo_window.reset();
        } else {
            m_error_matrix_window = std::make_unique<CMCErrorMatrixDlg>(block, dimension, matrix);
            if (!m_error_matrix_window->Create())
                m_error_matrix_window.reset();
        }
    }
    RefreshFromActiveBlock();
}

// Can be called at any time, including when no run has been made: null pointers and windows that
// are already gone are skipped. An open window is destroyed before its object is released.
void CComponentPage::CloseMonteCarloWindows()
{
    for (CResultsTableDlg* window :
         {static_cast<CResultsTableDlg*>(m_monte_carlo_window.get()), static_cast<CResultsTableDlg*>(m_error_matrix_window.get())})
        if (window && window->HasWindow())
            window->DestroyWindow();
    m_monte_carlo_window.reset();
    m_error_matrix_window.reset();
}

// The result windows are owned by the page and must not stay on screen after it, so they are
// closed here before the members are destroyed.
CComponentPage::~CComponentPage()
{
    CloseMonteCarloWindows();
}
