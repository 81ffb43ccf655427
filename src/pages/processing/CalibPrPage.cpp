/*
 * Composes energy calibration commands from the measured and true energy fields and runs them on
 * the active block, the browser selection, the rows of the selection or a set of files. A
 * calibrating command first reads the controls into the members, checks the energies, builds a
 * text such as "Calib M = 284.2 A = 285 BE ADD" and shows it in the status box. The sheet or
 * application then applies the text; where the page walks the blocks itself, it records the text
 * on a block and recomputes that block before going on. Refreshes of sheets and tiles come once,
 * after the last block. The undo works from the same records: it drops the calibration history
 * lines and takes the stored shift back off.
 */
#include "pages/processing/CalibPrPage.h"

#include "app/QuorXPSApp.h"
#include "browser/dialogs/CopyVamasBlocksDlg.h"
#include "images/ImageViewConversions.h"
#include "pages/processing/ProcessingContext.h"
#include "pages/processing/ProcessingPrSh.h"
#include "platform/DataExchange.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "processing/Processing.h"
#include "fit/Component.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockConcentrations.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <cmath>

namespace {

void Warn(const std::string& text)
{
    qx::Desktop().MessageBox(text, "QuorXPS", qx::MsgButtons::Ok, qx::MsgIcon::Warning);
}

// The peak between the measured energies on `block`, in the block's scale
// (binding energy when the text carries " BE"); false when none is found.
bool FindReferencePeak(CVamasBlock* block, double first, double second, bool binding, double& position)
{
    CProcessing engine;
    if (!binding)
        return engine.FindPeakPosition(block, first, second, position);
    // The engine is given source minus energy when the text is in binding energy, and its answer
    // is turned back the same way. With a source of 1486.6, the interval 280 to 290 is searched as
    // 1206.6 to 1196.6, and a peak at 1201.6 returns as 285. The interval ends therefore arrive in
    // reversed order.
    double source = 0.0;
    block->GetSourceEnergy(source);
    if (!engine.FindPeakPosition(block, source - first, source - second, position))
        return false;
    position = source - position;
    return true;
}

// Shared by the single-block and selection commands, which both stop with it before a block has
// been changed.
constexpr const char* kNoPeak = "Error: no peak between the measured energies";

}  // namespace

CCalibPrPage::CCalibPrPage() : CPropertyPage(158, "Calibration")
{
    BeginGroup(-1, "Energy Calibration");
    BeginRow();
    AddStatic(-1, "Measured", {}, qx::kStyleGroup);
    AddEdit(kMeasured);
    AddStatic(-1, "True");
    AddEdit(kTrue);
    EndRow();
    AddCheckBox(kByInterval, "Measured Defined by Interval", {}, qx::kStyleGroup);
    AddCheckBox(kShiftAll, "Shift All CVs");
    BeginRow();
    AddButton(kApply, "Apply", qx::kStyleGroup);
    AddButton(kRegion, "Region");
    AddButton(kComponent, "Component");
    EndRow();
    BeginRow();
    AddButton(kApplySelection, "Apply to Selection");
    AddButton(kUndoSelection, "Undo Selection");
    EndRow();
    BeginRow();
    AddButton(kByRowRegion, "Apply by Row (1st Region)");
    AddButton(kByRowComponent, "Apply by Row ( 1st Comp)");
    EndRow();
    BeginRow();
    AddCheckBox(kUseReference, "Use Reference Intensity", {}, qx::kStyleGroup);
    AddStatic(-1, "Reference");
    AddEdit(kReference);
    EndRow();
    AddCheckBox(kReferenceToMax, "Reference to Region Max CPS", {}, qx::kStyleGroup);
    AddButton(kRangeAllFiles, "Apply Range Calibration to All Files");
    AddButton(kComponentAllFiles, "Apply 1st Comp Calibration to All Files");
    AddButton(kRangeAllFilesByRow, "Apply Range Calib All Files by Row");
    AddButton(kComponentAllFilesByRow, "Apply 1st Comp Calib All Files by Row");
    EndGroup();
    BeginGroup(-1, "Adjust");
    BeginRow();
    AddCheckBox(kRegions, "Regions", {}, qx::kStyleGroup);
    AddCheckBox(kComponents, "Components");
    EndRow();
    EndGroup();
    AddEdit(kStatus, {}, qx::kStyleReadOnly | qx::kStyleGroup);
    AddEdit(kShiftLine, {}, qx::kStyleReadOnly);

    OnClicked(kApply, [this] { Apply(); });
    OnClicked(kApplySelection, [this] { ApplyToSelection(); });
    OnClicked(kUndoSelection, [this] { UndoSelection(); });
    OnClicked(kByRowRegion, [this] { ApplyByRow(true); });
    OnClicked(kByRowComponent, [this] { ApplyByRow(false); });
    // The four all-files buttons differ in two arguments: action 0 calibrates from the measured
    // range and 1 from the first component, while the flag chooses between going by selection and
    // by row.
    OnClicked(kRangeAllFiles, [this] { ApplyToAllFiles(0, false); });
    OnClicked(kComponentAllFiles, [this] { ApplyToAllFiles(1, false); });
    OnClicked(kRangeAllFilesByRow, [this] { ApplyToAllFiles(0, true); });
    OnClicked(kComponentAllFilesByRow, [this] { ApplyToAllFiles(1, true); });
    OnClicked(kRegion, [this] { FromRegion(); });
    OnClicked(kComponent, [this] { FromComponent(); });
}

// The order of the calls matters. The range check must directly follow the exchange of the
// reference intensity, and when it fails, the fields listed below it keep their old member values,
// while the energies and adjust boxes above it have already been read.
void CCalibPrPage::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kTrue, m_true_energy);
    qx::DDX_Text(dx, kMeasured, m_measured);
    qx::DDX_Text(dx, kStatus, m_status);
    qx::DDX_Check(dx, kComponents, m_components);
    qx::DDX_Check(dx, kRegions, m_regions);
    qx::DDX_Check(dx, kUseReference, m_use_reference);
    qx::DDX_Text(dx, kReference, m_reference_intensity);
    qx::DDV_MinMaxDouble(dx, m_reference_intensity, 1e-7, 1e7);
    qx::DDX_Check(dx, kShiftAll, m_shift_all);
    qx::DDX_Check(dx, kReferenceToMax, m_reference_to_max);
    qx::DDX_Check(dx, kByInterval, m_by_interval);
    qx::DDX_Text(dx, kShiftLine, m_shift_line);
}

bool CCalibPrPage::OnInitDialog()
{
    // Composed before the base call, so that the member already holds the text if the controls are
    // filled there.
    UpdateShiftText();
    return CPropertyPage::OnInitDialog();
}

// Null when the page does not sit in a processing sheet. Finish and ApplyByRowToNormalisedCopy use
// the result without a test, so their callers must have checked it first.
CProcessingPrSh* CCalibPrPage::Sheet() const
{
    return dynamic_cast<CProcessingPrSh*>(GetSheet());
}

// Returns how many energies the field holds: "280 , 290" gives 2, "284.2" gives 1 and text without
// a leading number gives 0. When the result is 1, second keeps the value the caller gave it.
int CCalibPrPage::ReadMeasured(double& first, double& second) const
{
    const int two = qx::Scan(m_measured.c_str(), "%lg , %lg ", &first, &second);
    if (two == 2)
        return 2;
    return qx::Scan(m_measured.c_str(), "%lg", &first) == 1 ? 1 : 0;
}

// Only tests that the field can be read as a number. The commands carry the typed text itself, so
// no digits are lost by formatting.
bool CCalibPrPage::ValidTrue() const
{
    double value = 0.0;
    return qx::Scan(m_true_energy.c_str(), "%lg", &value) == 1;
}

// Returns the count from ReadMeasured, or 0 once an error is already in the status box, so callers
// simply return on 0.
int CCalibPrPage::ReadFields(double& first, double& second)
{
    UpdateData(true);
    const int values = ReadMeasured(first, second);
    if (values == 0)
        Fail("Error in measured energy field");
    else if (!ValidTrue())
        Fail("Error in actual energy field");
    else
        return values;
    return 0;
}

// The write-back covers the whole page, not just the status box. Callers must have read the
// controls beforehand, or what the user has typed since would be overwritten by old member values.
void CCalibPrPage::Fail(const char* message)
{
    m_status = message;
    UpdateData(false);
}

// The measured field goes in as typed, so an interval gives "Calib M = 280 , 290 A = 285".
std::string CCalibPrPage::BaseText() const
{
    return "Calib M = " + m_measured + " A = " + m_true_energy;
}

// Builds the tail that follows the true energy, for example " Regions Comps BE ADD". Each word
// brings its own leading space because the tail is appended directly. With a check flag set, the
// word is added only if the active block has such items; without it, the page's box alone decides,
// as suits commands that reach other blocks.
std::string CCalibPrPage::Suffixes(bool check_regions, bool check_components) const
{
    const CProcessingPrSh* sheet = Sheet();
    std::string text;
    if (m_regions && (!check_regions || (sheet && sheet->ActiveBlockHasRegions())))
        text += " Regions";
    if (m_components && (!check_components || (sheet && sheet->ActiveBlockHasComponents())))
        text += " Comps";
    if (sheet && sheet->IsBindingEnergyTile())
        text += " BE";
    text += " ADD";
    return text;
}

// Needs a valid sheet and is called once after the last block has changed, not per block.
void CCalibPrPage::Finish()
{
    CProcessingPrSh* sheet = Sheet();
    sheet->RefreshOpenSheets();
    sheet->Context()->RescaleAllTiles();
    sheet->Context()->SetModified();
}

void CCalibPrPage::Apply()
{
    double first = 0.0, second = 0.0;
    const int values = ReadFields(first, second);
    if (values == 0)
        return;
    // Shift All swaps only the command word; the energies and the suffixes are composed in the
    // same way.
    std::string text = m_shift_all ? "ShiftData M = " + m_measured + " A = " + m_true_energy : BaseText();
    CProcessingPrSh* sheet = Sheet();
    if (!sheet)
        return;
    text += Suffixes(true, true);
    // A calibration by interval needs a peak in it: none, and nothing is applied.
    double position = 0.0;
    // The position found serves only as a test here, since the text passed on still holds the
    // interval. The test is skipped for a single energy, for Shift All and when there is no active
    // block.
    CVamasBlock* block = sheet->GetActiveBlock();
    if (!m_shift_all && values == 2 && block &&
        !FindReferencePeak(block, first, second, qx::Contains(text, " BE"), position))
        return Fail(kNoPeak);
    m_status = text;
    UpdateData(false);
    sheet->ApplyToActiveBlock(text);
}

// With an interval, the peak is located once, on the active block, and the other selected blocks
// are calibrated from that one position rather than from peaks of their own.
void CCalibPrPage::ApplyToSelection()
{
    double first = 0.0, second = 0.0;
    const int values = ReadFields(first, second);
    if (values == 0)
        return;
    CProcessingPrSh* sheet = Sheet();
    if (!sheet)
        return;
    m_status = BaseText() + Suffixes(false, false);
    UpdateData(false);
    CVamasFile* file = sheet->GetCurrentFile();
    std::vector<int> selection;
    if (!file || !sheet->GetBrowserSelection(selection))
        return;
    const bool interval = values == 2;
    int reference = -1;
    std::string reference_text;
    if (interval) {
        CVamasBlock* active = sheet->GetActiveBlock();
        if (!active)
            return;
        reference = active->GetBlockIndex();
        double position = 0.0;
        if (!FindReferencePeak(active, first, second, qx::Contains(m_status, "BE"), position))
            return Fail(kNoPeak);
        // Replaces the interval by the peak and keeps the rest from "A =" on, which BaseText
        // always writes. "Calib M = 280 , 290 A = 285 BE ADD" with a peak at 284.2 becomes "Calib
        // M = 284.2 A = 285 BE ADD".
        reference_text = qx::Format("Calib M = %lg ", position) + m_status.substr(m_status.find("A ="));
    }
    for (int index : selection) {
        CVamasBlock* block = file->GetBlock(index);
        if (!block)
            return;
        // The active block, if selected, keeps the interval text; the others get the fixed
        // position and a note of the block it came from, such as " vb = 3". The string is built
        // anew for each block, so nothing a call does to it reaches the next.
        std::string text =
            !interval || index == reference ? m_status : reference_text + qx::Format(" vb = %d", reference);
        CProcessingPrSh::ApplyAndRecord(text, *block);
        CProcessingPrSh::Recompute(*block);
    }
    Finish();
}

// Each entry of rows pairs a selected block, which supplies the measured position, with the blocks
// to be calibrated by it. Returns the number of failures: a source block that is missing or has no
// peak counts once and its row is skipped, and a missing target counts once. The rest still go
// ahead.
int CCalibPrPage::CalibrateRows(CVamasFile& file, const Rows& rows, bool first_region, const std::string& tail)
{
    const bool binding = qx::Contains(tail, " BE");
    int failures = 0;
    for (const auto& [index, row] : rows) {
        CVamasBlock* block = file.GetBlock(index);
        if (!block) {
            ++failures;
            continue;
        }
        // Read once before the row is touched, because the row may include this very block and
        // calibrating it can move the region or component.
        double value = 0.0;
        if (first_region && block->GetNumberOfRegions() > 0)
            value = block->GetRegion(0)->GetPosition();
        else if (!first_region && block->GetNumberOfComponents() > 0)
            value = block->GetComponent(0)->GetPosition();
        else {
            ++failures;
            continue;
        }
        // The position must be in the scale the text announces. With " BE" in the tail, a source
        // of 1486.6 and a position of 1202.4 give 284.2.
        if (binding) {
            double source = 0.0;
            block->GetSourceEnergy(source);
            value = source - value;
        }
        for (int cell : row) {
            // A negative index marks an empty cell of the row and is not a failure.
            if (cell < 0)
                continue;
            CVamasBlock* target = file.GetBlock(cell);
            if (!target) {
                ++failures;
                continue;
            }
            // The tail already starts with " A = ", so the two parts join to "Calib M = 284.2 A =
            // 285 Regions BE ADD".
            std::string text = qx::Format("Calib M = %lg", value) + tail;
            CProcessingPrSh::ApplyAndRecord(text, *target);
            CProcessingPrSh::Recompute(*target);
        }
    }
    return failures;
}

// Scales the blocks of each row by one reference value taken from the row's selected block.
// Failures are counted as in CalibrateRows, and a row without a usable reference is left unscaled.
int CCalibPrPage::StandardiseRows(CVamasFile& file, const Rows& rows, bool first_region) const
{
    int failures = 0;
    for (const auto& [index, row] : rows) {
        const CVamasBlock* block = file.GetBlock(index);
        if (!block) {
            ++failures;
            continue;
        }
        // The row's reference: its first region's area or highest count rate,
        // or its first component's area without the transmission correction.
        double factor = 0.0;
        // Referencing to the maximum needs a region, so that option takes this branch even when
        // the command was started for components.
        if (first_region || m_reference_to_max) {
            const CQuantRegion* region = block->GetNumberOfRegions() > 0 ? block->GetRegion(0) : nullptr;
            if (!region) {
                ++failures;
                continue;
            }
            if (m_reference_to_max) {
                double time = 0.0;
                // Written as a negated comparison so that a NaN is refused along with zero and
                // negative times, before the division below. A maximum of 50000 counts over 0.5 s
                // gives a factor of 100000.
                if (!block->GetTotalDwellTime(time) || !(time > 1e-200)) {
                    ++failures;
                    continue;
                }
                factor = region->GetMaxData() / time;
            } else {
                factor = region->GetArea();
            }
        } else {
            const CComponent* component = block->GetNumberOfComponents() > 0 ? block->GetComponent(0) : nullptr;
            if (!component) {
                ++failures;
                continue;
            }
            // An area of 1200 with a correction of 1.2 gives 1000. A correction of zero leaves the
            // area as it is instead of dividing by it.
            factor = component->GetArea();
            if (component->GetCorrection() > 1e-200)
                factor /= component->GetCorrection();
        }
        // Also refuses a NaN, so an empty or negative reference never gets into a command text.
        if (!(factor > 1e-199)) {
            ++failures;
            continue;
        }
        // The factor stays fixed for the whole row, even if standardising changes the area of the
        // reference block itself.
        for (int cell : row) {
            if (cell < 0)
                continue;
            CVamasBlock* target = file.GetBlock(cell);
            if (!target) {
                ++failures;
                continue;
            }
            // The first region's area before and after the recompute gives the scale for the
            // components: 1000 falling to 250 multiplies their areas by 0.25. A block without
            // regions has 0 here, which skips the scaling and avoids a division by zero.
            const double before = target->GetNumberOfRegions() > 0 ? target->GetRegion(0)->GetArea() : 0.0;
            std::string text = qx::Format("calc standardize %lg %lg", factor, m_reference_intensity);
            CProcessingPrSh::ApplyAndRecord(text, *target);
            CProcessingPrSh::Recompute(*target);
            const double after = target->GetNumberOfRegions() > 0 ? target->GetRegion(0)->GetArea() : 1.0;
            // The peak model follows the data.
            if (std::fabs(before) > 1e-200)
                ScaleComponentAreas(*target, after / before);
        }
    }
    return failures;
}

namespace {

// The "_Norm" copy opens through the sheet's context, which records it as
// the current file.
class CNormCopyDocuments final : public images::IImageDocuments {
public:
    // Keeps only a reference, so the context must outlive this object; it is created on the stack
    // for a single copy.
    explicit CNormCopyDocuments(IProcessingContext& context) : m_context(context) {}
    bool OpenNewDocument(std::unique_ptr<CVamasFile> file, const std::string& title) override
    {
        if (!m_context.OpenNewDocument(std::move(file), title))
            return false;
        // Reached only when the document has opened, so a refusal leaves the current file path as
        // it was.
        m_context.SetCurrentFilePath(title);
        return true;
    }

private:
    IProcessingContext& m_context;
};

}  // namespace

// Calibrates and standardises a copy of the file instead of the file itself. The block indices in
// rows were collected from the original, so the copy must keep the same block order. If no copy is
// made, the function returns without a refresh or a warning.
void CCalibPrPage::ApplyByRowToNormalisedCopy(CVamasFile& file, const Rows& rows, bool first_region,
                                              const std::string& tail)
{
    CProcessingPrSh* sheet = Sheet();
    IProcessingContext& context = *sheet->Context();
    CNormCopyDocuments documents(context);
    const images::CImageSource source{&file, context.GetDocumentTitle(), &documents};
    // Filled in by the callback through a reference, and read only after the copy call has
    // returned.
    int failures = 0;
    if (!images::CopyFileToNormDocument(source, [&](CVamasFile& copy) {
            failures = CalibrateRows(copy, rows, first_region, tail) + StandardiseRows(copy, rows, first_region);
        }))
        return;
    sheet->RefreshHistoryPage();
    sheet->RefreshQuantificationSheet();
    if (failures > 0)
        Warn("Warning: At least one calibration failed");
}

void CCalibPrPage::ApplyByRow(bool first_region)
{
    // A reference intensity out of its range is reported by the exchange,
    // which then leaves the controls after it unread; the command goes on.
    UpdateData(true);
    // The measured field must start with a number, but the value is not used for calibrating:
    // CalibrateRows puts each row's own region or component position in its place.
    double first = 0.0;
    if (qx::Scan(m_measured.c_str(), "%lg", &first) != 1)
        return Fail("Error in measured energy field");
    if (!ValidTrue())
        return Fail("Error in actual energy field");
    CProcessingPrSh* sheet = Sheet();
    if (!sheet)
        return;
    const std::string suffixes = Suffixes(false, false);
    m_status = BaseText() + suffixes;
    // Everything after the measured value, kept apart because that value differs from row to row.
    const std::string tail = " A = " + m_true_energy + suffixes;
    UpdateData(false);
    CVamasFile* file = sheet->GetCurrentFile();
    std::vector<int> selection;
    if (!file || !sheet->GetBrowserSelection(selection))
        return;
    // The rows are gathered for the whole selection before the first block is changed.
    Rows rows;
    for (int index : selection) {
        std::vector<int> row;
        sheet->Context()->GetRowBlocks(index, row);
        rows.emplace_back(index, std::move(row));
    }
    // The copy takes over from here with its own refresh and warning, so the current file is
    // neither calibrated nor marked as modified by this path.
    if (m_use_reference) {
        ApplyByRowToNormalisedCopy(*file, rows, first_region, tail);
        return;
    }
    const int failures = CalibrateRows(*file, rows, first_region, tail);
    Finish();
    if (failures > 0)
        Warn("Warning: At least one calibration failed");
}

void CCalibPrPage::ApplyToAllFiles(int action, bool by_row)
{
    // For the component action the measured field is not read, and these starting values are
    // passed on as they are.
    double start = 0.0, end = 1.0;
    UpdateData(true);
    if (action == 1) {
        // The component action turns both adjust options on, whatever the user chose. The
        // write-back further down also ticks the two boxes on the page.
        m_regions = m_components = 1;
    } else if (ReadMeasured(start, end) != 2) {
        return Fail("Error in measured energy field. Start,End energy required.");
    }
    if (!ValidTrue())
        return Fail("Error in actual energy field");
    CProcessingPrSh* sheet = Sheet();
    CQuorXPSApp* app = GetQuorXPSApp();
    if (!sheet || !app)
        return Fail("Unexpected Error");
    m_status = BaseText() + Suffixes(false, false);
    UpdateData(false);
    const auto calibrate = [&](int code, std::vector<std::string>& files, std::vector<std::string>& blocks) {
        if (by_row)
            app->CalibrateAllFilesByRow(code, m_status, start, end, files, blocks);
        else
            app->CalibrateAllFilesBySelection(code, m_status, start, end, files, blocks);
    };
    std::vector<std::string> files, blocks;
    // The first call fills the two lists that the dialog shows for confirmation. The call with the
    // chosen action follows only after OK.
    calibrate(8, files, blocks);
    // The lists are parallel, one block entry per file entry, so unequal lengths end the command.
    if (files.size() != blocks.size())
        return;
    CCopyVamasBlocksDlg confirm(files, blocks, action);
    if (confirm.DoModal() != qx::IDOK)
        return;
    calibrate(action, files, blocks);
    sheet->RefreshOpenSheets();
}

void CCalibPrPage::UndoSelection()
{
    UpdateData(true);
    CProcessingPrSh* sheet = Sheet();
    CVamasFile* file = sheet ? sheet->GetCurrentFile() : nullptr;
    std::vector<int> selection;
    if (!file || !sheet->GetBrowserSelection(selection))
        return;
    if (selection.empty())
        Warn("No Selection in Right-Hand-Side");
    for (int index : selection) {
        CVamasBlock* block = file->GetBlock(index);
        if (!block)
            continue;
        // Must be read before it is reset below, since the regions and components need the old
        // value to be moved back.
        const double shift = block->GetCalibrationShift();
        // Runs from the last entry to the first because a removal moves the later entries down.
        // Going upwards with matches at 2 and 3, removing 2 would put the other in its place and
        // the loop would step past it. Lines that start with another word, such as "ShiftData",
        // stay.
        for (int i = block->GetNumberOfHistoryEntries() - 1; i >= 0; --i) {
            std::string line;
            if (block->GetHistoryEntry(i, line) && qx::StartsWith(line, "Calib"))
                block->RemoveHistoryEntry(i);
        }
        block->SetCalibrationShift(0.0, 0, 0, 0);
        // The block's shift is handed to each region so that RemoveShift has an amount to take
        // off, and is then cleared. With the box off, regions keep their present positions; the
        // components below follow the same pattern with their own box.
        if (m_regions)
            for (int r = 0; r < block->GetNumberOfRegions(); ++r) {
                CQuantRegion* region = block->GetRegion(r);
                region->SetShift(shift);
                region->RemoveShift();
                region->SetShift(0.0);
            }
        if (m_components)
            for (int c = 0; c < block->GetNumberOfComponents(); ++c) {
                CComponent* component = block->GetComponent(c);
                component->SetShift(shift);
                component->RemoveShift();
                component->SetShift(0.0);
            }
        CProcessingPrSh::Recompute(*block);
    }
    Finish();
}

// Reads the controls first so that other edits on the page survive the write-back. An empty
// library energy keeps the true energy that is already there.
void CCalibPrPage::TakePicked(const std::string& position, const std::string& library)
{
    UpdateData(true);
    if (!library.empty())
        m_true_energy = library;
    m_measured = position;
    UpdateData(false);
}

void CCalibPrPage::FromRegion()
{
    CProcessingPrSh* sheet = Sheet();
    std::string position, library;
    // When the sheet reports no energies, the fields stay untouched.
    if (sheet && sheet->GetSelectedRegionEnergies(position, library))
        TakePicked(position, library);
}

void CCalibPrPage::FromComponent()
{
    CProcessingPrSh* sheet = Sheet();
    std::string position, library;
    int index = -1;
    if (sheet && sheet->GetSelectedComponentEnergies(position, library, index))
        TakePicked(position, library);
}

// Takes energies picked in the view. In interval mode the cursor and the measured energy become
// the two ends, so 280 and 290 give "280 , 290", the form ReadMeasured takes as two values, and no
// question is asked.
void CCalibPrPage::SetFromView(double measured, double cursor, bool ask)
{
    UpdateData(true);
    m_measured = qx::Format("%lg", measured);
    if (m_by_interval) {
        m_measured = qx::Format("%lg , %lg", cursor, measured);
    } else if (ask &&
               qx::Desktop().MessageBox(qx::Format("Use Cursor Energy = %lg to update True Energy field?", cursor),
                                        "QuorXPS", qx::MsgButtons::YesNo, qx::MsgIcon::Question) == qx::MsgAnswer::Yes) {
        // The controls are read again after the message box. That brings the old measured text
        // back into the member, because the new one has not been written to the page yet, so it
        // has to be set a second time.
        UpdateData(true);
        m_measured = qx::Format("%lg", measured);
        m_true_energy = qx::Format("%lg", cursor);
    }
    UpdateData(false);
    if (CProcessingPrSh* sheet = Sheet(); sheet && sheet->Context())
        sheet->Context()->InvalidateView(true);
}

// Changes only the member; the line on the page follows at the next write-back. Without an active
// block the previous text remains.
void CCalibPrPage::UpdateShiftText()
{
    const CProcessingPrSh* sheet = Sheet();
    if (const CVamasBlock* block = sheet ? sheet->GetActiveBlock() : nullptr)
        m_shift_line = qx::Format("Kinetic Energy Shift = %lg", block->GetCalibrationShift());
}
