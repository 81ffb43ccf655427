// What subsystem code asks of the desktop: message boxes and questions,
// progress indicators, file and folder choosers and the wait cursor. The Qt
// backend shows them; the headless backend records them for tests.
#pragma once

#include "platform/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qx {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

// A progress bar placed in an owner window; it disappears when destroyed.
class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void SetRange(int lower, int upper) = 0;
    virtual void SetPos(int pos) = 0;
    virtual void SetStep(int step) = 0;
    virtual void StepIt() = 0;
};

struct ProgressSpec {
    const void* owner = nullptr;  // the window it is a child of; null for a free-standing bar
    int id = 0;                   // control id
    CRect rect;                   // position in the owner's client area
};

struct FileDialogSpec {
    std::string title;
    std::string filter;        // "Name (*.ext)|*.ext|All (*.*)|*.*||"
    std::string default_name;  // file name offered
    std::string default_ext;   // extension appended where the user types none
    std::string initial_dir;
    bool multiple = false;     // open: several files may be chosen
};

class IDesktopServices {
public:
    virtual ~IDesktopServices() = default;

    virtual MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                                 MsgIcon icon) = 0;
    virtual std::unique_ptr<IProgress> CreateProgress(const ProgressSpec& spec) = 0;
    // Chosen paths, or nothing when the user cancels.
    virtual std::optional<std::vector<std::string>> ChooseOpenFiles(const FileDialogSpec& spec) = 0;
    virtual std::optional<std::string> ChooseSaveFile(const FileDialogSpec& spec) = 0;
    virtual std::optional<std::string> ChooseFolder(const std::string& title, const std::string& initial_dir) = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;

    // A message box captioned with the program's name.
    MsgAnswer Message(const std::string& text, MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None);
    // A Yes/No question; true for Yes.
    bool Ask(const std::string& text);
};

// The desktop of this process. Until a backend is installed, a headless one
// answers (every box with its first button, every chooser with cancel).
IDesktopServices& Desktop();
// Installs `desktop` (not owned); null restores the default.
void SetDesktop(IDesktopServices* desktop);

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
