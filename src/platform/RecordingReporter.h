// A reporter for work nobody watches (a batch, the command server, tests).
#pragma once

#include "platform/Reporter.h"

#include <functional>
#include <string>
#include <vector>

namespace qx {

// Keeps every text in order and answers with `answer` (by default what does
// least: Cancel, else No, else OK); progress shows nothing.
class CRecordingReporter : public IReporter {
public:
    using Answerer = std::function<MsgAnswer(const std::string& text, MsgButtons buttons)>;

    CRecordingReporter() = default;
    explicit CRecordingReporter(Answerer answer) : m_answer(std::move(answer)) {}

    MsgAnswer Show(const std::string& text, MsgButtons buttons, MsgIcon icon) override;
    std::unique_ptr<IProgress> Progress(const ProgressSpec& spec) override;

    const std::vector<std::string>& Texts() const { return m_texts; }
    void Clear() { m_texts.clear(); }

private:
    Answerer m_answer;
    std::vector<std::string> m_texts;
};

}  // namespace qx
