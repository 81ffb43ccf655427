/*
 * Turns the chosen polynomial degree and point count into a history command for the active block.
 * The constructor lays out the controls, DoDataExchange moves their values to and from the
 * members, and Apply ties the steps together. It reads the controls, lets Compose check the input
 * and build the text, shows that text and only then hands it to the sheet. Compose uses no page
 * state, so it can be called without a page.
 */
#include "pages/processing/DiffPrPage.h"

#include "pages/processing/ProcessingPrSh.h"
#include "platform/DataExchange.h"
#include "platform/StringUtil.h"

CDiffPrPage::CDiffPrPage() : CPropertyPage(102, "Differentiation")
{
    BeginGroup(-1, "Method");
    AddRadioButton(kQuadratic, "SG Quadratic", {}, qx::kStyleGroup);
    AddRadioButton(kQuartic, "SG Quartic");
    AddRadioButton(kPoly6, "SG Poly 6");
    AddRadioButton(kPoly8, "SG Poly 8");
    AddRadioButton(kPoly10, "SG Poly 10");
    EndGroup();
    BeginGroup(-1, "Smoothing Width");
    AddEdit(kWidth, {}, qx::kStyleGroup);
    EndGroup();
    AddCheckBox(kAllVariables, "Apply to all corresponding variables", {}, qx::kStyleGroup);
    AddButton(kApply, "Apply", qx::kStyleGroup);
    AddEdit(kStatus, {}, qx::kStyleReadOnly);
    OnClicked(kApply, [this] { Apply(); });
}

void CDiffPrPage::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kStatus, m_status);
    qx::DDX_Radio(dx, kQuadratic, m_method);
    qx::DDX_Text(dx, kWidth, m_width);
    qx::DDX_Check(dx, kAllVariables, m_all_variables);
}

// One string carries both outcomes: the command on true, the error message on false. With method
// 1, width "7" and all_variables false it gives "Diff SG D(4) P(7)".
bool CDiffPrPage::Compose(int method, const std::string& width_text, bool all_variables, std::string& text)
{
    static constexpr int kDegrees[] = {2, 4, 6, 8, 10};
    int width = 0;
    if (!qx::ParseIntPrefix(qx::TrimLeft(width_text), width)) {
        text = "Error in differentiation width";
        return false;
    }
    // The radio index selects the degree, and an index outside 0..4 falls back to degree 2.
    const int degree = kDegrees[method >= 0 && method < 5 ? method : 0];
    // The smallest width grows with the degree: 5 points for degree 2, 13 for degree 10. These
    // minimums are odd, as the parity check below requires.
    const int smallest = degree + 3;
    if (width > 101 || width < smallest) {
        text = qx::Format("Error : No.Points (%d, %d)", smallest, 101);
        return false;
    }
    if (width % 2 == 0) {
        text = "Error : No.Points must be odd";
        return false;
    }
    text = qx::Format("%s SG D(%d) P(%d)", all_variables ? "DiffAll" : "Diff", degree, width);
    return true;
}

bool CDiffPrPage::Apply()
{
    UpdateData(true);
    std::string text;
    const bool ok = Compose(m_method, m_width, m_all_variables != 0, text);
    // Errors and commands share the status line, so it is rewritten before the result is tested.
    m_status = text;
    UpdateData(false);
    if (!ok)
        return false;
    if (auto* sheet = dynamic_cast<CProcessingPrSh*>(GetSheet()))
        sheet->ApplyToActiveBlock(text);
    return true;
}
