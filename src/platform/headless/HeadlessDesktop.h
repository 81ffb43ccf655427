// Scripted desktop for tests: records every box, chooser, dialog, clipboard
// and picture call with its exact texts and answers from queues that the
// test fills. Dialogs and property sheets run the scripts queued for them
// (see DialogDriver.h); tasks posted to the interface thread wait in a queue
// that modal runs (and RunPosted) execute; listening sockets accept
// in-memory clients (ConnectClient); drawing goes to recording contexts.
#pragma once

#include "platform/DesktopServices.h"
#include "platform/ImageBuffer.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/SheetDriver.h"
#include "platform/headless/HeadlessServer.h"
#include "platform/headless/RecordingDrawContext.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace qx {

struct DesktopCall {
    std::string kind;     // "MessageBox", "OpenFiles", "SaveFile", "Folder", "ProgressCreate",
                          // "ProgressRange", "ProgressPos", "ProgressStep", "ProgressStepIt", "ProgressText",
                          // "ProgressDialog" (text, b: with Cancel),
                          // "ProgressDestroy", "WaitCursorBegin", "WaitCursorEnd", "Dialog", "Sheet",
                          // "DialogForcedClose", "Colour", "Font", "ClipboardText", "ClipboardImage",
                          // "ClipboardPicture", "Open", "Picture", "SaveImage", "Print", "PrintSetup",
                          // "Listen"
    std::string text;     // message text, dialog title or caption, path
    std::string caption;  // box caption, dialog filter
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    int a = 0;            // progress values, control id, template id, pages
    int b = 0;            // dialog result
    std::string folder{};  // the folder a file or folder chooser opens in
};

class CHeadlessDesktop : public IDesktopServices {
public:
    CHeadlessDesktop() = default;
    ~CHeadlessDesktop() override;

    MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                         MsgIcon icon) override;
    std::unique_ptr<IProgress> CreateProgress(const ProgressSpec& spec) override;
    std::unique_ptr<IProgress> CreateProgressDialog(const std::string& text, bool cancel = true) override;
    std::optional<std::vector<std::string>> ChooseOpenFiles(const FileDialogSpec& spec) override;
    std::optional<std::string> ChooseSaveFile(const FileDialogSpec& spec) override;
    std::optional<std::string> ChooseFolder(const std::string& title, const std::string& initial_dir) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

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
    bool PrintSetup() override;
    int Print(IPrintable& printable, const PrintRequest& request) override;
    void Post(std::function<void()> task) override;
    std::unique_ptr<IServerSocket> Listen(const ServerSpec& spec, AcceptHandler on_accept) override;
    IDialogHost* CreateDialogHost(CDialog& dialog) override;
    ISheetHost* CreateSheetHost(CPropertySheet& sheet) override;
    IMainWindowHost* CreateMainWindowHost(CMainWindow& window) override;

    // ---- Answers, taken in order. An empty queue answers a box with its
    // first button (Ok, Yes, Retry or Abort), cancels every chooser and every
    // colour and font dialog.
    void QueueAnswer(MsgAnswer answer);
    // The next box: `meanwhile` runs while it is shown (the person has not
    // answered yet), then it answers `answer`.
    void QueueAnswer(std::function<void()> meanwhile, MsgAnswer answer);
    void QueueOpenFiles(std::vector<std::string> paths);
    void QueueSaveFile(std::string path);
    void QueueFolder(std::string path);
    void QueueCancel();  // the next chooser is cancelled
    // The next colour dialog: OK with `colour`, custom colours changed to
    // `custom` when given (also on cancel, as the dialog keeps them).
    void QueueColour(std::optional<COLORREF> colour, std::optional<std::array<COLORREF, 16>> custom = {});
    void QueueFont(std::optional<FontChoice> choice);
    // Scripts for the next modal dialog and the next modal property sheet.
    void QueueDialog(std::function<void(CDialogDriver&)> script);
    void QueueSheet(std::function<void(CSheetDriver&)> script);
    // LoadImage answers with this image for `path`.
    void SetImageFile(const std::string& path, CImageBuffer image);
    // Whether OpenWithDesktop finds a program for what it opens (a machine
    // without a web browser answers false).
    void SetDesktopOpens(bool opens) { m_desktop_opens = opens; }
    // Declining user: unqueued boxes answer Cancel, else No (Ok when it is
    // the only button), and unscripted modal dialogs and sheets end with
    // Cancel instead of OK.
    void SetDeclineByDefault(bool decline) { m_decline = decline; }
    bool DeclinesByDefault() const { return m_decline; }
    // Called for every dialog and property sheet whose window opens, modal
    // or modeless, once it is initialised (for a modal run, before its script).
    void SetWindowObserver(std::function<void(CDialog*, CPropertySheet*)> observer)
    {
        m_window_observer = std::move(observer);
    }
    void NotifyWindowOpened(CDialog* dialog, CPropertySheet* sheet)
    {
        if (m_window_observer)
            m_window_observer(dialog, sheet);
    }

    // ---- What happened.
    std::vector<DesktopCall> Calls() const;
    // Texts of the message boxes shown, in order.
    std::vector<std::string> Messages() const;
    int WaitCursorDepth() const;
    // The user presses Cancel on the progress dialogs (IProgress::IsCancelled).
    void CancelProgress() { m_progress_cancelled = true; }
    bool ProgressCancelled() const { return m_progress_cancelled; }
    const std::optional<std::string>& ClipboardText() const { return m_clipboard_text; }
    const std::string& ClipboardPicture() const { return m_clipboard_svg; }
    const CImageBuffer& ClipboardImage() const { return m_clipboard_image; }
    // Pages of the last print job, each the calls drawn on it.
    const std::vector<std::vector<DrawCall>>& PrintedPages() const { return m_printed; }
    void Clear();

    // ---- The interface thread's queue.
    // Runs the tasks posted so far (and those they post); returns how many ran.
    int RunPosted();
    bool HasPosted() const;
    // Runs posted tasks until `done` holds or the time is up.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    // ---- Sockets: a client connects to the socket listening last; null when none listens.
    std::shared_ptr<CFakeClient> ConnectClient();
    // Ports held by another program: listening on them fails, as a bind would.
    std::vector<int> taken_ports;

    void Record(DesktopCall call);
    // The end of a modal run after its script: posted work (a worker's
    // progress and close) runs until the window ended or nothing is left to
    // do; an unscripted run is then accepted; a run still open is ended with
    // Cancel (recorded as "DialogForcedClose"), so a test never hangs.
    void FinishModal(const std::function<bool()>& ended, bool scripted, const std::function<void()>& accept,
                     const std::function<void()>& cancel, const std::string& caption, int id);
    std::function<void(CDialogDriver&)> TakeDialogScript();
    std::function<void(CSheetDriver&)> TakeSheetScript();

private:
    struct ChooserAnswer {
        bool cancel = false;
        std::vector<std::string> paths;
    };
    struct ColourAnswer {
        std::optional<COLORREF> colour;
        std::optional<std::array<COLORREF, 16>> custom;
    };
    std::optional<ChooserAnswer> NextChooserAnswer();
    bool RunOnePosted();

    mutable std::mutex m_mutex;
    std::atomic<bool> m_progress_cancelled{false};
    bool m_desktop_opens = true;
    std::vector<DesktopCall> m_calls;
    struct BoxAnswer {
        std::function<void()> meanwhile;
        MsgAnswer answer = MsgAnswer::Ok;
    };
    std::deque<BoxAnswer> m_answers;
    std::deque<ChooserAnswer> m_chooser_answers;
    std::deque<ColourAnswer> m_colour_answers;
    std::deque<std::optional<FontChoice>> m_font_answers;
    std::deque<std::function<void(CDialogDriver&)>> m_dialog_scripts;
    std::deque<std::function<void(CSheetDriver&)>> m_sheet_scripts;
    std::map<std::string, CImageBuffer> m_images;
    int m_wait_depth = 0;
    std::optional<std::string> m_clipboard_text;
    std::string m_clipboard_svg;
    CImageBuffer m_clipboard_image;
    std::vector<std::vector<DrawCall>> m_printed;

    mutable std::mutex m_post_mutex;
    std::condition_variable m_post_cv;
    std::deque<std::function<void()>> m_posted;

    CHeadlessServer* m_server = nullptr;
    std::atomic<bool> m_decline{false};
    std::function<void(CDialog*, CPropertySheet*)> m_window_observer;
};

// Installs a fresh headless desktop for its lifetime and restores the
// previous one afterwards.
class CHeadlessDesktopScope {
public:
    CHeadlessDesktopScope();
    ~CHeadlessDesktopScope();
    CHeadlessDesktopScope(const CHeadlessDesktopScope&) = delete;
    CHeadlessDesktopScope& operator=(const CHeadlessDesktopScope&) = delete;
    CHeadlessDesktop& operator*() { return m_desktop; }
    CHeadlessDesktop* operator->() { return &m_desktop; }

private:
    CHeadlessDesktop m_desktop;
    IDesktopServices* m_previous;
};

}  // namespace qx
