#include "platform/AtomicFileWriter.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qx {

namespace {

constexpr std::string_view kTempMark = ".qxsave-";
// Room in a file name (at most 255 bytes) for the mark, a process id and the random part.
constexpr std::size_t kMaxBaseInTempName = 160;

std::string Folder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// `path` with its symbolic links followed to the file they name; a link to
// a file that does not exist yet gives that file's path.
std::string ResolveLinks(const std::string& path)
{
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::vector<char> buffer(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        const ssize_t length = readlink(current.c_str(), buffer.data(), buffer.size() - 1);
        if (length <= 0)
            return current;
        const std::string link(buffer.data(), static_cast<std::size_t>(length));
        current = link[0] == '/' ? link : Folder(current) + "/" + link;
    }
    return current;
}

// The process id in a temporary name, or 0.
long ProcessOfTemporaryName(std::string_view name)
{
    if (name.empty() || name[0] != '.')
        return 0;
    const std::size_t mark = name.rfind(kTempMark);
    if (mark == std::string_view::npos)
        return 0;
    std::string_view rest = name.substr(mark + kTempMark.size());
    long pid = 0;
    std::size_t i = 0;
    for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9' && i < 10; ++i)
        pid = pid * 10 + (rest[i] - '0');
    if (i == 0 || i >= rest.size() || rest[i] != '-' || rest.size() - i - 1 != 6)
        return 0;
    for (char c : rest.substr(i + 1)) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum)
            return 0;
    }
    return pid;
}

}  // namespace

CAtomicFileWriter::CAtomicFileWriter(std::string path) : m_path(std::move(path))
{
}

CAtomicFileWriter::~CAtomicFileWriter()
{
    Discard();
}

bool CAtomicFileWriter::IsTemporaryName(std::string_view name)
{
    return ProcessOfTemporaryName(name) > 0;
}

int CAtomicFileWriter::RemoveAbandoned(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    int removed = 0;
    const long self = static_cast<long>(getpid());
    while (const dirent* entry = readdir(dir)) {
        const long pid = ProcessOfTemporaryName(entry->d_name);
        if (pid <= 0 || pid == self)
            continue;
        // Only a writer that no longer runs leaves its file for good.
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        const std::string path = folder + "/" + entry->d_name;
        struct stat info {};
        if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && unlink(path.c_str()) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}

bool CAtomicFileWriter::Open()
{
    Discard();
    m_error.clear();
    m_read_only = false;
    if (m_path.empty()) {
        m_error = "no file name";
        return false;
    }
    m_target = ResolveLinks(m_path);
    struct stat old_stat {};
    const bool exists = stat(m_target.c_str(), &old_stat) == 0;
    if (exists && S_ISREG(old_stat.st_mode) &&
        ((old_stat.st_mode & 0222) == 0 || access(m_target.c_str(), W_OK) != 0)) {
        m_read_only = true;
        m_error = m_path + " is read-only";
        return false;
    }
    const std::string folder = Folder(m_target);
    RemoveAbandoned(folder);
    std::string base = BaseName(m_target);
    if (base.size() > kMaxBaseInTempName)
        base.resize(kMaxBaseInTempName);
    const std::string pattern =
        folder + "/." + base + std::string(kTempMark) + std::to_string(static_cast<long>(getpid())) + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        m_error = "cannot create a file in " + folder + ": " + std::strerror(errno);
        return false;
    }
    // Keep the mode of the file being replaced; a new file gets rw-r--r--.
    const mode_t mode = exists ? (old_stat.st_mode & 07777) : 0644;
    fchmod(fd, mode);
    m_file = fdopen(fd, "wb");
    m_temp_path = name.data();
    if (!m_file) {
        m_error = "cannot create a file in " + folder + ": " + std::strerror(errno);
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
        ok = std::rename(m_temp_path.c_str(), m_target.c_str()) == 0;
    if (!ok) {
        m_error = "cannot write " + m_path + ": " + std::strerror(errno);
        unlink(m_temp_path.c_str());
    }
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
