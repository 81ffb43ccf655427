// Scripted desktop for tests: records every box, chooser and progress call
// with its exact texts and answers from queues that the test fills.
#pragma once

#include "platform/DesktopServices.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace qx {

struct DesktopCall {
    std::string kind;     // "MessageBox", "OpenFiles", "SaveFile", "Folder", "ProgressCreate",
                          // "ProgressRange", "ProgressPos", "ProgressStep", "ProgressStepIt",
                          // "ProgressDestroy", "WaitCursorBegin", "WaitCursorEnd"
    std::string text;     // message text, dialog title
    std::string caption;  // box caption, dialog filter
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    int a = 0;            // progress values, control id
    int b = 0;
};

class CHeadlessDesktop : public IDesktopServices {
public:
    CHeadlessDesktop() = default;

    MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                         MsgIcon icon) override;
    std::unique_ptr<IProgress> CreateProgress(const ProgressSpec& spec) override;
    std::optional<std::vector<std::string>> ChooseOpenFiles(const FileDialogSpec& spec) override;
    std::optional<std::string> ChooseSaveFile(const FileDialogSpec& spec) override;
    std::optional<std::string> ChooseFolder(const std::string& title, const std::string& initial_dir) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    // Answers, taken in order. An empty queue answers a box with its first
    // button (Ok, Yes, Retry or Abort) and cancels every chooser.
    void QueueAnswer(MsgAnswer answer);
    void QueueOpenFiles(std::vector<std::string> paths);
    void QueueSaveFile(std::string path);
    void QueueFolder(std::string path);
    void QueueCancel();  // the next chooser is cancelled

    std::vector<DesktopCall> Calls() const;
    // Texts of the message boxes shown, in order.
    std::vector<std::string> Messages() const;
    int WaitCursorDepth() const;
    void Clear();

    void Record(DesktopCall call);

private:
    struct ChooserAnswer {
        bool cancel = false;
        std::vector<std::string> paths;
    };
    std::optional<ChooserAnswer> NextChooserAnswer();

    mutable std::mutex m_mutex;
    std::vector<DesktopCall> m_calls;
    std::deque<MsgAnswer> m_answers;
    std::deque<ChooserAnswer> m_chooser_answers;
    int m_wait_depth = 0;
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
