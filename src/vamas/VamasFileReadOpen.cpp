// Opening a VAMAS file for a caller: a fresh file object that is handed out
// only when the read succeeded, and the read's warning shown once.
#include "vamas/VamasFile.h"

#include "platform/DesktopServices.h"

std::unique_ptr<CVamasFile> CVamasFile::Open(const std::string& path, bool show_warning, std::string* error)
{
    auto file = std::make_unique<CVamasFile>();
    if (!file->Read(path, 0)) {
        if (error != nullptr)
            *error = file->GetLastError();
        return nullptr;
    }
    if (error != nullptr)
        error->clear();
    if (show_warning)
        file->ShowReadWarning();
    return file;
}

bool CVamasFile::ShowReadWarning()
{
    if (m_read_warning.empty() || m_read_warning_shown)
        return false;
    m_read_warning_shown = true;
    qx::Desktop().Message(m_read_warning, qx::MsgButtons::Ok, qx::MsgIcon::Warning);
    return true;
}

std::string CVamasFile::GetReadShortfall() const
{
    std::string text = m_read_warning;
    if (!m_read_failed && !m_last_error.empty())
        text += (text.empty() ? "" : "\n") + m_last_error;
    return text;
}
