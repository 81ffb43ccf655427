/*
 * Stores each text before asking the answerer, or LeastHarmfulAnswer when none was given, so the
 * text is kept whatever the answer.
 */
#include "platform/RecordingReporter.h"

#include "platform/SilentProgress.h"

namespace qx {

MsgAnswer CRecordingReporter::Show(const std::string& text, MsgButtons buttons, MsgIcon)
{
    m_texts.push_back(text);
    return m_answer ? m_answer(text, buttons) : LeastHarmfulAnswer(buttons);
}

std::unique_ptr<IProgress> CRecordingReporter::Progress(const ProgressSpec&)
{
    return std::make_unique<CSilentProgress>();
}

}  // namespace qx
