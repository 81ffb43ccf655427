/*
 * Builds the smoothing controls and turns their state into one command text for the processing
 * sheet. Apply() reads the controls, settles the method, checks the width and hands the text on; a
 * typed command goes through ParseTyped(), which supplies the same values. While m_command_edited
 * is set, the command box wins over the method buttons. The settings are copied from a shared
 * store when a page is built and written back only when the page sits in a processing sheet.
 */
#include "pages/processing/SmoothPrPage.h"

#include "pages/processing/ProcessingPrSh.h"
#include "platform/DataExchange.h"
#include "platform/StringUtil.h"
#include "processing/Processing.h"

#include <algorithm>

CSmoothPrPage::Settings& CSmoothPrPage::Remembered()
{
    static Settings settings;
    return settings;
}

CSmoothPrPage::CSmoothPrPage() : CPropertyPage(156, "Smoothing")
{
    const Settings& s = Remembered();
    m_command = s.command;
    m_method = s.method;
    m_width = s.width;
    m_all_variables = s.all_variables;

    BeginColumns();
    BeginGroup(-1, "Method");
    // The order of these buttons, not their ids, gives m_method its value: SG Quadratic is 0 and
    // Spike Suppression is 8. The switch in Apply() and the Method enum rely on it.
    AddRadioButton(kSGQuadratic, "SG Quadratic", {}, qx::kStyleGroup);
    AddRadioButton(kSGQuartic, "SG Quartic");
    AddRadioButton(kSGLinear, "SG Linear");
    AddRadioButton(kGaussian, "Gaussian");
    AddRadioButton(kSGDeg6, "SG Deg. 6");
    AddRadioButton(kTyped, "Sm SG D(n) P(m)");
    AddRadioButton(kPoly, "Sm Poly D(n)");
    AddRadioButton(kMovingAverage, "Moving Average");
    AddRadioButton(kSpike, "Spike Suppression");
    EndGroup();
    NextColumn();
    BeginGroup(-1, "Smoothing Width");
    AddEdit(kWidth, {}, qx::kStyleGroup);
    EndGroup();
    AddCheckBox(kAllVariables, "Apply to all corresponding variables", {}, qx::kStyleGroup);
    AddButton(kApply, "Apply", qx::kStyleGroup);
    AddButton(kReset, "Reset Processing", qx::kStyleGroup);
    EndColumns();
    AddEdit(kCommand, {}, qx::kStyleGroup);
    AddEdit(kMessage, {}, qx::kStyleReadOnly);

    // Choosing a fixed method drops a pending edit of the command box. kTyped is left out because
    // that method reads the box anyway.
    for (int id : {kSGQuadratic, kSGQuartic, kSGLinear, kGaussian, kSGDeg6, kPoly, kMovingAverage, kSpike})
        OnClicked(id, [this] { m_command_edited = 0; });
    OnChanged(kCommand, [this] { m_command_edited = 1; });
    OnClicked(kApply, [this] { Apply(); });
    OnClicked(kReset, [this] { OnResetProcessing(); });
}

void CSmoothPrPage::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kCommand, m_command);
    qx::DDX_Radio(dx, kSGQuadratic, m_method);
    qx::DDX_Text(dx, kWidth, m_width);
    qx::DDX_Check(dx, kAllVariables, m_all_variables);
    qx::DDX_Text(dx, kMessage, m_message);
}

bool CSmoothPrPage::OnInitDialog()
{
    const bool result = CPropertyPage::OnInitDialog();
    // Filling the box with the remembered command counts as an edit.
    if (!m_command.empty())
        m_command_edited = 1;
    return result;
}

bool CSmoothPrPage::ParseTyped(std::string& command, int& points, int& minimum, std::string& iterations)
{
    std::string cleaned = m_command;
    // Takes out the word "Error" so that it cannot disturb the scan.
    qx::ReplaceAll(cleaned, "Error", " ");
    cleaned = qx::Trim(cleaned);
    int degree = 0, width = 0;
    int read = CProcessing::ScanText(cleaned, "Sm SG D ( %d ) P ( %d )", {&degree, &width});
    if (read < 2) {
        const int all = CProcessing::ScanText(cleaned, "AllCVSm SG D ( %d ) P ( %d )", {&degree, &width});
        read = std::max(read, all);
        if (all == 2)
            read = 2;
    }
    if (read == 2) {
        points = width;
        const std::size_t i = cleaned.find('I', 1);
        if (i != std::string::npos) {
            int count = 0;
            if (CProcessing::ScanText(std::string_view(cleaned).substr(i), "I ( %d )", {&count}) == 1)
                iterations = qx::Format(" I(%d)", count);
        }
        // A width below the degree is raised first, then rounded up to odd: D(3) P(1) gives 4,
        // then 5, which just meets the minimum of 5.
        if (points < degree)
            points = degree + 1;
        points = 2 * (points / 2) + 1;
        // The check box decides the prefix, whichever prefix was typed.
        command = qx::Format(m_all_variables ? "AllCVSm SG D (%d) " : "Sm SG D (%d) ", degree);
        // The smallest odd width for the degree: 2 gives 5, 4 gives 7 and 6 gives 9, the same
        // limits as the fixed methods in Apply().
        minimum = 2 * (degree / 2) + 3;
        if (degree < 1 || degree > 35) {
            command += "D(1) to D(35)";
            m_command = cleaned;
            return false;
        }
        return true;
    }
    // This form brings no width of its own, so `points` keeps the number from the width box.
    if (qx::Contains(cleaned, "Sm LC")) {
        command = "Sm LC";
        minimum = 5;
        return true;
    }
    // `command` still holds the caller's prefix, so the message reads, for example, "Sm SG D (
    // <ok> ) P ( <error> ) Error".
    command += read >= 1 ? " SG D ( <ok> ) P ( <error> )" : " SG D ( <error> )";
    m_command = cleaned;
    return false;
}

bool CSmoothPrPage::Apply()
{
    UpdateData(true);
    m_message.clear();
    std::string iterations;
    int minimum = 3;
    int points = 0;
    const auto finish = [this](bool ok) {
        // The box must be read before UpdateData(false) overwrites it, or the comparison below
        // could never find a difference.
        const std::string shown = GetDlgItemText(kCommand);
        UpdateData(false);
        // The box changed by the page counts as an edit.
        if (HasWindow() && shown != m_command)
            m_command_edited = 1;
        return ok;
    };
    // The width box must start with a number even for a typed command that carries its own P(n).
    if (!qx::ParseIntPrefix(qx::TrimLeft(m_width), points)) {
        m_message = "Error in smooth width";
        return finish(false);
    }
    std::string command = m_all_variables ? "AllCVSm" : "Sm";
    // From here on the edit is consumed; finish() sets the flag again if the page itself changes
    // the box.
    if (m_command_edited)
        m_method = kMethodTyped;
    m_command_edited = 0;
    auto* sheet = dynamic_cast<CProcessingPrSh*>(GetSheet());
    const auto remember = [this] {
        Settings& s = Remembered();
        s.command = m_command;
        s.method = m_method;
        s.width = m_width;
        s.all_variables = m_all_variables;
    };
    switch (m_method) {
    case 0: command += " SG D(2)"; minimum = 5; break;
    case 1: command += " SG D(4)"; minimum = 7; break;
    case 2: command += " SG D(1)"; minimum = 3; break;
    case 3: command += " GC"; minimum = 5; break;
    case 4: command += " SG D(6)"; minimum = 9; break;
    case 7: command += " MA"; minimum = 3; break;
    case 8: command += " SA"; minimum = 3; break;
    case kMethodPoly: {
        // Here the width box supplies the degree, held to 1 to 35, so 50 becomes D(35). The text
        // has no P part and skips the width checks below.
        m_command = qx::Format("Sm Poly D (%d) ", std::clamp(points, 1, 35));
        if (sheet) {
            remember();
            std::string text = m_command;
            sheet->ApplyToActiveBlock(text);
        }
        return finish(true);
    }
    default:
        m_method = kMethodTyped;
        if (!ParseTyped(command, points, minimum, iterations)) {
            m_message = command + " Error";
            return finish(false);
        }
        break;
    }
    // The engine smooths every corresponding variable only by Savitzky-Golay:
    // a text it would record without doing anything is refused here.
    if (m_all_variables && (m_method == 3 || m_method == 7 || m_method == 8)) {
        m_message = kAllVariablesNeedSG;
        m_command = command;
        return finish(false);
    }
    if (points > 101 || points < minimum) {
        m_message = qx::Format("Error : No.Points (%d, %d)", minimum, 101);
        m_command = command;
        return finish(false);
    }
    // Typed Savitzky-Golay widths were already made odd by ParseTyped(), so only the fixed methods
    // are tested.
    if (points % 2 == 0 && m_method != kMethodTyped) {
        m_message = "Error : No.Points must be odd";
        m_command = command;
        return finish(false);
    }
    // SG Quadratic with width 5 gives "Sm SG D(2) P(5)". `iterations` is empty unless a typed
    // command had an I(n) part.
    command += qx::Format(" P(%d)", points) + iterations;
    m_command = command;
    finish(true);
    // Without a processing sheet the command is only composed and shown: nothing is applied or
    // remembered, yet the result is still true.
    if (sheet) {
        remember();
        std::string text = command;
        sheet->ApplyToActiveBlock(text);
    }
    return true;
}

void CSmoothPrPage::OnResetProcessing()
{
    if (auto* sheet = dynamic_cast<CProcessingPrSh*>(GetSheet()))
        sheet->ResetProcessing();
}
