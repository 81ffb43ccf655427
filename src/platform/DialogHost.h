// What a backend does for a dialog or a property page: show the declared
// controls, mirror changes of the model made by code, and run the modal
// loop. The dialog classes hold all state and logic; a host only renders it
// and reports the user's actions back to the model.
//
// Lifetime: the model creates its host through qx::Desktop() and calls
// Destroy() when the window goes; from then on the host no longer touches
// the model and frees itself.
#pragma once

#include <string>

namespace qx {

class CDialog;

class IDialogHost {
public:
    virtual ~IDialogHost() = default;

    // Builds the window, calls CDialog::InitDialog and runs until EndModal.
    virtual int RunModal() = 0;
    // Builds and shows a modeless window (InitDialog included); false on failure.
    virtual bool CreateModeless() = 0;
    // Leaves the modal loop with `result` (modeless: hides the window).
    virtual void EndModal(int result) = 0;
    virtual void Destroy() = 0;

    // The model of control `id` changed (text, check, items, state...).
    virtual void ControlChanged(int id) = 0;
    virtual void CaptionChanged() = 0;
    virtual void SetFocus(int id) = 0;
    virtual void Show(bool visible) = 0;
    // Puts the selected text of edit `id` on the clipboard; false when the
    // host has no such edit.
    virtual bool CopyEditSelection(int id)
    {
        (void)id;
        return false;
    }
    // Selects the whole text of edit `id` without scrolling; false when the
    // host has no such edit.
    virtual bool SelectAllEditText(int id)
    {
        (void)id;
        return false;
    }
};

}  // namespace qx
