// "File Comments": the file browser dialog. It lists a folder's files with
// their description columns and ends with a code that tells the opener what
// to do with the chosen files (convert, merge, combine, add to the active
// file, pick one settings file, apply a batch template); it acts on no file
// itself. The browser mode, set by the opener before the dialog is made,
// chooses the folder, the file patterns, the caption and the buttons.
#pragma once

#include "browser/dialogs/FileInfoList.h"
#include "browser/dialogs/FileInfoListing.h"
#include "platform/Dialog.h"

#include <functional>
#include <string>
#include <vector>

class CFileInfoBrowserDlg : public qx::CDialog, public CFileInfoListing {
public:
    enum : int {
        kIdd = 204,
        kListId = 1509,
        kFolderId = 1510,
        kBrowseId = 1511,
        kDefaultSettingsId = 1512,
        kMergeId = 1513,
        kApplyLeaveOpenId = 1514,
        kSelectId = 1515,
        kApplyCloseId = 1516,
        kCombineId = 1517,
        kAddToActiveId = 1518,
        kTffPrintId = 1758,
        kMergeVamasId = 1759,
        kTffSaveEmfId = 1760,
    };
    // End codes besides the button ids: a template picked in modes 7 and 14
    // ends with kApplyLeaveOpenId, in the others with kSelectId.
    enum : int {
        kEndApplyLeaveOpenPrint = 1000000,
        kEndApplyLeaveOpen = 1000001,
        kEndApplyClosePrint = 1000002,
        kEndApplyClose = 1000003,
        kEndApplyNoTarget = 1000004,
    };
    // At most this many names or subfolders are taken from one search.
    static constexpr size_t kMaxSearch = 10000;

    CFileInfoBrowserDlg();
    bool OnInitDialog() override;
    void DoDataExchange(qx::CDataExchange& dx) override;
    void OnDestroy() override;

    // The browser mode, kept for the life of the program; every opener sets it.
    static int& FileBrowserMode();

    // Results, valid after the dialog's window is gone.
    int GetSelectedFiles(std::vector<std::string>& paths) const;
    int GetSelectionNumbers(std::vector<int>& numbers) const;
    // The names as listed (relative to m_browse_folder), or those an Apply
    // Template search found.
    int GetListedFiles(std::vector<std::string>& names) const;
    bool GetMergeVamasFiles() const { return m_merge_vamas_files; }

    // Fills m_file_names with the files of `extension` in the subfolders of
    // the folder of `path`, one level deep, or two when one level finds
    // nothing; names are relative to that folder. Returns the count.
    int FindTemplateTargetsInSubfolders(const std::string& path, const std::string& extension);
    // Sorts the chosen files by ascending selection number, restoring the
    // order of the clicks; equal numbers keep row order (a stable sort, the
    // order a neighbour-swapping bubble sort gives). Lists of different
    // lengths stay as they are.
    static void SortBySelectionNumbers(std::vector<std::string>& paths, std::vector<int>& numbers);
    // The mode a file of this extension (without the dot, any case) browses.
    static int ModeForExtension(const std::string& extension);

    std::string m_folder_text;
    std::vector<std::string> m_result_paths;
    std::vector<int> m_selection_numbers;
    std::string m_template_file;
    int m_column_divisor = 4;
    bool m_tff_print = false;
    bool m_merge_vamas_files = false;
    bool m_tff_save_emf = true;
    CFileInfoList m_numbers;  // click numbering of the rows
    // "Default Settings ...": the conversion settings dialog of the opener's
    // input filter; the button is disabled without one.
    std::function<void()> m_default_settings;

private:
    void FillListControl();
    void OnBrowse();
    void OnSelect();
    void OnApplyTemplate(bool close_files);
    // The paths of the selected rows that have a listed name.
    std::vector<std::string> SelectedPaths();
    std::string PathOf(const std::string& name) const;
    void SetModeLayout(int mode);
};
