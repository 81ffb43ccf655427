/*
 * Lays out a property page and carries out its commands: it edits fit and decimal-place settings
 * and gathers quantification reports as text. The constructor copies the application's settings
 * into the page's members, UpdateData moves values between members and edits, and the two update
 * handlers write them back to the settings. The report handlers have m_context fill a string and
 * hand the result to Show, which adds a note on files without a selection. The mode passed along
 * is 1 for regions, 2 for components and 0 for both combined. The button handlers do nothing until
 * both settings objects exist.
 */
#include "pages/rpt/BatchProcPrPage.h"

#include "settings/DecimalSettings.h"
#include "settings/FitSettings.h"
#include "pages/rpt/RptPageContext.h"
#include "platform/DataExchange.h"
#include "platform/DesktopServices.h"

#include <exception>

namespace {
// These numbers go to the context unchanged, so they must agree with the columns IRptPageContext
// documents. The title is passed beside the number, which lets a table carry a different heading
// for the same column.
constexpr int kColumnConcentration = 6;
constexpr int kColumnRawArea = 29;
constexpr const char* kConcentrationTitle = "Atomic Concentration [%]";
constexpr const char* kRawAreaTitle = "Raw Area [CPSeV]";
// This heading has no leading line breaks because it opens a report; the next two start with blank
// lines to set them off from the section before.
constexpr const char* kRegionsHeading = "Quantification based on Regions Only\r\n";
constexpr const char* kComponentsHeading = "\r\n\r\nQuantification based on Components Only\r\n";
constexpr const char* kBothHeading = "\r\n\r\nQuantification based on Combined Regions and Components\r\n";

// The application exists when its settings do.
bool HasApplication()
{
    // One missing object is enough to refuse, so a handler that uses only the fit settings also
    // stops when the decimal settings are absent.
    return GetDecimalSettings() != nullptr && GetFitSettings() != nullptr;
}
} // namespace

// A null context is accepted: the page is still built and both update commands still work, while
// the report commands produce no report. Where a settings object is missing, the members keep the
// defaults from their declarations.
CBatchProcPrPage::CBatchProcPrPage(IRptPageContext* context) : CPropertyPage(228, "RPT Report"), m_context(context)
{
    if (const CFitSettings* fit = GetFitSettings()) {
        // Stored values are taken over only when in range. A stored tolerance of 0 leaves the
        // default 0.01 in place, and a stored loop limit of 5000 leaves the default 3.
        if (fit->m_chisq_tolerance >= 1e-10)
            m_tolerance = fit->m_chisq_tolerance;
        if (fit->m_chisq_loop_limit >= 0 && fit->m_chisq_loop_limit <= 3000)
            m_iteration_limit = fit->m_chisq_loop_limit;
    }
    if (const CDecimalSettings* decimals = GetDecimalSettings()) {
        m_ndp_result = decimals->GetResultDecimalPlaces();
        m_ndp_position = decimals->GetPositionDecimalPlaces();
        m_ndp_fwhm = decimals->GetFwhmDecimalPlaces();
        m_ndp_exp_var = decimals->GetExpVarDecimalPlaces();
    }

    AddStatic(-1, "NB: For USER FRIENDLY quantification report generation use the Report Spec property page.");
    BeginColumns();
    BeginGroup(-1, "RPT Report Generation");
    // The instructions, one line a text.
    for (const char* line : {"Generate a report using an RPT file:", "",
                             "1) Select at least one block in each Experiment Frame",
                             "2) Press the Generate Report button",
                             "3) Select the RPT file  in the File Dialog and press Open.", "",
                             "See Batch Processing for more information on RPT files."})
        AddStatic(-1, line);
    AddButton(kGenerateReport, "Generate Report", qx::kStyleGroup);
    BeginGroup(-1, "Number of Decimal Places (NDP)");
    BeginRow();
    AddStatic(-1, "Result");
    AddEdit(kNdpResult, {}, qx::kStyleGroup);
    AddStatic(-1, "Position");
    AddEdit(kNdpPosition, {}, qx::kStyleGroup);
    EndRow();
    BeginRow();
    AddStatic(-1, "Exp Var");
    AddEdit(kNdpExpVar, {}, qx::kStyleGroup);
    AddStatic(-1, "FWHM");
    AddEdit(kNdpFwhm, {}, qx::kStyleGroup);
    EndRow();
    AddButton(kUpdateNdp, "Update Output NDP", qx::kStyleGroup);
    EndGroup();
    EndGroup();
    NextColumn();
    BeginGroup(-1, "Auto Fit Options");
    AddStatic(-1, "Default Values set in QuorXPS.DEF/ParameterFile.txt");
    BeginRow();
    AddStatic(-1, "Tolerance:");
    AddEdit(kTolerance, {}, qx::kStyleGroup);
    EndRow();
    BeginRow();
    AddStatic(-1, "Iteration Limit:");
    AddEdit(kIterationLimit, {}, qx::kStyleGroup);
    EndRow();
    AddButton(kUpdateAutoFit, "Update Auto Fit Options", qx::kStyleGroup);
    EndGroup();
    BeginGroup(-1, "Quantification All Files");
    BeginRow();
    AddButton(kRegions, "Regions", qx::kStyleGroup);
    AddButton(kComponents, "Components", qx::kStyleGroup);
    AddButton(kRegionsAndComps, "Regions + Comps", qx::kStyleGroup);
    EndRow();
    AddButton(kAllReports, "All Reports", qx::kStyleGroup);
    AddButton(kAllReportsSeparated, "All Reports Separated", qx::kStyleGroup);
    AddButton(kAllReportsBlocks, "All Reports VAMAS Blocks", qx::kStyleGroup);
    AddButton(kConsolidatedRegions, "Consolidated Regions", qx::kStyleGroup);
    AddButton(kConsolidatedComps, "Consolidated Comps", qx::kStyleGroup);
    AddButton(kConsolidatedBoth, "Consolidated Both", qx::kStyleGroup);
    EndGroup();
    EndColumns();

    OnClicked(kGenerateReport, [this] { OnGenerateReport(); });
    OnClicked(kUpdateAutoFit, [this] { OnUpdateAutoFit(); });
    OnClicked(kUpdateNdp, [this] { OnUpdateNdp(); });
    OnClicked(kRegions, [this] { OnRawAreaReport(1); });
    OnClicked(kComponents, [this] { OnRawAreaReport(2); });
    OnClicked(kRegionsAndComps, [this] { OnRawAreaReport(0); });
    OnClicked(kAllReports, [this] { OnAllReports(); });
    OnClicked(kAllReportsSeparated, [this] { OnAllReportsSeparated(); });
    OnClicked(kAllReportsBlocks, [this] { OnAllReportsAsBlocks(); });
    OnClicked(kConsolidatedRegions, [this] { OnConsolidated(1); });
    OnClicked(kConsolidatedComps, [this] { OnConsolidated(2); });
    OnClicked(kConsolidatedBoth, [this] { OnConsolidated(0); });
    // Typing in the auto-fit edits changes nothing until a button is pressed.
    OnChanged(kTolerance, [] {});
    OnChanged(kIterationLimit, [] {});
}

// Each range check comes right after the transfer of the same member, so when the page is read the
// check sees the value just entered. Keep each pair together when adding a field.
void CBatchProcPrPage::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kIterationLimit, m_iteration_limit);
    qx::DDV_MinMaxInt(dx, m_iteration_limit, 1, 3001);
    qx::DDX_Text(dx, kTolerance, m_tolerance);
    qx::DDV_MinMaxDouble(dx, m_tolerance, 1e-10, 100.0);
    qx::DDX_Text(dx, kNdpResult, m_ndp_result);
    qx::DDV_MinMaxInt(dx, m_ndp_result, -1, 9);
    qx::DDX_Text(dx, kNdpPosition, m_ndp_position);
    qx::DDV_MinMaxInt(dx, m_ndp_position, -1, 9);
    qx::DDX_Text(dx, kNdpFwhm, m_ndp_fwhm);
    qx::DDV_MinMaxInt(dx, m_ndp_fwhm, -1, 9);
    qx::DDX_Text(dx, kNdpExpVar, m_ndp_exp_var);
    qx::DDV_MinMaxInt(dx, m_ndp_exp_var, -1, 9);
}

std::string CBatchProcPrPage::DateHeader(std::time_t now)
{
    std::tm local{};
    // localtime_r fills the caller's own struct instead of a shared static one, and returns null
    // when the time cannot be converted.
    if (localtime_r(&now, &local) == nullptr)
        return {};
    char buffer[256];
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%A, %B %d, %Y, %X", &local);
    // strftime returns 0 when the result does not fit, and the buffer's contents are then
    // unspecified, so it must not be read.
    if (n == 0)
        return {};
    return "Report Copied on: " + std::string(buffer, n) + "\t\r\n";
}

// Joins the names with a comma before each one except the first: a.vms and b.vms give "Left out
// (no block selected): a.vms, b.vms".
std::string CBatchProcPrPage::LeftOutNote(const std::vector<std::string>& files)
{
    if (files.empty())
        return {};
    std::string note = "Left out (no block selected): ";
    for (std::size_t i = 0; i < files.size(); ++i)
        note += (i ? ", " : "") + files[i];
    return note;
}

// The files without a selection are asked for at display time, after the report text has been
// built. With none, the note is an empty string and the dialog gets the report alone.
void CBatchProcPrPage::Show(const std::string& text)
{
    if (m_context)
        m_context->ShowReport(text, LeftOutNote(m_context->FilesWithoutSelection()));
}

// If no file was left out, the command ends without a message, because there is no selection to
// advise the user about.
void CBatchProcPrPage::ShowNothing()
{
    const std::string note = m_context ? LeftOutNote(m_context->FilesWithoutSelection()) : std::string();
    if (!note.empty())
        qx::Desktop().MessageBox("Nothing to report.\n\n" + note +
                                     "\n\nSelect the blocks to report in each file's browser.",
                                 "QuorXPS", qx::MsgButtons::Ok, qx::MsgIcon::Information);
}

// Handles the choice of template and leaves the report itself to GenerateReport, which can also be
// called directly with a path. Cancelling the dialog ends the command, and if several files come
// back the first one is used. The try block also covers exceptions from the report; a direct call
// to GenerateReport does not have that cover.
void CBatchProcPrPage::OnGenerateReport()
{
    if (!HasApplication())
        return;
    UpdateData(true);
    try {
        qx::FileDialogSpec spec;
        spec.title = "RPT Report File";
        spec.filter = "RPT Files (*.rpt)|*.rpt|All Files (*.*)|*.*||";
        const auto chosen = qx::Desktop().ChooseOpenFiles(spec);
        if (chosen && !chosen->empty())
            GenerateReport(chosen->front());
    } catch (const std::exception&) {
        // A failed dialog or report ends the command quietly.
    }
}

// A false result shows nothing at all, unlike OnRawAreaReport, which then goes through
// ShowNothing.
void CBatchProcPrPage::GenerateReport(const std::string& path)
{
    std::string text;
    if (m_context && m_context->GenerateRptReport(path, text))
        Show(text);
}

// The two options are stored one after the other, not as a unit. With a tolerance of 0.001 and a
// limit of 31, the tolerance is stored, the warning appears and the old limit stays in the
// settings.
void CBatchProcPrPage::OnUpdateAutoFit()
{
    CFitSettings* fit = GetFitSettings();
    if (fit == nullptr || !HasApplication())
        return;
    UpdateData(true);
    if (m_tolerance >= 1e-10)
        fit->m_chisq_tolerance = m_tolerance;
    if (m_iteration_limit > 30) {
        qx::Desktop().MessageBox("Iteration limit must be <= 30", "QuorXPS", qx::MsgButtons::Ok, qx::MsgIcon::Warning);
        return;
    }
    fit->m_chisq_loop_limit = m_iteration_limit;
}

// Four edits feed nine settings. Entering 2 for Result sets the result, area, height and
// concentration places to 2; Position and FWHM each set a display and an output value, and Exp Var
// sets one.
void CBatchProcPrPage::OnUpdateNdp()
{
    CDecimalSettings* decimals = GetDecimalSettings();
    if (decimals == nullptr || !HasApplication())
        return;
    UpdateData(true);
    decimals->SetResultDecimalPlaces(m_ndp_result);
    decimals->SetAreaDecimalPlaces(m_ndp_result);
    decimals->SetHeightDecimalPlaces(m_ndp_result);
    decimals->SetConcentrationDecimalPlaces(m_ndp_result);
    decimals->SetPositionDecimalPlaces(m_ndp_position);
    decimals->SetPositionOutputDecimalPlaces(m_ndp_position);
    decimals->SetFwhmDecimalPlaces(m_ndp_fwhm);
    decimals->SetFwhmOutputDecimalPlaces(m_ndp_fwhm);
    decimals->SetExpVarDecimalPlaces(m_ndp_exp_var);
    // The redraw must follow the setters so that the view is repainted with the new places.
    // Without a context the settings are still changed.
    if (m_context)
        m_context->RedrawActiveView();
}

void CBatchProcPrPage::OnRawAreaReport(int mode)
{
    if (!HasApplication() || m_context == nullptr)
        return;
    std::string text;
    if (m_context->ReportAllFilesRawArea(mode, text))
        Show(text);
    else
        ShowNothing();
}

// Runs the raw-area report for regions, components and both, in that order, and joins the sections
// that succeed into one text. The placeholder is shown by itself when none of the three produces
// anything.
void CBatchProcPrPage::OnAllReports()
{
    if (!HasApplication() || m_context == nullptr)
        return;
    std::string text = "Empty Report";
    std::string part;
    if (m_context->ReportAllFilesRawArea(1, part))
        text = kRegionsHeading + part;
    // Emptied before each reuse, so that a section cannot carry over text from the previous one,
    // whether the context appends to the string or replaces it.
    part.clear();
    if (m_context->ReportAllFilesRawArea(2, part))
        text += kComponentsHeading + part;
    part.clear();
    if (m_context->ReportAllFilesRawArea(0, part))
        text += kBothHeading + part;
    Show(text);
}

// Each of the three sections holds up to two tables, concentration first and raw area second. The
// section heading is written before either table is requested, so it appears even if both requests
// return false.
void CBatchProcPrPage::OnAllReportsSeparated()
{
    if (!HasApplication() || m_context == nullptr)
        return;
    std::string text;
    const struct {
        int mode;
        const char* heading;
    } sections[] = {{1, kRegionsHeading}, {2, kComponentsHeading}, {0, kBothHeading}};
    for (const auto& section : sections) {
        text += section.heading;
        std::string part;
        if (m_context->ReportAllFilesSeparated(section.mode, kColumnConcentration, kConcentrationTitle, part))
            text += part + "\r\n";
        part.clear();
        if (m_context->ReportAllFilesSeparated(section.mode, kColumnRawArea, kRawAreaTitle, part))
            text += part;
    }
    Show(text);
}

// Covers regions and components but not the combined mode, with two tables for each and the date
// line at the top.
void CBatchProcPrPage::OnAllReportsAsBlocks()
{
    if (!HasApplication() || m_context == nullptr)
        return;
    std::string text = DateHeader(std::time(nullptr));
    // Adds a table and its trailing text together, so a table that was not produced leaves no
    // stray line break behind.
    const auto table = [this, &text](int mode, int column, const char* title, const char* after) {
        std::string part;
        if (m_context->ReportAllFilesAsBlocks(mode, column, title, part))
            text += part + after;
    };
    table(1, kColumnConcentration, kConcentrationTitle, "\r\n");
    table(1, kColumnRawArea, kRawAreaTitle, "");
    text += "\r\n\r\n";
    // The same column as in the regions table above, but under its own title instead of
    // kConcentrationTitle.
    table(2, kColumnConcentration, "Corrected Area [%]", "\r\n");
    table(2, kColumnRawArea, kRawAreaTitle, "");
    if (!text.empty())
        Show(text);
}

// The caption and the report body are added together or not at all, after the date line. A mode
// other than 1 or 2 gets the combined caption.
void CBatchProcPrPage::OnConsolidated(int mode)
{
    if (!HasApplication() || m_context == nullptr)
        return;
    std::string text = DateHeader(std::time(nullptr));
    std::string part;
    if (m_context->BuildConsolidatedReport(mode, part)) {
        text += mode == 1 ? "Regions Only:\r\n" : mode == 2 ? "Components Only:\r\n" : "Regions and Components:\r\n";
        text += part + "\r\n";
    }
    if (!text.empty())
        Show(text);
}
