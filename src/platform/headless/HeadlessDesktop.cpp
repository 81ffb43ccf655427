#include "platform/headless/HeadlessDesktop.h"

namespace qx {
namespace {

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

class CHeadlessProgress : public IProgress {
public:
    CHeadlessProgress(CHeadlessDesktop& desktop, int id) : m_desktop(desktop), m_id(id) {}
    ~CHeadlessProgress() override { m_desktop.Record({"ProgressDestroy", "", "", {}, {}, m_id, 0}); }
    void SetRange(int lower, int upper) override { m_desktop.Record({"ProgressRange", "", "", {}, {}, lower, upper}); }
    void SetPos(int pos) override { m_desktop.Record({"ProgressPos", "", "", {}, {}, pos, 0}); }
    void SetStep(int step) override { m_desktop.Record({"ProgressStep", "", "", {}, {}, step, 0}); }
    void StepIt() override { m_desktop.Record({"ProgressStepIt", "", "", {}, {}, 0, 0}); }

private:
    CHeadlessDesktop& m_desktop;
    int m_id;
};

}  // namespace

void CHeadlessDesktop::Record(DesktopCall call)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(call));
}

MsgAnswer CHeadlessDesktop::MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                                       MsgIcon icon)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back({"MessageBox", text, caption, buttons, icon, 0, 0});
    if (m_answers.empty())
        return FirstButton(buttons);
    const MsgAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

std::unique_ptr<IProgress> CHeadlessDesktop::CreateProgress(const ProgressSpec& spec)
{
    Record({"ProgressCreate", "", "", {}, {}, spec.id, spec.rect.Height()});
    return std::make_unique<CHeadlessProgress>(*this, spec.id);
}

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
    m_calls.push_back({"OpenFiles", spec.title, spec.filter, {}, {}, spec.multiple ? 1 : 0, 0});
    auto answer = NextChooserAnswer();
    if (!answer)
        return std::nullopt;
    return std::move(answer->paths);
}

std::optional<std::string> CHeadlessDesktop::ChooseSaveFile(const FileDialogSpec& spec)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back({"SaveFile", spec.title, spec.filter, {}, {}, 0, 0});
    auto answer = NextChooserAnswer();
    if (!answer || answer->paths.empty())
        return std::nullopt;
    return answer->paths.front();
}

std::optional<std::string> CHeadlessDesktop::ChooseFolder(const std::string& title, const std::string& initial_dir)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back({"Folder", title, initial_dir, {}, {}, 0, 0});
    auto answer = NextChooserAnswer();
    if (!answer || answer->paths.empty())
        return std::nullopt;
    return answer->paths.front();
}

void CHeadlessDesktop::BeginWaitCursor()
{
    std::lock_guard lock(m_mutex);
    ++m_wait_depth;
    m_calls.push_back({"WaitCursorBegin", "", "", {}, {}, m_wait_depth, 0});
}

void CHeadlessDesktop::EndWaitCursor()
{
    std::lock_guard lock(m_mutex);
    if (m_wait_depth > 0)
        --m_wait_depth;
    m_calls.push_back({"WaitCursorEnd", "", "", {}, {}, m_wait_depth, 0});
}

void CHeadlessDesktop::QueueAnswer(MsgAnswer answer)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back(answer);
}

void CHeadlessDesktop::QueueOpenFiles(std::vector<std::string> paths)
{
    std::lock_guard lock(m_mutex);
    m_chooser_answers.push_back({false, std::move(paths)});
}

void CHeadlessDesktop::QueueSaveFile(std::string path)
{
    QueueOpenFiles({std::move(path)});
}

void CHeadlessDesktop::QueueFolder(std::string path)
{
    QueueOpenFiles({std::move(path)});
}

void CHeadlessDesktop::QueueCancel()
{
    std::lock_guard lock(m_mutex);
    m_chooser_answers.push_back({true, {}});
}

std::vector<DesktopCall> CHeadlessDesktop::Calls() const
{
    std::lock_guard lock(m_mutex);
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

void CHeadlessDesktop::Clear()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
    m_answers.clear();
    m_chooser_answers.clear();
    m_wait_depth = 0;
}

CHeadlessDesktopScope::CHeadlessDesktopScope() : m_previous(&Desktop())
{
    SetDesktop(&m_desktop);
}

CHeadlessDesktopScope::~CHeadlessDesktopScope()
{
    SetDesktop(m_previous);
}

}  // namespace qx
