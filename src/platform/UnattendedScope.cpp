/*
 * Lets code run with nobody at the screen by putting a forwarding desktop in front of the current
 * one. While a CUnattendedScope lives, message boxes and file choosers are recorded and answered
 * at once, colour, font and print setup dialogs are refused, and most other calls go straight
 * through. Scopes nest as a chain from g_innermost through m_outer, and only the outermost one
 * swaps the desktop. They must end in the reverse order of their creation.
 */
#include "platform/UnattendedScope.h"

#include "platform/DesktopServices.h"
#include "platform/DrawContext.h"
#include "platform/ImageBuffer.h"
#include "platform/Picture.h"
#include "platform/Printing.h"

#include <atomic>

namespace qx {

namespace {

// Top of the chain of live scopes, null when there is none. It is atomic because the desktop's
// methods consult it from whichever thread calls them.
std::atomic<CUnattendedScope*> g_innermost{nullptr};

// A print job that may not show the print dialog: it is cancelled when the
// printable does not ask for the default printer itself.
class CDirectOnly : public IPrintable {
public:
    explicit CDirectOnly(IPrintable& printable) : m_printable(printable) {}
    // The wrapped call has to run first, as it is where the printable can set info.direct.
    // Swapping the operands would test the flag too early.
    bool OnPreparePrinting(CPrintInfo& info) override { return m_printable.OnPreparePrinting(info) && info.direct; }
    void OnBeginPrinting(CDrawContext& dc, CPrintInfo& info) override { m_printable.OnBeginPrinting(dc, info); }
    void OnPrepareDC(CDrawContext& dc, CPrintInfo* info) override { m_printable.OnPrepareDC(dc, info); }
    void OnPrint(CDrawContext& dc, CPrintInfo& info) override { m_printable.OnPrint(dc, info); }
    void OnEndPrinting(CDrawContext& dc, CPrintInfo& info) override { m_printable.OnEndPrinting(dc, info); }

private:
    IPrintable& m_printable;
};

// The desktop while a scope is alive: the desktop it replaced, less what
// waits for a person. It lives as long as the program, so that a worker
// thread that reached it through Desktop() just before the scope ended
// still finds it (then forwarding everything).
class CUnattendedDesktop : public IDesktopServices {
public:
    // Where calls are forwarded. It must be set before this desktop is installed, since In()
    // dereferences it without a test, and it keeps its value after the scope ends for late
    // callers.
    std::atomic<IDesktopServices*> inner{nullptr};

    MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                         MsgIcon icon) override
    {
        // Checked on each call, not once at installation, so a thread still holding this desktop
        // after the scope ended gets the real message box.
        if (!CUnattendedScope::IsActive())
            return In().MessageBox(text, caption, buttons, icon);
        CUnattendedScope::Record(text);
        return LeastHarmfulAnswer(buttons);
    }
    std::unique_ptr<IProgress> CreateProgress(const ProgressSpec& spec) override { return In().CreateProgress(spec); }
    std::unique_ptr<IProgress> CreateProgressDialog(const std::string& text, bool cancel) override
    {
        return In().CreateProgressDialog(text, cancel);
    }
    std::optional<std::vector<std::string>> ChooseOpenFiles(const FileDialogSpec& spec) override
    {
        if (!CUnattendedScope::IsActive())
            return In().ChooseOpenFiles(spec);
        // The title stands in for the question, as a file dialog has no message text. The empty
        // result means nothing was chosen.
        CUnattendedScope::Record(spec.title);
        return std::nullopt;
    }
    std::optional<std::string> ChooseSaveFile(const FileDialogSpec& spec) override
    {
        if (!CUnattendedScope::IsActive())
            return In().ChooseSaveFile(spec);
        CUnattendedScope::Record(spec.title);
        return std::nullopt;
    }
    std::optional<std::string> ChooseFolder(const std::string& title, const std::string& initial_dir) override
    {
        if (!CUnattendedScope::IsActive())
            return In().ChooseFolder(title, initial_dir);
        CUnattendedScope::Record(title);
        return std::nullopt;
    }
    void BeginWaitCursor() override { In().BeginWaitCursor(); }
    void EndWaitCursor() override { In().EndWaitCursor(); }
    COLORREF GetSysColour(SysColour which) override { return In().GetSysColour(which); }
    bool ChooseColour(COLORREF& colour, std::array<COLORREF, 16>& custom) override
    {
        // The short circuit keeps the real dialog from opening and leaves `colour` and `custom`
        // untouched. Unlike the file choosers, this records nothing.
        return !CUnattendedScope::IsActive() && In().ChooseColour(colour, custom);
    }
    bool ChooseFont(FontChoice& choice) override { return !CUnattendedScope::IsActive() && In().ChooseFont(choice); }
    bool SetClipboardText(const std::string& text) override { return In().SetClipboardText(text); }
    std::optional<std::string> GetClipboardText() override { return In().GetClipboardText(); }
    bool SetClipboardImage(const CImageBuffer& image) override { return In().SetClipboardImage(image); }
    bool SetClipboardPicture(const std::string& svg, const CImageBuffer* image) override
    {
        return In().SetClipboardPicture(svg, image);
    }
    bool OpenWithDesktop(const std::string& path_or_url) override { return In().OpenWithDesktop(path_or_url); }
    std::unique_ptr<CDrawContext> CreateImageContext(CImageBuffer& image, double dpi) override
    {
        return In().CreateImageContext(image, dpi);
    }
    std::unique_ptr<CDrawContext> CreateMeasureContext() override { return In().CreateMeasureContext(); }
    std::unique_ptr<IPicture> CreatePicture(const PictureSpec& spec) override { return In().CreatePicture(spec); }
    bool SaveImage(const CImageBuffer& image, const std::string& path) override { return In().SaveImage(image, path); }
    std::optional<CImageBuffer> LoadImage(const std::string& path) override { return In().LoadImage(path); }
    bool DrawProgramLogo(CImageBuffer& image) override { return In().DrawProgramLogo(image); }
    bool PrintSetup() override { return !CUnattendedScope::IsActive() && In().PrintSetup(); }
    int Print(IPrintable& printable, const PrintRequest& request) override
    {
        // Output to a PDF path goes through with the printable unwrapped, even while a scope is
        // active.
        if (!CUnattendedScope::IsActive() || !request.pdf_path.empty())
            return In().Print(printable, request);
        // A preview is there to be looked at, so it is turned down without reaching the inner
        // desktop.
        if (request.preview)
            return -1;
        // The wrapper lives on this stack frame and only refers to `printable`, so it is valid
        // just for the duration of the inner Print.
        CDirectOnly direct(printable);
        return In().Print(direct, request);
    }
    void Post(std::function<void()> task) override { In().Post(std::move(task)); }
    std::unique_ptr<IServerSocket> Listen(const ServerSpec& spec, AcceptHandler on_accept) override
    {
        return In().Listen(spec, std::move(on_accept));
    }
    IDialogHost* CreateDialogHost(CDialog& dialog) override { return In().CreateDialogHost(dialog); }
    ISheetHost* CreateSheetHost(CPropertySheet& sheet) override { return In().CreateSheetHost(sheet); }
    IMainWindowHost* CreateMainWindowHost(CMainWindow& window) override { return In().CreateMainWindowHost(window); }

private:
    // The acquire pairs with the release store in the scope's constructor, so a thread that sees
    // the pointer also sees the desktop behind it fully built.
    IDesktopServices& In() { return *inner.load(std::memory_order_acquire); }
};

// The same object serves every outermost scope in turn; only its `inner` pointer is set anew.
CUnattendedDesktop& TheUnattendedDesktop()
{
    static CUnattendedDesktop* desktop = new CUnattendedDesktop;  // never destroyed (see above)
    return *desktop;
}

}  // namespace

CUnattendedScope::CUnattendedScope() : m_previous(InstalledDesktop()), m_outer(g_innermost.load())
{
    CUnattendedDesktop& unattended = TheUnattendedDesktop();
    if (m_outer == nullptr) {
        // Desktop() has to be read before SetDesktop. Afterwards it would return this very object,
        // and each forwarded call would recurse without end. Nested scopes skip this step for the
        // same reason.
        unattended.inner.store(&Desktop(), std::memory_order_release);
        SetDesktop(&unattended);
    }
    // Done last, so that the forwarding desktop is in place before IsActive() turns true; until
    // then it passes everything on.
    g_innermost.store(this);
}

CUnattendedScope::~CUnattendedScope()
{
    // Leaves the chain first, so calls still arriving at the forwarding desktop go to the real
    // one. A nested scope stops here and keeps the desktop installed for the scope around it.
    g_innermost.store(m_outer);
    if (m_outer == nullptr)
        SetDesktop(m_previous);
}

bool CUnattendedScope::IsActive()
{
    return g_innermost.load() != nullptr;
}

void CUnattendedScope::Record(const std::string& text)
{
    // Only the innermost scope receives the text, and its list is not handed to the outer one when
    // it ends. If the last scope ended after the caller's IsActive() test, the text is dropped.
    if (CUnattendedScope* scope = g_innermost.load())
        scope->m_questions.push_back(text);
}

}  // namespace qx
