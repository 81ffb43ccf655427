/*
 * Runs the property page on which regions are created, copied, ordered, recalculated and saved.
 * The constructor lays out the controls and ties the buttons to handlers, which work on the active
 * block through the regions table or directly on the blocks of the current file. Handlers that
 * change data decline while the context's worker is running, and afterwards bring table, settings,
 * controls and view back in step. Two refreshes serve this: RefreshFromActiveBlock refills the
 * table, while SelectRegion only moves the current region and rereads the settings. Page members
 * reach the controls through UpdateData(false) and come back through UpdateData(true).
 */
#include "pages/quant/RegionsPage.h"

#include "app/AppLibraries.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "processing/BlockPropagation.h"
#include "settings/QuantSettings.h"
#include "app/QuorXPSApp.h"
#include "geometry/BlockTransform.h"
#include "elements/ElementLib.h"
#include "pages/quant/MCErrorMatrixDlg.h"
#include "pages/quant/QuantContext.h"
#include "pages/quant/QuantPrompts.h"
#include "pages/sims/OrderRegions.h"
#include "pages/sims/SimsSelectionCopy.h"
#include "platform/DataExchange.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "processing/Processing.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>

CRegionsPage::CRegionsPage(IQuantContext* context) : CPropertyPage(140, "Regions", qx::CSize(245, 326))
{
    using qx::CRect;
    AddEdit(IDC_BLOCK_IDENTIFIER, CRect(7, 7, 156, 21));
    AddList(IDC_REGIONS_LIST, CRect(7, 25, 238, 195), qx::kStyleOwnerDrawFixed | qx::kStyleSingleSel);
    AddButton(IDC_CREATE, "Create", 0, CRect(10, 201, 45, 215));
    AddButton(IDC_DELETE, "Delete", 0, CRect(169, 200, 202, 214));
    AddButton(IDC_ERROR_BARS, "Calculate Error Bars", 0, CRect(88, 201, 163, 215));
    AddButton(IDC_SAVE_REGIONS, "Save Regions ...", 0, CRect(101, 219, 159, 233));
    AddGroupBox(-1, "Intensity Calibration", CRect(7, 253, 167, 298));
    AddCheckBox(IDC_AUTOMATIC, "Automatic", CRect(13, 266, 60, 276));
    AddEdit(IDC_MFP_EXPONENT, CRect(71, 266, 116, 280));
    AddButton(IDC_UPDATE, "Update", 0, CRect(127, 266, 163, 280));
    AddStatic(IDC_CALIBRATION_LABEL, "Not Specified", CRect(14, 285, 163, 293), qx::kStyleCentre);
    AddButton(IDC_FROM_LABELS, "Create From Labels", 0, CRect(7, 219, 86, 233));
    AddButton(IDC_COPY_AND_PASTE, "Copy and Paste", 0, CRect(175, 234, 233, 248));
    AddCheckBox(IDC_CALC_MAX, "Calc Max", CRect(193, 7, 238, 17));
    AddButton(IDC_COPY_NAMES, "Copy Names", 0, CRect(184, 251, 233, 265));
    AddButton(IDC_STO, "STO", 0, CRect(91, 303, 110, 317));
    AddButton(IDC_RCL, "RCL", 0, CRect(114, 303, 133, 317));
    AddButton(IDC_RST, "RST", 0, CRect(137, 303, 156, 317));
    AddButton(IDC_ORDER, "Order", 0, CRect(53, 201, 82, 215));
    AddButton(IDC_COPY, "Copy", 0, CRect(207, 200, 236, 214));
    AddButton(IDC_PASTE, "Paste", 0, CRect(169, 217, 198, 231));
    AddButton(IDC_COPY_ALL, "Copy All", 0, CRect(201, 217, 236, 231));
    AddButton(IDC_PASTE_TO_TILES, "Paste Copied Region To Display Tile List", 0, CRect(19, 236, 164, 250));
    AddButton(IDC_COPY_RSF, "Copy RSF", 0, CRect(184, 268, 233, 282));
    AddButton(IDC_COPY_START_END, "Copy Start/End", 0, CRect(170, 285, 234, 299));
    AddButton(IDC_COPY_AV_WIDTH, "Copy Av Width", 0, CRect(170, 303, 234, 317));

    // The table opens with every row in view; a wider sheet widens it.
    SetGrowingControl(IDC_REGIONS_LIST);
    SetGrowRightOnly(10);
    List(IDC_REGIONS_LIST).SetPreferredSize(CRegionsList::kRowCount, CQuantTable::kPreferredWidthChars);
    // Attaches the table to its list control, so it has to follow AddList.
    SetContext(context);
    m_regions_list.on_select_region = [this](int index) { SelectRegion(index); };
    // The page's own callback is looked up when the request arrives, not now, so it may be set
    // after construction or not at all.
    m_regions_list.on_select_component = [this](int index) {
        if (on_select_component)
            on_select_component(index);
    };

    // Wraps a table action into a button handler: nothing happens without a context or during a
    // worker run, otherwise the action runs and Changed refreshes the page. The action is captured
    // by value because the handler outlives this constructor.
    auto with_list = [this](std::function<void()> action, bool modified) {
        return [this, action, modified] {
            if (!m_context || m_context->IsWorkerRunning())
                return;
            action();
            Changed(modified);
        };
    };
    // Not wrapped, because CreateRegion makes its own checks, fills the table and marks the
    // document modified when it succeeds. The light refresh is enough after it.
    OnClicked(IDC_CREATE, [this] {
        m_regions_list.CreateRegion();
        SelectRegion(-1);
    });
    OnClicked(IDC_DELETE, [this] { m_regions_list.DeleteCurrentRegion(); });
    OnClicked(IDC_FROM_LABELS, [this] {
        m_regions_list.CreateRegionsFromLabels();
        SelectRegion(-1);
    });
    OnClicked(IDC_COPY, with_list([this] { m_regions_list.CopyCurrentRegion(); }, true));
    OnClicked(IDC_PASTE, with_list([this] { m_regions_list.PasteRegions(); }, true));
    OnClicked(IDC_COPY_ALL, with_list([this] { m_regions_list.CopyAllRegions(); }, true));
    OnClicked(IDC_PASTE_TO_TILES, [this, with_list] {
        // The question comes first; the trailing call then builds the wrapped action and runs it
        // at once, so the worker check is made after the answer.
        if (quant_pages::AskYesNo("Paste regions to spectra in Tile List.\n\nContinue?"))
            with_list([this] { m_regions_list.PasteRegionsToTiles(); }, true)();
    });
    // The peak-model list lives with the block in memory only: keeping or
    // resetting it changes nothing a save would write.
    OnClicked(IDC_STO, [this] {
        if (CVamasBlock* block = m_regions_list.GetActiveBlock(); block && !m_context->IsWorkerRunning())
            block->StorePeakModel();
    });
    OnClicked(IDC_RCL, [this] {
        CVamasBlock* block = m_regions_list.GetActiveBlock();
        if (!block || m_context->IsWorkerRunning())
            return;
        block->RecallPeakModel();
        // The recalled model brings its own regions and components, so background, areas and
        // concentrations are recalculated in this order before either page is refreshed.
        CalculateBackground(*block);
        CalculateRegionAreas(*block);
        CalculateComponentConcentrations(*block);
        Changed(true);
        if (on_refresh_components)
            on_refresh_components();
    });
    OnClicked(IDC_RST, [this] {
        CVamasBlock* block = m_regions_list.GetActiveBlock();
        // The question is asked only when there is a block to reset and no worker is running.
        if (block && !m_context->IsWorkerRunning() && quant_pages::AskYesNo("Reset the list of Peak Models?"))
            block->ResetPeakModelList();
    });
    OnClicked(IDC_ORDER, [this] { OnOrder(); });
    OnClicked(IDC_SAVE_REGIONS, [this] { OnSaveRegions(); });
    OnClicked(IDC_UPDATE, [this] { OnUpdate(); });
    OnClicked(IDC_COPY_AND_PASTE, [this] { OnCopyAndPaste(); });
    OnClicked(IDC_CALC_MAX, [this] { OnCalcMax(); });
    OnClicked(IDC_ERROR_BARS, [this] { OnErrorBars(); });
    struct CopyCommand {
        int id;
        int code;
    };
    // Pairs each copy button with the code that tells CSimsSelectionCopy::Run what to copy, so one
    // handler serves them all.
    static const CopyCommand kCopies[] = {
        {IDC_COPY_NAMES, 3},
        {IDC_COPY_RSF, 4},
        {IDC_COPY_START_END, 16},
        {IDC_COPY_AV_WIDTH, 17},
    };
    for (const CopyCommand& copy : kCopies) {
        // The pair is captured by value, since the loop's reference is gone by the time the button
        // is clicked.
        OnClicked(copy.id, [this, copy] {
            CVamasBlock* block = m_regions_list.GetActiveBlock();
            if (!block || m_context->IsWorkerRunning())
                return;
            // The active block is both the source and the only entry in the block list. The view
            // is redrawn only if the result is above zero.
            if (CSimsSelectionCopy::Run(*block, {block}, copy.code) > 0)
                m_context->InvalidateView(true);
        });
    }
}

// Connects page and table to the same context, so both see the same active block. The layout flags
// are read from the settings at this moment; a later change there reaches the table with the next
// call.
void CRegionsPage::SetContext(IQuantContext* context)
{
    m_context = context;
    m_regions_list.Attach(&List(IDC_REGIONS_LIST), context);
    if (const CQuantSettings* settings = GetQuantSettings())
        m_regions_list.SetWideLayout(settings->m_use_quant_windows, settings->m_wide_quant_window);
}

// Serves both directions, controls to members and back. An exponent outside -100 to 100 or an
// identifier longer than 100 characters fails the transfer from the controls, and OnUpdate and
// OnCalcMax then stop before changing anything.
void CRegionsPage::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, IDC_BLOCK_IDENTIFIER, m_block_identifier);
    qx::DDV_MaxChars(dx, m_block_identifier, 100);
    qx::DDX_Check(dx, IDC_AUTOMATIC, m_automatic_transmission);
    qx::DDX_Text(dx, IDC_MFP_EXPONENT, m_mfp_exponent);
    qx::DDV_MinMaxDouble(dx, m_mfp_exponent, -100.0, 100.0);
    qx::DDX_Check(dx, IDC_CALC_MAX, m_calc_max);
    qx::DDX_Text(dx, IDC_CALIBRATION_LABEL, m_calibration_label);
}

// Prepares the members before the base class call, so they are ready for the first transfer to the
// controls.
bool CRegionsPage::OnInitDialog()
{
    m_regions_list.Fill(m_block_identifier);
    // These defaults remain when there is no active block, because ReadBlockSettings then returns
    // early.
    m_automatic_transmission = 0;
    m_mfp_exponent = 0.0;
    m_calibration_label = "Not Specified";
    ReadBlockSettings(true);
    if (CQuorXPSApp* app = GetQuorXPSApp()) {
        CBlockTransform transform;
        const bool have_view = m_context && m_context->GetActiveTransform(transform);
        for (CElementLib* library :
             {app->GetElementLibrary(), app->GetCrossSectionLibrary(), app->GetQuantLibrary()})
            library->BuildIndex("", have_view ? &transform : nullptr);
    }
    return CPropertyPage::OnInitDialog();
}

bool CRegionsPage::OnSetActive()
{
    if (m_context)
        m_context->InvalidateView(true);
    // The active block may have changed while another page was in front, so the table and settings
    // are read anew.
    RefreshFromActiveBlock();
    return CPropertyPage::OnSetActive();
}

bool CRegionsPage::OnKillActive()
{
    if (m_context)
        m_context->InvalidateView(true);
    return CPropertyPage::OnKillActive();
}

void CRegionsPage::OnSize(qx::CSize)
{
    // The table has grown with the page: its column widths follow.
    if (IsCreated())
        RefreshFromActiveBlock();
}

// Copies the settings of the application and the active block into the page's members only; the
// caller must follow with UpdateData(false) to show them. Calc Max comes from the application
// settings and is therefore set even without a block, while the other values stay as they were.
void CRegionsPage::ReadBlockSettings(bool full_refresh)
{
    if (const CQuantSettings* settings = GetQuantSettings())
        m_calc_max = settings->m_interpolated_max_peak_position ? 1 : 0;
    CVamasBlock* block = m_regions_list.GetActiveBlock();
    if (!block)
        return;
    // Only an index above 0 ticks the box. OnUpdate writes -1 to switch it off, which reads back
    // as unticked.
    m_automatic_transmission = block->GetTransmissionVariableIndex() > 0 ? 1 : 0;
    m_mfp_exponent = block->GetMfpExponent();
    block->GetEscapeDepthText(m_calibration_label);
    const CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    const CQuantSettings* settings = GetQuantSettings();
    if (!file || !settings)
        return;
    // The label starts with the escape depth text and gains one note on the angular correction:
    // disabled, the file's angle, or the magic angle.
    if (!settings->m_correct_angular_distribution) {
        m_calibration_label += " / ADC disabled";
        return;
    }
    const double angle = file->GetExperiment().GetSourceAnalyserAngle();
    // A value of 1e36 or more counts as no angle given. An angle of 60 adds " / ADC Angle = 60".
    if (angle < 1e36)
        m_calibration_label += qx::Format(" / ADC Angle = %lg", angle);
    else
        m_calibration_label += full_refresh ? " / ADC Magic Angle " : " / ADC Magic Angle";
}

// The full refresh: it rebuilds the table, which also renews the block identifier, and then
// rereads the settings. The controls are written last, and only once they exist.
void CRegionsPage::RefreshFromActiveBlock()
{
    m_regions_list.Fill(m_block_identifier);
    ReadBlockSettings(true);
    if (IsCreated())
        UpdateData(false);
}

// The light refresh, used where the table's contents are already up to date. Callers pass -1 when
// they have no particular region to select.
void CRegionsPage::SelectRegion(int index)
{
    m_regions_list.SetCurrentRegion(index);
    ReadBlockSettings(false);
    if (IsCreated())
        UpdateData(false);
}

void CRegionsPage::CreateNamedRegion(const std::string& name, double start, double end)
{
    m_regions_list.CreateNamedRegion(name, start, end);
    // The table's own method adds the region without refilling, so that is done here, followed by
    // a scroll to the end where new regions are appended.
    m_regions_list.Fill(m_block_identifier);
    m_regions_list.ScrollToLastColumn();
}

// Common ending for handlers that altered the active block: table and controls are refreshed
// first, then the view is redrawn and the document marked if asked.
void CRegionsPage::Changed(bool mark_modified)
{
    RefreshFromActiveBlock();
    if (!m_context)
        return;
    m_context->InvalidateView(true);
    if (mark_modified)
        m_context->SetModified();
}

void CRegionsPage::OnOrder()
{
    CVamasBlock* block = m_regions_list.GetActiveBlock();
    if (!block || m_context->IsWorkerRunning())
        return;
    COrderRegions dlg;
    // The dialog opens with the order chosen last time. RememberedOrder returns a reference, and
    // it is written only after OK with a valid choice, so Cancel keeps the earlier one.
    dlg.m_order = COrderRegions::RememberedOrder();
    if (dlg.DoModal() != qx::IDOK || dlg.m_order < 0)
        return;
    COrderRegions::RememberedOrder() = dlg.m_order;
    // The page is refreshed and the document marked only when Apply reports success.
    if (COrderRegions::Apply(*block, dlg.m_order))
        Changed(true);
}

void CRegionsPage::OnSaveRegions()
{
    qx::FileDialogSpec spec;
    spec.title = "Save Regions As Blocks";
    spec.filter = "VAMAS (*.vms)|*.vms|All Files (*.*)|*.*||";
    spec.default_name = "regions.vms";
    spec.default_ext = "vms";
    const std::optional<std::string> path = qx::Desktop().ChooseSaveFile(spec);
    // A cancelled dialog gives no path, and an empty path is treated the same way.
    if (!path || path->empty() || !m_context)
        return;
    CVamasFile* file = m_context->GetCurrentFile();
    if (file == nullptr)
        return;
    // A failed save is said; the file at the path is left as it was.
    const qx::CFileResult saved = file->SaveRegionsAsBlocks(*path, 1.0);
    // The user sees a message only if the failure carries a reason.
    if (!saved.Ok() && !saved.reason.empty())
        qx::Desktop().Message(saved.reason);
}

// Applies the calibration settings to every block of the current file, not just the active one.
// UpdateData(true) comes first, so an exponent out of range stops the update before any block is
// touched.
void CRegionsPage::OnUpdate()
{
    if (!m_context || m_context->IsWorkerRunning() || !UpdateData(true))
        return;
    if (CVamasFile* file = m_context->GetCurrentFile()) {
        for (int i = 0; i < file->GetNumberOfBlocks(); ++i) {
            CVamasBlock* block = file->GetBlock(i);
            // The first null block ends the loop; the blocks before it keep their update.
            if (!block)
                break;
            // The exponent is written only to blocks whose escape depth type is 1; the others keep
            // theirs.
            if (block->GetEscapeDepthType() == 1)
                block->SetMfpExponent(m_mfp_exponent, 1);
            if (m_automatic_transmission)
                block->UpdateTransmissionVariableIndex();
            else
                block->SetTransmissionIndex(-1);
            // Recalculated for each block after its settings are in place, so that the new
            // exponent and transmission choice can take effect.
            CalculateRegionAreas(*block);
            CalculateComponentConcentrations(*block);
        }
        m_context->SetModified();
    }
    m_regions_list.Fill(m_block_identifier);
    // Passes through the table to the page's component callback, as the component concentrations
    // were recalculated too.
    m_regions_list.RequestSelectComponent(-1);
    m_context->InvalidateView(true);
}

// Copies the regions of the first lead block to the blocks of the other tiles. Unlike the paste
// buttons it leaves the copy buffer alone and goes through the propagation code.
void CRegionsPage::OnCopyAndPaste()
{
    if (!quant_pages::AskYesNo("Copy regions to spectra in Tile List?") || !m_context || m_context->IsWorkerRunning())
        return;
    CVamasFile* file = m_context->GetCurrentFile();
    std::vector<int> leads;
    // The first index is the source, so an empty list has to be turned away before leads[0] is
    // read.
    if (!file || !m_context->GetLeadBlockIndices(leads) || leads.empty())
        return;
    CVamasBlock* source = file->GetBlock(leads[0]);
    if (!source)
        return;
    for (std::size_t i = 1; i < leads.size(); ++i) {
        CVamasBlock* target = file->GetBlock(leads[i]);
        // A tile showing the source again is skipped, as is a block that does not match it. With
        // leads 4, 7 and 4, only block 7 can receive regions, from block 4.
        if (target && target != source && target->Matches(source, 0))
            PropagateFrom(*target, source, {.regions = true, .iterate = true, .prefit = true});
    }
    // The blocks that took the regions changed: the document is modified.
    m_context->SetModified();
    m_context->InvalidateView(true);
}

void CRegionsPage::OnCalcMax()
{
    CBlockTransform transform;
    if (!m_context || !UpdateData(true) || m_context->IsWorkerRunning() || !m_context->GetActiveTransform(transform))
        return;
    // Must be stored before SelectRegion below, because ReadBlockSettings sets the check box from
    // this setting and would otherwise undo the user's click.
    if (CQuantSettings* settings = GetQuantSettings())
        settings->m_interpolated_max_peak_position = m_calc_max != 0;
    if (CQuorXPSApp* app = GetQuorXPSApp())
        app->RecalculateRegionAreasAllFiles();
    else if (CVamasBlock* block = m_regions_list.GetActiveBlock())
        CalculateRegionAreas(*block);
    SelectRegion(-1);
    m_context->InvalidateView(true);
}

// Runs a Monte Carlo simulation on the active block's regions, then shows the tables if the
// settings ask for them. Results are taken from the engine in stages: the deviation matrix first,
// the table of replicas next, and last a document built from both.
void CRegionsPage::OnErrorBars()
{
    CVamasBlock* block = m_regions_list.GetActiveBlock();
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    if (!block || !file || m_context->IsWorkerRunning())
        return;
    CProcessing engine(GetAppElementLibraries());
    if (engine.BeginMonteCarloRegions(file, block)) {
        // The replica callback holds the local engine by reference, and EndMonteCarlo follows
        // directly. The code therefore relies on RunWorker returning only when no replica is
        // running any more.
        m_context->RunWorker(engine.GetNumberOfSimulations(), [&engine](int) { engine.MonteCarloReplica(); });
        engine.EndMonteCarlo(block);
        UpdateRegionTotals(*block);
    }
    // Refilled even if the simulation could not begin, so the table shows the block's present
    // state in either case.
    m_regions_list.Fill(m_block_identifier);
    const CQuantSettings* settings = GetQuantSettings();
    int completed = 0, columns = 0, rows = 0, dimension = 0;
    const double* table = nullptr;
    const double* matrix = nullptr;
    // The matrix dialog depends on the setting and on available deviations; the replica table is
    // asked for only after that dialog closes. Both tables are read through pointers obtained from
    // the engine, which stays alive until the end of this method.
    if (settings && settings->m_region_page_display_tables && engine.GetMonteCarloDeviations(dimension, matrix)) {
        CMCErrorMatrixDlg matrix_table(block, dimension, matrix);
        matrix_table.DoModal();
        if (engine.GetMonteCarloTable(completed, columns, rows, table)) {
            CMonteCarloDlg results_table(block, columns, completed, table);
            results_table.DoModal();
            std::unique_ptr<CVamasFile> results;
            if (CProcessing::AnalyseMonteCarloRegions(columns, completed, table, dimension, matrix, block, &results) &&
                results)
                m_context->OpenNewDocument(std::move(results),
                                           CProcessing::MonteCarloDocumentName(block->GetBlockIdentifier()));
            // The analysis was given the block as well, so the table is filled once more after it.
            m_regions_list.Fill(m_block_identifier);
        }
    }
    if (IsCreated())
        UpdateData(false);
}
