/*
 * Shows the active block's points in a list and edits them: single values, spikes, satellites,
 * reversed order and source fields. The handlers look up the active block or tile through
 * m_context when they run, change it in place and then ask the context to redraw. The list is
 * virtual: RefreshList sets only the row count, and CellText reads the block again for each cell.
 * A block has processed and original ordinates, and the raw flag decides whether an edit reaches
 * the original ones too. The check boxes live in static fields, which UpdateData must refresh
 * before a handler reads them.
 */
#include "pages/dataops/DataEditor.h"

#include "browser/dialogs/EditSourceFieldsDlg.h"
#include "dataops/SpikeRemoval.h"
#include "geometry/BlockTransform.h"
#include "pages/dataops/DataEditorDlg.h"
#include "pages/dataops/DataOpsContext.h"
#include "platform/DataExchange.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>

// Shared by all instances of the page, but the constructor puts both back to these values, so a
// choice lasts only until the next page is built.
int CDataEditor::s_include_k_beta = 1;
int CDataEditor::s_image_data = 0;

namespace data_editor {

// Only an explicit Yes counts as consent; any other answer is a no.
bool Ask(const std::string& text)
{
    return qx::Desktop().MessageBox(text, "QuorXPS", qx::MsgButtons::YesNo, qx::MsgIcon::Question) ==
           qx::MsgAnswer::Yes;
}

// The backgrounds come first because a region's area depends on the background beneath it.
void Recompute(CVamasBlock& block)
{
    CalculateBackground(block);
    CalculateRegionAreas(block);
}

// Satellites off the processed data, then (with `raw`) off the unprocessed
// copy as well, the backgrounds recomputed after each pass.
void SubtractSatellites(CVamasBlock& block, bool raw, bool k_beta, bool all_variables)
{
    if (all_variables) {
        dataops::SubtractSatellitesAll(block, false, k_beta);
        dataops::SubtractSatellitesAll(block, raw, k_beta);
    } else {
        dataops::RemoveSatellites(block, false, k_beta, -1);
        Recompute(block);
        dataops::RemoveSatellites(block, raw, k_beta, -1);
        Recompute(block);
    }
    // Only the raw form leaves a note in the block, and each such call adds another line.
    if (raw)
        block.AddCommentLine("Satellite Subtracted data");
}

// Reverses in place, so 1, 2, 3 becomes 3, 2, 1 and a second call restores the order. A null array
// or a count of zero is ignored.
void ReverseArray(double* values, int count)
{
    if (values != nullptr && count > 0)
        std::reverse(values, values + count);
}

}  // namespace data_editor

CDataEditor::CDataEditor(IDataOpsContext* context) : CPropertyPage(173, "Data Editor"), m_context(context)
{
    s_include_k_beta = 1;
    s_image_data = 0;
    BeginColumns();
    AddList(kList, qx::CRect(7, 7, 167, 220), qx::kStyleOwnerData | qx::kStyleShowSelAlways);
    NextColumn();
    AddButton(kRemoveSpikes, "Remove Spikes");
    AddButton(kRemoveSpikesRaw, "Remove Spikes In Raw Data");
    AddButton(kRemoveSatellites, "Remove Satellites");
    AddButton(kRemoveSatellitesRaw, "Remove Satellites (Raw)");
    AddButton(kSatelliteSubtractAll, "Satellite Subtract All");
    AddCheckBox(kIncludeKBeta, "Include K Beta");
    AddCheckBox(kImageData, "Image data");
    AddButton(kReverse, "Reverse ...");
    AddButton(kUps, "UPS");
    BeginGroup(-1, "Mouse Spike Editing");
    AddStatic(-1, "Shift-Click to edit counts in processed data only");
    AddStatic(-1, "Control-Shift-Click to edit counts in raw data");
    EndGroup();
    EndColumns();

    qx::CListCtrl& list = List(kList);
    list.virtual_rows = true;
    list.on_get_text = [this](int row, int column) { return CellText(row, column); };
    // Only a right button press opens the value editor; the row comes from the hit test and may be
    // negative, which OnListMouse rejects.
    list.on_mouse = [this](const qx::ListMouseEvent& event) {
        if (event.kind == qx::ListMouse::RightDown)
            OnListMouse(event.hit.row);
    };
    OnClicked(kRemoveSpikes, [this] { OnRemoveSpikes(false); });
    OnClicked(kRemoveSpikesRaw, [this] { OnRemoveSpikes(true); });
    OnClicked(kRemoveSatellites, [this] { OnRemoveSatellites(false); });
    OnClicked(kRemoveSatellitesRaw, [this] { OnRemoveSatellites(true); });
    OnClicked(kSatelliteSubtractAll, [this] { OnSatelliteSubtractAll(); });
    OnClicked(kReverse, [this] { OnReverse(); });
    OnClicked(kUps, [this] { OnEditSourceFields(); });
}

bool CDataEditor::OnInitDialog()
{
    // The base class runs first so that the list exists when it is filled; its focus result is
    // passed on unchanged.
    const bool focus = CPropertyPage::OnInitDialog();
    RefreshList();
    return focus;
}

void CDataEditor::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Check(dx, kIncludeKBeta, s_include_k_beta);
    qx::DDX_Check(dx, kImageData, s_image_data);
}

void CDataEditor::RefreshList()
{
    qx::CListCtrl& list = List(kList);
    // The columns are inserted once, on the first call. They must exist before SizeColumns runs,
    // which is also why the resize callback is attached last; the widths given here are replaced
    // at once.
    if (!m_columns) {
        list.InsertColumn(0, "Abscissa", qx::ListAlign::Left, 40);
        list.InsertColumn(1, "Ordinate", qx::ListAlign::Left, 50);
        m_columns = true;
        SizeColumns();
        // The columns keep their shares as the list grows with the sheet.
        list.on_client_resized = [this] { SizeColumns(); };
    }
    const CVamasBlock* block = m_context ? m_context->GetActiveBlock() : nullptr;
    std::vector<double> x;
    int count = 0;
    if (block != nullptr && block->GetAbscissaValues(x))
        count = static_cast<int>(x.size());
    // A spectrum longer than kMaxListed gives an empty list, not a shortened one.
    // SelectNearestPoint then finds no row to scroll to and returns.
    list.SetItemCount(count > kMaxListed ? 0 : count);
}

void CDataEditor::SizeColumns()
{
    qx::CListCtrl& list = List(kList);
    // One fifth goes to the abscissa and three fifths to the ordinate: a width of 200 gives 40 and
    // 120, leaving 40 free. Widths under 100 are treated as 100.
    const int width = std::max(list.GetClientSize().cx, 100);
    list.SetColumnWidth(0, width / 5);
    list.SetColumnWidth(1, width * 3 / 5);
}

// Runs for each cell the list paints, so it looks up the block again and checks the row against
// both arrays. The block may have changed since the row count was set, and a row that no longer
// fits shows "Error".
std::string CDataEditor::CellText(int row, int column)
{
    const CVamasBlock* block = m_context ? m_context->GetActiveBlock() : nullptr;
    std::vector<double> x;
    const double* y = nullptr;
    int n = 0;
    if (block == nullptr || !block->GetAbscissaValues(x) ||
        !block->GetOrdinateArray(block->GetActiveVariableIndex(), n, y) || y == nullptr || row < 0 ||
        row >= n || row >= static_cast<int>(x.size()))
        return "Error";
    if (column == 1)
        return qx::Format("%lg", y[row]);
    CBlockTransform transform;
    // The transform affects only the text shown; the stored abscissa is untouched. Without an
    // active transform the stored value is shown.
    double shown = x[static_cast<std::size_t>(row)];
    if (m_context->GetActiveTransform(transform))
        shown = transform.ToDataX(shown);
    return qx::Format("%lg", shown);
}

// Turns an abscissa into a point index, or -1 without a block or file. Irregular scans search the
// stored abscissa values, and regular ones compute the index from start and step.
int CDataEditor::IndexOf(double x, bool nearest) const
{
    const CVamasBlock* block = m_context ? m_context->GetActiveBlock() : nullptr;
    const CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    if (block == nullptr || file == nullptr)
        return -1;
    std::vector<double> values;
    if (file->GetExperiment().GetScanMode() == 1) {
        if (!block->GetAbscissaValues(values) || values.empty())
            return -1;
        const int n = static_cast<int>(values.size());
        int index = 0;
        if (nearest) {
            // The last point below x.
            for (int i = 0; i < n; ++i)
                if (values[static_cast<std::size_t>(i)] < x)
                    index = i;
            return index;
        }
        // The direction is judged from the two end values. The loop keeps the last point not past
        // x: for 1, 2, 4, 7 and x = 5 it gives index 2, and for 7, 4, 2, 1 and x = 3 it gives
        // index 1. An x before the first point gives 0, not -1.
        const bool rising = !(values.back() < values.front());
        for (int i = 0; i < n; ++i) {
            const double v = values[static_cast<std::size_t>(i)];
            if (rising ? !(v > x) : !(v < x))
                index = i;
        }
        return index;
    }
    double s = 0.0, h = 0.0;
    int count = 0;
    block->GetAbscissa(s, h, count, 0);
    // A step of practically zero would make the division below meaningless, so the first point is
    // returned. Written as a negation, the test also catches a step that is not a number.
    if (!(std::fabs(h) > 1e-200))
        return 0;
    // Adding half a step turns rounding down into rounding to the nearest point. With s = 100, h =
    // 0.5 and x = 101.3 the plain form gives 2.6, index 2, and the nearest form 3.1, index 3. A
    // negative step works the same way, as h keeps its sign throughout.
    const double position = std::floor(((nearest ? x + h / 2.0 : x) - s) / h);
    // The range is tested while the value is still a double, so a huge or undefined position is
    // rejected before the conversion to int.
    if (!(position >= 0.0 && position < count))
        return -1;
    return static_cast<int>(position);
}

void CDataEditor::SelectNearestPoint(double x)
{
    if (!HasWindow())
        return;
    const int index = IndexOf(x, false);
    qx::CListCtrl& list = List(kList);
    if (index < 0 || index >= list.GetItemCount())
        return;
    // Puts the point about mid-page: index 120 with 20 rows per page makes row 110 the top. Near
    // the start the top stays at 0.
    list.SetTopIndex(std::max(0, index - list.GetCountPerPage() / 2));
}

// Takes a point edited in the view and writes y at the nearest index. It does nothing until the
// page has its window.
void CDataEditor::SetPointFromView(double x, double y, bool raw)
{
    if (!HasWindow() || m_context == nullptr)
        return;
    CVamasBlock* block = m_context->GetActiveBlock();
    if (block == nullptr)
        return;
    block->SaveOriginalData();
    const int index = IndexOf(x, true);
    const int active = block->GetActiveVariableIndex();
    double* values = nullptr;
    double* original = nullptr;
    int n = 0, nu = 0;
    // Both arrays must be available even when only the processed data are edited.
    if (index < 0 || !block->GetOriginalOrdinateArray(active, nu, original) || original == nullptr ||
        !block->GetOrdinateArray(active, n, values) || values == nullptr || index >= n)
        return;
    // The processed value is written in either mode. The original array has its own length nu, so
    // a raw edit beyond its end changes the processed value alone.
    values[index] = y;
    if (raw && index < nu)
        original[index] = y;
    // The changed count alters backgrounds and areas, so they are recomputed before the view is
    // redrawn.
    data_editor::Recompute(*block);
    RefreshList();
    m_context->Redraw(raw);
}

// Lets the user retype the ordinate of one listed row. All checks on the block, its arrays and the
// row come before the dialog opens, so it appears only for a point that can be written.
void CDataEditor::OnListMouse(int row)
{
    CVamasBlock* block = m_context ? m_context->GetActiveBlock() : nullptr;
    if (block == nullptr || row < 0)
        return;
    block->SaveOriginalData();
    const int active = block->GetActiveVariableIndex();
    double* values = nullptr;
    double* original = nullptr;
    int n = 0, nu = 0;
    double s = 0.0, h = 0.0;
    int count = 0;
    if (!block->GetAbscissa(s, h, count, 0) || !block->GetOrdinateArray(active, n, values) || values == nullptr ||
        !block->GetOriginalOrdinateArray(active, nu, original) || original == nullptr || row >= n)
        return;
    CDataEditorDlg dialog;
    dialog.m_ordinate = qx::Format("%lg", values[row]);
    if (dialog.DoModal() != qx::IDOK)
        return;
    double value = 0.0;
    // Text that does not yield a number leaves both arrays as they were.
    if (qx::Scan(dialog.m_ordinate.c_str(), "%lg", &value) != 1)
        return;
    values[row] = value;
    if (dialog.m_change_raw && row < nu)
        original[row] = value;
    RefreshList();
    // Scrolls back to the edited point after the refresh, with its abscissa taken from start and
    // step.
    SelectNearestPoint(s + h * row);
    m_context->Redraw(true);
}

void CDataEditor::OnRemoveSpikes(bool raw)
{
    // Only the raw form needs consent, and it is asked before anything is looked up or changed.
    if (raw && !data_editor::Ask("You are about to overwrite original data.\n Continue Spike Removal?"))
        return;
    CVamasBlock* block = m_context ? m_context->GetActiveBlock() : nullptr;
    if (block == nullptr)
        return;
    // Blocks with their own abscissa variable need the irregular routine. Both routines take !raw,
    // the opposite sense of this method's flag.
    if (block->HasAbscissaVariable() == 1)
        dataops::RemoveSpikesIrregular(*block, !raw);
    else
        dataops::RemoveSpikes(*block, !raw);
    RefreshList();
    m_context->Redraw(raw);
}

void CDataEditor::OnRemoveSatellites(bool raw)
{
    // Brings the K beta box into its static field before the value is used below.
    UpdateData(true);
    CVamasBlock* block = m_context ? m_context->GetActiveBlock() : nullptr;
    if (block == nullptr)
        return;
    // The last argument is fixed at false, so the image data box has no effect here; only the
    // whole-tile command reads it.
    data_editor::SubtractSatellites(*block, raw, s_include_k_beta != 0, false);
    RefreshList();
    // The raw form also lays the active tile out again.
    if (raw)
        m_context->ActiveTileChanged(true, true);
    else
        m_context->Redraw(true);
}

void CDataEditor::OnSatelliteSubtractAll()
{
    UpdateData(true);
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    std::vector<int> tile;
    if (file == nullptr || !m_context->GetActiveTileBlockIndices(tile) || tile.empty())
        return;
    // This question chooses the mode and does not cancel: after No the subtraction still runs,
    // with raw off. One answer covers every block of the tile.
    const bool raw = data_editor::Ask(qx::Format("Satellite Subtract %d Spectra in Active Tile.\nOverwrite Raw Data?",
                                    static_cast<int>(tile.size())));
    for (int index : tile) {
        // An index without a block is skipped and the rest of the tile is still processed.
        CVamasBlock* block = file->GetBlock(index);
        if (block != nullptr)
            data_editor::SubtractSatellites(*block, raw, s_include_k_beta != 0, s_image_data != 0);
    }
    RefreshList();
    m_context->ActiveTileChanged(true, true);
}

void CDataEditor::OnReverse()
{
    UpdateData(true);
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    std::vector<int> tile;
    if (file == nullptr || !m_context->GetActiveTileBlockIndices(tile) || tile.empty())
        return;
    // No keeps the data as they are.
    if (!data_editor::Ask(qx::Format("Reverse %d Spectra in Active Tile.\n", static_cast<int>(tile.size()))))
        return;
    for (int index : tile) {
        CVamasBlock* block = file->GetBlock(index);
        if (block == nullptr)
            continue;
        // Every corresponding variable is turned round in both its original and its processed
        // array, so the two still match point by point. The abscissa is not touched: counts 5, 6,
        // 9 become 9, 6, 5 over the same axis.
        for (int v = 0; v < block->GetNumberOfCorrespondingVariables(); ++v) {
            double* values = nullptr;
            int n = 0;
            if (block->GetOriginalOrdinateArray(v, n, values))
                data_editor::ReverseArray(values, n);
            if (block->GetOrdinateArray(v, n, values))
                data_editor::ReverseArray(values, n);
        }
    }
    RefreshList();
    m_context->ActiveTileChanged(true, true);
}

namespace {
// The update choices of "UPS", kept for the whole run: label, energy,
// magnification, resolution, abscissa start, abscissa increment.
bool g_ups_updates[6] = {true, true, true, true, false, false};
}  // namespace

// Edits source and abscissa fields of the active block only, not of the whole tile. The dialog
// opens with the block's current values and the update choices from the last accepted use.
void CDataEditor::OnEditSourceFields()
{
    CVamasBlock* block = m_context ? m_context->GetActiveBlock() : nullptr;
    if (!block)
        return;
    CEditSourceFieldsDlg dlg;
    block->GetAnalysisSourceLabel(dlg.m_source_label);
    block->GetSourceEnergy(dlg.m_source_energy);
    block->GetMagnification(dlg.m_magnification);
    block->GetAnalyserPassEnergy(dlg.m_resolution);
    dlg.m_abscissa_start = block->GetAbscissaStart();
    dlg.m_abscissa_increment = block->GetAbscissaIncrement();
    dlg.m_info = "Apply changes to Active VAMAS block in Active Tile";
    // These pointers must stay in the order of g_ups_updates, because the loops pair the two by
    // index. A further choice needs an entry in both arrays and a larger loop bound.
    bool* updates[6] = {&dlg.m_update_source_label,   &dlg.m_update_source_energy,   &dlg.m_update_magnification,
                        &dlg.m_update_resolution,     &dlg.m_update_abscissa_start, &dlg.m_update_abscissa_increment};
    for (int i = 0; i < 6; ++i)
        *updates[i] = g_ups_updates[i];
    if (dlg.DoModal() != qx::IDOK)
        return;
    // Reached only after OK, so cancelling changes neither the block nor the remembered choices.
    for (int i = 0; i < 6; ++i)
        g_ups_updates[i] = *updates[i];
    // Each field is written only if its own box is ticked. With the initial choices the first four
    // are updated, and an edited abscissa start or increment is ignored until its box is ticked.
    if (dlg.m_update_source_label)
        block->SetAnalysisSourceLabel(dlg.m_source_label);
    if (dlg.m_update_source_energy)
        block->SetSourceEnergy(dlg.m_source_energy);
    if (dlg.m_update_magnification)
        block->SetMagnification(dlg.m_magnification);
    if (dlg.m_update_resolution)
        block->SetAnalyserPassEnergy(dlg.m_resolution);
    if (dlg.m_update_abscissa_start)
        block->SetAbscissaStart(dlg.m_abscissa_start);
    if (dlg.m_update_abscissa_increment)
        block->SetAbscissaIncrement(dlg.m_abscissa_increment);
    // The document keeps the change, so it is marked modified.
    m_context->Redraw(true);
}
