/*
 * Builds intensity and transmission commands from the page's fields and passes them to the
 * processing sheet, which does the work on the blocks. Corrections and ordinate commands go out as
 * text, while the coefficient buttons call the sheet directly with numbers. Each handler first
 * pulls the controls into the members with UpdateData(true), and those that report a status or new
 * coefficients push them back with UpdateData(false). The exponent, ordinate and status belong to
 * the page, whereas the coefficients and degree live in one shared struct.
 */
#include "pages/processing/IntensityCalibPrPage.h"

#include "pages/processing/ProcessingContext.h"
#include "pages/processing/ProcessingPrSh.h"
#include "platform/DataExchange.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"

// The function-local static is created on first use and outlives the pages, so coefficients typed
// or computed on one page are still there when another is built.
CIntensityCalibPrPage::Shared& CIntensityCalibPrPage::Values()
{
    static Shared shared;
    return shared;
}

CIntensityCalibPrPage::CIntensityCalibPrPage() : CPropertyPage(160, "Intensity Calib.")
{
    BeginColumns();
    BeginGroup(-1, "Energy Dependency");
    AddStatic(-1, "I * Power (E, value) Value =", {}, qx::kStyleGroup);
    AddEdit(kExponent);
    BeginRow();
    AddButton(kApply, "Apply", qx::kStyleGroup);
    AddButton(kApplyKE, "Apply KE Only");
    EndRow();
    AddButton(kEscapeDepth, "Correct Data using VB Transmission and Escape Depth Settings");
    EndGroup();
    BeginGroup(-1, "Transmission Correction");
    BeginRow();
    AddStatic(-1, "Vamas Ordinate Index", {}, qx::kStyleGroup);
    AddEdit(kOrdinate);
    EndRow();
    BeginRow();
    AddButton(kSetTF, "Set TF = 1", qx::kStyleGroup);
    AddButton(kDefineTF, "Define as TF");
    EndRow();
    AddButton(kFromCalcOperand, "Update TF with Calc Operand [Apply to Selected VAMAS Blocks]");
    AddButton(kFromFile, "Add Transmission Function from File ...");
    EndGroup();
    BeginGroup(-1, "Phi Transmission Coefficients (a,b)");
    BeginRow();
    AddEdit(kPhiA, {}, qx::kStyleGroup);
    AddEdit(kPhiB);
    AddButton(kChangePhi, "Change Phi TF");
    EndRow();
    EndGroup();
    BeginGroup(-1, "VG Transmission Coefficients (C0, C1, C2, C3)");
    BeginRow();
    AddEdit(kC0, {}, qx::kStyleGroup);
    AddEdit(kC1);
    AddEdit(kC2);
    AddEdit(kC3);
    EndRow();
    BeginRow();
    AddButton(kChangeVG, "Change VG TF", qx::kStyleGroup);
    AddButton(kUpdateVB, "Update VB TFs");
    AddStatic(-1, "Poly Deg.");
    AddEdit(kDegree);
    EndRow();
    AddButton(kCoefsFromRegions, "Compute Coefs from Regions in Selected VAMAS Blocks", qx::kStyleGroup);
    AddButton(kCoefsFromReferenceRegions, "Compute Coefs from Ref. Spec Regions using Selected VBs");
    AddButton(kCoefsFileFromSpectra, "Compute Coefs File from Selected VAMAS Blocks");
    AddButton(kFunctionFile, "Create Trans. Func. File from Selected VAMAS Blocks");
    AddButton(kFitPolyToTC, "Fit Poly to TC");
    EndGroup();
    EndColumns();
    AddEdit(kStatus, {}, qx::kStyleReadOnly | qx::kStyleGroup);

    OnClicked(kApply, [this] { ApplyCorrection("InCalib"); });
    OnClicked(kApplyKE, [this] { ApplyCorrection("KECalib"); });
    OnClicked(kEscapeDepth, [this] { ApplyCorrection("EALInCalib"); });
    OnClicked(kSetTF, [this] { SetTransmissionToOne(); });
    OnClicked(kDefineTF, [this] { DefineAsTransmission(); });
    OnClicked(kFromCalcOperand, [this] { UpdateFromCalcOperand(); });
    OnClicked(kFromFile, [this] { AddFromFile(); });
    OnClicked(kChangePhi, [this] {
        UpdateData(true);
        if (CProcessingPrSh* sheet = Sheet())
            sheet->SetPhiTransmission(Values().phi_a, Values().phi_b);
    });
    OnClicked(kChangeVG, [this] {
        UpdateData(true);
        const Shared& v = Values();
        if (CProcessingPrSh* sheet = Sheet())
            sheet->SetVGTransmission({v.c[0], v.c[1], v.c[2], v.c[3]});
    });
    OnClicked(kUpdateVB, [this] {
        UpdateData(true);
        if (CProcessingPrSh* sheet = Sheet())
            sheet->UpdateBlockTransmissionFunctions();
    });
    // The numbers are the sheet's calculation modes and do not follow the order of the buttons.
    // ComputeCoefficients also tests them to decide what the C0 to C3 fields show.
    OnClicked(kCoefsFromRegions, [this] { ComputeCoefficients(0); });
    OnClicked(kFunctionFile, [this] { ComputeCoefficients(1); });
    OnClicked(kCoefsFileFromSpectra, [this] { ComputeCoefficients(2); });
    OnClicked(kCoefsFromReferenceRegions, [this] { ComputeCoefficients(4); });
    OnClicked(kFitPolyToTC, [this] { ComputeCoefficients(3); });
}

void CIntensityCalibPrPage::DoDataExchange(qx::CDataExchange& dx)
{
    // The coefficient fields are bound straight to the shared struct, so reading the controls
    // changes the values for every page, while m_exponent, m_status and m_ordinate stay with this
    // one.
    Shared& v = Values();
    qx::DDX_Text(dx, kExponent, m_exponent);
    qx::DDX_Text(dx, kStatus, m_status);
    qx::DDX_Text(dx, kOrdinate, m_ordinate);
    qx::DDX_Text(dx, kPhiA, v.phi_a);
    qx::DDV_MinMaxDouble(dx, v.phi_a, -1000.0, 1000.0);
    qx::DDX_Text(dx, kPhiB, v.phi_b);
    qx::DDV_MinMaxDouble(dx, v.phi_b, -200.0, 200.0);
    qx::DDX_Text(dx, kC0, v.c[0]);
    qx::DDX_Text(dx, kC1, v.c[1]);
    qx::DDX_Text(dx, kC2, v.c[2]);
    qx::DDX_Text(dx, kC3, v.c[3]);
    qx::DDX_Text(dx, kDegree, v.degree);
    qx::DDV_MinMaxInt(dx, v.degree, 3, 14);
}

CProcessingPrSh* CIntensityCalibPrPage::Sheet() const
{
    return dynamic_cast<CProcessingPrSh*>(GetSheet());
}

// The sheet pointer is used without a test, so the caller must have checked it first. The three
// corrections exclude one another: a block whose history holds one of them is refused a second,
// which would scale data that is already corrected. A refusal writes its message to the status
// line here, so callers just return.
bool CIntensityCalibPrPage::CheckCorrection()
{
    const CVamasBlock* block = Sheet()->GetActiveBlock();
    if (!block)
        m_status = "Error: No Active VAMAS block.";
    else if (block->HasHistoryEntry("InCalib") || block->HasHistoryEntry("KECalib") ||
             block->HasHistoryEntry("EALInCalib"))
        m_status = "Error: Transmission correct already applied to spectrum.";
    else
        return true;
    UpdateData(false);
    return false;
}

void CIntensityCalibPrPage::ApplyCorrection(const char* keyword)
{
    UpdateData(true);
    const std::string word = keyword;
    // The escape depth correction takes no exponent, so the exponent field is neither read nor
    // checked for it.
    if (word == "EALInCalib") {
        m_status = word;
    } else {
        double exponent = 0.0;
        // The number is parsed only to validate the field; the command carries the text as typed.
        // An exponent of "0.5" gives "InCalib 0.5 -2" or "KECalib 0.5".
        if (qx::Scan(m_exponent.c_str(), "%lg", &exponent) != 1) {
            m_status = "Error in Exponent field";
            UpdateData(false);
            return;
        }
        m_status = word + " " + m_exponent + (word == "InCalib" ? " -2" : "");
    }
    CProcessingPrSh* sheet = Sheet();
    // The order of the tests matters, because CheckCorrection relies on a sheet being there. It
    // also guarantees the active block that is used below.
    if (!sheet || !CheckCorrection())
        return;
    UpdateData(false);
    // For InCalib the block's transmission variable index is brought up to date before the command
    // runs. The other two keywords skip this step.
    if (word == "InCalib")
        sheet->GetActiveBlock()->UpdateTransmissionVariableIndex();
    std::string text = m_status;
    sheet->ApplyToActiveBlock(text);
    sheet->RefreshQuantificationSheet();
}

// Checks that the ordinate field starts with an integer and reports the error itself. The parsed
// value is dropped, since the callers append the field's text to their commands.
bool CIntensityCalibPrPage::ReadOrdinate()
{
    int index = 0;
    if (qx::Scan(m_ordinate.c_str(), "%d", &index) == 1)
        return true;
    m_status = "Error in Transmission field";
    UpdateData(false);
    return false;
}

void CIntensityCalibPrPage::SetTransmissionToOne()
{
    UpdateData(true);
    if (!ReadOrdinate())
        return;
    // With ordinate "1" the command reads "TransmissionSet 1.0 1".
    std::string text = "TransmissionSet 1.0 " + m_ordinate;
    CProcessingPrSh* sheet = Sheet();
    if (!sheet)
        return;
    UpdateData(false);
    sheet->ApplyToActiveBlock(text);
    sheet->RefreshQuantificationSheet();
}

void CIntensityCalibPrPage::DefineAsTransmission()
{
    UpdateData(true);
    if (!ReadOrdinate())
        return;
    m_status = "TransmissionLabel " + m_ordinate;
    // The question comes before the sheet is involved, so any answer but Yes leaves the block as
    // it was.
    if (qx::Desktop().MessageBox("Define Ordinate with index " + m_ordinate + " as a transmission function?",
                                 "QuorXPS", qx::MsgButtons::YesNo, qx::MsgIcon::Question) != qx::MsgAnswer::Yes)
        return;
    CProcessingPrSh* sheet = Sheet();
    if (!sheet)
        return;
    UpdateData(false);
    std::string text = m_status;
    sheet->ApplyToActiveBlock(text);
    sheet->RefreshQuantificationSheet();
    // The block now has a different transmission variable, so the tiles are laid out anew as well
    // as the quantification sheet being refreshed.
    sheet->Context()->RefreshAllTiles();
}

void CIntensityCalibPrPage::UpdateFromCalcOperand()
{
    UpdateData(true);
    CProcessingPrSh* sheet = Sheet();
    if (!sheet)
        return;
    m_status = "Transmission Raw Data";
    std::string text = m_status;
    // The result has three cases: zero means the update failed, a positive value means it
    // succeeded, and a negative one means at least one block failed, which adds a warning to the
    // status.
    const int result = sheet->ApplyToBrowserSelection(text);
    if (result == 0)
        m_status = "Error Updating TF from Calc Operand";
    else if (result > 0)
        sheet->Context()->RefreshAllTiles();
    else
        m_status += " :Warning: At least one operation failed!";
    UpdateData(false);
}

void CIntensityCalibPrPage::AddFromFile()
{
    qx::FileDialogSpec dialog;
    dialog.title = "Browser for Transmission Files";
    dialog.filter = "All Files (*.*)|*.*||";
    dialog.default_ext = "txt";
    const auto paths = qx::Desktop().ChooseOpenFiles(dialog);
    // A cancelled dialog and an empty choice both end here, so front() below has an element to
    // return. Just the first path is used.
    if (!paths || paths->empty())
        return;
    if (CProcessingPrSh* sheet = Sheet())
        sheet->AddTransmissionFromFile(paths->front());
}

// Runs the sheet's calculation for `mode` and shows the outcome in C0 to C3, replacing whatever
// was typed there.
void CIntensityCalibPrPage::ComputeCoefficients(int mode)
{
    UpdateData(true);
    CProcessingPrSh* sheet = Sheet();
    if (!sheet)
        return;
    Shared& v = Values();
    const bool ok = sheet->ComputeTransmissionCoefficients(mode, v.degree);
    // The fields are cleared whatever the result, so a failed calculation shows four zeros and not
    // the coefficients of an earlier one.
    v.c[0] = v.c[1] = v.c[2] = v.c[3] = 0.0;
    if (ok) {
        // Four fields can hold a cubic and nothing higher. Modes 0, 2 and 4 with degree 3
        // therefore show the real coefficients, and every other success shows the degree in C0:
        // degree 5 gives 5, 0, 0, 0.
        const bool fits = mode == 0 || mode == 2 || mode == 4;
        if (fits && v.degree == 3)
            sheet->GetCubicCoefficients(v.c[0], v.c[1], v.c[2], v.c[3]);
        else
            v.c[0] = v.degree;
    }
    UpdateData(false);
}
