/*
 * Stands in for a real desktop by appending service calls to m_calls and answering them from
 * queues filled beforehand. The records, the answer queues and the clipboard share m_mutex, while
 * posted tasks have their own m_post_mutex and condition variable. Callbacks, scripts and tasks
 * are moved out of their queue under the lock and run after it is released, so they can call back
 * into the desktop. A modal run takes its script, runs it and then goes through FinishModal, which
 * pumps posted tasks before it settles how the run ends.
 */
#include "platform/headless/HeadlessDesktop.h"

#include "platform/Dialog.h"
#include "platform/FileDialogFolder.h"
#include "platform/FileFilter.h"
#include "platform/ModalScope.h"
#include "platform/Picture.h"
#include "platform/Printing.h"
#include "platform/PropertySheet.h"
#include "platform/WorkerThread.h"
#include "platform/headless/HeadlessDialogHost.h"
#include "platform/headless/HeadlessMainWindowHost.h"
#include "platform/headless/HeadlessSheetHost.h"

#include <algorithm>

namespace qx {
namespace {

// The grouped cases share an answer, so YesNoCancel gives Yes just as YesNo does. Ok and OkCancel
// leave the switch for the final return, which also covers a value outside the enumerators.
MsgAnswer FirstButton(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
        return MsgAnswer::Yes;
    case MsgButtons::RetryCancel:
        return MsgAnswer::Retry;
    case MsgButtons::AbortRetryIgnore:
        return MsgAnswer::Abort;
    case MsgButtons::Ok:
    case MsgButtons::OkCancel:
        break;
    }
    return MsgAnswer::Ok;
}

// Turns progress calls into desktop records. It holds a plain reference and records even in its
// destructor, so the desktop must outlive it.
class CHeadlessProgress : public IProgress {
public:
    CHeadlessProgress(CHeadlessDesktop& desktop, int id) : m_desktop(desktop), m_id(id) {}
    ~CHeadlessProgress() override { m_desktop.Record({"ProgressDestroy", "", "", {}, {}, m_id, 0}); }
    // Range, position and step records carry their values in place of the control id; only the
    // text and destroy records name the control.
    void SetRange(int lower, int upper) override { m_desktop.Record({"ProgressRange", "", "", {}, {}, lower, upper}); }
    void SetPos(int pos) override { m_desktop.Record({"ProgressPos", "", "", {}, {}, pos, 0}); }
    void SetStep(int step) override { m_desktop.Record({"ProgressStep", "", "", {}, {}, step, 0}); }
    void StepIt() override { m_desktop.Record({"ProgressStepIt", "", "", {}, {}, 0, 0}); }
    void SetText(const std::string& text) override { m_desktop.Record({"ProgressText", text, "", {}, {}, m_id, 0}); }
    // The flag belongs to the desktop, not to one control, so a cancel is seen by every progress
    // object at once.
    bool IsCancelled() const override { return m_desktop.ProgressCancelled(); }

private:
    CHeadlessDesktop& m_desktop;
    int m_id;
};

// A picture kept as recorded calls; its SVG text stays empty.
class CHeadlessPicture : public IPicture {
public:
    // Caps is static because it runs while the members are still being constructed.
    explicit CHeadlessPicture(const PictureSpec& spec) : m_dc(Caps(spec)) {}
    CDrawContext& Context() override { return m_dc; }
    bool Finish() override { return true; }
    const std::string& Data() const override { return m_data; }

private:
    static DeviceCaps Caps(const PictureSpec& spec)
    {
        DeviceCaps caps;
        caps.dpi_x = caps.dpi_y = spec.dpi;
        // HIMETRIC counts hundredths of a millimetre, 2540 to the inch. A width of 5000 at 96 dpi
        // gives 188.98, which the cast cuts to 188 pixels.
        caps.size = CSize(static_cast<int>(spec.frame_himetric.cx * spec.dpi / 2540.0),
                          static_cast<int>(spec.frame_himetric.cy * spec.dpi / 2540.0));
        caps.picture = true;
        caps.raster = false;
        return caps;
    }
    CRecordingDrawContext m_dc;
    std::string m_data;
};

// Pages of a print job, recorded one context per job with a snapshot per page.
class CHeadlessPrintTarget : public IPrintTarget {
public:
    explicit CHeadlessPrintTarget(std::vector<std::vector<DrawCall>>& pages)
        : m_dc(CRecordingDrawContext::PrinterCaps()), m_pages(pages)
    {
    }
    CDrawContext& Context() override { return m_dc; }
    // Stores what has been drawn so far as one page. Whatever is drawn after the last NewPage
    // stays in the context until Print flushes it.
    bool NewPage() override
    {
        Flush();
        return true;
    }
    void Flush()
    {
        // The calls must be stored before they are cleared; each entry then holds just what was
        // drawn since the previous flush.
        m_pages.push_back(m_dc.Calls());
        m_dc.ClearCalls();
    }

private:
    CRecordingDrawContext m_dc;
    std::vector<std::vector<DrawCall>>& m_pages;
};

}  // namespace

CHeadlessDesktop::~CHeadlessDesktop()
{
    // A server still listening must not call back into this desktop.
    std::lock_guard lock(m_mutex);
    if (m_server)
        m_server->on_destroyed = nullptr;
}

// Takes m_mutex, which is not recursive. Methods that already hold it push to m_calls directly,
// because calling Record there would deadlock.
void CHeadlessDesktop::Record(DesktopCall call)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(call));
}

MsgAnswer CHeadlessDesktop::MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                                       MsgIcon icon)
{
    BoxAnswer next;
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back({"MessageBox", text, caption, buttons, icon, 0, 0});
        // With nothing queued the answer depends on the buttons alone, and the box has already
        // been recorded by then.
        if (m_answers.empty())
            return m_decline ? LeastHarmfulAnswer(buttons) : FirstButton(buttons);
        next = std::move(m_answers.front());
        m_answers.pop_front();
    }
    // Runs without m_mutex, and after its entry has left the queue. A box opened from inside the
    // callback therefore takes the next queued answer, and recording it does not deadlock.
    if (next.meanwhile) {
        const CModalScope modal;
        next.meanwhile();
    }
    return next.answer;
}

std::unique_ptr<IProgress> CHeadlessDesktop::CreateProgress(const ProgressSpec& spec)
{
    Record({"ProgressCreate", "", "", {}, {}, spec.id, spec.rect.Height()});
    return std::make_unique<CHeadlessProgress>(*this, spec.id);
}

std::unique_ptr<IProgress> CHeadlessDesktop::CreateProgressDialog(const std::string& text, bool cancel)
{
    Record({"ProgressDialog", text, "", {}, {}, 0, cancel ? 1 : 0});
    // A progress dialog has no control id, so its later text and destroy records carry 0.
    return std::make_unique<CHeadlessProgress>(*this, 0);
}

// The caller must hold m_mutex. Open, save and folder choosers share this one queue, so answers
// have to be queued in the order in which the choosers will open. An empty queue and a queued
// cancel both give nullopt, but the cancel is used up.
std::optional<CHeadlessDesktop::ChooserAnswer> CHeadlessDesktop::NextChooserAnswer()
{
    if (m_chooser_answers.empty())
        return std::nullopt;
    ChooserAnswer answer = std::move(m_chooser_answers.front());
    m_chooser_answers.pop_front();
    if (answer.cancel)
        return std::nullopt;
    return answer;
}

std::optional<std::vector<std::string>> CHeadlessDesktop::ChooseOpenFiles(const FileDialogSpec& spec)
{
    std::lock_guard lock(m_mutex);
    // The start folder is worked out before the answer is noted below, so the record shows where
    // this chooser opened, not where it ended.
    m_calls.push_back(
        {"OpenFiles", spec.title, spec.filter, {}, {}, spec.multiple ? 1 : 0, 0, FileDialogStartFolder(spec)});
    auto answer = NextChooserAnswer();
    if (!answer)
        return std::nullopt;
    // An answer with no paths is not a cancel here: the caller gets an empty list, and the working
    // folder stays as it was.
    if (!answer->paths.empty())
        NoteWorkingFolder(answer->paths.front());
    return std::move(answer->paths);
}

std::optional<std::string> CHeadlessDesktop::ChooseSaveFile(const FileDialogSpec& spec)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back({"SaveFile", spec.title, spec.filter, {}, {}, 0, 0, FileDialogStartFolder(spec)});
    auto answer = NextChooserAnswer();
    // Unlike ChooseOpenFiles, an answer without a path counts as a cancel. Of several paths only
    // the first is used.
    if (!answer || answer->paths.empty())
        return std::nullopt;
    std::string chosen = WithDefaultExtension(answer->paths.front(), spec.default_ext);
    NoteWorkingFolder(chosen);
    return chosen;
}

std::optional<std::string> CHeadlessDesktop::ChooseFolder(const std::string& title, const std::string& initial_dir)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back({"Folder", title, initial_dir, {}, {}, 0, 0, FolderDialogStartFolder(initial_dir)});
    auto answer = NextChooserAnswer();
    if (!answer || answer->paths.empty())
        return std::nullopt;
    NoteWorkingFolder(answer->paths.front(), true);
    return answer->paths.front();
}

void CHeadlessDesktop::BeginWaitCursor()
{
    std::lock_guard lock(m_mutex);
    ++m_wait_depth;
    // The depth is recorded after the change, so two nested begins store 1 and 2, and their ends
    // store 1 and 0.
    m_calls.push_back({"WaitCursorBegin", "", "", {}, {}, m_wait_depth, 0});
}

void CHeadlessDesktop::EndWaitCursor()
{
    std::lock_guard lock(m_mutex);
    // An end without a begin leaves the depth at 0 but is still recorded.
    if (m_wait_depth > 0)
        --m_wait_depth;
    m_calls.push_back({"WaitCursorEnd", "", "", {}, {}, m_wait_depth, 0});
}

bool CHeadlessDesktop::ChooseColour(COLORREF& colour, std::array<COLORREF, 16>& custom)
{
    std::lock_guard lock(m_mutex);
    // This is the colour passed in, not the one chosen.
    m_calls.push_back({"Colour", "", "", {}, {}, static_cast<int>(colour), 0});
    if (m_colour_answers.empty())
        return false;
    ColourAnswer answer = m_colour_answers.front();
    m_colour_answers.pop_front();
    // Must come before the check for a colour: an answer without one returns false, yet its custom
    // colours still reach the caller.
    if (answer.custom)
        custom = *answer.custom;
    if (!answer.colour)
        return false;
    colour = *answer.colour;
    return true;
}

bool CHeadlessDesktop::ChooseFont(FontChoice& choice)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back({"Font", choice.font.face, "", {}, {}, choice.font.height, 0});
    if (m_font_answers.empty())
        return false;
    // The queue holds optionals, so an empty entry is a cancel that takes its turn. On false the
    // caller's choice stays untouched.
    auto answer = m_font_answers.front();
    m_font_answers.pop_front();
    if (!answer)
        return false;
    choice = *answer;
    return true;
}

bool CHeadlessDesktop::SetClipboardText(const std::string& text)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back({"ClipboardText", text, "", {}, {}, 0, 0});
    m_clipboard_text = text;
    // The clipboard holds one content at a time, so setting text drops the picture and the image;
    // the other two setters likewise drop what they do not set.
    m_clipboard_svg.clear();
    m_clipboard_image.Clear();
    return true;
}

std::optional<std::string> CHeadlessDesktop::GetClipboardText()
{
    std::lock_guard lock(m_mutex);
    return m_clipboard_text;
}

bool CHeadlessDesktop::SetClipboardImage(const CImageBuffer& image)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back({"ClipboardImage", "", "", {}, {}, image.Width(), image.Height()});
    // Reset instead of set to an empty string, so that GetClipboardText can tell no text from
    // empty text.
    m_clipboard_text.reset();
    m_clipboard_svg.clear();
    m_clipboard_image = image;
    return true;
}

bool CHeadlessDesktop::SetClipboardPicture(const std::string& svg, const CImageBuffer* image)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back({"ClipboardPicture", svg, "", {}, {}, image ? image->Width() : 0, image ? image->Height() : 0});
    m_clipboard_text.reset();
    m_clipboard_svg = svg;
    // The image is optional. Without one an empty buffer replaces the old image, and the record
    // shows 0 by 0.
    m_clipboard_image = image ? *image : CImageBuffer();
    return true;
}

bool CHeadlessDesktop::OpenWithDesktop(const std::string& path_or_url)
{
    Record({"Open", path_or_url, "", {}, {}, 0, 0});
    return m_desktop_opens;
}

std::unique_ptr<CDrawContext> CHeadlessDesktop::CreateImageContext(CImageBuffer& image, double dpi)
{
    DeviceCaps caps;
    caps.dpi_x = caps.dpi_y = dpi;
    caps.size = CSize(image.Width(), image.Height());
    return std::make_unique<CRecordingDrawContext>(caps, &image);
}

std::unique_ptr<CDrawContext> CHeadlessDesktop::CreateMeasureContext()
{
    return std::make_unique<CRecordingDrawContext>();
}

std::unique_ptr<IPicture> CHeadlessDesktop::CreatePicture(const PictureSpec& spec)
{
    Record({"Picture", spec.path, spec.title, {}, {}, spec.frame_himetric.cx, spec.frame_himetric.cy});
    return std::make_unique<CHeadlessPicture>(spec);
}

bool CHeadlessDesktop::SaveImage(const CImageBuffer& image, const std::string& path)
{
    Record({"SaveImage", path, "", {}, {}, image.Width(), image.Height()});
    // Nothing is written. An empty image or an empty path makes the save fail, and LoadImage does
    // not find what was saved here.
    return !image.IsEmpty() && !path.empty();
}

std::optional<CImageBuffer> CHeadlessDesktop::LoadImage(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    // Paths are compared as exact strings, so a different spelling of the same file is not found.
    // The caller gets a copy of the stored image.
    auto it = m_images.find(path);
    if (it == m_images.end())
        return std::nullopt;
    return it->second;
}

void CHeadlessDesktop::SetImageFile(const std::string& path, CImageBuffer image)
{
    std::lock_guard lock(m_mutex);
    m_images[path] = std::move(image);
}

bool CHeadlessDesktop::PrintSetup()
{
    Record({"PrintSetup", "", "", {}, {}, 0, 0});
    return true;
}

// Returns -1 when the printable refuses the job, otherwise the page count from RunPrintLoop. A
// refused job is recorded too, and m_printed then still holds the pages of the job before it.
int CHeadlessDesktop::Print(IPrintable& printable, const PrintRequest& request)
{
    CPrintInfo info;
    info.direct = request.direct;
    info.preview = request.preview;
    if (!printable.OnPreparePrinting(info)) {
        Record({"Print", request.pdf_path, "", {}, {}, -1, 0});
        return -1;
    }
    const DeviceCaps caps = CRecordingDrawContext::PrinterCaps();
    // Set after OnPreparePrinting, which therefore cannot rely on the page size.
    info.page_rect = CRect(0, 0, caps.size.cx, caps.size.cy);
    m_printed.clear();
    // The target appends straight into m_printed, so the old pages must be gone before the loop
    // starts.
    CHeadlessPrintTarget target(m_printed);
    const int pages = RunPrintLoop(printable, info, target);
    target.Flush();
    // The flush above adds an entry even when nothing was drawn. Without this a job of no pages
    // would leave one blank page behind.
    if (pages == 0)
        m_printed.clear();
    // The job's title as the caption, the PDF the dialog would propose as the folder.
    Record({"Print", request.pdf_path, request.title, {}, {}, pages, info.direct ? 1 : 0, request.pdf_proposal});
    return pages;
}

void CHeadlessDesktop::Post(std::function<void()> task)
{
    {
        std::lock_guard lock(m_post_mutex);
        m_posted.push_back(std::move(task));
    }
    // Wakes a PumpUntil that is waiting. The lock is already released, so the woken thread does
    // not have to wait for it.
    m_post_cv.notify_all();
}

bool CHeadlessDesktop::RunOnePosted()
{
    std::function<void()> task;
    {
        std::lock_guard lock(m_post_mutex);
        if (m_posted.empty())
            return false;
        task = std::move(m_posted.front());
        m_posted.pop_front();
    }
    // Called without m_post_mutex, so the task may post further tasks.
    task();
    return true;
}

int CHeadlessDesktop::RunPosted()
{
    int n = 0;
    // Tasks posted meanwhile are run as well, so a task that always posts a successor would keep
    // this loop from ending.
    while (RunOnePosted())
        ++n;
    return n;
}

bool CHeadlessDesktop::HasPosted() const
{
    std::lock_guard lock(m_post_mutex);
    return !m_posted.empty();
}

// The condition is checked before each task, and without m_post_mutex, because FinishModal passes
// one that calls HasPosted and so locks it.
bool CHeadlessDesktop::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (RunOnePosted())
            continue;
        // The deadline counts only once the queue is empty. A timeout of 0 still runs the queued
        // tasks before giving up, and a long chain of tasks can overrun the limit.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::unique_lock lock(m_post_mutex);
        // Nothing signals a change in the condition itself, so the wait is cut into 5 ms slices
        // and the condition is asked again after each.
        m_post_cv.wait_for(lock, std::chrono::milliseconds(5), [this] { return !m_posted.empty(); });
    }
    return true;
}

std::unique_ptr<IServerSocket> CHeadlessDesktop::Listen(const ServerSpec& spec, AcceptHandler on_accept)
{
    Record({"Listen", spec.address, "", {}, {}, spec.port, spec.max_clients});
    // The attempt has been recorded by now, so a refused port still shows up among the calls.
    if (std::find(taken_ports.begin(), taken_ports.end(), spec.port) != taken_ports.end())
        return nullptr;
    auto server = std::make_unique<CHeadlessServer>(spec, std::move(on_accept));
    CHeadlessServer* raw = server.get();
    server->on_destroyed = [this, raw] {
        std::lock_guard lock(m_mutex);
        // Only the server listening last is remembered. If A and then B listen, destroying A finds
        // B here and leaves it connected. The callback locks m_mutex, so a server must not be
        // destroyed while that is held.
        if (m_server == raw)
            m_server = nullptr;
    };
    std::lock_guard lock(m_mutex);
    m_server = raw;
    return server;
}

std::shared_ptr<CFakeClient> CHeadlessDesktop::ConnectClient()
{
    CHeadlessServer* server;
    {
        std::lock_guard lock(m_mutex);
        server = m_server;
    }
    // Called without m_mutex, so code that Connect runs may use the desktop.
    return server ? server->Connect() : nullptr;
}

IDialogHost* CHeadlessDesktop::CreateDialogHost(CDialog& dialog)
{
    // The host is a plain pointer because it deletes itself in Destroy; it must not be put into a
    // smart pointer as well.
    return new CHeadlessDialogHost(dialog, *this);
}

ISheetHost* CHeadlessDesktop::CreateSheetHost(CPropertySheet& sheet)
{
    return new CHeadlessSheetHost(sheet, *this);
}

IMainWindowHost* CHeadlessDesktop::CreateMainWindowHost(CMainWindow& window)
{
    return new CHeadlessMainWindowHost(window);
}

void CHeadlessDesktop::QueueAnswer(MsgAnswer answer)
{
    std::lock_guard lock(m_mutex);
    // With a null callback MessageBox answers at once and enters no modal scope.
    m_answers.push_back({nullptr, answer});
}

void CHeadlessDesktop::QueueAnswer(std::function<void()> meanwhile, MsgAnswer answer)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back({std::move(meanwhile), answer});
}

void CHeadlessDesktop::QueueOpenFiles(std::vector<std::string> paths)
{
    std::lock_guard lock(m_mutex);
    m_chooser_answers.push_back({false, std::move(paths)});
}

void CHeadlessDesktop::QueueSaveFile(std::string path)
{
    // Becomes a list of one path in the shared chooser queue. No lock is taken here, since
    // QueueOpenFiles takes it.
    QueueOpenFiles({std::move(path)});
}

void CHeadlessDesktop::QueueFolder(std::string path)
{
    QueueOpenFiles({std::move(path)});
}

void CHeadlessDesktop::QueueCancel()
{
    std::lock_guard lock(m_mutex);
    // Affects the next file or folder chooser only; colour and font dialogs are cancelled by
    // queueing an empty optional.
    m_chooser_answers.push_back({true, {}});
}

void CHeadlessDesktop::QueueColour(std::optional<COLORREF> colour, std::optional<std::array<COLORREF, 16>> custom)
{
    std::lock_guard lock(m_mutex);
    m_colour_answers.push_back({colour, custom});
}

void CHeadlessDesktop::QueueFont(std::optional<FontChoice> choice)
{
    std::lock_guard lock(m_mutex);
    m_font_answers.push_back(std::move(choice));
}

void CHeadlessDesktop::QueueDialog(std::function<void(CDialogDriver&)> script)
{
    std::lock_guard lock(m_mutex);
    m_dialog_scripts.push_back(std::move(script));
}

void CHeadlessDesktop::QueueSheet(std::function<void(CSheetDriver&)> script)
{
    std::lock_guard lock(m_mutex);
    m_sheet_scripts.push_back(std::move(script));
}

void CHeadlessDesktop::FinishModal(const std::function<bool()>& ended, bool scripted,
                                   const std::function<void()>& accept, const std::function<void()>& cancel,
                                   const std::string& caption, int id)
{
    constexpr std::chrono::seconds kLimit{30};
    // Stops as soon as the window has ended, or when no task is queued and no worker is busy. A
    // worker still busy after 30 seconds no longer holds up the run.
    PumpUntil([&] { return ended() || (!HasPosted() && !IsWorkerBusy()); }, kLimit);
    // A script that leaves its window open is not helped out with an accept; it falls through to
    // the forced close, and so does an unscripted run of a declining user.
    if (!ended() && !scripted && !m_decline)
        accept();
    // Asked again because accept may leave the window open, for instance when the dialog rejects
    // its input.
    if (!ended()) {
        Record({"DialogForcedClose", caption, "", {}, {}, id, 0});
        cancel();
    }
}

std::function<void(CDialogDriver&)> CHeadlessDesktop::TakeDialogScript()
{
    std::lock_guard lock(m_mutex);
    if (m_dialog_scripts.empty())
        return {};
    auto script = std::move(m_dialog_scripts.front());
    m_dialog_scripts.pop_front();
    return script;
}

std::function<void(CSheetDriver&)> CHeadlessDesktop::TakeSheetScript()
{
    std::lock_guard lock(m_mutex);
    // Sheets have their own queue, so a dialog opened from a sheet does not take the sheet's
    // script.
    if (m_sheet_scripts.empty())
        return {};
    auto script = std::move(m_sheet_scripts.front());
    m_sheet_scripts.pop_front();
    return script;
}

std::vector<DesktopCall> CHeadlessDesktop::Calls() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy, so the caller can walk through it while other threads go on recording.
    return m_calls;
}

std::vector<std::string> CHeadlessDesktop::Messages() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> texts;
    for (const auto& call : m_calls)
        if (call.kind == "MessageBox")
            texts.push_back(call.text);
    return texts;
}

int CHeadlessDesktop::WaitCursorDepth() const
{
    std::lock_guard lock(m_mutex);
    return m_wait_depth;
}

// Drops the records and the unused answers and scripts. Image files, the clipboard, printed pages,
// posted tasks and the cancel and decline flags are kept.
void CHeadlessDesktop::Clear()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
    m_answers.clear();
    m_chooser_answers.clear();
    m_colour_answers.clear();
    m_font_answers.clear();
    m_dialog_scripts.clear();
    m_sheet_scripts.clear();
    m_wait_depth = 0;
}

// The current desktop is saved before the body replaces it.
CHeadlessDesktopScope::CHeadlessDesktopScope() : m_previous(&Desktop())
{
    SetDesktop(&m_desktop);
    ForgetWorkingFolder();  // each test starts where no dialog has been
}

CHeadlessDesktopScope::~CHeadlessDesktopScope()
{
    // Runs before the member desktop is destroyed, so the global pointer moves away while its
    // target still exists. Nested scopes must end in reverse order, as each restores the one it
    // found.
    SetDesktop(m_previous);
}

}  // namespace qx
