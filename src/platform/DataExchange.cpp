/*
 * Moves values between a dialog's members and its controls, in the direction the exchange was made
 * for. The DDX functions name their control first, so that a failed conversion, or a DDV check
 * called straight after, knows where to put the focus. Fail leaves by an exception that
 * CDialog::UpdateData catches, which skips the rest of the exchange.
 */
#include "platform/DataExchange.h"

#include "platform/DesktopServices.h"
#include "platform/Dialog.h"
#include "platform/StringUtil.h"

#include <cmath>

namespace qx {
namespace {

// 15 significant digits, but a value that differs from a 12-digit one only by
// rounding noise of earlier arithmetic (1486.6 - 1400) shows the short form.
std::string FormatNumber(double value)
{
    // For 1486.6 - 1400 the short form "86.6" lies within 1.2e-13 of the value, under the
    // tolerance of about 8.7e-12, and is shown.
    std::string text = Format("%.15g", value);
    if (!std::isfinite(value) || text.size() < 14)
        return text;
    std::string shorter = Format("%.12g", value);
    double back = 0.0;
    if (ParseDouble(shorter, back) && std::fabs(back - value) <= 1e-13 * std::fabs(value))
        return shorter;
    return text;
}

std::size_t Characters(const std::string& text)
{
    std::size_t n = 0;
    // Counts the bytes that start a UTF-8 character: "é" is the two bytes C3 A9, and only C3 is
    // counted.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

}  // namespace

void CDataExchange::Fail(const std::string& message)
{
    Desktop().Message(message, MsgButtons::Ok, MsgIcon::Warning);
    if (m_last_control != 0)
        m_dialog.GotoDlgCtrl(m_last_control);
    throw Failure{};
}

void DDX_Text(CDataExchange& dx, int id, std::string& value)
{
    dx.PrepareControl(id);
    if (dx.IsSaving())
        value = dx.Dialog().GetDlgItemText(id);
    else
        dx.Dialog().SetDlgItemText(id, value);
}

void DDX_Text(CDataExchange& dx, int id, int& value)
{
    dx.PrepareControl(id);
    if (dx.IsSaving()) {
        // Parsed into a local, because Fail throws: the member keeps its old value when the text
        // is no integer.
        int parsed = 0;
        if (!ParseInt(dx.Dialog().GetDlgItemText(id), parsed))
            dx.Fail("Enter an integer.");
        value = parsed;
    } else {
        dx.Dialog().SetDlgItemText(id, Format("%d", value));
    }
}

void DDX_Text(CDataExchange& dx, int id, double& value)
{
    dx.PrepareControl(id);
    if (dx.IsSaving()) {
        double parsed = 0.0;
        if (!ParseDouble(dx.Dialog().GetDlgItemText(id), parsed))
            dx.Fail("Enter a number.");
        value = parsed;
    } else {
        dx.Dialog().SetDlgItemText(id, FormatNumber(value));
    }
}

void DDX_Check(CDataExchange& dx, int id, int& value)
{
    dx.PrepareControl(id);
    if (dx.IsSaving())
        value = dx.Dialog().IsDlgButtonChecked(id);
    else
        dx.Dialog().CheckDlgButton(id, value);
}

void DDX_Check(CDataExchange& dx, int id, bool& value)
{
    int v = value ? 1 : 0;
    DDX_Check(dx, id, v);
    value = v != 0;
}

void DDX_Radio(CDataExchange& dx, int first_id, int& value)
{
    dx.PrepareControl(first_id);
    const std::vector<int> group = dx.Dialog().RadioGroup(first_id);
    if (dx.IsSaving()) {
        // Stays -1 when no button is checked; loading -1 matches no index and so clears the whole
        // group.
        value = -1;
        for (std::size_t i = 0; i < group.size(); ++i)
            if (dx.Dialog().IsDlgButtonChecked(group[i])) {
                value = static_cast<int>(i);
                break;
            }
    } else {
        for (std::size_t i = 0; i < group.size(); ++i)
            dx.Dialog().CheckDlgButton(group[i], static_cast<int>(i) == value ? 1 : 0);
    }
}

void DDV_MinMaxInt(CDataExchange& dx, int value, int min, int max)
{
    if (dx.IsSaving() && (value < min || value > max))
        dx.Fail(Format("Enter an integer between %d and %d.", min, max));
}

void DDV_MinMaxDouble(CDataExchange& dx, double value, double min, double max)
{
    // The comparisons are negated so that a NaN, for which both are false, is refused as well.
    if (dx.IsSaving() && (!(value >= min) || !(value <= max)))
        dx.Fail("Enter a number between " + FormatNumber(min) + " and " + FormatNumber(max) + ".");
}

void DDV_MaxChars(CDataExchange& dx, const std::string& value, int max_chars)
{
    if (!dx.IsSaving()) {
        // Uses the control of the preceding DDX call, so this check must follow the exchange of
        // its own text.
        dx.Dialog().LimitText(dx.LastControl(), max_chars);
        return;
    }
    if (Characters(value) > static_cast<std::size_t>(max_chars < 0 ? 0 : max_chars))
        dx.Fail(Format("Enter no more than %d characters.", max_chars));
}

}  // namespace qx
