/*
 * Writes a file through a temporary one next to it, so the target keeps its old content until
 * Commit renames the finished file over it. Open creates the temporary file and its stream, and
 * Discard, also run by the destructor, removes what was not committed.
 */
#include "platform/AtomicFile.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qx {
namespace {

// The umask, read without changing it (umask(2) would, for every thread).
mode_t ProcessUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // For a value of 0022 the pointer skips the 6 characters of "Umask:", and base 8 gives
        // 022.
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8)) & 0777;
    }
    return 022;
}

}  // namespace

CAtomicFile::CAtomicFile(std::string path) : m_path(std::move(path))
{
}

CAtomicFile::~CAtomicFile()
{
    Discard();
}

bool CAtomicFile::Open()
{
    Discard();
    if (m_path.empty() || m_path.back() == '/')
        return false;
    // The same directory keeps both names on one file system, which rename needs.
    std::string pattern = m_path + ".tmpXXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    // The mode of the file replaced; a new file gets the usual rw-r--r-- less the umask.
    struct stat old_stat {};
    mode_t mode = 0;
    if (stat(m_path.c_str(), &old_stat) == 0) {
        mode = old_stat.st_mode & 07777;
    } else {
        mode = 0666 & ~ProcessUmask();
    }
    // mkstemp creates the file as 0600, so the mode is set here; a umask of 022 gives 0666 & ~022
    // = 0644 for a new file.
    fchmod(fd, mode);
    close(fd);
    m_temp_path = name.data();
    m_stream.open(m_temp_path, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!m_stream.is_open()) {
        Discard();
        return false;
    }
    return true;
}

bool CAtomicFile::Commit()
{
    if (m_temp_path.empty() || !m_stream.is_open())
        return false;
    m_stream.flush();
    bool ok = static_cast<bool>(m_stream);
    m_stream.close();
    // A write error may show only at flush or close, so both are checked before the old file is
    // replaced.
    ok = ok && !m_stream.fail();
    if (ok)
        ok = std::rename(m_temp_path.c_str(), m_path.c_str()) == 0;
    if (ok)
        m_temp_path.clear();
    else
        Discard();
    return ok;
}

void CAtomicFile::Discard()
{
    if (m_stream.is_open())
        m_stream.close();
    m_stream.clear();
    if (!m_temp_path.empty()) {
        unlink(m_temp_path.c_str());
        m_temp_path.clear();
    }
}

}  // namespace qx
