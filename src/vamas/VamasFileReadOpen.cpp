// What a read reports besides its result: the read's warning shown once,
// and the shortfall of a file read short.
#include "vamas/VamasFile.h"

#include "platform/Reporter.h"

bool CVamasFile::ShowReadWarning()
{
    if (m_read_warning.empty() || m_read_warning_shown)
        return false;
    m_read_warning_shown = true;
    GetReporter().Warn(m_read_warning, qx::MsgIcon::Warning);
    return true;
}

std::string CVamasFile::GetReadShortfall() const
{
    std::string text = m_read_warning;
    if (!m_read_failed && !m_last_error.empty())
        text += (text.empty() ? "" : "\n") + m_last_error;
    return text;
}
