// What subsystem code asks of the desktop: message boxes and questions,
// progress indicators, file and folder choosers, the wait cursor, colour and
// font dialogs, the clipboard, opening documents and web pages, images and
// pictures, printing, the event loop of the interface thread, listening
// sockets, and the windows of dialogs, property sheets and the main window.
// The Qt backend shows them; the headless backend records them for tests.
#pragma once

#include "platform/Colour.h"
#include "platform/Geometry.h"
#include "platform/LogFont.h"
#include "platform/ServerSocket.h"
#include "platform/SysColours.h"
#include "platform/UserMessages.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qx {

struct FileDialogSpec {
    std::string title;
    std::string filter;        // "Name (*.ext)|*.ext|All (*.*)|*.*||"
    std::string default_name;  // file name offered
    std::string default_ext;   // extension appended where the user types none
    std::string initial_dir;
    bool multiple = false;     // open: several files may be chosen
};

// The font dialog's choice: the font (height in screen pixels, negative for
// the character height), its colour and effects.
struct FontChoice {
    LogFont font;
    COLORREF colour = RGB(0, 0, 0);
};

class CDialog;
class CDrawContext;
class CImageBuffer;
class CMainWindow;
class CPropertySheet;
class IDialogHost;
class IMainWindowHost;
class IPicture;
class IPrintable;
class ISheetHost;
struct PictureSpec;
struct PrintRequest;

class IDesktopServices {
public:
    virtual ~IDesktopServices() = default;

    virtual MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                                 MsgIcon icon) = 0;
    virtual std::unique_ptr<IProgress> CreateProgress(const ProgressSpec& spec) = 0;
    // A progress dialog over the main window: `text`, the bar and, when
    // `cancel`, a Cancel button (IProgress::IsCancelled). Default: a bare bar.
    virtual std::unique_ptr<IProgress> CreateProgressDialog(const std::string& text, bool cancel = true)
    {
        return CreateProgress(ProgressSpec{});
    }
    // Chosen paths, or nothing when the user cancels.
    virtual std::optional<std::vector<std::string>> ChooseOpenFiles(const FileDialogSpec& spec) = 0;
    virtual std::optional<std::string> ChooseSaveFile(const FileDialogSpec& spec) = 0;
    virtual std::optional<std::string> ChooseFolder(const std::string& title, const std::string& initial_dir) = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;

    // ---- Colours and fonts.
    virtual COLORREF GetSysColour(SysColour which) { return DefaultSysColour(which); }
    // Colour dialog: `colour` in and out; the 16 custom colours in and out
    // (changes to them survive Cancel). True for OK.
    virtual bool ChooseColour(COLORREF& colour, std::array<COLORREF, 16>& custom) { return false; }
    // Font dialog with colour, underline and strike-out. True for OK.
    virtual bool ChooseFont(FontChoice& choice) { return false; }

    // ---- Clipboard.
    virtual bool SetClipboardText(const std::string& text) { return false; }
    virtual std::optional<std::string> GetClipboardText() { return std::nullopt; }
    virtual bool SetClipboardImage(const CImageBuffer& image) { return false; }
    // A picture as SVG, with a bitmap of it for programs that take no SVG.
    virtual bool SetClipboardPicture(const std::string& svg, const CImageBuffer* image) { return false; }

    // ---- The desktop's own programs: a document with its application, a web page in the browser.
    virtual bool OpenWithDesktop(const std::string& path_or_url) { return false; }

    // ---- Images and pictures.
    // A drawing context on the image (raster: exact XOR, pixels); null when unavailable.
    virtual std::unique_ptr<CDrawContext> CreateImageContext(CImageBuffer& image, double dpi = 96.0) = 0;
    // A context for measuring text at screen resolution (drawing on it shows nowhere).
    virtual std::unique_ptr<CDrawContext> CreateMeasureContext() = 0;
    virtual std::unique_ptr<IPicture> CreatePicture(const PictureSpec& spec) = 0;
    // PNG file, written through a temporary file; false on failure.
    virtual bool SaveImage(const CImageBuffer& image, const std::string& path) { return false; }
    // Any image file the desktop reads (BMP, PNG...).
    virtual std::optional<CImageBuffer> LoadImage(const std::string& path);
    // The program's logo, as large as fits, centred over what `image`
    // holds; false when the desktop has none.
    virtual bool DrawProgramLogo(CImageBuffer& image) { return false; }

    // ---- Printing.
    virtual bool PrintSetup() { return false; }
    // Runs a print job (dialog unless direct, or a preview, or into a PDF
    // file); the number of pages printed, or -1 when cancelled or failed.
    virtual int Print(IPrintable& printable, const PrintRequest& request) = 0;

    // ---- The interface thread's event loop: runs `task` there later; callable from any thread.
    virtual void Post(std::function<void()> task) = 0;

    // ---- Sockets: a listening socket, or null when it cannot be bound.
    virtual std::unique_ptr<IServerSocket> Listen(const ServerSpec& spec, AcceptHandler on_accept) = 0;

    // ---- Windows (hosts free themselves after Destroy).
    virtual IDialogHost* CreateDialogHost(CDialog& dialog) = 0;
    virtual ISheetHost* CreateSheetHost(CPropertySheet& sheet) = 0;
    virtual IMainWindowHost* CreateMainWindowHost(CMainWindow& window) = 0;

    // A message box captioned with the program's name.
    MsgAnswer Message(const std::string& text, MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None);
    // A Yes/No question; true for Yes.
    bool Ask(const std::string& text);
};

// The desktop of this process: the one installed by SetDesktop. A process
// without one has no way to ask the user anything; Desktop() then reports
// that on stderr and aborts.
IDesktopServices& Desktop();
// True when Desktop() has a backend to answer: the program checks this at
// start-up and refuses to run without one.
bool HasDesktop();
// Installs `desktop` (not owned); null removes it.
void SetDesktop(IDesktopServices* desktop);
// The desktop installed by SetDesktop, or null.
IDesktopServices* InstalledDesktop();

// Shows the wait cursor for its lifetime.
class WaitCursor {
public:
    WaitCursor() { Desktop().BeginWaitCursor(); }
    ~WaitCursor() { Desktop().EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

extern const char* const kProgramName;  // "QuorXPS", the caption of message boxes

}  // namespace qx
