/*
 * Obtains a line-shape text in which one parameter is replaced by a bracketed interval, and the
 * interval's two bounds. ChooseInterval shows the dialog again and again, and CheckScanText judges
 * each answer. A refused answer comes back rewritten in the same string, which becomes the next
 * dialog's starting text.
 */
#include "pages/quant/LineShapeParamScan.h"

#include "pages/quant/QuantPrompts.h"
#include "platform/DataExchange.h"
#include "platform/StringUtil.h"

namespace {

constexpr const char* kError = "ERROR in Scan String:";

// A blank after every "(", before every ")" and around every ",".
std::string Spaced(const std::string& text)
{
    // "LA(1,[1,2])" becomes "LA( 1 , [1 , 2] )"; square brackets get no blanks of their own.
    std::string out;
    for (char c : text) {
        if (c == '(')
            out += "( ";
        else if (c == ')')
            out += " )";
        else if (c == ',')
            out += " , ";
        else
            out += c;
    }
    return out;
}

}  // namespace

int LineShapeParamScan::s_update_same_index = 0;

LineShapeParamScan::LineShapeParamScan() : CDialog(248, "Uniqueness Plot for Lineshape Parameter")
{
    BeginGroup(-1, "Test Lineshape Parameter Examples");
    AddStatic(-1, "Scans Gaussian Width : LA(1,1.1,[100,200])");
    AddStatic(-1, "Scans Gaussian/Lorentzian: SGL([5,40])");
    AddStatic(-1, "Scans LA asymmetry: LA(1, [1,2] , 140)");
    EndGroup();
    AddStatic(-1, "Enter interval in the format [n,m] for one lineshape parameter:");
    AddEdit(IDC_SCAN_TEXT);
    AddCheckBox(IDC_UPDATE_SAME_INDEX, "Update All Components with same Comp Index using Lineshape Increments");
    BeginRow();
    AddButton(qx::IDOK, "OK", qx::kStyleDefault);
    AddButton(qx::IDCANCEL, "Cancel");
    EndRow();
}

void LineShapeParamScan::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, IDC_SCAN_TEXT, m_scan_text);
    qx::DDX_Check(dx, IDC_UPDATE_SAME_INDEX, m_update_same_index);
}

// Leaves low and high alone unless it returns true, so callers may read them only then.
bool LineShapeParamScan::CheckScanText(const std::string& shape, std::string& text, double& low, double& high)
{
    std::string t = text;
    // Drops the prefix a previous refusal put in front, or it would be read as part of the shape
    // and pile up with each round.
    const std::size_t error = t.find(kError);
    if (error != std::string::npos)
        t = t.substr(error + std::string(kError).size());
    t = qx::ToUpper(quant_pages::Without(qx::Trim(t)));
    const std::size_t open = t.find('['), close = t.find(']');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        text = kError + Spaced(t);
        return false;
    }
    const std::string before = t.substr(0, open), after = t.substr(close + 1);
    const std::string inside = t.substr(open + 1, close - open - 1);
    if (inside.empty()) {
        // The parameter's present value, read from the shape between the same neighbours.
        const std::string s = quant_pages::Without(shape);
        // Text before and after the brackets must match the shape exactly, with one number
        // between. The StartsWith test must come first, since it keeps the substr offsets within
        // the string.
        double value = 0.0;
        std::size_t used = 0;
        if (qx::StartsWith(s, before) && qx::ParseDoublePrefix(std::string_view(s).substr(before.size()), value, &used) &&
            s.substr(before.size() + used) == after) {
            // With shape "LA(1,1.1,100)" and text "LA(1,1.1,[])" the value is 100, so [75,125] is
            // proposed. False is still returned, so the user sees the proposal and can confirm or
            // edit it.
            text = Spaced(before + qx::Format("[%lg,%lg]", 0.75 * value, 1.25 * value) + after);
            return false;
        }
        text = kError + Spaced(t);
        return false;
    }
    double a = 0.0, b = 0.0;
    const std::size_t comma = inside.find(',');
    if (comma == std::string::npos || !qx::ParseDouble(inside.substr(0, comma), a) ||
        !qx::ParseDouble(inside.substr(comma + 1), b)) {
        text = kError + Spaced(t);
        return false;
    }
    low = a;
    high = b;
    text = t;
    return true;
}

bool LineShapeParamScan::ChooseInterval(const std::string& shape, std::string& text, double& low, double& high)
{
    // An empty text starts from the component's own shape, ready for brackets to be typed in.
    std::string current = Spaced(text.empty() ? shape : text);
    for (;;) {
        LineShapeParamScan dlg;
        dlg.m_scan_text = current;
        dlg.m_update_same_index = s_update_same_index;
        if (dlg.DoModal() != qx::IDOK)
            return false;
        // Remembered even if the text is then refused, so the check box keeps its state in the
        // next round.
        s_update_same_index = dlg.m_update_same_index;
        current = dlg.m_scan_text;
        if (CheckScanText(shape, current, low, high)) {
            text = current;
            return true;
        }
    }
}
