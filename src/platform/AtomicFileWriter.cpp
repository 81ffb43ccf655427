#include "platform/AtomicFileWriter.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qx {

CAtomicFileWriter::CAtomicFileWriter(std::string path) : m_path(std::move(path))
{
}

CAtomicFileWriter::~CAtomicFileWriter()
{
    Discard();
}

bool CAtomicFileWriter::Open()
{
    Discard();
    if (m_path.empty())
        return false;
    std::string pattern = m_path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    // Keep the mode of the file being replaced; a new file gets rw-r--r--.
    struct stat old_stat {};
    const mode_t mode = stat(m_path.c_str(), &old_stat) == 0 ? (old_stat.st_mode & 07777) : 0644;
    fchmod(fd, mode);
    m_file = fdopen(fd, "wb");
    m_temp_path = name.data();
    if (!m_file) {
        close(fd);
        unlink(m_temp_path.c_str());
        m_temp_path.clear();
        return false;
    }
    m_failed = false;
    return true;
}

void CAtomicFileWriter::Write(std::string_view text)
{
    if (!m_file) {
        m_failed = true;
        return;
    }
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), m_file) != text.size())
        m_failed = true;
}

bool CAtomicFileWriter::Commit()
{
    if (!m_file)
        return false;
    bool ok = !m_failed && std::fflush(m_file) == 0 && fsync(fileno(m_file)) == 0;
    ok = (std::fclose(m_file) == 0) && ok;
    m_file = nullptr;
    if (ok)
        ok = std::rename(m_temp_path.c_str(), m_path.c_str()) == 0;
    if (!ok)
        unlink(m_temp_path.c_str());
    m_temp_path.clear();
    return ok;
}

void CAtomicFileWriter::Discard()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_temp_path.empty()) {
        unlink(m_temp_path.c_str());
        m_temp_path.clear();
    }
}

}  // namespace qx
