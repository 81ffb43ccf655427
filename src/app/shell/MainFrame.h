// The program's main window: the multiple-document frame with its nine tool
// bars, the status bar (the active file name in pane 104), the menus (the
// frame's own while no document is open, the document menu otherwise), the
// accelerator table, the active-view lookups every command starts from and
// the frame's own commands (tool-bar toggles, display shortcuts).
//
// Definitions: MainFrame.cpp (creation, lookups, status pane),
// MainFrameMenus.cpp (menus and accelerators), MainFrameCommands.cpp (the
// frame's commands), MainFrameTables.cpp (command texts and tool bars).
#pragma once

#include "app/shell/QuantLink.h"
#include "app/shell/ViewSheetsLink.h"
#include "platform/CommandUI.h"
#include "platform/MainWindow.h"

#include <memory>
#include <string>
#include <vector>

class CQuantifyDlg;
class CQuorXPSDoc;

namespace qx {
class CDocument;
class CView;
}

class CMainFrame : public qx::CMainWindow {
public:
    struct CommandText {
        int id;
        const char* text;  // "prompt\ntip"
    };
    // Command numbers of the bars and panes.
    enum : int {
        kMainToolBar = 59392,
        kStatusBar = 59393,
        kLargeMainToolBar = 33146,
        kOptionsBar = 32777,
        kLargeOptionsBar = 33147,
        kSimsBar = 32876,
        kLargeSimsBar = 33148,
        kSmallShortcutBar = 33091,
        kShortcutBar = 33004,
        kProcessingShortcutBar = 33031,
        kFilePane = 104,
        kFirstRecentFile = 57616,
    };

    CMainFrame();
    ~CMainFrame() override;

    // The tables.
    static const std::vector<CommandText>& CommandTexts();
    static const std::vector<int>& ToolBarButtons(int resource);
    // Menu 128, shown while no document is open, and the document menu 129.
    static std::vector<qx::MenuItem> FrameMenu(const std::vector<std::string>& recent_files);
    static std::vector<qx::MenuItem> DocumentMenu(const std::vector<std::string>& recent_files);
    static std::vector<qx::Accelerator> AcceleratorTable();
    // Every command of the menus, tool bars and accelerators.
    static std::vector<int> AllCommandIds();

    // The recent-file list shown in the File menu.
    void SetRecentFiles(std::vector<std::string> paths);
    const std::vector<std::string>& GetRecentFiles() const { return m_recent_files; }
    // Shows the document menu while a document is open, the frame's otherwise.
    void SyncMenu();
    bool IsDocumentMenuShown() const { return m_document_menu; }

    // ---- Active-view lookups: null when there is no such view.
    // The spectrum view of a frame's pane: itself, or the other pane of a browser's frame.
    qx::CView* GetSpectrumViewOf(qx::CView* view) const;
    qx::CView* GetActiveSpectrumView() const;
    qx::CView* GetActiveBrowserView() const;
    CQuorXPSDoc* GetActiveVamasDocument() const;
    // A pane of a VAMAS window became active: a view of another document
    // than the last one sets the document-changed flag.
    void NoteActivation(qx::CView* view);
    CViewSheetsLink& ViewSheets() { return m_sheets; }

    // ---- Modeless sheets (MainFrameSheets.cpp).
    // Opens the quantification sheet, or restores and raises the open one;
    // 0, or -1 when its window could not be made.
    int OpenQuantificationSheet();
    // The open quantification sheet; null when none.
    CQuantifyDlg* GetQuantificationSheet() const { return m_quantify.get(); }
    void UpdateQuantificationSheet();
    // Closes the open sheets (the frame is going away).
    void CloseSheets();

    qx::CDocument* m_last_active_document = nullptr;
    qx::CView* m_last_active_view = nullptr;
    int m_document_changed = 0;

private:
    bool OnCreate() override;
    void DeclareBars();
    void AddFrameCommands();
    void ToggleBar(int id, bool* flag);
    void OpenNewWindow();
    void RebuildMenu();
    void UpdateFilePane(qx::CCmdUI& ui);
    void AddSheetCommands();
    void AddSettingsCommands();
    // Commands on all open files (MainFrameAllFiles.cpp).
    void AddAllFilesCommands();
    // The display defaults into every open file, when a spectrum view is active.
    void ApplyDefaultsToOpenFiles();

    std::vector<std::string> m_recent_files;
    bool m_document_menu = false;
    std::vector<std::string> m_window_titles;
    CViewSheetsLink m_sheets{*this};
    CQuantLink m_quant_link{*this};
    std::unique_ptr<CQuantifyDlg> m_quantify;
    // Sheets closed by the user, deleted once their window code has returned.
    std::vector<std::unique_ptr<CQuantifyDlg>> m_closed_quantify;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);  // for tasks posted by the frame
};
