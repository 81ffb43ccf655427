#include "platform/AtomicFileWriter.h"

#include "platform/ConfinedFolders.h"
#include "platform/ConfinedWrites.h"
#include "platform/ProcessIdentity.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qx {

namespace {

constexpr std::string_view kTempMark = ".qxsave-";
constexpr const char* kSourceAttribute = "user.quorxps.source";
// On a temporary file: the identity of the process that made it.
constexpr const char* kMakerAttribute = "user.quorxps.temporary";
constexpr int kMaxFreeNames = 9999;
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

// The process's umask, read without changing it where /proc tells it.
mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// True when the two files hold the same bytes.
bool SameContent(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0 || sa.st_size != sb.st_size)
        return false;
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    std::vector<char> ba(1 << 16), bb(1 << 16);
    while (fa && fb) {
        fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
        fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
        if (fa.gcount() != fb.gcount() || std::memcmp(ba.data(), bb.data(), static_cast<std::size_t>(fa.gcount())) != 0)
            return false;
    }
    return fa.eof() && fb.eof();
}

// "<folder>/<stem>-<n><extension>" for the target "<folder>/<stem><extension>".
std::string NumberedName(const std::string& target, int n)
{
    const std::string folder = Folder(target), base = BaseName(target);
    const std::size_t dot = base.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
    const std::string extension = dot == std::string::npos || dot == 0 ? std::string() : base.substr(dot);
    return (folder == "/" ? std::string() : folder) + "/" + stem + "-" + std::to_string(n) + extension;
}

// Moves `temp` to the first "<stem>-N" beside `target` that no file has,
// or that holds an earlier text of the same source (or these very bytes),
// which it replaces; the name taken, or empty.
std::string MoveToFreeName(const std::string& temp, const std::string& target, const std::string& source)
{
    for (int n = 1; n <= kMaxFreeNames; ++n) {
        const std::string candidate = NumberedName(target, n);
        struct stat existing {};
        if (lstat(candidate.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
            ((!source.empty() && CAtomicFileWriter::GetSource(candidate) == source) || SameContent(temp, candidate))) {
            if (std::rename(temp.c_str(), candidate.c_str()) == 0)
                return candidate;
            return {};
        }
        // A hard link never replaces a file; where links are refused, a
        // rename after a look.
        if (link(temp.c_str(), candidate.c_str()) == 0) {
            unlink(temp.c_str());
            return candidate;
        }
        if (errno == EEXIST)
            continue;
        struct stat info {};
        if (lstat(candidate.c_str(), &info) == 0)
            continue;
        if (std::rename(temp.c_str(), candidate.c_str()) == 0)
            return candidate;
        return {};
    }
    errno = EEXIST;
    return {};
}

// Removes from the open folder the temporary files that writers of this
// program left when their process ended: files named as this class names
// them, owned by this user, and marked with the identity of a process (of
// the name's id) that no longer runs. A file named so without the mark is
// not this program's and stays.
int RemoveAbandonedAt(int folder)
{
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return 0;
    DIR* dir = fdopendir(listing);
    if (dir == nullptr) {
        close(listing);
        return 0;
    }
    int removed = 0;
    const long self = static_cast<long>(getpid());
    while (const dirent* entry = readdir(dir)) {
        const long pid = ProcessOfTemporaryName(entry->d_name);
        if (pid <= 0 || pid == self)
            continue;
        struct stat info {};
        if (fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != geteuid())
            continue;
        const int file = openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (file < 0)
            continue;
        char mark[64] = {};
        const ssize_t length = fgetxattr(file, kMakerAttribute, mark, sizeof mark - 1);
        struct stat opened {};
        const bool same = fstat(file, &opened) == 0 && opened.st_ino == info.st_ino && opened.st_dev == info.st_dev;
        close(file);
        std::string maker;
        if (!same || length <= 0 || CProcessIdentity::Read(std::string_view(mark, static_cast<std::size_t>(length)),
                                                           &maker) != static_cast<std::size_t>(length))
            continue;
        // Only a writer that no longer runs leaves its file for good.
        if (maker.rfind(std::to_string(pid) + "-", 0) != 0 || CProcessIdentity::Runs(maker))
            continue;
        if (unlinkat(folder, entry->d_name, 0) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}

std::string RandomPart()
{
    static constexpr char kChars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kChars) - 2);
    std::string part(6, '0');
    for (char& c : part)
        c = kChars[pick(generator)];
    return part;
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

bool CAtomicFileWriter::Open()
{
    Discard();
    m_error.clear();
    m_read_only = false;
    if (m_path.empty()) {
        m_error = "no file name";
        return false;
    }
    const CConfinedFolders* confined = CConfinedWrites::Current();
    // Confined, the name is taken as it is: a link there is refused below.
    m_target = confined ? m_path : ResolveLinks(m_path);
    // Where unrelated files are kept, a link at the name is such a file
    // unless it leads to an earlier text of this writer's source: the text
    // then goes beside the link, in its folder, never where it points.
    if (m_keep_unrelated && m_target != m_path) {
        struct stat linked {};
        if (m_source.empty() || stat(m_target.c_str(), &linked) != 0 || !S_ISREG(linked.st_mode) ||
            GetSource(m_target) != m_source)
            m_target = m_path;
    }
    const std::string folder = Folder(m_target);
    m_name = BaseName(m_target);
    if (m_name.empty() || m_name == "." || m_name == "..") {
        m_error = m_path + " names no file";
        return false;
    }
    m_folder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0) {
        m_error = "cannot create a file in " + folder + ": " + std::strerror(errno);
        return false;
    }
    const auto fail = [this](std::string error) {
        m_error = std::move(error);
        close(m_folder);
        m_folder = -1;
        return false;
    };
    if (confined) {
        if (!confined->ContainsDescriptor(m_folder))
            return fail(m_path + " lies outside the allowed folders");
        struct stat link {};
        if (fstatat(m_folder, m_name.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode))
            return fail(m_path + " is a symbolic link");
    }
    struct stat old_stat {};
    const bool exists = fstatat(m_folder, m_name.c_str(), &old_stat, 0) == 0;
    // A file this writer keeps in any case (the text goes beside it) may be read-only.
    const bool kept = m_keep_unrelated && (m_source.empty() || GetSource(m_target) != m_source);
    if (exists && S_ISREG(old_stat.st_mode) && !kept &&
        ((old_stat.st_mode & 0222) == 0 || faccessat(m_folder, m_name.c_str(), W_OK, 0) != 0)) {
        m_read_only = true;
        return fail(m_path + " is read-only");
    }
    // The rename would put a regular file in place of a device, a pipe or a
    // socket (of the system's, when run as root), or fail late on a folder.
    if (exists && !S_ISREG(old_stat.st_mode) && !kept)
        return fail(m_path + (S_ISDIR(old_stat.st_mode) ? " is a folder" : " is not a regular file"));
    RemoveAbandonedAt(m_folder);
    std::string base = m_name;
    if (base.size() > kMaxBaseInTempName)
        base.resize(kMaxBaseInTempName);
    const std::string prefix = "." + base + std::string(kTempMark) + std::to_string(static_cast<long>(getpid())) + "-";
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        m_temp_name = prefix + RandomPart();
        fd = openat(m_folder, m_temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        m_temp_name.clear();
        return fail("cannot create a file in " + folder + ": " + std::strerror(errno));
    }
    // The mark by which a later save knows the file for this program's, once its maker has ended.
    const std::string& maker = CProcessIdentity::Self();
    fsetxattr(fd, kMakerAttribute, maker.data(), maker.size(), 0);
    // Keep the mode of the file being replaced; a new file gets what the umask leaves.
    const mode_t mode = exists ? (old_stat.st_mode & 07777) : (0666 & ~CurrentUmask());
    fchmod(fd, mode);
    m_file = fdopen(fd, "wb");
    if (!m_file) {
        const int error = errno;
        close(fd);
        unlinkat(m_folder, m_temp_name.c_str(), 0);
        m_temp_name.clear();
        return fail("cannot create a file in " + folder + ": " + std::strerror(error));
    }
    m_failed = false;
    m_unflushed = 0;
    m_writeback_from = 0;
    return true;
}

std::string CAtomicFileWriter::TempPath() const
{
    const std::string folder = Folder(m_target);
    return (folder == "/" ? std::string() : folder) + "/" + m_temp_name;
}

void CAtomicFileWriter::Write(std::string_view text)
{
    if (!m_file) {
        m_failed = true;
        return;
    }
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), m_file) != text.size())
        m_failed = true;
#if defined(__linux__)
    // The disk starts on what is written while the rest is still being
    // formed, so the flush of Commit waits only for the last piece.
    m_unflushed += text.size();
    if (m_unflushed >= kWritebackBytes && !m_failed && std::fflush(m_file) == 0) {
        const off_t end = ftello(m_file);
        if (end > m_writeback_from)
            sync_file_range(fileno(m_file), m_writeback_from, end - m_writeback_from, SYNC_FILE_RANGE_WRITE);
        m_writeback_from = end;
        m_unflushed = 0;
    }
#endif
}

void CAtomicFileWriter::SetSource(std::string source, bool keepUnrelated)
{
    m_source = std::move(source);
    m_keep_unrelated = keepUnrelated;
}

std::string CAtomicFileWriter::GetSource(const std::string& path)
{
    char value[4096];
    const ssize_t length = getxattr(path.c_str(), kSourceAttribute, value, sizeof value);
    return length > 0 ? std::string(value, static_cast<std::size_t>(length)) : std::string();
}

bool CAtomicFileWriter::Commit()
{
    m_written.clear();
    if (!m_file)
        return false;
    bool ok = !m_failed && std::fflush(m_file) == 0;
    if (ok && !m_source.empty())
        fsetxattr(fileno(m_file), kSourceAttribute, m_source.data(), m_source.size(), 0);
    // The file written is no temporary file any more.
    fremovexattr(fileno(m_file), kMakerAttribute);
    // An existing file that this writer's source did not write stays: one
    // that already holds the very bytes is left as it is, any other gets
    // the text beside it.
    bool beside = false;
    struct stat old_stat {};
    if (ok && m_keep_unrelated && lstat(m_target.c_str(), &old_stat) == 0 &&
        (m_source.empty() || GetSource(m_target) != m_source)) {
        if (std::fflush(m_file) == 0 && SameContent(TempPath(), m_target)) {
            Discard();
            m_written = m_path;
            return true;
        }
        beside = true;
        fchmod(fileno(m_file), 0666 & ~CurrentUmask());
    }
    // The name is copied before the rename: nothing may fail once the file is in place.
    std::string written = m_path;
    ok = ok && fsync(fileno(m_file)) == 0;
    ok = (std::fclose(m_file) == 0) && ok;
    m_file = nullptr;
    if (ok && beside) {
        m_written = MoveToFreeName(TempPath(), m_target, m_source);
        ok = !m_written.empty();
    } else if (ok) {
        // The rename replaces the name in the open folder; a link put there
        // since is replaced, never followed.
        ok = renameat(m_folder, m_temp_name.c_str(), m_folder, m_name.c_str()) == 0;
        if (ok)
            m_written = std::move(written);
    }
    if (!ok) {
        m_error = "cannot write " + m_path + ": " + std::strerror(errno);
        unlinkat(m_folder, m_temp_name.c_str(), 0);
        m_written.clear();
    }
    m_temp_name.clear();
    close(m_folder);
    m_folder = -1;
    return ok;
}

void CAtomicFileWriter::Discard()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (m_folder >= 0) {
        if (!m_temp_name.empty())
            unlinkat(m_folder, m_temp_name.c_str(), 0);
        close(m_folder);
        m_folder = -1;
    }
    m_temp_name.clear();
}

}  // namespace qx
