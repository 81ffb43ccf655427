/*
 * Turns button clicks into calibration commands on the first block of the active tile, passing the
 * file, the blocks of its row and the selected cycles to the calculation classes. Numbers typed by
 * the user live in settings shared between page objects, and results come back through those
 * settings, through the file the cycle table is drawn from, or as a new document. A command that
 * rewrites the controls first reads them, since otherwise edits not yet stored would be lost. The
 * box marked in the view is kept in m_box until a statistics command needs it.
 */
#include "pages/sims/DynamicSIMSCalibPrPage.h"

#include "app/AppLibraries.h"
#include "pages/sims/DSIMSCycleCalibDlg.h"
#include "pages/sims/DSIMSRefSignalDlg.h"
#include "pages/sims/DSIMSSputterRateDlg.h"
#include "pages/sims/SimsContext.h"
#include "platform/DataExchange.h"
#include "platform/DesktopServices.h"
#include "platform/ListCtrl.h"
#include "platform/StringUtil.h"
#include "sims/DepthProfileBuilder.h"
#include "sims/DynamicSimsCalibration.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kInsertImplant = "Please insert the implant into the Active Tile.";

// A number edit: "%.4e" out; in, at most 31 characters read as a number
// (0 when none), scaled, then range-checked.
void ExchangeNumber(qx::CDataExchange& dx, int id, double& value, double scale, double low, double high, bool check)
{
    // One function serves both directions: the stored value is divided by the scale for display
    // and the typed one multiplied by it. With scale 1e-7, a stored 5e-6 shows as 5.0000e+01, and
    // typing 50 stores 5e-6 again.
    qx::CDialog& dialog = dx.Dialog();
    if (!dx.IsSaving()) {
        dialog.SetDlgItemText(id, qx::Format("%.4e", value / scale));
        return;
    }
    dx.PrepareControl(id);
    double read = 0.0;
    // The result of the parse is not tested: text without a leading number leaves read at 0.0,
    // which a field with a positive lower limit then refuses.
    qx::ParseDoublePrefix(qx::Trim(dialog.GetDlgItemText(id).substr(0, 31)), read);
    read *= scale;
    // The comparison is negated so that a NaN, for which both tests are false, is refused as well.
    // Limits are in the stored unit and divided back for the message: a low of 1e-100 with scale
    // 1e-7 is reported as 1e-93.
    if (check && !(read >= low && read <= high))
        dx.Fail(qx::Format("Please enter a number between %g and %g.", low / scale, high / scale));
    // Assigned last, so that a refused number never reaches the setting.
    value = read;
}

}  // namespace

CDynamicSIMSCalibPrPage::CDynamicSIMSCalibPrPage(ISimsContext* context)
    : CPropertyPage(kIdd, "Calibration", qx::CSize(300, 260)), m_context(context)
{
    AddButton(kDefineInterface, "Define Interface", 0, qx::CRect(7, 7, 77, 21));
    AddButton(kDefineMatrix, "Define Matrix", 0, qx::CRect(81, 7, 151, 21));
    AddButton(kRefSignal, "Ref. Signal ...", 0, qx::CRect(155, 7, 225, 21));
    AddEdit(kProfileLabel, qx::CRect(7, 25, 218, 39), qx::kStyleReadOnly);
    AddButton(kDefineSurfBg, "Define Surf/BG", 0, qx::CRect(222, 25, 293, 39));
    AddList(kCycleTable, qx::CRect(7, 43, 293, 105), qx::kStyleShowSelAlways | qx::kStyleOwnerData);
    AddStatic(-1, "Dose (atoms/cm2):", qx::CRect(7, 112, 95, 122));
    AddEdit(kDose, qx::CRect(98, 110, 155, 124));
    AddCheckBox(kSubtractBg, "Subtract BG", qx::CRect(160, 111, 222, 123));
    AddCheckBox(kElementalRsf, "Elemental RSF", qx::CRect(226, 111, 293, 123));
    AddStatic(-1, "Depth (nm):", qx::CRect(7, 129, 95, 139));
    AddEdit(kDepth, qx::CRect(98, 127, 155, 141));
    AddButton(kDepthByCycle, "...", 0, qx::CRect(157, 127, 171, 141));
    AddCheckBox(kUseRefSignal, "Use Ref. Signal", qx::CRect(176, 128, 293, 140));
    AddStatic(-1, "Bulk Doped (atoms/cm3):", qx::CRect(7, 146, 95, 156));
    AddEdit(kBulkDoped, qx::CRect(98, 144, 155, 158));
    AddCheckBox(kUseBulkDoped, "Use Bulk Doped", qx::CRect(160, 145, 293, 157));
    AddButton(kComputeRsf, "Compute RSF", 0, qx::CRect(7, 161, 65, 175));
    AddButton(kComputeSputterRate, "Compute Sputter Rate", 0, qx::CRect(68, 161, 150, 175));
    AddButton(kSputterRateDialog, "...", 0, qx::CRect(153, 161, 167, 175));
    AddCheckBox(kNormalise, "Normalise to Matrix", qx::CRect(172, 162, 293, 174));
    AddButton(kTakeRsf, "RSF:", 0, qx::CRect(7, 178, 35, 192));
    AddEdit(kRsf, qx::CRect(38, 178, 100, 192));
    AddButton(kTakeSputterRate, "Sputter Rate (cm/s):", 0, qx::CRect(105, 178, 190, 192));
    AddEdit(kSputterRate, qx::CRect(193, 178, 293, 192));
    AddGroupBox(-1, "Depth Profile Calibration", qx::CRect(7, 196, 293, 257));
    AddButton(kApplyMatrix, "Apply RSF/SR to Matrix", 0, qx::CRect(12, 206, 102, 220));
    AddButton(kApplyInterface, "Apply RSF/SR to Interface", 0, qx::CRect(105, 206, 199, 220));
    AddButton(kRestore, "Restore RSF/SR", 0, qx::CRect(202, 206, 288, 220));
    AddButton(kCalibrateProfile, "Calibrate Depth Profile", 0, qx::CRect(12, 223, 102, 237));
    AddButton(kCalibrateAll, "Calibrate All Profiles", 0, qx::CRect(105, 223, 199, 237));
    AddCheckBox(kNanometres, "Use Nano metres", qx::CRect(202, 224, 288, 236));
    AddButton(kProfileStatistics, "Profile Statistics", 0, qx::CRect(12, 240, 102, 254));
    AddButton(kInterfaceStatistics, "Interface Statistics", 0, qx::CRect(105, 240, 199, 254));

    // Several buttons share one handler and differ only in the argument, so a change to
    // OnDefineIndex, OnApplyColumn, OnTakeValues, OnCalibrate or OnStatistics affects two or three
    // buttons at once.
    OnClicked(kDefineSurfBg, [this] { OnDefineSurfBg(); });
    OnClicked(kDefineMatrix, [this] { OnDefineIndex(dsims::kMatrixIndex); });
    OnClicked(kDefineInterface, [this] { OnDefineIndex(dsims::kInterfaceIndex); });
    OnClicked(kRefSignal, [this] { OnRefSignal(); });
    OnClicked(kApplyMatrix, [this] { OnApplyColumn(dsims::kMatrixIndex); });
    OnClicked(kApplyInterface, [this] { OnApplyColumn(dsims::kInterfaceIndex); });
    OnClicked(kRestore, [this] { OnTakeValues(true, true); });
    OnClicked(kTakeRsf, [this] { OnTakeValues(true, false); });
    OnClicked(kTakeSputterRate, [this] { OnTakeValues(false, true); });
    OnClicked(kComputeRsf, [this] { OnComputeRsf(); });
    OnClicked(kComputeSputterRate, [this] { OnComputeSputterRate(); });
    OnClicked(kDepthByCycle, [this] { OnDepthByCycle(); });
    OnClicked(kSputterRateDialog, [this] { OnSputterRateDialog(); });
    OnClicked(kCalibrateProfile, [this] { OnCalibrate(false); });
    OnClicked(kCalibrateAll, [this] { OnCalibrate(true); });
    OnClicked(kProfileStatistics, [this] { OnStatistics(false); });
    OnClicked(kInterfaceStatistics, [this] { OnStatistics(true); });
    // The table stores no texts; it asks CellText for them. Repainting the list is therefore
    // enough to show changed data, as long as the number of cycles stays the same.
    m_table.Attach(List(kCycleTable), [this](int row, int column) { return CellText(row, column); });
}

CDynamicSIMSCalibPrPage::~CDynamicSIMSCalibPrPage() = default;

bool CDynamicSIMSCalibPrPage::OnInitDialog()
{
    // The base class goes first because RefreshFromActiveTile returns at once while the page has
    // no window.
    const bool focus = CPropertyPage::OnInitDialog();
    RefreshFromActiveTile();
    return focus;
}

void CDynamicSIMSCalibPrPage::DoDataExchange(qx::CDataExchange& dx)
{
    // The numbers and all check boxes but one go straight into the shared settings. The reference
    // signal choice and the profile label belong to this page object alone.
    SDynamicSimsSettings& s = SDynamicSimsSettings::Shared();
    ExchangeNumber(dx, kDose, s.dose, 1.0, 1e-100, 1e200, true);
    // The setting is in cm while the control shows nm, hence the scale of 1e-7.
    ExchangeNumber(dx, kDepth, s.depth, 1e-7, 1e-100, 1e200, true);
    ExchangeNumber(dx, kRsf, s.rsf, 1.0, 0.0, 1e200, true);
    ExchangeNumber(dx, kSputterRate, s.sputter_rate, 1.0, 1e-100, 1e200, true);
    // With check false the two zero limits are ignored, so any number is taken, including zero and
    // negative ones.
    ExchangeNumber(dx, kBulkDoped, s.bulk_doped, 1.0, 0.0, 0.0, false);
    qx::DDX_Check(dx, kNormalise, s.normalise_to_matrix);
    qx::DDX_Check(dx, kSubtractBg, s.subtract_bg);
    qx::DDX_Check(dx, kUseBulkDoped, s.use_bulk_doped);
    qx::DDX_Check(dx, kElementalRsf, s.elemental_rsf);
    qx::DDX_Check(dx, kNanometres, s.nanometres);
    qx::DDX_Check(dx, kUseRefSignal, m_use_ref_signal);
    qx::DDX_Text(dx, kProfileLabel, m_profile_label);
}

void CDynamicSIMSCalibPrPage::ExchangeSettings()
{
    // A value the range check refuses keeps its setting; the command goes on
    // with the settings as they then stand.
    UpdateData(true);
}

// Gives the first block of the active tile, or -1 without a context, file, tile content or
// existing block. Because the block is looked up here, callers dereference GetBlock(profile) after
// testing only the file and the sign of the index.
int CDynamicSIMSCalibPrPage::ActiveProfile() const
{
    std::vector<int> blocks;
    if (m_context == nullptr || !m_context->GetActiveTileBlockIndices(blocks) || blocks.empty())
        return -1;
    CVamasFile* file = m_context->GetCurrentFile();
    return file && file->GetBlock(blocks[0]) ? blocks[0] : -1;
}

// Lists the blocks that share a row with the given one. A block without a row stands for itself,
// so single blocks work like rows of one.
std::vector<int> CDynamicSIMSCalibPrPage::Row(int block) const
{
    std::vector<int> row;
    if (m_context == nullptr || !m_context->GetRowBlocks(block, row) || row.empty())
        row = {block};
    // Negative entries are places in the row without a block. Removing them keeps the remaining
    // order, and a row of nothing else ends up empty: {3, -1, 7} becomes {3, 7}.
    row.erase(std::remove_if(row.begin(), row.end(), [](int b) { return b < 0; }), row.end());
    return row;
}

// Without a window there is no list to ask, so the result is empty, the same as when no row is
// selected.
std::vector<int> CDynamicSIMSCalibPrPage::SelectedCycles()
{
    return HasWindow() ? List(kCycleTable).GetSelectedRows() : std::vector<int>{};
}

void CDynamicSIMSCalibPrPage::ShowMessages(const std::vector<std::string>& messages) const
{
    for (const std::string& text : messages)
        qx::Desktop().Message(text);
}

// Looks up the file and profile anew for each cell, so no block pointer is kept that could outlive
// a change of document or tile. Without a profile the cell is a single blank.
std::string CDynamicSIMSCalibPrPage::CellText(int row, int column) const
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    const int profile = ActiveProfile();
    if (file == nullptr || profile < 0)
        return " ";
    return CDynamicSimsCalibration::CycleCellText(*file, *file->GetBlock(profile), row, column);
}

void CDynamicSIMSCalibPrPage::RefreshFromActiveTile()
{
    if (!HasWindow())
        return;
    // The label is set before UpdateData(false), which copies it to the control along with the
    // settings. Text typed but not yet read is overwritten here, so commands call ExchangeSettings
    // beforehand.
    m_profile_label = "Undefined";
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    const int profile = ActiveProfile();
    const CVamasBlock* block = file && profile >= 0 ? file->GetBlock(profile) : nullptr;
    if (block != nullptr)
        m_profile_label = qx::Format("%s [%d]", block->GetBlockIdentifier().c_str(), profile);
    UpdateData(false);
    // Other kinds of block keep their label but get an empty table. For a dynamic SIMS block only
    // the length of the active variable's data is used, one row per value.
    if (block != nullptr && block->IsDynamicSimsBlock()) {
        int n = 0;
        const double* values = nullptr;
        if (block->GetOrdinateArray(block->GetActiveVariableIndex(), n, values))
            m_table.SetRowCount(n);
    } else {
        m_table.SetRowCount(0);
    }
    // Two profiles can have the same number of cycles, so the visible cells are repainted whatever
    // the count.
    List(kCycleTable).Invalidate();
}

// The abscissae are sorted, but the two ordinates keep their order, as y_start and y tell where
// the box began and ended.
void CDynamicSIMSCalibPrPage::SetMarkedBox(double x1, double x2, double y1, double y2)
{
    m_box.x1 = std::min(x1, x2);
    m_box.x2 = std::max(x1, x2);
    m_box.y_start = y1;
    m_box.y = y2;
}

void CDynamicSIMSCalibPrPage::SelectCyclesFromView(double point, double start, double end)
{
    if (!HasWindow())
        return;
    // Only the abscissa range of the box is replaced; the ordinates stay as SetMarkedBox left
    // them.
    m_box.x1 = std::min(start, end);
    m_box.x2 = std::max(start, end);
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    const int profile = ActiveProfile();
    if (file == nullptr || profile < 0)
        return;
    const CVamasBlock& block = *file->GetBlock(profile);
    qx::CListCtrl& list = List(kCycleTable);
    int cycle = 0;
    // Irregular scans have no constant step, so the cycle has to be searched in the list of
    // abscissae; regular ones allow a direct calculation.
    if (file->GetExperiment().GetScanMode() == kScanIrregular) {
        std::vector<double> x;
        block.GetAbscissaValues(x);
        // Finds the last cycle whose abscissa does not exceed the value, relying on ascending
        // abscissae. For 0, 2, 5 the value 3 gives cycle 1; a value before the first abscissa, or
        // an empty list, gives 0.
        const auto cycle_of = [&x](double value) {
            int c = 0;
            for (std::size_t i = 0; i < x.size() && x[i] <= value; ++i)
                c = static_cast<int>(i);
            return c;
        };
        // A start of 1e200 means that there is no range to select. Rows in the range are added to
        // the present selection, and nothing is deselected.
        if (start != 1e200) {
            int a = cycle_of(start), b = cycle_of(end);
            // A drag from right to left gives the larger cycle first; without the swap the loop
            // below would not run.
            if (a > b)
                std::swap(a, b);
            for (int r = a; r <= b && r < list.GetItemCount(); ++r)
                list.SetSelected(r, true);
        }
        cycle = cycle_of(point);
    } else {
        const double s = block.GetAbscissaStart(), h = block.GetAbscissaIncrement();
        // With start 10 and increment 2, the point 15 gives floor(2.5), cycle 2. An increment of
        // practically zero would divide by zero, so cycle 0 is used instead.
        const double c = std::fabs(h) > 1e-200 ? std::floor((point - s) / h) : 0.0;
        // The range is tested before the cast because converting a double that does not fit an int
        // is undefined. A NaN fails the test too and gives -1, which the check below skips.
        cycle = c > -1.0 && c < 2147483647.0 ? static_cast<int>(c) : -1;
    }
    // Scrolls to the row before the wanted one, so that the cycle is seen with its predecessor;
    // the first row has none and stays at 0.
    if (cycle >= 0 && cycle < list.GetItemCount())
        list.EnsureVisible(std::max(cycle - 1, 0));
    list.Invalidate();
}

void CDynamicSIMSCalibPrPage::OnDefineSurfBg()
{
    if (m_context == nullptr)
        return;
    m_context->SetModified();
    std::vector<int> blocks;
    CVamasFile* file = m_context->GetCurrentFile();
    if (file == nullptr || !m_context->GetActiveTileBlockIndices(blocks) || blocks.empty())
        return;
    // The question goes along as a callback, which leaves the calculation to decide whether the
    // user has to be asked.
    CDynamicSimsCalibration::DefineSurfaceAndBackground(
        *file, blocks, [] { return qx::Desktop().Ask(CDynamicSimsCalibration::kRegionsExistQuestion); });
    m_context->InvalidateView();
}

void CDynamicSIMSCalibPrPage::OnDefineIndex(int column)
{
    if (m_context == nullptr)
        return;
    ExchangeSettings();
    m_context->SetModified();
    std::vector<int> blocks;
    CVamasFile* file = m_context->GetCurrentFile();
    if (file == nullptr || !m_context->GetActiveTileBlockIndices(blocks) || blocks.empty())
        return;
    std::vector<std::string> messages;
    // The selection in the table belongs to the first block of the tile, so it is used only when
    // that block is the sole one.
    if (blocks.size() == 1) {
        const std::vector<int> selected = SelectedCycles();
        // Asked only when nothing is selected, because of the short circuit. Afterwards either
        // selected holds rows or all is true, or the command ends with a hint.
        const bool all = selected.empty() && qx::Desktop().Ask(CDynamicSimsCalibration::ApplyAllQuestion(column));
        if (selected.empty() && !all) {
            qx::Desktop().Message("Please make a selection in the adjacent table.");
            return;
        }
        if (CDynamicSimsCalibration::DefineIndex(*file, blocks[0], Row(blocks[0]), column, selected, all, messages))
            RefreshFromActiveTile();
        ShowMessages(messages);
        return;
    }
    if (!qx::Desktop().Ask("Multiple Profiles in Active Tile.\nApply to all Cycles in each Profile?"))
        return;
    // A selection made for one profile has no meaning for the others, so an empty one is passed
    // with all set to true. Each block brings its own row.
    for (int b : blocks)
        CDynamicSimsCalibration::DefineIndex(*file, b, Row(b), column, {}, true, messages);
    RefreshFromActiveTile();
}

void CDynamicSIMSCalibPrPage::OnRefSignal()
{
    const int profile = ActiveProfile();
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    if (file == nullptr || profile < 0) {
        qx::Desktop().Message(kInsertImplant);
        return;
    }
    CDSIMSRefSignalDlg dialog;
    // The dialog opens with a value derived from the active block. Cancel leaves the file
    // untouched, since SetReferenceSignal runs only after OK.
    dialog.m_signal = CDynamicSimsCalibration::ReferenceSignalOffer(*file->GetBlock(profile));
    if (dialog.DoModal() != qx::IDOK)
        return;
    CDynamicSimsCalibration::SetReferenceSignal(*file, profile, Row(profile), dialog.m_signal);
    // The number of cycles is unchanged, so repainting the cells is enough and the controls are
    // left alone.
    List(kCycleTable).Invalidate();
}

void CDynamicSIMSCalibPrPage::OnApplyColumn(int column)
{
    if (m_context == nullptr)
        return;
    ExchangeSettings();
    m_context->SetModified();
    CVamasFile* file = m_context->GetCurrentFile();
    const int profile = ActiveProfile();
    if (file == nullptr || profile < 0)
        return;
    std::vector<std::string> messages;
    // The column tells whether the matrix or the interface index governs the change. The settings
    // were read from the controls just before, so the RSF and sputter rate on display are the ones
    // passed on.
    CDynamicSimsCalibration::ApplyRsfAndSputterRate(*file, profile, Row(profile), column, SelectedCycles(),
                                                    SDynamicSimsSettings::Shared(), messages, GetAppIsotopeMassTable());
    RefreshFromActiveTile();
    ShowMessages(messages);
}

// Serves three buttons: Restore asks for both values, the other two for one each. Reading the
// controls first keeps the remaining fields when UpdateData(false) rewrites them all.
void CDynamicSIMSCalibPrPage::OnTakeValues(bool rsf, bool sputter_rate)
{
    ExchangeSettings();
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    const int profile = ActiveProfile();
    std::vector<std::string> messages;
    // The controls are rewritten only when values were taken; messages are shown in either case.
    if (CDynamicSimsCalibration::TakeCycleValues(file && profile >= 0 ? file->GetBlock(profile) : nullptr,
                                                 SelectedCycles(), rsf, sputter_rate, SDynamicSimsSettings::Shared(),
                                                 messages))
        UpdateData(false);
    ShowMessages(messages);
}

void CDynamicSIMSCalibPrPage::OnComputeRsf()
{
    if (!HasWindow())
        return;
    ExchangeSettings();
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    if (file == nullptr)
        return;
    std::vector<std::string> messages;
    CDynamicSimsCalibration::ComputeRsf(*file, ActiveProfile(), m_use_ref_signal != 0, SDynamicSimsSettings::Shared(),
                                        messages, GetAppIsotopeMassTable());
    ShowMessages(messages);
    // Copies the shared settings back, so that whatever the calculation stored there becomes
    // visible.
    UpdateData(false);
}

// On true the file is not null and the profile is an existing block, so callers dereference both
// without a further test. Without a window the two outputs are not written, which is why callers
// initialise them.
bool CDynamicSIMSCalibPrPage::BeginProfileCommand(CVamasFile*& file, int& profile)
{
    if (!HasWindow())
        return false;
    ExchangeSettings();
    file = m_context ? m_context->GetCurrentFile() : nullptr;
    profile = ActiveProfile();
    return file != nullptr && profile >= 0;
}

void CDynamicSIMSCalibPrPage::OnComputeSputterRate()
{
    CVamasFile* file = nullptr;
    int profile = -1;
    if (!BeginProfileCommand(file, profile))
        return;
    // The whole row is passed, not just the active profile.
    CDynamicSimsCalibration::ComputeSputterRate(*file, Row(profile), SDynamicSimsSettings::Shared());
    UpdateData(false);
}

void CDynamicSIMSCalibPrPage::OnDepthByCycle()
{
    CVamasFile* file = nullptr;
    int profile = -1;
    if (!BeginProfileCommand(file, profile))
        return;
    std::vector<std::string> messages;
    int cycle = -1;
    // Settles which cycle is meant before the dialog opens, since the dialog shows the number
    // read-only. On failure only the messages appear.
    if (!CDynamicSimsCalibration::ChooseDepthCycle(*file->GetBlock(profile), SelectedCycles(), cycle, messages)) {
        ShowMessages(messages);
        return;
    }
    SDynamicSimsSettings& settings = SDynamicSimsSettings::Shared();
    CDSIMSCycleCalibDlg dialog;
    dialog.m_cycle = cycle;
    // The setting is in cm and the dialog in nm, so 5e-6 is offered as 50. The accepted depth is
    // handed on in nm below, without converting it back here.
    dialog.m_depth_nm = settings.depth_at_cycle * 1e7;
    dialog.m_atom_density = settings.atom_density;
    dialog.m_calc_rsf = settings.calc_rsf ? 1 : 0;
    if (dialog.DoModal() != qx::IDOK)
        return;
    CDynamicSimsCalibration::ApplyDepthAtCycle(*file, profile, Row(profile), cycle, dialog.m_depth_nm,
                                               dialog.m_atom_density, dialog.m_calc_rsf != 0, settings, messages,
                                               GetAppIsotopeMassTable());
    ShowMessages(messages);
    UpdateData(false);
}

void CDynamicSIMSCalibPrPage::OnSputterRateDialog()
{
    if (HasWindow())
        ExchangeSettings();
    SDynamicSimsSettings& settings = SDynamicSimsSettings::Shared();
    CDSIMSSputterRateDlg dialog;
    // The dialog works in A/min and the setting in cm/s; 60 A/min correspond to 1e-8 cm/s. Both
    // directions go through the paired functions, so the factor is kept in one place.
    dialog.m_rate = CDynamicSimsCalibration::ToAngstromPerMinute(settings.sputter_rate);
    if (dialog.DoModal() == qx::IDOK)
        settings.sputter_rate = CDynamicSimsCalibration::FromAngstromPerMinute(dialog.m_rate);
    // Runs after Cancel too, when the fields simply show the stored settings in their standard
    // number format.
    if (HasWindow())
        UpdateData(false);
}

void CDynamicSIMSCalibPrPage::OnCalibrate(bool all)
{
    if (!HasWindow() || m_context == nullptr)
        return;
    ExchangeSettings();
    CVamasFile* file = m_context->GetCurrentFile();
    std::vector<int> blocks;
    if (file == nullptr)
        return;
    m_context->GetActiveTileBlockIndices(blocks);
    // Indices without a block in the file are dropped first, so that blocks[0] below is the first
    // usable profile.
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(), [file](int b) { return file->GetBlock(b) == nullptr; }),
                 blocks.end());
    if (blocks.empty()) {
        if (!all)
            qx::Desktop().Message("Please insert a profile into the Active Tile.");
        return;
    }
    std::vector<std::vector<int>> rows;
    // Takes every block of the tile or just the first. The temporary vector stays alive for the
    // whole loop because the range binds to it.
    for (int b : all ? blocks : std::vector<int>{blocks[0]}) {
        std::vector<int> row = Row(b);
        // Blocks of one row all yield the same list, and the row must be calibrated only once. If
        // blocks 4 and 5 share the row {4, 5}, the second is skipped.
        if (!row.empty() && std::find(rows.begin(), rows.end(), row) == rows.end())
            rows.push_back(std::move(row));
    }
    std::unique_ptr<CVamasFile> result = CDepthProfileBuilder::Calibrate(
        *file, rows, SDynamicSimsSettings::Shared(), m_use_ref_signal != 0, all);
    if (!result)
        return;
    // The new file gets its region list and block numbers before the document opens, so the view
    // starts from consistent data.
    result->BuildSpectralRegionList();
    result->RenumberBlocks();
    const std::string name = CDepthProfileBuilder::ResultTitle(m_context->GetDocumentTitle(), "_Calibrated");
    if (all) {
        // The result for all profiles passes through a member, which is emptied explicitly once
        // the document has opened.
        m_held_file = std::move(result);
        if (m_context->OpenNewDocument(std::move(m_held_file), name))
            m_held_file.reset();
        return;
    }
    m_context->OpenNewDocument(std::move(result), name);
}

void CDynamicSIMSCalibPrPage::OnStatistics(bool interface)
{
    if (!HasWindow())
        return;
    // Tested before the controls are read, so without a marked box the settings stay as they were.
    if (!m_box.IsMarked()) {
        qx::Desktop().Message(CDepthProfileStatistics::kNoBoxMessage);
        return;
    }
    ExchangeSettings();
    if (m_context == nullptr)
        return;
    CVamasFile* file = m_context->GetCurrentFile();
    const int profile = ActiveProfile();
    if (file == nullptr || profile < 0)
        return;
    std::string text;
    const bool done = interface ? CDepthProfileStatistics::InterfaceStatistics(*file, profile, m_box, text)
                                : CDepthProfileStatistics::ProfileStatistics(*file, profile, m_box, text);
    if (!done)
        return;
    std::string preview = CDepthProfileStatistics::CommentPreview(*file, profile, text);
    // The user may edit the preview, and the edited text is what gets stored. Cancel skips both
    // the comment and the modified mark.
    if (m_context->EditComment(preview)) {
        CDepthProfileStatistics::ApplyCommentText(*file, profile, preview);
        m_context->SetModified();
    }
    m_context->RefreshTiles();
}
