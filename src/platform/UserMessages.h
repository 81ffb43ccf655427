// What any code may need to tell or ask the person: the buttons, icons and
// answers of a message, and a progress indicator.
#pragma once

#include "platform/Geometry.h"

#include <string>

namespace qx {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

// The answer that does least when nobody can be asked: Cancel, else No, else
// OK or Abort.
MsgAnswer LeastHarmfulAnswer(MsgButtons buttons);

// A progress bar placed in an owner window, or a free-standing progress
// dialog with a text and a Cancel button; it disappears when destroyed.
class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void SetRange(int lower, int upper) = 0;
    virtual void SetPos(int pos) = 0;
    virtual void SetStep(int step) = 0;
    virtual void StepIt() = 0;
    // The dialog's text (what is being done); a bar in a window has none.
    virtual void SetText(const std::string& text) {}
    // The user pressed Cancel (the dialog stays until destroyed).
    virtual bool IsCancelled() const { return false; }
};

struct ProgressSpec {
    const void* owner = nullptr;  // the view (CView*) whose window holds it; null for a free-standing bar
    int id = 0;                   // control id
    CRect rect;                   // position in the owner's client area (pixels)
};

}  // namespace qx
