/*
 * Runs the report page: it opens standard reports and builds, edits and computes the Name/Formula
 * table of the custom report. Actions fetch the active selection from the host afresh and wrap it
 * in a row collector. Table builders fill m_table, and CommitTable then stores it in the active
 * file, marks the document modified and redraws the lists. Computing evaluates the table against
 * the selection and has the host open the report frame. The lists hold no text of their own but
 * ask the page for it through callbacks.
 */
#include "reports/ReportSpecPage.h"

#include "settings/QuantSettings.h"
#include "settings/ReportSettings.h"
#include "platform/DataExchange.h"
#include "platform/DesktopServices.h"
#include "quant/QuantRegion.h"
#include "quant_report/QuantRowCollector.h"
#include "quant_report/StandardReportColumns.h"
#include "browser/dialogs/FileInfoBrowserDlg.h"
#include "platform/ListCtrl.h"
#include "platform/StringUtil.h"
#include "reports/FullReportView.h"
#include "reports/QuantReportHost.h"
#include "reports/ReportDefinitionFile.h"
#include "reports/ReportEntryDlg.h"
#include "reports/SetTagDlg.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

// These values are static, so they outlive a page and carry the last entries over to the next one.
// The constructor replaces the threshold with the stored setting when settings exist.
double CReportSpecPage::s_area_threshold = 1.5;
bool CReportSpecPage::s_use_area_threshold = false;
int CReportSpecPage::s_last_scale = 0;
std::string CReportSpecPage::s_last_tag = "%mass";
int CReportSpecPage::s_last_update_regions = 1;
int CReportSpecPage::s_last_update_components = 1;

namespace {

using qx::CRect;

// One row of the constructor's button table: control id, caption and position.
struct ButtonSpec {
    int id;
    const char* text;
    CRect rect;
};

}  // namespace

CReportSpecPage::CReportSpecPage(IQuantReportHost* host)
    : CPropertyPage(kIdd, "Report Spec.", qx::CSize(245, 340)), m_host(host)
{
    // Starting rows, shown until RefreshLists finds an active file and loads that file's own
    // table. Names and formulas are parallel vectors: row i of the table is element i of both.
    m_table = {{"Carbon", "Oxygen", "Aluminium"}, {"C 1s + C-O", "O 1s", "Al 2p 1/2 + Al 2p 3/2"}};
    if (const CReportSettings* settings = GetReportSettings()) {
        m_use_profile_format = settings->m_report_use_profile_format;
        m_review_report = settings->m_report_review;
        s_area_threshold = settings->m_report_spec_threshold;
    }
    m_scale = s_last_scale;

    AddGroupBox(-1, "Standard Reports", CRect(7, 4, 238, 80));
    AddCheckBox(kReviewReport, "Review Report", CRect(14, 14, 80, 26));
    AddCheckBox(kUseConfigFile, "Use Config File", CRect(84, 14, 154, 26));
    AddCheckBox(kUseProfileFormat, "Use Profile Format", CRect(158, 14, 234, 26));
    AddGroupBox(-2, "Custom Report", CRect(7, 82, 238, 334));
    // Both lists are owner-data lists: they are given a row count and fetch the text for what they
    // draw.
    AddList(kItemNames, CRect(14, 92, 231, 160), qx::kStyleSingleSel | qx::kStyleShowSelAlways | qx::kStyleOwnerData);
    AddList(kTable, CRect(14, 164, 231, 232), qx::kStyleSingleSel | qx::kStyleShowSelAlways | qx::kStyleOwnerData);
    // Both lists share the room a larger sheet gives.
    SetGrowingControl(kItemNames);
    AddGrowingControl(kTable);
    const ButtonSpec buttons[] = {
        {kRegions, "Regions", CRect(14, 30, 74, 44)},
        {kComps, "Comps", CRect(78, 30, 138, 44)},
        {kRegionsAndComps, "Regions and Comps", CRect(142, 30, 234, 44)},
        {kCombinedWithTags, "Combined With Tags", CRect(14, 46, 110, 60)},
        {kUpdateEffectiveRsf, "Update Regions Effective RSF", CRect(114, 46, 234, 60)},
        {kCreateTagProfile, "Create Profile from Tags", CRect(14, 62, 110, 76)},
        {kFillRegions, "Regions", CRect(14, 236, 56, 250)},
        {kFillComps, "Comps", CRect(60, 236, 102, 250)},
        {kFillAll, "All", CRect(106, 236, 140, 250)},
        {kClear, "Clear", CRect(144, 236, 184, 250)},
        {kStDev, "St Dev", CRect(188, 236, 231, 250)},
        {kRatioRegion, "Ratio Region", CRect(14, 254, 72, 268)},
        {kRatioComp, "Ratio Comp", CRect(76, 254, 134, 268)},
        {kRatioAll, "Ratio All", CRect(138, 254, 186, 268)},
        {kSumTagRegions, "Sum Tag Regions", CRect(14, 272, 88, 286)},
        {kSumTagComps, "Sum Tag Comps", CRect(92, 272, 162, 286)},
        {kSumTagAll, "Sum Tag All", CRect(166, 272, 231, 286)},
        {kAreaReport, "Area Report", CRect(14, 292, 72, 306)},
        {kHeightReport, "Height Report", CRect(76, 292, 140, 306)},
        {kTagDefinedReport, "Tag Defined Report", CRect(144, 292, 231, 306)},
    };
    for (const ButtonSpec& b : buttons)
        AddButton(b.id, b.text, 0, b.rect);
    AddEdit(kScale, CRect(190, 254, 231, 268), qx::kStyleNumber);
    AddCheckBox(kUseAreaThreshold, "Use Area Threshold", CRect(14, 314, 100, 326));
    AddEdit(kAreaThreshold, CRect(104, 313, 150, 327));
    AddButton(kSetTags, "Set TAGs", 0, CRect(166, 313, 231, 327));

    OnClicked(kRegions, [this] { OpenReport(CFullReportView::KIND_REGIONS); });
    OnClicked(kComps, [this] { OpenReport(CFullReportView::KIND_COMPONENTS); });
    OnClicked(kRegionsAndComps, [this] { OpenReport(CFullReportView::KIND_BOTH); });
    OnClicked(kCombinedWithTags, [this] { OpenReport(CFullReportView::KIND_TAGS); });
    // This box is stored in the settings at once. The config file and review boxes are stored when
    // a standard report is opened, and until then RefreshLists would reset them to the settings.
    OnClicked(kUseProfileFormat, [this] {
        UpdateData(true);
        if (CReportSettings* settings = GetReportSettings())
            settings->m_report_use_profile_format = m_use_profile_format;
    });
    OnClicked(kUpdateEffectiveRsf, [this] {
        CQuantRowCollector* rows = nullptr;
        // The question comes first, and a refusal skips the selection. Once Selection has
        // succeeded, m_host is known to be non-null.
        if (!qx::Desktop().Ask("For Active File VAMAS Block Selection:\n\n Update TAGGED Regions RSF with Effective "
                               "RSF from Components?") ||
            !Selection(rows))
            return;
        CCustomReport::UpdateTaggedRegionRSFs(*rows);
        m_host->SetActiveDocumentModified();
    });
    OnClicked(kCreateTagProfile, [this] {
        if (m_host == nullptr)
            return;
        // Tags are handled by the report view's static function; afterwards the spectrum view is
        // repainted.
        CFullReportView::CreateTagProfile(CONCENTRATION);
        m_host->RepaintActiveSpectrumView();
    });
    // The fill, ratio and tag sum buttons share one numbering: 1 for regions, 2 for components and
    // 0 for both.
    OnClicked(kFillRegions, [this] { FillNames(1); });
    OnClicked(kFillComps, [this] { FillNames(2); });
    OnClicked(kFillAll, [this] { FillNames(0); });
    OnClicked(kClear, [this] {
        if (!qx::Desktop().Ask("Clear all entries in the Name/Formula Table?"))
            return;
        // Emptying the table goes through CommitTable, so the active file's stored table is
        // emptied as well.
        m_table = {};
        CommitTable();
    });
    OnClicked(kStDev, [this] {
        CQuantRowCollector* rows = nullptr;
        m_table = {};
        if (!Selection(rows))
            return;
        std::string warning;
        CCustomReport::BuildStDevTable(*rows, m_table, warning);
        // A warning does not stop the action: the table as built is still committed.
        if (!warning.empty())
            Tell(warning);
        CommitTable();
    });
    OnClicked(kRatioRegion, [this] { Ratio(1); });
    OnClicked(kRatioComp, [this] { Ratio(2); });
    OnClicked(kRatioAll, [this] { Ratio(0); });
    OnClicked(kSumTagRegions, [this] { TagSums(1); });
    OnClicked(kSumTagComps, [this] { TagSums(2); });
    OnClicked(kSumTagAll, [this] { TagSums(0); });
    OnClicked(kAreaReport, [this] { OnAreaReport(); });
    OnClicked(kHeightReport, [this] { ComputeCustomReport(CCustomReport::MODE_HEIGHT, 0.0); });
    OnClicked(kTagDefinedReport, [this] { ComputeCustomReport(CCustomReport::MODE_TAG, 0.0); });
    // Reads the box straight away so the shared flag is current when the area report is asked for;
    // without a window there is nothing to read.
    OnClicked(kUseAreaThreshold, [this] {
        if (HasWindow())
            UpdateData(true);
    });
    OnClicked(kSetTags, [this] { OnSetTags(); });
}

CReportSpecPage::~CReportSpecPage() = default;

// Moves values between controls and members in both directions. The scale must lie in 0 to 1000000
// and the threshold in 0 to 100. The threshold and its box go to static members, so a change here
// holds for later pages too.
void CReportSpecPage::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Check(dx, kUseConfigFile, m_use_config_file);
    qx::DDX_Check(dx, kUseProfileFormat, m_use_profile_format);
    qx::DDX_Text(dx, kScale, m_scale);
    qx::DDV_MinMaxInt(dx, m_scale, 0, 1000000);
    qx::DDX_Check(dx, kReviewReport, m_review_report);
    qx::DDX_Text(dx, kAreaThreshold, s_area_threshold);
    qx::DDV_MinMaxDouble(dx, s_area_threshold, 0.0, 100.0);
    qx::DDX_Check(dx, kUseAreaThreshold, s_use_area_threshold);
}

bool CReportSpecPage::OnInitDialog()
{
    const bool result = CPropertyPage::OnInitDialog();
    // Control and its list are tested before use here and throughout the page, so a missing list
    // is skipped.
    if (qx::CDialogControl* names = Control(kItemNames); names && names->list) {
        names->list->virtual_rows = true;
        names->list->InsertColumn(0, "Quantification Item Names", qx::ListAlign::Left, 300);
        // The row is checked because the names can change before the list has been given its new
        // count; an outdated row draws as empty text.
        names->list->on_get_text = [this](int row, int column) {
            return row >= 0 && row < static_cast<int>(m_item_names.size())
                       ? ListText(m_item_names[static_cast<std::size_t>(row)], row, column)
                       : std::string();
        };
    }
    if (qx::CDialogControl* table = Control(kTable); table && table->list) {
        table->list->virtual_rows = true;
        table->list->InsertColumn(0, "Names", qx::ListAlign::Left, 80);
        table->list->InsertColumn(1, "Formula", qx::ListAlign::Left, 240);
        table->list->on_get_text = [this](int row, int column) {
            // Both vectors are checked, since a row needs a name and a formula to be drawn.
            if (row < 0 || row >= static_cast<int>(m_table.names.size()) ||
                row >= static_cast<int>(m_table.formulas.size()))
                return std::string();
            const std::size_t r = static_cast<std::size_t>(row);
            return ListText(column == 1 ? m_table.formulas[r] : m_table.names[r], row, column);
        };
        // A right press on a row opens its entry editor.
        table->list->on_mouse = [this](const qx::ListMouseEvent& event) {
            // A press outside the rows or columns has a negative index and is ignored.
            if (event.kind == qx::ListMouse::RightDown && event.hit.row >= 0 && event.hit.column >= 0)
                EditEntry(event.hit.row);
        };
        table->list->on_column_click = [this](int column) { OnTableColumnClick(column); };
    }
    // The columns keep their shares as the lists grow with the sheet.
    for (const int id : {kItemNames, kTable})
        if (qx::CDialogControl* c = Control(id); c && c->list)
            c->list->on_client_resized = [this] { SizeColumns(); };
    // Sizes the columns once for the initial width; later changes arrive through
    // on_client_resized.
    SizeColumns();
    RefreshLists();
    return result;
}

// The active file or its selection may have changed while another page was in front, so the lists
// are loaded again on return.
bool CReportSpecPage::OnSetActive()
{
    RefreshLists();
    return CPropertyPage::OnSetActive();
}

// Builds a new collector for the current selection and hands out a pointer to it; m_rows keeps
// ownership. Another call replaces the collector and leaves earlier pointers dangling. As
// CommitTable calls this too, a handler must finish with its `rows` before committing. On failure
// `rows` is left as it was.
bool CReportSpecPage::Selection(CQuantRowCollector*& rows)
{
    QuantSelection selection;
    if (m_host == nullptr || !m_host->GetActiveSelection(selection) || selection.file == nullptr)
        return false;
    // The selection is moved from here, so its file has to be checked before this line.
    m_rows = std::make_unique<CQuantRowCollector>(std::move(selection));
    rows = m_rows.get();
    return true;
}

// Brings settings, item names and table up to date. Without an active selection both lists keep
// their contents; a selection without a file clears the item names; one with a file reloads both,
// dropping table edits that were not committed.
void CReportSpecPage::RefreshLists()
{
    if (const CReportSettings* settings = GetReportSettings()) {
        m_use_config_file = settings->m_report_use_config_file;
        m_use_profile_format = settings->m_report_use_profile_format;
        m_review_report = settings->m_report_review;
    }
    QuantSelection selection;
    if (m_host != nullptr && m_host->GetActiveSelection(selection)) {
        if (selection.file == nullptr) {
            m_item_names.clear();
        } else {
            // The active file's table, even an empty one: never another file's.
            m_rows = std::make_unique<CQuantRowCollector>(std::move(selection));
            m_rows->GetQuantItemNames(5, m_item_names, nullptr);
            m_table = {};
            m_rows->GetFile()->GetReportSpec(m_table.names, m_table.formulas);
            // The file may return fewer formulas than names. Resizing restores the pairing: three
            // names with two formulas get an empty third formula.
            m_table.formulas.resize(m_table.names.size());
        }
    }
    // Sends the refreshed members to the controls, replacing what the user had entered there.
    if (HasWindow())
        UpdateData(false);
    ShowLists();
}

// Must follow changes to m_item_names or m_table: the lists learn their length from here, and the
// repaint makes them fetch the new texts.
void CReportSpecPage::ShowLists()
{
    if (qx::CDialogControl* names = Control(kItemNames); names && names->list) {
        names->list->SetItemCount(static_cast<int>(m_item_names.size()));
        names->list->Invalidate();
    }
    if (qx::CDialogControl* table = Control(kTable); table && table->list) {
        table->list->SetItemCount(static_cast<int>(m_table.names.size()));
        table->list->Invalidate();
    }
}

void CReportSpecPage::SizeColumns()
{
    if (qx::CDialogControl* names = Control(kItemNames); names && names->list) {
        const int width = names->list->GetClientSize().cx;
        // The names column takes four fifths of the width: 400 of 500 units.
        if (width > 0 && names->list->GetColumnCount() == 1)
            names->list->SetColumnWidth(0, width * 4 / 5);
    }
    if (qx::CDialogControl* table = Control(kTable); table && table->list) {
        const int width = table->list->GetClientSize().cx;
        if (width > 0 && table->list->GetColumnCount() == 2) {
            // At a width of 500 the table's columns become 100 and 300. The remaining fifth stays
            // free.
            table->list->SetColumnWidth(0, width / 5);
            table->list->SetColumnWidth(1, width * 3 / 5);
        }
    }
}

// A text of kMaxListText characters or more is replaced in the list by its position, for example
// "12 , 1" for the formula in row 12. The table itself keeps the full text.
std::string CReportSpecPage::ListText(const std::string& text, int row, int column)
{
    return text.size() < kMaxListText ? text : qx::Format("%d , %d", row, column);
}

// Writes the page's table into the active file and redraws. Without a selection the table is still
// shown but stored nowhere. It replaces m_rows through Selection, so handlers call it last.
void CReportSpecPage::CommitTable()
{
    CQuantRowCollector* rows = nullptr;
    if (Selection(rows)) {
        rows->GetFile()->SetReportSpec(m_table.names, m_table.formulas);
        m_host->SetActiveDocumentModified();
    }
    ShowLists();
}

void CReportSpecPage::Tell(const std::string& message)
{
    qx::Desktop().Message(message);
}

void CReportSpecPage::OpenReport(int kind)
{
    // The collector is not used further; the call serves as a check that there is a file to report
    // on.
    CQuantRowCollector* rows = nullptr;
    if (!Selection(rows))
        return;
    if (HasWindow())
        UpdateData(true);
    // The boxes go into the settings before the host opens the report, so the settings already
    // match the page at that point.
    if (CReportSettings* settings = GetReportSettings()) {
        settings->m_report_use_config_file = m_use_config_file;
        settings->m_report_review = m_review_report;
    }
    m_host->OpenQuantReport(kind);
}

// Gives each item a row whose formula is the item's own name, so "C 1s" gets the formula "C 1s".
// The user can then edit the formulas.
void CReportSpecPage::FillNames(int kind)
{
    m_table = {};
    CQuantRowCollector* rows = nullptr;
    if (!Selection(rows)) {
        // Without a selection the emptied table is shown, but the file's stored table is not
        // touched.
        ShowLists();
        return;
    }
    std::string warning;
    std::vector<std::string> names;
    rows->GetQuantItemNames(kind, names, &warning);
    if (!warning.empty())
        Tell(warning);
    m_table = {names, names};
    CommitTable();
}

void CReportSpecPage::Ratio(int kind)
{
    m_table = {};
    CQuantRowCollector* rows = nullptr;
    if (!Selection(rows))
        return;
    // Takes over the scale typed in the edit control; otherwise the ratio would use the previous
    // m_scale.
    if (HasWindow())
        UpdateData(true);
    s_last_scale = m_scale;
    // The selected row of the item list names the denominator. With no row selected it stays
    // empty, and the table builder receives it that way.
    std::string denominator;
    if (const qx::CDialogControl* names = Control(kItemNames); names && names->list) {
        const int row = names->list->GetNextSelected();
        if (row >= 0 && row < static_cast<int>(m_item_names.size()))
            denominator = m_item_names[static_cast<std::size_t>(row)];
    }
    std::string message, warning;
    // The builder reports on two channels, a warning and a message. Both are shown when filled,
    // and neither keeps the resulting table from being committed.
    CCustomReport::BuildRatioTable(*rows, kind, m_scale, denominator, m_table, message, warning);
    if (!warning.empty())
        Tell(warning);
    if (!message.empty())
        Tell(message);
    CommitTable();
}

void CReportSpecPage::TagSums(int kind)
{
    m_table = {};
    CQuantRowCollector* rows = nullptr;
    if (!Selection(rows))
        return;
    std::vector<std::string> ignored;
    std::string warning;
    // The names are thrown away; the call is made for its warning, which the user sees before the
    // sums are built.
    rows->GetQuantItemNames(1, ignored, &warning);
    if (!warning.empty())
        Tell(warning);
    CCustomReport::BuildTagSumFormulas(*rows, kind, m_table);
    CommitTable();
}

// Without the threshold this is a plain area report. With it, the selected blocks are first
// searched for regions lacking error bars, and the report is computed only when none is found.
void CReportSpecPage::OnAreaReport()
{
    if (HasWindow())
        UpdateData(true);
    if (!s_use_area_threshold) {
        ComputeCustomReport(CCustomReport::MODE_AREA, 0.0);
        return;
    }
    CQuantRowCollector* rows = nullptr;
    if (!Selection(rows))
        return;
    for (const QuantSelectionLine& line : rows->GetSelection().lines)
        for (const QuantSelectionCell& cell : line.cells) {
            const CVamasBlock* block = rows->GetFile()->GetBlock(cell.block);
            // A cell whose block is null is passed over, and a block without regions has nothing
            // to check.
            for (int i = 0; block != nullptr && i < block->GetNumberOfRegions(); ++i) {
                double area_sd = 0.0, position_sd = 0.0, fwhm_sd = 0.0;
                block->GetRegion(i)->GetParameterErrors(area_sd, position_sd, fwhm_sd);
                // An area deviation of exactly 0 is taken as "no error bars". The first such
                // region ends the whole action, so the message appears once.
                if (area_sd == 0.0) {
                    Tell("Threshold for Regions has been enabled.\n\n Not all selected VAMAS blocks include regions "
                         "with error bars.\nPlease use Browser Operations Dialog Window to calculate error bars for "
                         "regions used in the profile.");
                    return;
                }
            }
        }
    ComputeCustomReport(CCustomReport::MODE_AREA_THRESHOLD, s_area_threshold);
}

// Shared end of the area, height and tag reports. The item names are fetched again first, so the
// computation uses those of the current selection and not those from the last refresh.
void CReportSpecPage::ComputeCustomReport(int mode, double threshold)
{
    CQuantRowCollector* rows = nullptr;
    if (!Selection(rows))
        return;
    rows->GetQuantItemNames(5, m_item_names, nullptr);
    std::string message;
    const bool computed = CCustomReport::ComputeCustomReport(*rows, m_table, m_item_names, mode, threshold, message);
    // Two results are kept apart: an empty message marks the document modified, while the return
    // value decides whether the report frame opens.
    if (!message.empty())
        Tell(message);
    else
        m_host->SetActiveDocumentModified();
    ShowLists();
    if (computed)
        m_host->OpenCustomReport();
}

// Edits copies of the row's texts, so cancelling changes nothing and skips the commit. Names and
// formulas are changed in pairs to keep the rows aligned.
void CReportSpecPage::EditEntry(int row)
{
    m_current_entry = row;
    if (row < 0 || row >= static_cast<int>(m_table.names.size()) || row >= static_cast<int>(m_table.formulas.size()))
        return;
    const std::size_t r = static_cast<std::size_t>(row);
    CReportEntryDlg dialog;
    dialog.m_name = m_table.names[r];
    dialog.m_formula = m_table.formulas[r];
    switch (dialog.DoModal()) {
    case qx::IDOK:
        m_table.names[r] = dialog.m_name;
        m_table.formulas[r] = dialog.m_formula;
        break;
    case CReportEntryDlg::kInsert:
        // Inserting at the row's own index puts the new row above it: inserting on B in A, B gives
        // A, new, B.
        m_table.names.insert(m_table.names.begin() + row, dialog.m_name);
        m_table.formulas.insert(m_table.formulas.begin() + row, dialog.m_formula);
        break;
    case CReportEntryDlg::kDelete:
        m_table.names.erase(m_table.names.begin() + row);
        m_table.formulas.erase(m_table.formulas.begin() + row);
        break;
    default:
        return;
    }
    CommitTable();
}

// The column headings act as buttons: "Names" appends a placeholder row to edit, "Formula" loads a
// definition file.
void CReportSpecPage::OnTableColumnClick(int column)
{
    if (column == 0) {
        m_table.names.emplace_back("New Entry");
        m_table.formulas.emplace_back("New Formula");
        m_current_entry = static_cast<int>(m_table.names.size()) - 1;
        CommitTable();
    } else if (column == 1) {
        LoadDefinitionFile();
    }
}

void CReportSpecPage::LoadDefinitionFile()
{
    // The shared browser mode is set before the dialog is constructed.
    CFileInfoBrowserDlg::FileBrowserMode() = 6;
    CFileInfoBrowserDlg dialog;
    if (dialog.DoModal() != CFileInfoBrowserDlg::kSelectId)
        return;
    std::vector<std::string> paths;
    dialog.GetSelectedFiles(paths);
    std::string text;
    // An unreadable file leaves the table as it was, because the text is read before any question
    // about clearing.
    if (paths.empty() || paths.front().empty() || !CReportDefinitionFile::ReadText(paths.front(), text))
        return;
    // Asked only when there are rows to lose; answering no adds the file's entries below them.
    if (!m_table.names.empty() && qx::Desktop().Ask("Clear Table before loading file?"))
        m_table = {};
    CReportDefinitionFile::AppendEntries(text, m_table);
    // Runs over the whole table, so macros among the rows already there also apply to the loaded
    // entries, and older rows with an empty formula are removed as well.
    CReportDefinitionFile::ExpandMacros(m_table);
    CommitTable();
}

void CReportSpecPage::OnSetTags()
{
    CQuantRowCollector* rows = nullptr;
    if (!Selection(rows))
        return;
    CSetTagDlg dialog;
    dialog.m_tag = s_last_tag;
    dialog.m_update_regions = s_last_update_regions;
    dialog.m_update_components = s_last_update_components;
    if (dialog.DoModal() != qx::IDOK)
        return;
    // The two choices are remembered as soon as the dialog is accepted, even if the question below
    // is refused. The tag is remembered only after it is confirmed.
    s_last_update_regions = dialog.m_update_regions;
    s_last_update_components = dialog.m_update_components;
    const bool regions = dialog.m_update_regions != 0, components = dialog.m_update_components != 0;
    if (!regions && !components)
        return;
    if (!qx::Desktop().Ask(CCustomReport::SetTagsQuestion(dialog.m_tag, regions, components)))
        return;
    // An empty entry becomes the tag "NoTag", which is both applied now and offered the next time.
    s_last_tag = dialog.m_tag.empty() ? std::string("NoTag") : dialog.m_tag;
    CCustomReport::SetTags(*rows, s_last_tag, regions, components);
    m_host->SetActiveDocumentModified();
    // The tags are changed in the file itself, so the document is marked modified and the spectrum
    // view repainted.
    m_host->RepaintActiveSpectrumView();
}
