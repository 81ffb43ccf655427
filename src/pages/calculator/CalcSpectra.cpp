/*
 * Runs the calculator property page. Button handlers read the fields, take spectra from the active
 * tile or the browser selection, and hand the work to calculator helpers, the calculator context
 * or the processing sheet. Handlers that make spectra through the helpers get a CNewFileResult and
 * open it as a new document. Another group edits the operand, a reference block held by the
 * context, in place and records its factor, base, shift and click position in members. The rest
 * send modes or command texts to the sheet or context. Outcomes reach the user through the status
 * field or a message box.
 */
#include "pages/calculator/CalcSpectra.h"

#include "browser/dialogs/CopyVamasBlocksDlg.h"
#include "calculator/ops/BlockCalculator.h"
#include "calculator/ops/PoissonAdjust.h"
#include "calculator/ops/RotateSpectra.h"
#include "calculator/ops/SpectrumHistograms.h"
#include "calculator/ops/SpectrumSeries.h"
#include "dataops/RebinColumns.h"
#include "pages/calculator/CalcExpression.h"
#include "pages/calculator/CalculatorContext.h"
#include "geometry/BlockTransform.h"
#include "pages/processing/ProcessingContext.h"
#include "pages/processing/ProcessingPrSh.h"
#include "platform/DataExchange.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "settings/QuantSettings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <cmath>

// These values are static, so they are shared by page instances and survive the page being closed
// and opened again. The starting values lie inside the ranges checked in DoDataExchange.
double CCalcSpectra::m_increment = 0.1;
double CCalcSpectra::m_factor = 1.0;
double CCalcSpectra::m_offset = 0.0;
double CCalcSpectra::m_angle_1 = 45.0;
double CCalcSpectra::m_angle_2 = 45.0;
// The single-file and the selected-files dialogs each remember their own text while the program
// runs.
std::string CCalcSpectra::s_expression;
std::string CCalcSpectra::s_expression_files;

CCalcSpectra::CCalcSpectra(ICalculatorContext* context) : CPropertyPage(kIdd, "Calculator"), m_context(context)
{
    AddEdit(kStatus, {}, qx::kStyleReadOnly);
    BeginColumns();
    BeginGroup(-1, "Series");
    BeginRow();
    AddStatic(-1, "Increment");
    AddEdit(kIncrement);
    EndRow();
    AddButton(kInterpolateSpectra, "Interpolate Spectra");
    AddButton(kDifferenceSpectra, "Difference Spectra");
    EndGroup();
    BeginGroup(-1, "Rotation");
    BeginRow();
    AddStatic(-1, "Angle (Deg)");
    AddEdit(kAngle1);
    AddEdit(kAngle2);
    EndRow();
    AddButton(kRotateSpectra, "Rotate Spectra");
    EndGroup();
    BeginGroup(-1, "Active Tile");
    BeginRow();
    AddStatic(-1, "Factor");
    AddEdit(kFactor);
    EndRow();
    BeginRow();
    AddStatic(-1, "Offset");
    AddEdit(kOffset);
    EndRow();
    BeginRow();
    AddButton(kNorm, "Norm", qx::kStyleGroup);
    AddButton(kTotalIonNorm, "Total Ion Norm");
    EndRow();
    BeginRow();
    AddButton(kNormCps, "Norm (CPS)", qx::kStyleGroup);
    AddButton(kNormCounts, "Norm (Counts)");
    EndRow();
    BeginRow();
    AddButton(kScale, "Scale", qx::kStyleGroup);
    AddButton(kCpsScale, "CPS Scale");
    EndRow();
    BeginRow();
    AddCheckBox(kBindingEnergy, "BE", {}, qx::kStyleGroup);
    AddCheckBox(kNormPeakModel, "Norm PkMdl");
    EndRow();
    AddButton(kCalculateNoise, "Calculate Noise");
    BeginRow();
    AddButton(kSp1MinusSp2, "sp1 - sp2", qx::kStyleGroup);
    AddButton(kAngle, "Angle");
    EndRow();
    AddCheckBox(kAtPoint, "At Point");
    EndGroup();
    NextColumn();
    BeginGroup(-1, "Browser Selection");
    AddButton(kRebinSelected, "Re-bin Selected VBs");
    AddButton(kNoBinsSelected, "No. Bins Selected VBs");
    AddButton(kHistogram, "Histogram");
    AddButton(kPoissonAdjust, "Poisson Adjust Selection");
    AddButton(kScaleSelection, "Scale Selection");
    AddButton(kCpsScaleSelection, "CPS Sc. Selection");
    EndGroup();
    BeginGroup(-1, "Block Calculator");
    AddButton(kExpression, "Expression");
    AddButton(kExpressionSelectedFiles, "Expression: Selected Files");
    EndGroup();
    BeginGroup(-1, "New Spectra");
    AddButton(kCumulative, "Cumulative Spectra");
    AddButton(kSimulate, "Simulate Spectra");
    AddButton(kSplitInTwo, "Split Spec in Two");
    AddButton(kPercentage, "Percentage");
    AddButton(kSnapshot, "Snapshot");
    EndGroup();
    NextColumn();
    BeginGroup(-1, "Calculator");
    // The order of these four buttons fixes the value of m_operation, 0 for Add to 3 for Divide,
    // and kOperators in OnApplyToBrowserSelection is indexed by it. The group style on the first
    // one marks where the set begins.
    AddRadioButton(kAdd, "Add", {}, qx::kStyleGroup);
    AddRadioButton(kSubtract, "Subtract");
    AddRadioButton(kMultiply, "Multiply");
    AddRadioButton(kDivide, "Divide");
    AddButton(kApplyToSelection, "Apply to Browser Selection");
    EndGroup();
    BeginGroup(-1, "Operand");
    AddButton(kSetOperand, "Set Operand");
    AddButton(kResetOperand, "Reset Operand");
    AddButton(kCpsAdjust, "CPS Adjust");
    AddButton(kOffsetAdjust, "Offset Adjust");
    AddButton(kNormaliseOperand, "Normalise");
    AddButton(kSaveOperand, "Save Operand");
    EndGroup();
    BeginGroup(-1, "Direct Operation");
    BeginRow();
    AddButton(kAddOperand, "+", qx::kStyleGroup);
    AddButton(kSubtractOperand, "-");
    AddButton(kMultiplyByOperand, "*");
    AddButton(kDivideByOperand, "/");
    EndRow();
    EndGroup();
    EndColumns();

    OnClicked(kInterpolateSpectra, [this] { OnInterpolateSpectra(); });
    OnClicked(kDifferenceSpectra, [this] { OnDifferenceSpectra(); });
    OnClicked(kRotateSpectra, [this] { OnRotateSpectra(); });
    OnClicked(kHistogram, [this] { OnHistogram(); });
    OnClicked(kRebinSelected, [this] { OnRebin(false); });
    OnClicked(kNoBinsSelected, [this] { OnRebin(true); });
    OnClicked(kExpression, [this] { OnExpression(); });
    OnClicked(kExpressionSelectedFiles, [this] { OnExpressionSelectedFiles(); });
    OnClicked(kApplyToSelection, [this] { OnApplyToBrowserSelection(); });
    OnClicked(kPoissonAdjust, [this] { OnPoissonAdjustSelection(); });
    OnClicked(kSetOperand, [this] { OnSetOperand(); });
    OnClicked(kResetOperand, [this] { OnResetOperand(); });
    OnClicked(kCpsAdjust, [this] { OnCpsAdjust(); });
    OnClicked(kOffsetAdjust, [this] { OnOffsetAdjust(); });
    OnClicked(kNormaliseOperand, [this] { OnNormaliseOperand(); });
    OnClicked(kSaveOperand, [this] { OnSaveOperand(); });
    OnClicked(kSp1MinusSp2, [this] { OnCombineTwo(false); });
    OnClicked(kAngle, [this] { OnCombineTwo(true); });
    // The modes 4 to 9 go on to the sheet and also pick the status text in OnDirectOperation, so a
    // new mode needs an entry in that table too.
    OnClicked(kAddOperand, [this] { OnDirectOperation(5); });
    OnClicked(kSubtractOperand, [this] { OnDirectOperation(6); });
    OnClicked(kMultiplyByOperand, [this] { OnDirectOperation(7); });
    OnClicked(kDivideByOperand, [this] { OnDirectOperation(8); });
    OnClicked(kNorm, [this] { OnDirectOperation(4); });
    OnClicked(kTotalIonNorm, [this] { OnDirectOperation(9); });
    // The fields are read first so that m_at_point holds the state of the box after the click.
    OnClicked(kAtPoint, [this] {
        UpdateData(true);
        SetStatus(m_at_point ? "Shift Left-Click to define Normalization Energy" : "Normalize at maximum");
    });
    OnClicked(kNormCps, [this] { OnNorm(false); });
    OnClicked(kNormCounts, [this] { OnNorm(true); });
    OnClicked(kScale, [this] { OnScale(false, false); });
    OnClicked(kScaleSelection, [this] { OnScale(false, true); });
    OnClicked(kCpsScale, [this] { OnScale(true, false); });
    OnClicked(kCpsScaleSelection, [this] { OnScale(true, true); });
    OnClicked(kCalculateNoise, [this] { OnCalculateNoise(); });
    OnClicked(kNormPeakModel, [this] {
        UpdateData(true);
        SetStatus(m_norm_peak_model ? "Components in any Peak Model will be Scaled" : "Data Only will be Normalised.");
    });
    OnClicked(kCumulative, [this] { OnCumulative(); });
    OnClicked(kSimulate, [this] { OnSimulate(); });
    OnClicked(kSplitInTwo, [this] { OnSplitInTwo(); });
    OnClicked(kPercentage, [this] { OnPercentage(); });
    OnClicked(kSnapshot, [this] { OnSnapshot(); });
}

void CCalcSpectra::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Radio(dx, kAdd, m_operation);
    // The status is exchanged both ways, so reading the fields also overwrites m_status with the
    // text on display. Handlers therefore set a new status after the read.
    qx::DDX_Text(dx, kStatus, m_status);
    qx::DDX_Check(dx, kBindingEnergy, m_be);
    qx::DDX_Text(dx, kFactor, m_factor);
    qx::DDV_MinMaxDouble(dx, m_factor, -9999999999.0, 9999999999.0);
    qx::DDX_Text(dx, kOffset, m_offset);
    qx::DDV_MinMaxDouble(dx, m_offset, -9999999999.0, 9999999999.0);
    qx::DDX_Check(dx, kAtPoint, m_at_point);
    qx::DDX_Check(dx, kNormPeakModel, m_norm_peak_model);
    qx::DDX_Text(dx, kIncrement, m_increment);
    qx::DDV_MinMaxDouble(dx, m_increment, 0.05, 100.0);
    qx::DDX_Text(dx, kAngle1, m_angle_1);
    qx::DDV_MinMaxDouble(dx, static_cast<float>(m_angle_1), -360.0, 360.0);
    qx::DDX_Text(dx, kAngle2, m_angle_2);
    qx::DDV_MinMaxDouble(dx, static_cast<float>(m_angle_2), -180.0, 180.0);
}

namespace {

// Does nothing when the page sits in another kind of sheet, where the cast yields null, or when
// the sheet has no context.
void InvalidateSheetView(const qx::CPropertyPage& page)
{
    if (auto* sheet = dynamic_cast<CProcessingPrSh*>(page.GetSheet()); sheet && sheet->Context())
        sheet->Context()->InvalidateView(true);
}

}  // namespace

bool CCalcSpectra::OnSetActive()
{
    // Invalidated here and again in OnKillActive, so the view is refreshed both when this page
    // comes to the front and when it leaves.
    InvalidateSheetView(*this);
    return CPropertyPage::OnSetActive();
}

bool CCalcSpectra::OnKillActive()
{
    InvalidateSheetView(*this);
    return CPropertyPage::OnKillActive();
}

void CCalcSpectra::ReadFields()
{
    // A field the exchange refuses has its complaint shown; the handler goes
    // on with what was read and makes its own checks.
    if (HasWindow())
        UpdateData(true);
}

// Writing back covers all exchanged fields, not just the status, so typed values that were not
// read first are replaced by the members. Without a window just the member changes.
void CCalcSpectra::SetStatus(const std::string& text)
{
    m_status = text;
    if (HasWindow())
        UpdateData(false);
}

// Shows the helper's message even when a file was made, then opens the file if there is one. True
// means that the new document was opened.
bool CCalcSpectra::Finish(CNewFileResult& result)
{
    if (!result.message.empty())
        SetStatus(result.message);
    return result.file && m_context && m_context->OpenNewDocument(result);
}

void CCalcSpectra::OnInterpolateSpectra()
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    std::vector<int> tile;
    if (file == nullptr || !m_context->GetActiveTileBlockIndices(tile))
        return;
    const std::string title = m_context->GetDocumentTitle();
    // Three or more blocks are mixed without the increment, so the fields are read only for the
    // smaller tiles handled below.
    if (tile.size() > 2) {
        CNewFileResult result = calculator::MixThreeSpectra(*file, tile, title);
        Finish(result);
        return;
    }
    ReadFields();
    bool copies = false;
    // The helper can ask for consent before copies are made. Yes passes copies as true; another
    // answer ends the command with nothing made.
    if (calculator::SeriesAsksForCopies(*file, tile, false)) {
        if (qx::Desktop().MessageBox(calculator::kAskCopies, "QuorXPS", qx::MsgButtons::YesNo,
                                     qx::MsgIcon::Question) != qx::MsgAnswer::Yes)
            return;
        copies = true;
    }
    CNewFileResult result = calculator::MixTwoSpectra(*file, tile, m_increment, false, copies, title);
    Finish(result);
}

// Common start of the tile commands. A non-null return means that the context exists, the tile
// indices are filled in and the fields have been read, which is why the callers use m_context
// without testing it again.
CVamasFile* CCalcSpectra::TileAndFields(std::vector<int>& tile)
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    if (file == nullptr || !m_context->GetActiveTileBlockIndices(tile))
        return nullptr;
    ReadFields();
    return file;
}

void CCalcSpectra::OnDifferenceSpectra()
{
    std::vector<int> tile;
    CVamasFile* file = TileAndFields(tile);
    if (file == nullptr)
        return;
    // The same helper as for interpolation; the true after the increment selects differences, and
    // no question about copies is asked.
    CNewFileResult result =
        calculator::MixTwoSpectra(*file, tile, m_increment, true, false, m_context->GetDocumentTitle());
    Finish(result);
}

void CCalcSpectra::OnRotateSpectra()
{
    std::vector<int> tile;
    CVamasFile* file = TileAndFields(tile);
    if (file == nullptr)
        return;
    CNewFileResult result =
        calculator::RotateThreeSpectra(*file, tile, m_angle_1, m_angle_2, m_context->GetDocumentTitle());
    Finish(result);
}

void CCalcSpectra::OnHistogram()
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    if (file == nullptr)
        return;
    CNewFileResult result =
        calculator::MakeHistograms(*file, m_context->GetSelectedBlocks(), m_context->GetDocumentTitle());
    Finish(result);
}

void CCalcSpectra::OnRebin(bool fewest_points)
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    if (file == nullptr)
        return;
    std::string status;
    CNewFileResult result = dataops::RebinSelectedSpectra(
        *file, m_context->GetSelectedBlocksByColumn(), 0,
        fewest_points ? dataops::RebinReference::kFewestPoints : dataops::RebinReference::kFirstBlock, &status, false,
        true);
    if (!status.empty())
        SetStatus(status);
    // Status and message are separate reports, and both can appear even when a file was made.
    // Finish would put the message into the status field and so overwrite the status set above.
    if (!result.message.empty())
        qx::Desktop().MessageBox(result.message, "QuorXPS", qx::MsgButtons::Ok, qx::MsgIcon::Warning);
    if (result.file) {
        result.modified = false;
        m_context->OpenNewDocument(result);
    }
}

void CCalcSpectra::OnExpression()
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    if (file == nullptr)
        return;
    CCalcExpression dialog;
    dialog.m_expression_text = s_expression;
    const int answer = dialog.DoModal();
    // The text is stored before the answer is looked at, so what was typed before Cancel is there
    // next time. An empty text ends the command just as Cancel does.
    s_expression = dialog.m_expression_text;
    if (answer != qx::IDOK || s_expression.empty())
        return;
    qx::WaitCursor wait;
    CBlockCalculator engine(m_context->GetOperand());
    CNewFileResult result = engine.CalculateExpressionList(*file, m_context->GetDocumentTitle(), s_expression);
    if (!result.file) {
        qx::Desktop().MessageBox(engine.GetErrorText(), "QuorXPS", qx::MsgButtons::Ok, qx::MsgIcon::Warning);
        return;
    }
    // Copied before the result is handed over, so the path set afterwards does not depend on what
    // OpenNewDocument leaves in it.
    const std::string path = result.path;
    if (m_context->OpenNewDocument(result))
        m_context->SetCurrentFilePath(path);
}

namespace {
const char kOperandFailed[] = "Failed to update Reference Spectrum";

void OperandMessage()
{
    qx::Desktop().MessageBox(kOperandFailed, "QuorXPS", qx::MsgButtons::Ok, qx::MsgIcon::Warning);
}
}  // namespace

// Fetches the active block and the operand for the operand handlers. A missing block or file shows
// the warning; a missing operand returns false silently, so those buttons do nothing before an
// operand has been set.
bool CCalcSpectra::OperandAndBlock(CVamasBlock*& block, CVamasBlock*& operand)
{
    block = m_context ? m_context->GetActiveBlock() : nullptr;
    operand = m_context ? m_context->GetOperand() : nullptr;
    // With no context the block is null, so the second test is never reached with a null
    // m_context.
    if (block == nullptr || m_context->GetCurrentFile() == nullptr) {
        OperandMessage();
        return false;
    }
    return operand != nullptr;
}

// Gives direct access to the operand's active variable: what the callers write through the pointer
// changes the operand itself. A non-null return comes with a count of at least 1, which the
// searches for extremes and the division by the count rely on.
double* CCalcSpectra::OperandValues(int& count)
{
    CVamasBlock* operand = m_context ? m_context->GetOperand() : nullptr;
    double* values = nullptr;
    count = 0;
    if (operand == nullptr || !operand->GetOrdinateArray(operand->GetActiveVariableIndex(), count, values) ||
        values == nullptr || count < 1)
        return nullptr;
    return values;
}

void CCalcSpectra::OnSetOperand()
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    CVamasBlock* block = m_context ? m_context->GetActiveBlock() : nullptr;
    if (file == nullptr || block == nullptr) {
        OperandMessage();
        return;
    }
    if (!m_context->SetOperand(*block, file->GetExperiment()))
        OperandMessage();
    // The adjustments belong to the previous operand, so they go back to neutral: factor 1, base 0
    // and no shift.
    m_operand_factor = 1.0;
    m_operand_base = 0.0;
    m_norm_position = -1.0;
    m_operand_shift = 0.0;
    if (m_context)
        m_context->FileChanged(false);
}

// Maps the operand's range linearly onto that of the active block. With operand values from 2 to 6
// and block values from 10 to 30 the factor is 20 / 4 = 5, and an operand value of 4 becomes (4 -
// 2) * 5 + 10 = 20. The arrays may differ in length, as only their extremes are used.
void CCalcSpectra::OnResetOperand()
{
    CVamasBlock* block = nullptr;
    CVamasBlock* operand = nullptr;
    if (!OperandAndBlock(block, operand))
        return;
    int n = 0, m = 0;
    const double* y = nullptr;
    double* values = OperandValues(m);
    if (!block->GetOrdinateArray(block->GetActiveVariableIndex(), n, y) || y == nullptr || n < 1 || values == nullptr)
        return;
    const auto [a, b] = std::minmax_element(y, y + n);
    const auto [c, d] = std::minmax_element(values, values + m);
    // Copied out as numbers, since c and d point at elements that the loop below overwrites.
    const double low = *c, range = *d - *c;
    // A flat operand has no range to divide by and is left as it is. Written as a negated
    // comparison, the test also stops on a NaN range.
    if (!(std::fabs(range) > 1e-200))
        return;
    m_operand_factor = (*b - *a) / range;
    m_operand_base = *a;
    m_norm_position = -1.0;
    m_operand_shift = 0.0;
    for (int i = 0; i < m; ++i)
        values[i] = (values[i] - low) * m_operand_factor + *a;
    operand->SetCalibrationShift(0.0, 0, 0, 0);
    m_context->FileChanged(false);
}

// Scales the operand by the ratio of the dwell times, active block over operand, to bring both to
// the same collection time. With 2 for the block and 4 for the operand, x is 0.5 and a value of
// 100 becomes 50.
void CCalcSpectra::OnCpsAdjust()
{
    CVamasBlock* block = nullptr;
    CVamasBlock* operand = nullptr;
    if (!OperandAndBlock(block, operand))
        return;
    double ta = 0.0, to = 0.0;
    // Both times must be clearly above zero: the operand's is a divisor in the ratio, and the
    // block's becomes one in 1.0 / x.
    if (!block->GetTotalDwellTime(ta) || !operand->GetTotalDwellTime(to) || ta < 1e-200 || to < 1e-200)
        return;
    const double x = ta / to;
    m_operand_factor = x;
    m_operand_base = 0.0;
    m_norm_position = -1.0;
    m_operand_shift = 0.0;
    operand->SetSignalCollectionTime(1.0 / x);
    operand->SetNumberOfScans(1);
    int m = 0;
    if (double* values = OperandValues(m))
        for (int i = 0; i < m; ++i)
            values[i] *= x;
    operand->SetCalibrationShift(0.0, 0, 0, 0);
    m_context->FileChanged(false);
}

void CCalcSpectra::OnOffsetAdjust()
{
    CVamasBlock* block = nullptr;
    CVamasBlock* operand = nullptr;
    if (!OperandAndBlock(block, operand))
        return;
    int m = 0;
    // Moves the operand down so that its highest value is 0: the values 3, 8, 5 become -5, 0, -3.
    // The top has to be found before the loop starts changing values.
    if (double* values = OperandValues(m)) {
        const double top = std::max(-1e300, *std::max_element(values, values + m));
        for (int i = 0; i < m; ++i)
            values[i] -= top;
    }
    m_context->FileChanged(false);
}

void CCalcSpectra::OnNormaliseOperand()
{
    CVamasBlock* block = nullptr;
    CVamasBlock* operand = nullptr;
    if (!OperandAndBlock(block, operand))
        return;
    int m = 0;
    // Divides by the mean, so the operand then averages 1: the values 2, 4, 6 have mean 4 and
    // become 0.5, 1, 1.5. A mean too close to zero leaves them unchanged.
    if (double* values = OperandValues(m)) {
        double mean = 0.0;
        for (int i = 0; i < m; ++i)
            mean += values[i];
        mean /= m;
        if (std::fabs(mean) > 1e-200)
            for (int i = 0; i < m; ++i)
                values[i] /= mean;
    }
    m_context->FileChanged(false);
}

void CCalcSpectra::OnSaveOperand()
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    const CVamasBlock* operand = m_context ? m_context->GetOperand() : nullptr;
    if (file == nullptr || operand == nullptr)
        return;
    // The "Pr:" prefix is put on a local copy, so the operand keeps its own identifier.
    CVamasBlock copy;
    copy.CopyFrom(*operand, file->GetExperiment(), 0, 0, 0, 1);
    copy.SetBlockIdentifier("Pr:" + operand->GetBlockIdentifier());
    file->AppendBlockCopy(copy, 0);
    // Built again once the new block is in the file, so that the region list can take it into
    // account; the change is announced last.
    file->BuildSpectralRegionList();
    m_context->FileChanged(true);
}

void CCalcSpectra::OnApplyToBrowserSelection()
{
    ReadFields();
    static const char* const kOperators[] = {"+", "-", "*", "/"};
    // An index outside the table, such as -1 for no button chosen, falls back to addition.
    const char* op = m_operation >= 0 && m_operation < 4 ? kOperators[m_operation] : "+";
    if (m_context == nullptr || m_context->GetActiveBlock() == nullptr) {
        SetStatus("Calculator Error");
        return;
    }
    // The text is a command for the context. With Multiply chosen it reads "calc * vb-1 * 1 + 0".
    std::string text = qx::Format("calc %s vb%d * %lg + %lg", op, -1, 1.0, 0.0);
    m_status = text;
    if (!m_context->ApplyToBrowserSelection(text))
        m_status = "Calculator Error";
    SetStatus(m_status);
}

void CCalcSpectra::OnExpressionSelectedFiles()
{
    constexpr int kExpressionListAction = 13;
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    if (file == nullptr)
        return;
    CCalcExpression dialog;
    dialog.m_expression_text = s_expression_files;
    const int answer = dialog.DoModal();
    s_expression_files = dialog.m_expression_text;
    if (answer != qx::IDOK)
        return;
    // Removes leading blanks and line ends. For text made of blanks alone find_first_not_of gives
    // npos, so the erase empties the string and the next test ends the command. The trimmed text
    // is also what the dialog shows next time.
    s_expression_files.erase(0, s_expression_files.find_first_not_of(" \t\r\n"));
    if (s_expression_files.empty())
        return;
    const std::string text = s_expression_files;
    std::vector<std::string> files;
    // The context is called twice. This first call has no output file and fills in the list of
    // files; the second gets the output file and the statuses.
    if (!m_context->ExpressionForSelectedFiles(8, nullptr, text, files) || files.empty())
        return;
    std::vector<std::string> lines;
    // Split and expanded here to learn how many lines there are; the context is given the text as
    // typed.
    CBlockCalculator::SplitExpressionLines(text, lines);
    CBlockCalculator::ExpandExpressionMacros(lines);
    if (lines.empty())
        return;
    // One entry per file in the same order, because the dialogs below are given both lists to show
    // together.
    std::vector<std::string> statuses(files.size(), "Selected");
    CCopyVamasBlocksDlg confirm(files, statuses, kExpressionListAction);
    if (confirm.DoModal() != qx::IDOK)
        return;
    // Sized for one result per file and line: 3 files and 4 lines ask for 12. It is made only
    // after the user has confirmed.
    std::unique_ptr<CVamasFile> out =
        CBlockCalculator::NewResultFile(*file, static_cast<int>(files.size() * lines.size()));
    if (!out)
        return;
    {
        // The inner scope ends the wait cursor before a report dialog or a new document can open.
        qx::WaitCursor wait;
        m_context->ExpressionForSelectedFiles(kExpressionListAction, out.get(), text, statuses);
    }
    if (statuses.size() != files.size())
        return;
    // One failed file rejects the whole result: the report is shown, and the output file is
    // destroyed on return.
    if (std::find(statuses.begin(), statuses.end(), "ERROR") != statuses.end()) {
        CCopyVamasBlocksDlg report(files, statuses, kExpressionListAction);
        report.DoModal();
        return;
    }
    CNewFileResult result;
    // Ownership of the file moves into the result here, so out must not be used afterwards.
    CBlockCalculator::FinishResult(result, std::move(out), m_context->GetDocumentTitle(), text);
    result.file->CopyFileInfo(file);
    const std::string path = result.path;
    if (m_context->OpenNewDocument(result))
        m_context->SetCurrentFilePath(path);
}

void CCalcSpectra::OnPoissonAdjustSelection()
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    CVamasBlock* measured = m_context ? m_context->GetActiveBlock() : nullptr;
    if (file == nullptr || measured == nullptr)
        return;
    CNewFileResult result = calculator::PoissonAdjustSelection(*file, *measured, m_context->GetSelectedBlocks(),
                                                               m_context->GetDocumentTitle());
    if (result.file) {
        result.modified = false;
        m_context->OpenNewDocument(result);
    }
}

// Applies a mouse gesture to the operand. A click, where press and release coincide, moves the
// operand vertically so that its point there lies at the clicked height. A drag scales the operand
// about the base left by the last click or operand command and shifts it along the axis.
void CCalcSpectra::SetOperandFromView(double x_down, double x_up, double y_down, double y_up)
{
    // Read before the members change: m_at_point is needed below, and a later read would replace
    // the new m_status.
    if (HasWindow())
        UpdateData(true);
    const bool click = std::fabs(x_up - x_down) <= 1e-10 && std::fabs(y_up - y_down) <= 1e-10;
    if (click) {
        m_operand_base = y_down;
        // Kept beyond this call: OnNorm uses the position when At Point is checked.
        m_norm_position = x_down;
        if (m_at_point) {
            double x = x_down;
            CBlockTransform transform;
            auto* sheet = dynamic_cast<CProcessingPrSh*>(GetSheet());
            // The reversed value is for the status text; m_norm_position keeps the position as
            // clicked.
            if (sheet && sheet->GetActiveTransform(transform) && transform.IsReversed())
                x = transform.ReverseX(x);
            m_status = qx::Format("Normalization point = %lg", x);
        }
    } else if (y_down - m_operand_base > 1e-20) {
        // With base 100, a drag from 200 to 400 gives (400 - 100) / (200 - 100) = 3. The test
        // above keeps the divisor positive; a drag that starts at or below the base leaves factor
        // and shift as they were.
        m_operand_factor = (y_up - m_operand_base) / (y_down - m_operand_base);
        m_operand_shift = x_up - x_down;
    }
    SetStatus(m_status);
    CVamasBlock* operand = m_context ? m_context->GetOperand() : nullptr;
    double start = 0.0, step = 0.0;
    int points = 0, m = 0;
    double* values = OperandValues(m);
    // Members and status are already set by now, so a click without an operand still records its
    // position for OnNorm.
    if (operand == nullptr || values == nullptr || !operand->GetAbscissa(start, step, points, 0))
        return;
    if (click) {
        int i = -1;
        const int mode = m_context->GetOperandScanMode();
        if (mode == 0 && std::fabs(step) > 1e-20) {
            // For evenly spaced points the index is computed: start 100, step 0.5 and a click at
            // 103.2 give t = 6.4 and so point 6. The bound on t keeps the cast within the range of
            // int.
            const double t = (m_norm_position - start) / step;
            if (std::fabs(t) < 1e9)
                i = static_cast<int>(t);
        } else if (mode == 1) {
            // The last point whose abscissa is not above the click.
            const double x = m_norm_position - operand->GetCalibrationShift();
            int count = 0;
            const double* abscissa = nullptr;
            // A click below the first abscissa keeps point 0. The search stops at the first larger
            // value, so it relies on ascending abscissae, and the smaller of the two counts keeps
            // k inside both arrays.
            i = 0;
            if (operand->GetAbscissaVariable(count, abscissa) && abscissa != nullptr)
                for (int k = 0; k < std::min(count, m) && abscissa[k] <= x; ++k)
                    i = k;
        }
        // Other scan modes leave i at -1, and a click beyond the data can give an index past the
        // end; the operand's values then stay as they are.
        if (i >= 0 && i < m) {
            // Held in a copy because the loop rewrites values[i] on its way. With level 40 and
            // base 100, each value rises by 60.
            const double level = values[i];
            for (int k = 0; k < m; ++k)
                values[k] = values[k] - level + m_operand_base;
        }
    } else {
        for (int k = 0; k < m; ++k)
            values[k] = (values[k] - m_operand_base) * m_operand_factor + m_operand_base;
        // Added to the shift already there, so successive drags add up.
        operand->SetCalibrationShift(operand->GetCalibrationShift() + m_operand_shift, 0, 0, 0);
    }
    m_context->FileChanged(false);
}

namespace {

CProcessingPrSh* SheetOf(const qx::CPropertyPage& page)
{
    return dynamic_cast<CProcessingPrSh*>(page.GetSheet());
}

// The sheet, with the page's fields read back first; null without a sheet.
CProcessingPrSh* SheetWithFields(qx::CPropertyPage& page)
{
    CProcessingPrSh* sheet = SheetOf(page);
    if (sheet && page.HasWindow())
        page.UpdateData(true);
    return sheet;
}

}  // namespace

void CCalcSpectra::OnCombineTwo(bool angle)
{
    CProcessingPrSh* sheet = SheetWithFields(*this);
    if (!sheet)
        return;
    // Mode 3 asks the sheet for the angle, 0 for the difference and 10 for the difference with
    // normalisation. The status is prepared after the fields are read, since a read would replace
    // it.
    int mode = 3;
    m_status = "Angle between VAMAS blocks in Active tile";
    if (!angle) {
        mode = m_at_point ? 10 : 0;
        m_status = m_at_point ? "Subtract and Normalise VAMAS blocks overlaid in display scrolled list."
                              : "Subtract VAMAS blocks overlaid in display scrolled list.";
    }
    const std::string text = sheet->CombineTwoSpectra(mode);
    // A non-empty answer from the sheet takes the place of the prepared status.
    SetStatus(text.empty() ? m_status : text);
    if (m_context)
        m_context->FileChanged(false);
    sheet->RefreshOpenSheets();
}

void CCalcSpectra::OnDirectOperation(int mode)
{
    CProcessingPrSh* sheet = SheetWithFields(*this);
    if (!sheet)
        return;
    static const char* const kFirst[] = {
        "Norm for VAMAS blocks in Active Tile.",         "ADD Operand to Selected VAMAS blocks.",
        "SUBTRACT Operand from Selected VAMAS blocks.",  "MULTIPLY Operand with Selected VAMAS blocks.",
        "Selected VAMAS blocks DIVIDED by Operand.",     "Norm for VAMAS blocks in Active Tile."};
    // Mode 4 is entry 0 and mode 9 is entry 5; mode 6, for example, gives entry 2, the subtraction
    // text. The clamp keeps an unexpected mode inside the table.
    m_status = kFirst[std::clamp(mode - 4, 0, 5)];
    // For the two norm modes the buffer carries the factor to the sheet, as in "Factor = 2.5".
    // Whatever it holds after the call is shown, unless it is empty.
    std::string buffer = mode == 4 || mode == 9 ? qx::Format("Factor = %lg", m_factor) : std::string();
    sheet->ApplyCalculatorOperation(mode, buffer);
    SetStatus(buffer.empty() ? m_status : buffer);
    sheet->Context()->RefreshActiveTile();
    sheet->Context()->RescaleAllTiles();
    sheet->RefreshOpenSheets();
}

void CCalcSpectra::OnCumulative()
{
    if (CProcessingPrSh* sheet = SheetOf(*this))
        sheet->CumulativeSpectra();
}

void CCalcSpectra::OnSimulate()
{
    CProcessingPrSh* sheet = SheetOf(*this);
    if (!sheet)
        return;
    const CQuantSettings* settings = GetQuantSettings();
    // Used for the question alone and not passed to SimulateSpectra. A missing or non-positive
    // setting is shown as 1.
    const double noise = settings && settings->m_poisson_factor > 0.0 ? settings->m_poisson_factor : 1.0;
    ReadFields();
    // ReadFields goes on after a refused entry, so the range is tested again before the value is
    // used as a divisor.
    if (m_increment < 0.05 || m_increment > 100.0) {
        SetStatus("Error: Please enter scale in the interval (0.05,100].");
        return;
    }
    // Counts both ends of the 0 to 100 scale: an increment of 0.5 gives 200 + 1 = 201 simulations,
    // and 100 gives 2.
    const int copies = static_cast<int>(std::floor(100.0 / m_increment)) + 1;
    const std::string question =
        qx::Format("Number of Simulations = %d\nLower Intensity and Dwell Time by Factor = %lg\n", copies, m_factor) +
        qx::Format("Multiple Data Streams Scale Factor = %lg\n\n\nContinue with simulation?", noise);
    if (qx::Desktop().MessageBox(question, "QuorXPS", qx::MsgButtons::YesNo, qx::MsgIcon::Question) ==
        qx::MsgAnswer::Yes)
        sheet->SimulateSpectra(copies, m_factor);
}

void CCalcSpectra::OnSplitInTwo()
{
    if (CProcessingPrSh* sheet = SheetOf(*this))
        sheet->SplitSpectrumInTwo();
}

void CCalcSpectra::OnPercentage()
{
    CProcessingPrSh* sheet = SheetOf(*this);
    std::vector<int> tile;
    // At least two blocks are needed in the tile; with fewer, nothing happens and no message is
    // shown.
    if (sheet && sheet->GetCurrentFile() && sheet->GetActiveTileBlocks(tile) && tile.size() > 1)
        sheet->PercentageSpectra();
}

void CCalcSpectra::OnSnapshot()
{
    CProcessingPrSh* sheet = SheetOf(*this);
    if (!sheet || !sheet->GetCurrentFile())
        return;
    SetStatus(sheet->Snapshot() ? "Spectra for each detector channel created."
                                : "Error: Please load more snapshot spectra into each tile.");
}

void CCalcSpectra::OnNorm(bool counts)
{
    CProcessingPrSh* sheet = SheetWithFields(*this);
    if (!sheet)
        return;
    // Builds the command piece by piece, each addition starting with its own space. With counts,
    // At Point, a position of 1200, BE off and the peak model box on, it reads "Normalise Comp KE
    // = 1200 Scale Peak Model".
    std::string text = counts ? "Normalise Comp" : "Normalise";
    if (m_at_point) {
        double x = m_norm_position;
        CBlockTransform transform;
        // The stored position is converted only when BE is chosen and the active tile is drawn
        // reversed; otherwise it goes into the text as clicked.
        if (m_be && sheet->GetActiveTransform(transform) && transform.IsReversed())
            x = transform.ReverseX(x);
        text += qx::Format(m_be ? " BE = %lg" : " KE = %lg", x);
    }
    if (m_norm_peak_model)
        text += " Scale Peak Model";
    // Shown before the call, so the status is the command as built here, whatever the call does
    // with the string.
    SetStatus(text);
    sheet->ApplyToActiveBlock(text);
}

void CCalcSpectra::OnScale(bool area, bool selection)
{
    CProcessingPrSh* sheet = SheetWithFields(*this);
    if (!sheet)
        return;
    const CVamasFile* file = sheet->GetCurrentFile();
    const CVamasBlock* block = sheet->GetActiveBlock();
    // The selection variant can run without an active block, so a missing block stops just the
    // other variant.
    if (!file || (!selection && !block)) {
        if (!selection)
            SetStatus("Error");
        return;
    }
    // Area scaling of the active block needs at least one region. The selection test also guards
    // the pointer, which may be null when a selection is scaled.
    if (area && !selection && block->GetNumberOfRegions() < 1) {
        SetStatus("Error: No Regions Defined on Spectrum");
        return;
    }
    std::string text;
    // For mapping data plain scaling takes the "image" form and leaves out the peak model suffix:
    // factor 2 and offset 0.5 give "calc scale 2 0.5 image". Area scaling uses the other form for
    // any scan mode.
    if (!area && file->GetExperiment().GetScanMode() == kScanMapping) {
        text = "calc scale" + qx::Format(" %lg %lg image", m_factor, m_offset);
    } else {
        text = (area ? "calc areascale" : "calc scale") + qx::Format(" %lg %lg ", m_factor, m_offset);
        if (m_norm_peak_model)
            text += " Scale Peak Model";
    }
    SetStatus(text);
    if (!selection)
        sheet->ApplyToActiveBlock(text);
    else if (sheet->ApplyToBrowserSelection(text) == 0)
        SetStatus("Scale Data Error");
}

void CCalcSpectra::OnCalculateNoise()
{
    CProcessingPrSh* sheet = SheetWithFields(*this);
    if (!sheet)
        return;
    // The command takes no values from the page. The fields were still read first, because
    // SetStatus writes them back and would otherwise undo what the user had typed.
    std::string text = "calc signaltonoise";
    SetStatus(text);
    sheet->ApplyToActiveBlock(text);
}
