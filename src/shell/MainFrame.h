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

#include "shell/ProcessingLink.h"
#include "shell/CalculatorLink.h"
#include "shell/DataOpsLink.h"
#include "shell/MultivariateLink.h"
#include "shell/AnnotationLink.h"
#include "shell/CommandServerLink.h"
#include "shell/ElementLink.h"
#include "shell/ImageLink.h"
#include "images/ImageDisplay.h"
#include "shell/QuantLink.h"
#include "shell/SimsLink.h"
#include "shell/ReportLink.h"
#include "shell/RptLink.h"
#include "shell/ViewSheetsLink.h"
#include "platform/CommandUI.h"
#include "platform/MainWindow.h"

#include <memory>
#include <string>
#include <vector>

class CProcessingPrSh;
class CAnnotationPrSh;
class CBlockTransform;
class CElementPrSh;
class CDynamicSIMSPrSh;
class CImagePhSheet;
class CDataEditor;
class CQuantifyDlg;
class CQuorXPSDoc;
class CQuorXPSView;
class CReportSpecPage;

namespace qx {
class CDocument;
class CPropertyPage;
class CView;
}

class CMainFrame : public qx::CMainWindow {
public:
    // The id of the file pane.
    enum : int { kFilePane = 104 };

    CMainFrame();
    ~CMainFrame() override;

    // The tables.
    static const std::vector<int>& ToolBarButtons(int resource);
    // Menu 128, shown while no document is open, and the document menu 129.
    static std::vector<qx::MenuItem> FrameMenu(const std::vector<std::string>& recent_files);
    static std::vector<qx::MenuItem> DocumentMenu(const std::vector<std::string>& recent_files);
    // The menu of a report window: `kind` a quantification report view's
    // kind (CFullReportView::Kind), or kCustomReportMenu.
    static constexpr int kCustomReportMenu = -1;
    static std::vector<qx::MenuItem> ReportMenu(int kind);
    static std::vector<qx::Accelerator> AcceleratorTable();

    // The recent-file list shown in the File menu.
    void SetRecentFiles(std::vector<std::string> paths);
    const std::vector<std::string>& GetRecentFiles() const { return m_recent_files; }
    // Shows the menu of the active window: a report window's own, the
    // document menu while a document is open, the frame's otherwise.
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
    CImageLink& ImageLink() { return m_image_link; }

    // ---- Modeless sheets (MainFrameSheets.cpp).
    // Opens the quantification sheet, or restores and raises the open one;
    // 0, or -1 when its window could not be made.
    int OpenQuantificationSheet();
    // The open quantification sheet; null when none.
    CQuantifyDlg* GetQuantificationSheet() const { return m_quantify.get(); }
    // The open quantification sheet's Data Editor page while it is in front, else null.
    CDataEditor* GetActiveDataEditor() const;
    void UpdateQuantificationSheet();
    // Reloads the open quantification sheet's Report Spec. page from the
    // active browser and its file.
    void RefreshReportSpecPage();
    // Closes the open sheets (the frame is going away).
    void CloseSheets();
    // The dynamic SIMS sheet and the SIMS commands (MainFrameSims.cpp).
    int OpenDynamicSIMSSheet();
    void UpdateDynamicSIMSSheet();
    bool IsDynamicSIMSCalibrationActive() const;
    CDynamicSIMSPrSh* GetDynamicSIMSSheet() const { return m_dynamic_sims.get(); }
    void CloseDynamicSIMSSheet();

    // ---- The processing sheet (MainFrameProcessing.cpp).
    // Opens it, or restores and raises the open one; 0, or -1 when its window could not be made.
    int OpenProcessingSheet();
    // The open processing sheet; null when none.
    CProcessingPrSh* GetProcessingSheet() const { return m_processing.get(); }
    // Reloads its history page for the active block.
    void UpdateProcessingSheet();
    void CloseProcessingSheet();
    // ---- The annotation sheet (MainFrameAnnotations.cpp).
    // Opens it, or restores and raises the open one; 0, or -1 when its
    // window could not be made.
    int OpenAnnotationSheet();
    // The open annotation sheet; null when none.
    CAnnotationPrSh* GetAnnotationSheet() const { return m_annotation_sheet.get(); }
    void RefreshAnnotationSheet();
    void CloseAnnotationSheet();
    // ---- The element library sheet (MainFrameElements.cpp). Each call
    // does nothing (false, -1) while the sheet is closed.
    int OpenElementLibrarySheet();
    CElementPrSh* GetElementSheet() const { return m_element_sheet.get(); }
    bool IsElementTablePageActive() const;
    bool IsExactMassPageActive() const;
    // A position picked in the view, for the element table or the exact-mass page.
    void ScrollElementTable(double position, double value);
    void SelectExactMass(double mass, double abscissa);
    // True when no sheet is open or its table accepts the analysis source label.
    bool SetElementSheetSource(const std::string& label);
    int GetElementTableSelection(bool keep);
    void InvalidateElementSheet();
    // Unmarks the open element-library sheet's list line and repaints the list.
    void ClearElementLibrarySelection();
    // Rebuilds the library indexes; an empty species text clears the open sheet's lists.
    void UpdateElementLibrarySheet(const std::string& species, const CBlockTransform* transform);
    void CloseElementSheet();
    // The active block changed: the open sheet repainted, or cleared when its
    // library does not fit the block's analysis source.
    void RefreshElementSheetForActiveBlock();
    // ---- The image sheet (MainFrameImages.cpp).
    // Opens it, or restores and raises the open one; 0, or -1 when its window could not be made.
    int OpenImageProcessingSheet();
    CImagePhSheet* GetImageSheet() const { return m_image_sheet.get(); }
    // The view's read-out (text, x, y) for the open sheet's colour scales page.
    void UpdateImageProcessingSheet(const std::string& text, double x, double y);
    void CloseImageSheet();

    qx::CDocument* m_last_active_document = nullptr;
    qx::CView* m_last_active_view = nullptr;
    int m_document_changed = 0;

    // Listens for command-server clients when the parameter file sets a port.
    bool StartCommandServer();
    // Closes as the main window does, and then stops the command server.
    bool OnClose() override;
    // Applies a template file to the targets after asking; false when the
    // user declines (MainFrameBatch.cpp).
    bool RunBatch(const std::string& template_path, std::vector<std::string> targets, bool leave_open, bool merge);

    // A changed main element library is offered for saving before the documents.
    bool SaveAllModified() override;
    // Dropped files open as documents, each as a recent file would.
    void OnDropFiles(const std::vector<std::string>& paths) override;

    // Every key reaches the browser beside the active spectrum view and the
    // browsers of all VAMAS windows (they keep the Ctrl state); the key goes
    // on to its window.
    bool PreTranslateKey(int key, qx::Modifiers modifiers, bool down) override;

private:
    bool OnCreate() override;
    void DeclareBars();
    void AddFrameCommands();
    void ToggleBar(int id, bool* flag);
    void OpenNewWindow();
    void RebuildMenu();
    void UpdateFilePane(qx::CCmdUI& ui);
    void AddSheetCommands();
    void AddSimsCommands();
    void SplitIntoUnitMassSpectra();
    void MassBinsFromTimeBins();
    void EditIssInformation();
    void AddElementCommands();
    void AddSettingsCommands();
    void AddProcessingCommands();
    void AddDataOpsCommands();
    void AddMultivariateCommands();
    void AddCalculatorCommands();
    void AddReportCommands();
    void AddBatchCommands();
    void OnBatchProcess();
    qx::CPropertyPage* NewReportSpecPage();
    qx::CPropertyPage* NewRptReportPage();
    qx::CPropertyPage* NewDataEditorPage();
    void AddAnnotationCommands();
    // Commands on all open files (MainFrameAllFiles.cpp).
    void AddAllFilesCommands();
    // Printing, pictures and page layouts of every window (MainFrameAllFilesWindows.cpp).
    void AddAllWindowsCommands();
    int PrintAllWindows();
    int SaveEMFAllWindows();
    int LoadPageLayoutAllWindows();
    void AddImageCommands();
    // The commands on the active spectrum view (MainFrameViewCommands.cpp).
    void AddViewCommands();
    CQuorXPSView* ActiveQuorXPSView() const;
    // Option tile-format file 1 to 3: loaded and the selection shown one per
    // tile, or with Ctrl held in the browser, replaced by the page after asking.
    void ApplyTffOption(int option);
    // The active tile's blocks back to their raw data, without calibration or history.
    void ResetActiveTileProcessing();
    // The browser's copy of the selection; the new blocks become the selection, one per tile.
    void CopySelectionToNewColumn();
    // The display defaults into every open file, when a spectrum view is active.
    void ApplyDefaultsToOpenFiles();

    std::vector<std::string> m_recent_files;
    bool m_document_menu = false;
    int m_menu_kind = kNoMenu;  // the menu shown: kNoMenu, kFrameMenu, kDocumentMenu or a report menu
    static constexpr int kNoMenu = -100, kFrameMenu = -3, kDocumentMenu = -2;
    int ActiveMenuKind() const;
    CViewSheetsLink m_sheets{*this};
    CQuantLink m_quant_link{*this};
    CDataOpsLink m_dataops_link{*this};
    CCalculatorLink m_calculator_link{m_dataops_link};
    CReportLink m_report_link{*this};
    CRptLink m_rpt_link{*this, m_report_link};
    std::unique_ptr<CCommandServerLink> m_command_server_link;
    std::unique_ptr<CCommandServer> m_command_server;
    std::vector<std::unique_ptr<qx::CPropertyPage>> m_sheet_pages;  // outlive the sheets that show them
    CDataEditor* m_data_editor = nullptr;                            // the open sheet's, in m_sheet_pages
    CReportSpecPage* m_report_spec_page = nullptr;                   // likewise
    std::unique_ptr<CQuantifyDlg> m_quantify;
    // Sheets closed by the user, deleted once their window code has returned.
    std::vector<std::unique_ptr<CQuantifyDlg>> m_closed_quantify;
    CProcessingLink m_processing_link{*this};
    CMultivariateLink m_multivariate_link{*this, m_processing_link};
    std::unique_ptr<CProcessingPrSh> m_processing;
    std::vector<std::unique_ptr<CProcessingPrSh>> m_closed_processing;
    CAnnotationLink m_annotation_link{*this};
    std::unique_ptr<CAnnotationPrSh> m_annotation_sheet;
    std::vector<std::unique_ptr<CAnnotationPrSh>> m_closed_annotation_sheets;
    CElementLink m_element_link{*this};
    std::unique_ptr<CElementPrSh> m_element_sheet;
    std::vector<std::unique_ptr<CElementPrSh>> m_closed_element_sheets;
    CSimsLink m_sims_link{*this};
    std::unique_ptr<CDynamicSIMSPrSh> m_dynamic_sims;
    std::vector<std::unique_ptr<CDynamicSIMSPrSh>> m_closed_dynamic_sims;
    CImageLink m_image_link{*this};
    std::unique_ptr<CImagePhSheet> m_image_sheet;
    std::vector<std::unique_ptr<CImagePhSheet>> m_closed_image_sheets;
    CImageDisplay m_image_display;  // a palette picture of one image block
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);  // for tasks posted by the frame
};
