/*
 * Lists the files of a folder and returns the chosen paths, with a shared mode number deciding the
 * caption, the visible buttons and the files listed. The mode has to be set before the dialog
 * opens, because OnInitDialog reads it to arrange the controls and fill the list. OnBrowse
 * switches folder and mode, OnSelect and OnApplyTemplate record a template file, and the remaining
 * end buttons just return their ids. The selection lives in the list control, so OnDestroy copies
 * the paths and their selection numbers into result members, which the getters hand out
 * afterwards.
 */
#include "browser/dialogs/FileInfoBrowserDlg.h"

#include "platform/DataExchange.h"
#include "platform/DesktopServices.h"
#include "platform/FileFilter.h"
#include "platform/FolderListing.h"
#include "platform/StringUtil.h"
#include "settings/ImportSettings.h"

#include <algorithm>

namespace {
// The check states kept between openings.
bool g_tff_print = false;
bool g_merge_vamas_files = false;
bool g_tff_save_emf = true;

constexpr int kFileBrowserListMinWidth = 600;  // pixels
constexpr const char* kFileBrowserTemplateMessage = "Please select one file as a Template.";

// A file in the root keeps the slash: "/a.vms" gives "/", "/data/a.vms" gives "/data", and a bare
// "a.vms" gives an empty string.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string ExtensionOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder name, so "/run.1/data" has no extension. The
    // case is kept, and callers lower it where it matters.
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    // The test avoids a double slash when the folder is the root that FolderOf returns as "/".
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The names of `folder` (plain files, or subfolders with `directories`)
// matching `pattern`, at most `limit`, in the order listed.
std::vector<std::string> Search(const std::string& folder, const std::string& pattern, bool directories,
                                size_t limit)
{
    std::vector<std::string> names;
    for (const qx::CFolderEntry& entry : qx::ListFolder(folder)) {
        if (names.size() >= limit)
            break;
        // "." and ".." are left out because a subfolder search would otherwise go through the
        // folder itself and its parent.
        if (entry.directory != directories || entry.name == "." || entry.name == "..")
            continue;
        if (qx::MatchesPattern(entry.name, pattern))
            names.push_back(entry.name);
    }
    return names;
}

qx::FileDialogSpec OneFileSpec(const char* title)
{
    qx::FileDialogSpec spec;
    spec.title = title;
    spec.filter = "All Files (*.*)|*.*||";
    spec.default_ext = "txt";
    return spec;
}
}  // namespace

// The reference to the static lets callers assign the mode. All instances share it and it outlasts
// each dialog, so a mode set by OnBrowse is still there at the next opening.
int& CFileInfoBrowserDlg::FileBrowserMode()
{
    static int mode = 0;
    return mode;
}

int CFileInfoBrowserDlg::ModeForExtension(const std::string& extension)
{
    const std::string ext = qx::ToLower(extension);
    if (ext == "vms")
        return 1;
    if (ext == "pxt")
        return 3;
    if (ext == "txt")
        return 4;
    if (ext == "pzr")
        return 2;
    if (ext == "spe" || ext == "ang" || ext == "pro")
        return 0;
    // An unknown or missing extension falls into the merge mode, one of the two for which
    // SetModeLayout shows the caption "Merge Files by Order of Selection".
    return 9;
}

CFileInfoBrowserDlg::CFileInfoBrowserDlg() : CDialog(kIdd, "File Comments", {436, 219})
{
    // The check states start from what the last closed dialog left in the file-level variables;
    // OnDestroy writes them back.
    m_tff_print = g_tff_print;
    m_merge_vamas_files = g_merge_vamas_files;
    m_tff_save_emf = g_tff_save_emf;

    BeginRow();
    AddEdit(kFolderId, {}, qx::kStyleReadOnly);
    AddButton(kBrowseId, "Browse ...");
    EndRow();
    AddList(kListId, {}, qx::kStyleOwnerData | qx::kStyleShowSelAlways);
    BeginRow();
    AddButton(qx::IDOK, "Convert", qx::kStyleDefault);
    AddButton(kMergeId, "Merge");
    AddButton(kCombineId, "Combine Files");
    AddButton(kAddToActiveId, "Add to Active File");
    AddButton(kDefaultSettingsId, "Default Settings ...");
    AddButton(qx::IDCANCEL, "Cancel");
    EndRow();
    BeginRow();
    AddButton(kApplyLeaveOpenId, "Apply Template - Leave VAMAS Files Open", qx::kStyleHidden);
    AddButton(kApplyCloseId, "Apply Template - Close VAMAS Files", qx::kStyleHidden);
    AddButton(kSelectId, "Select", qx::kStyleHidden);
    EndRow();
    BeginRow();
    AddCheckBox(kTffPrintId, "TFF Print");
    AddCheckBox(kMergeVamasId, "Merge VAMAS Files");
    AddCheckBox(kTffSaveEmfId, "TFF Save EMF");
    EndRow();

    qx::CListCtrl& list = List(kListId);
    // A virtual list holds no text of its own and asks on_get_text for the cells it draws, so a
    // change of the underlying data needs a new item count and a repaint, as FillListControl does.
    list.virtual_rows = true;
    list.on_get_text = [this](int row, int column) { return DisplayText(GetCellText(row, column)); };
    // The numbering gets the focused row and the full selection at each change, since the order of
    // selection cannot be worked out from the selected rows later.
    list.on_selection_changed = [this] {
        qx::CListCtrl& l = List(kListId);
        m_numbers.OnClick(l.GetFocusedRow(), l.GetSelectedRows());
    };

    OnClicked(kBrowseId, [this] { OnBrowse(); });
    OnClicked(kDefaultSettingsId, [this] {
        if (m_default_settings)
            m_default_settings();
    });
    // These end at once, without storing the controls.
    for (int id : {kMergeId, kCombineId, kAddToActiveId})
        OnClicked(id, [this, id] { EndDialog(id); });
    OnClicked(kSelectId, [this] { OnSelect(); });
    OnClicked(kApplyLeaveOpenId, [this] { OnApplyTemplate(false); });
    OnClicked(kApplyCloseId, [this] { OnApplyTemplate(true); });
}

// Works from the state that OnInitDialog prepares, with the check boxes hidden and the divisor at
// 4, and changes only what the mode needs. It must run before FillListControl, which takes the
// column width from the divisor.
void CFileInfoBrowserDlg::SetModeLayout(int mode)
{
    struct Layout {
        int mode;
        const char* caption;
        int divisor;
    };
    static constexpr Layout kPick[] = {
        {6, "Select the Custom Report Definition File", 4}, {7, "Select the Page Layout TFF File", 4},
        {8, "Select the Quant Table File", 1},              {12, "Select Library File", 4},
        {13, "Select Lineshape Library File", 4},           {14, "Select TFF File from QuorXPS.TFD", 4},
    };
    const auto hide_browse_buttons = [this] {
        // The ids come from different enums, so int{} brings them to the one type the initializer
        // list needs.
        for (const int id : {int{kBrowseId}, int{kMergeId}, int{kCombineId}, int{qx::IDOK}, int{kDefaultSettingsId},
                             int{kAddToActiveId}})
            ShowControl(id, false);
    };
    if (mode == 9 || mode == 10) {
        SetCaption("Merge Files by Order of Selection");
        ShowControl(qx::IDOK, false);
        m_column_divisor = 1;
        return;
    }
    if (mode == 5) {
        SetCaption("Select Batch Processing Template File");
        hide_browse_buttons();
        // Batch processing is the one mode that shows the three check boxes and the two Apply
        // buttons.
        for (const int id : {kApplyLeaveOpenId, kApplyCloseId, kSelectId, kTffPrintId, kMergeVamasId, kTffSaveEmfId})
            ShowControl(id, true);
        return;
    }
    for (const Layout& pick : kPick) {
        if (pick.mode != mode)
            continue;
        SetCaption(pick.caption);
        hide_browse_buttons();
        ShowControl(kSelectId, true);
        m_column_divisor = pick.divisor;
        return;
    }
    // Modes without a branch of their own, such as 1 to 4, keep the caption given in the
    // constructor, which is the same text.
    if (mode == 0)
        SetCaption("File Comments");
}

bool CFileInfoBrowserDlg::OnInitDialog()
{
    m_column_divisor = 4;
    for (const int id : {kTffPrintId, kMergeVamasId, kTffSaveEmfId})
        ShowControl(id, false);
    EnableControl(kDefaultSettingsId, static_cast<bool>(m_default_settings));
    const int mode = FileBrowserMode();
    SetModeLayout(mode);
    FillFileList(mode);
    m_folder_text = m_browse_folder;
    FillListControl();
    CDialog::OnInitDialog();
    GotoDlgCtrl(kListId);  // the list, not the read-only folder line, takes the focus
    // By the Win32 convention, false says that the focus has already been set; true would let the
    // dialog move it to its default control.
    return false;
}

void CFileInfoBrowserDlg::FillListControl()
{
    static const char* const kTitles[] = {"File", "Area", "Regions", "File", "Plate"};
    qx::CListCtrl& list = List(kListId);
    // Emptying the list first drops the old rows and selection, so that a row selected in the
    // previous folder does not carry over to another file in the new one.
    list.SetItemCount(0);
    list.ClearSelection();
    // The list may not have its final size before the window is shown: at
    // least the width the template gives it.
    const int width = CFileInfoList::ColumnWidth(std::max(list.GetClientSize().cx, kFileBrowserListMinWidth), m_column_divisor);
    // OnBrowse fills the list again, so the columns are inserted only the first time and keep the
    // width worked out then.
    if (list.GetColumnCount() == 0)
        for (int c = 0; c < 5; ++c)
            list.InsertColumn(c, kTitles[c], qx::ListAlign::Centre, width);
    const int rows = GetRowCount();
    list.SetItemCount(rows);
    // The numbering gets the same row count as the list because OnDestroy looks numbers up by row.
    m_numbers.Fill(rows);
    list.Invalidate();
}

void CFileInfoBrowserDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kFolderId, m_folder_text);
    qx::DDX_Check(dx, kTffPrintId, m_tff_print);
    qx::DDX_Check(dx, kMergeVamasId, m_merge_vamas_files);
    qx::DDX_Check(dx, kTffSaveEmfId, m_tff_save_emf);
}

// Names are relative to m_browse_folder, so the two must change together. A name may itself
// contain subfolders, as those found by FindTemplateTargetsInSubfolders do.
std::string CFileInfoBrowserDlg::PathOf(const std::string& name) const { return Join(m_browse_folder, name); }

std::vector<std::string> CFileInfoBrowserDlg::SelectedPaths()
{
    std::vector<std::string> paths;
    // Rows past the end of m_file_names and rows with an empty name yield no path, so the result
    // can be shorter than the selection.
    for (int row : List(kListId).GetSelectedRows())
        if (row >= 0 && static_cast<size_t>(row) < m_file_names.size() && !m_file_names[static_cast<size_t>(row)].empty())
            paths.push_back(PathOf(m_file_names[static_cast<size_t>(row)]));
    return paths;
}

void CFileInfoBrowserDlg::OnBrowse()
{
    qx::FileDialogSpec spec = OneFileSpec("Select Type of File to View Comments.");
    spec.initial_dir = m_browse_folder;
    const auto chosen = qx::Desktop().ChooseOpenFiles(spec);
    // Cancelling leaves the mode, the folder and the list untouched.
    if (!chosen || chosen->empty())
        return;
    const std::string& path = chosen->front();
    // The mode is set before the folder is listed because it supplies the file patterns. Choosing
    // "/data/a.vms" gives mode 1, makes "/data" the default directory and lists that folder with
    // the patterns of mode 1.
    FileBrowserMode() = ModeForExtension(ExtensionOf(path));
    const std::string folder = FolderOf(path);
    if (!path.empty() && !folder.empty())
        if (CImportSettings* settings = GetImportSettings())
            settings->m_default_directory = folder;
    ListFolder(folder.empty() ? m_browse_folder : folder, ModePatterns(FileBrowserMode()));
    FillListControl();
    m_folder_text = m_browse_folder;
    UpdateData(false);
}

void CFileInfoBrowserDlg::OnSelect()
{
    const std::vector<std::string> paths = SelectedPaths();
    // Exactly one file is required; with none or several selected the message appears and the
    // dialog stays open.
    if (paths.size() != 1) {
        qx::Desktop().Message(kFileBrowserTemplateMessage);
        return;
    }
    m_template_file = paths.front();
    const int mode = FileBrowserMode();
    // Modes 7 and 14, which pick a TFF file, end with the same code as "Apply Template - Leave
    // VAMAS Files Open"; the others end with the Select id.
    EndDialog(mode == 7 || mode == 14 ? kApplyLeaveOpenId : kSelectId);
}

void CFileInfoBrowserDlg::OnApplyTemplate(bool close_files)
{
    if (!HasWindow())
        return;
    const std::vector<std::string> paths = SelectedPaths();
    if (paths.size() != 1) {
        qx::Desktop().Message(kFileBrowserTemplateMessage);
        return;
    }
    // The template path is fixed before m_file_names and m_browse_folder are replaced below, since
    // both go into building it.
    m_template_file = paths.front();
    const auto chosen = qx::Desktop().ChooseOpenFiles(OneFileSpec("Convert and Process using Template File."));
    if (!chosen || chosen->empty()) {
        // Leave-open is cancelled with the target; close-files goes on with
        // no target, so the confirmation offers 0 files.
        if (!close_files) {
            EndDialog(kEndApplyNoTarget);
            return;
        }
        // With no names left, OnDestroy finds no rows to copy and the results come out empty.
        m_file_names.clear();
        // Storing the controls brings m_tff_print up to date before it picks the end code, and
        // lets OnDestroy keep the current check states.
        if (!UpdateData(true))
            return;
        EndDialog(m_tff_print ? kEndApplyClosePrint : kEndApplyClose);
        return;
    }
    const std::string& target = chosen->front();
    m_file_names.clear();
    const std::string extension = qx::ToLower(ExtensionOf(target));
    const std::string folder = FolderOf(target);
    if (folder.empty() || target.find('.') == std::string::npos)
        return;
    // The chosen file stands for its whole folder: picking "/data/run/a.VMS" searches "/data/run"
    // with the pattern "*.vms", up to kMaxSearch names.
    m_file_names = Search(folder, "*." + extension, false, kMaxSearch);
    std::stable_sort(m_file_names.begin(), m_file_names.end());
    if (m_file_names.empty())
        FindTemplateTargetsInSubfolders(target, extension);
    // The folder is switched so that PathOf builds target paths from the new names.
    m_browse_folder = folder;
    if (!UpdateData(true))
        return;
    if (close_files)
        EndDialog(m_tff_print ? kEndApplyClosePrint : kEndApplyClose);
    else
        EndDialog(m_tff_print ? kEndApplyLeaveOpenPrint : kEndApplyLeaveOpen);
}

// Looks for files one level below the folder of `path`, and two levels below only if the first
// level has none. Names are stored relative to that folder, such as "sub/a.vms" or
// "sub/inner/a.vms", and the count is returned.
int CFileInfoBrowserDlg::FindTemplateTargetsInSubfolders(const std::string& path, const std::string& extension)
{
    const std::string folder = FolderOf(path);
    const std::string pattern = "*." + extension;
    const std::vector<std::string> subfolders = Search(folder, "*", true, kMaxSearch);
    m_file_names.clear();
    const auto add_files = [&](const std::string& relative) {
        for (const std::string& name : Search(Join(folder, relative), pattern, false, kMaxSearch)) {
            // Each search has its own limit, so this test is what holds the total over all
            // subfolders to kMaxSearch.
            if (m_file_names.size() >= kMaxSearch)
                return;
            m_file_names.push_back(relative + "/" + name);
        }
    };
    for (const std::string& sub : subfolders)
        add_files(sub);
    if (m_file_names.empty())
        for (const std::string& sub : subfolders)
            for (const std::string& inner : Search(Join(folder, sub), "*", true, kMaxSearch))
                add_files(sub + "/" + inner);
    std::stable_sort(m_file_names.begin(), m_file_names.end());
    return static_cast<int>(m_file_names.size());
}

void CFileInfoBrowserDlg::OnDestroy()
{
    // The members change only when UpdateData(true) stores the controls, so a dialog that ends
    // without storing passes on its earlier states.
    g_tff_print = m_tff_print;
    g_merge_vamas_files = m_merge_vamas_files;
    g_tff_save_emf = m_tff_save_emf;
    m_result_paths.clear();
    m_selection_numbers.clear();
    qx::CListCtrl& list = List(kListId);
    const int mode = FileBrowserMode();
    // In modes 5 and 6 the result holds the listed rows whether selected or not; the other modes
    // take selected rows with a name.
    const bool every_row = mode == 5 || mode == 6;
    // OnApplyTemplate replaces the names without refilling the list, so the two lengths can
    // differ; the smaller one keeps the row valid for both.
    const int rows = std::min(list.GetItemCount(), static_cast<int>(m_file_names.size()));
    for (int row = 0; row < rows; ++row) {
        const std::string& name = m_file_names[static_cast<size_t>(row)];
        if (!every_row && (name.empty() || !list.IsSelected(row)))
            continue;
        m_result_paths.push_back(PathOf(name));
        // One number is added for each path, so the same index in both vectors means the same
        // file, as SortBySelectionNumbers requires.
        m_selection_numbers.push_back(m_numbers.GetSelectionNumber(row));
    }
}

// The paths are a snapshot taken in OnDestroy, so a call while the dialog is still open does not
// reflect the current selection.
int CFileInfoBrowserDlg::GetSelectedFiles(std::vector<std::string>& paths) const
{
    paths = m_result_paths;
    return static_cast<int>(paths.size());
}

int CFileInfoBrowserDlg::GetSelectionNumbers(std::vector<int>& numbers) const
{
    numbers = m_selection_numbers;
    return static_cast<int>(numbers.size());
}

// Returns names without m_browse_folder in front. After a template has been applied these are the
// target files, not the rows that were on show.
int CFileInfoBrowserDlg::GetListedFiles(std::vector<std::string>& names) const
{
    names = m_file_names;
    return static_cast<int>(names.size());
}

void CFileInfoBrowserDlg::SortBySelectionNumbers(std::vector<std::string>& paths, std::vector<int>& numbers)
{
    // Vectors of different length cannot be paired up, so both are left as they are.
    if (paths.size() != numbers.size())
        return;
    std::vector<size_t> order(paths.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorting indices lets one order be applied to both vectors: paths a, b, c with numbers 3, 1,
    // 2 become b, c, a with 1, 2, 3. The stable sort keeps files with equal numbers in their
    // earlier order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return numbers[a] < numbers[b]; });
    std::vector<std::string> sorted_paths;
    std::vector<int> sorted_numbers;
    for (size_t i : order) {
        // Each index occurs once in the order, so no path is read again after it has been moved
        // from.
        sorted_paths.push_back(std::move(paths[i]));
        sorted_numbers.push_back(numbers[i]);
    }
    paths = std::move(sorted_paths);
    numbers = std::move(sorted_numbers);
}
