// The Qt 6 desktop: message boxes, choosers, colour and font dialogs, the
// clipboard, images and SVG pictures, printing and print preview, the event
// loop of the interface thread, listening sockets, and the windows of
// dialogs, property sheets and the main window. The program's main function
// creates the QApplication and installs this desktop (CQtDesktopScope).
#pragma once

#include "platform/DesktopServices.h"

#include <QObject>

#include <map>

class QPagedPaintDevice;
class QWidget;

namespace qx {
class CView;
}

namespace qx::qt {

class CQtDesktop : public IDesktopServices {
public:
    CQtDesktop();
    ~CQtDesktop() override;

    MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                         MsgIcon icon) override;
    std::unique_ptr<IProgress> CreateProgress(const ProgressSpec& spec) override;
    std::unique_ptr<IProgress> CreateProgressDialog(const std::string& text, bool cancel = true) override;
    std::optional<std::vector<std::string>> ChooseOpenFiles(const FileDialogSpec& spec) override;
    std::optional<std::string> ChooseSaveFile(const FileDialogSpec& spec) override;
    std::optional<std::string> ChooseFolder(const std::string& title, const std::string& initial_dir) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    COLORREF GetSysColour(SysColour which) override;
    bool ChooseColour(COLORREF& colour, std::array<COLORREF, 16>& custom) override;
    bool ChooseFont(FontChoice& choice) override;
    bool SetClipboardText(const std::string& text) override;
    std::optional<std::string> GetClipboardText() override;
    bool SetClipboardImage(const CImageBuffer& image) override;
    bool SetClipboardPicture(const std::string& svg, const CImageBuffer* image) override;
    bool OpenWithDesktop(const std::string& path_or_url) override;
    std::unique_ptr<CDrawContext> CreateImageContext(CImageBuffer& image, double dpi = 96.0) override;
    std::unique_ptr<CDrawContext> CreateMeasureContext() override;
    std::unique_ptr<IPicture> CreatePicture(const PictureSpec& spec) override;
    bool SaveImage(const CImageBuffer& image, const std::string& path) override;
    std::optional<CImageBuffer> LoadImage(const std::string& path) override;
    bool DrawProgramLogo(CImageBuffer& image) override;
    bool PrintSetup() override;
    int Print(IPrintable& printable, const PrintRequest& request) override;
    void Post(std::function<void()> task) override;
    std::unique_ptr<IServerSocket> Listen(const ServerSpec& spec, AcceptHandler on_accept) override;
    IDialogHost* CreateDialogHost(CDialog& dialog) override;
    ISheetHost* CreateSheetHost(CPropertySheet& sheet) override;
    IMainWindowHost* CreateMainWindowHost(CMainWindow& window) override;

    // The window that owns new dialogs and boxes: the active window, or the main window.
    static QWidget* DialogParent();
    // Where view hosts register their widgets (progress bars are placed in them).
    static void RegisterViewWidget(const CView* view, QWidget* widget);
    static void UnregisterViewWidget(const CView* view);
    // The printer that print setup configures and print jobs use, made on
    // first use; null when the print module cannot be loaded (the user is told).
    QPagedPaintDevice* Printer();

private:
    QObject m_context;  // posted tasks run in its thread (the interface thread)
    std::unique_ptr<QPagedPaintDevice> m_printer;
    int m_wait_depth = 0;
};

// Installs a Qt desktop for its lifetime (a QApplication must exist).
class CQtDesktopScope {
public:
    CQtDesktopScope();
    ~CQtDesktopScope();
    CQtDesktopScope(const CQtDesktopScope&) = delete;
    CQtDesktopScope& operator=(const CQtDesktopScope&) = delete;
    CQtDesktop& operator*() { return m_desktop; }
    CQtDesktop* operator->() { return &m_desktop; }

private:
    CQtDesktop m_desktop;
    IDesktopServices* m_previous;
};

}  // namespace qx::qt
