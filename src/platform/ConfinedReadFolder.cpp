#include "platform/ConfinedReadFolder.h"

#include "platform/AtomicFileWriter.h"
#include "platform/ProcessIdentity.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace qx {

namespace fs = std::filesystem;

namespace {

// Closes a descriptor when it goes.
struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// The names in an open folder, "." and ".." aside; the folder stays open.
bool ListNames(int folder, std::vector<std::string>& names)
{
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return false;
    DIR* dir = fdopendir(listing);
    if (dir == nullptr) {
        close(listing);
        return false;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    return true;
}

// The user's extended attributes of one open file on another (the side
// record of what wrote it among them), where the file systems keep them.
void CopyAttributes(int from, int to)
{
    std::vector<char> list(4096);
    const ssize_t length = flistxattr(from, list.data(), list.size());
    if (length <= 0)
        return;
    std::vector<char> value(4096);
    for (ssize_t at = 0; at < length;) {
        const std::string name = list.data() + at;
        at += static_cast<ssize_t>(name.size()) + 1;
        if (name.rfind("user.", 0) != 0)
            continue;
        const ssize_t size = fgetxattr(from, name.c_str(), value.data(), value.size());
        if (size >= 0)
            fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(size), 0);
    }
}

long long ModifiedNs(const struct stat& info)
{
    return static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
}

// Reads `fd` to its end in chunks, handing each to `take` (false stops);
// false with errno set where a read fails.
template <typename Take>
bool ReadChunks(int fd, Take take)
{
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!take(buffer.data(), got))
            return true;
    }
}

std::string Join(const std::string& relative, const std::string& name)
{
    return relative.empty() ? name : relative + "/" + name;
}

constexpr std::string_view kCopyPrefix = "quorxps-convert-";
// The file in a working folder that marks it as made by the process it names.
constexpr const char* kCopyMark = ".quorxps-working-copy";

// True when the folder `name` of the open folder carries the mark of the
// process `identity`: a regular file of this user holding that identity.
bool CarriesMark(int parent, const std::string& name, const std::string& identity)
{
    const Fd folder(openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.fd < 0)
        return false;
    const Fd mark(openat(folder.fd, kCopyMark, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (mark.fd < 0 || fstat(mark.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
        info.st_size != static_cast<off_t>(identity.size()))
        return false;
    std::string text(identity.size(), '\0');
    return read(mark.fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && text == identity;
}

// Marks the working folder just made as this process's.
bool Mark(int folder)
{
    const Fd mark(openat(folder, kCopyMark, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    const std::string& identity = CProcessIdentity::Self();
    return mark.fd >= 0 && write(mark.fd, identity.data(), identity.size()) == static_cast<ssize_t>(identity.size());
}

// Removes from the temporary folder the working folders that conversions of
// this user left when their process ended before them (killed mid-way):
// folders "quorxps-convert-<identity>-XXXXXX" owned by this user, marked by
// the process of that identity, which no longer runs. A folder named so
// without the mark is not the program's and stays.
void RemoveAbandonedCopies(const std::string& temporary)
{
    const Fd folder(open(temporary.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::vector<std::string> names;
    if (folder.fd < 0 || !ListNames(folder.fd, names))
        return;
    for (const std::string& name : names) {
        if (name.compare(0, kCopyPrefix.size(), kCopyPrefix) != 0)
            continue;
        std::string identity;
        const std::size_t used = CProcessIdentity::Read(std::string_view(name).substr(kCopyPrefix.size()), &identity);
        // The identity, then "-" and the six characters mkdtemp chose.
        if (used == 0 || name.size() != kCopyPrefix.size() + used + 7 || name[kCopyPrefix.size() + used] != '-')
            continue;
        struct stat info {};
        if (fstatat(folder.fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != geteuid() || CProcessIdentity::Runs(identity) || !CarriesMark(folder.fd, name, identity))
            continue;
        std::error_code ignored;
        fs::remove_all(fs::path(temporary) / name, ignored);
    }
}

}  // namespace

CConfinedReadFolder::CConfinedReadFolder(const CConfinedFolders& folders, const std::string& path)
{
    const fs::path named(path);
    m_name = named.filename().string();
    m_folder_path = named.parent_path().string();
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos || m_name.empty() ||
        m_name == "." || m_name == "..") {
        Fail(path + " names no file");
        return;
    }
    m_folder = open(m_folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0 || !folders.ContainsDescriptor(m_folder)) {
        Fail(path + " lies outside the allowed folders");
        return;
    }
    struct stat info {};
    if (fstatat(m_folder, m_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        Fail(path + " does not exist");
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        Fail(path + (S_ISLNK(info.st_mode) ? " is a symbolic link" : " is not a file"));
        return;
    }

    std::error_code error;
    const fs::path found = fs::temp_directory_path(error);
    const fs::path temporary = error ? fs::path("/tmp") : found;
    RemoveAbandonedCopies(temporary.string());
    // The working folder names the process that made it.
    std::string pattern = temporary / (std::string(kCopyPrefix) + CProcessIdentity::Self() + "-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) {
        Fail(std::string("cannot create a temporary folder: ") + std::strerror(errno));
        return;
    }
    m_root = pattern;
    // The working folder keeps the name of the file's folder: readers look
    // at it.
    std::string holding = fs::path(m_folder_path).filename().string();
    if (holding.empty())
        holding = "root";
    const Fd root(open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (root.fd < 0 || !Mark(root.fd) || mkdirat(root.fd, holding.c_str(), 0700) != 0) {
        Fail(std::string("cannot create a temporary folder: ") + std::strerror(errno));
        return;
    }
    const Fd work(openat(root.fd, holding.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (work.fd < 0) {
        Fail(std::string("cannot open a temporary folder: ") + std::strerror(errno));
        return;
    }
    m_work = m_root + "/" + holding;
    if (!Mirror(m_folder, work.fd, "", 0))
        return;
    // The file itself must be there, copied as it is now.
    if (m_copied.find(m_name) == m_copied.end()) {
        Fail(path + " cannot be read");
        return;
    }
    m_work_folders = CConfinedFolders({m_work});
    if (m_work_folders.IsEmpty()) {
        Fail("cannot open a temporary folder");
        return;
    }
    m_copy = m_work + "/" + m_name;
}

CConfinedReadFolder::~CConfinedReadFolder()
{
    if (m_folder >= 0)
        close(m_folder);
    if (!m_root.empty()) {
        std::error_code error;
        fs::remove_all(m_root, error);
    }
}

bool CConfinedReadFolder::Fail(std::string error)
{
    m_error = std::move(error);
    m_copy.clear();
    return false;
}

bool CConfinedReadFolder::Mirror(int from, int to, const std::string& relative, int depth)
{
    std::vector<std::string> names;
    if (!ListNames(from, names))
        return Fail((relative.empty() ? m_folder_path : m_folder_path + "/" + relative) + " cannot be read");
    m_entries += names.size();
    if (m_entries > kMaxEntries)
        return Fail("the folder of " + m_name + " holds more than " + std::to_string(kMaxEntries) +
                    " names; the conversion reads a copy of that folder: move the file into a smaller one");
    for (const std::string& name : names) {
        struct stat info {};
        if (fstatat(from, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;  // gone meanwhile
        if (S_ISREG(info.st_mode)) {
            if (!CopyFile(from, to, name, relative))
                return false;
        } else if (S_ISDIR(info.st_mode) && depth < kMaxDepth) {
            const Fd sub_from(openat(from, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub_from.fd < 0)
                continue;  // a link swapped in: not followed
            if (mkdirat(to, name.c_str(), 0700) != 0)
                return Fail(std::string("cannot create a temporary folder: ") + std::strerror(errno));
            const Fd sub_to(openat(to, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub_to.fd < 0 || !Mirror(sub_from.fd, sub_to.fd, Join(relative, name), depth + 1))
                return m_error.empty() ? Fail("cannot open a temporary folder") : false;
        }
        // Links, devices, pipes and sockets are left out.
    }
    return true;
}

bool CConfinedReadFolder::CopyFile(int from, int to, const std::string& name, const std::string& relative)
{
    const std::string key = Join(relative, name);
    struct stat made {};
    // A hard link costs nothing; what it names is checked after it is made,
    // since the name may have become a link or a folder meanwhile.
    if (linkat(from, name.c_str(), to, name.c_str(), 0) == 0) {
        if (fstatat(to, name.c_str(), &made, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(made.st_mode)) {
            m_copied[key] = {made.st_dev, made.st_ino, made.st_size, ModifiedNs(made)};
            return true;
        }
        unlinkat(to, name.c_str(), 0);
        return true;
    }
    const Fd in(openat(from, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (in.fd < 0 || fstat(in.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return true;  // not a file any more: left out
    m_copied_bytes += static_cast<std::uintmax_t>(info.st_size);
    if (m_copied_bytes > kMaxCopiedBytes)
        return Fail("the folder of " + m_name + " holds more than " + std::to_string(kMaxCopiedBytes >> 20) +
                    " MB; the conversion reads a copy of that folder: move the file into a smaller one");
    const Fd out(openat(to, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.fd < 0)
        return Fail("cannot copy " + key + ": " + std::strerror(errno));
    bool written = true;
    const bool read_all = ReadChunks(in.fd, [&](const char* data, ssize_t got) {
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(out.fd, data + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return written = false;
            done += put;
        }
        return true;
    });
    if (!read_all)
        return Fail("cannot read " + key + ": " + std::strerror(errno));
    if (!written)
        return Fail("cannot copy " + key + ": " + std::strerror(errno));
    CopyAttributes(in.fd, out.fd);
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    futimens(out.fd, times);
    if (fstat(out.fd, &made) != 0)
        return Fail("cannot copy " + key + ": " + std::strerror(errno));
    m_copied[key] = {made.st_dev, made.st_ino, made.st_size, ModifiedNs(made)};
    return true;
}

bool CConfinedReadFolder::PutBack(const std::string& written, std::string& placed)
{
    placed = written;
    if (m_copy.empty())
        return false;
    const Fd work(open(m_work.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (work.fd < 0)
        return Fail("cannot open a temporary folder");
    if (!PutBackFolder(work.fd, ""))
        return false;
    if (written == m_work)
        placed = m_folder_path;
    else if (written.size() > m_work.size() && written.compare(0, m_work.size(), m_work) == 0 &&
             written[m_work.size()] == '/')
        placed = m_folder_path + written.substr(m_work.size());
    return true;
}

bool CConfinedReadFolder::PutBackFolder(int work, const std::string& relative)
{
    std::vector<std::string> names;
    if (!ListNames(work, names))
        return Fail("cannot read a temporary folder");
    for (const std::string& name : names) {
        struct stat info {};
        if (fstatat(work, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const std::string key = Join(relative, name);
        if (S_ISREG(info.st_mode) && !CAtomicFileWriter::IsTemporaryName(name)) {
            const auto copied = m_copied.find(key);
            const bool same = copied != m_copied.end() && copied->second.device == info.st_dev &&
                              copied->second.inode == info.st_ino && copied->second.size == info.st_size &&
                              copied->second.modified_ns == ModifiedNs(info);
            if (!same && !PutBackFile(work, name, key))
                return false;
        } else if (S_ISDIR(info.st_mode)) {
            const Fd sub(openat(work, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            // Only the folders copied in are gone through; none is made.
            struct stat original {};
            if (sub.fd >= 0 && fstatat(m_folder, key.c_str(), &original, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISDIR(original.st_mode) && !PutBackFolder(sub.fd, key))
                return false;
        }
    }
    return true;
}

bool CConfinedReadFolder::PutBackFile(int work, const std::string& name, const std::string& relative)
{
    const std::string shown = m_folder_path + "/" + relative;
    const Fd in(openat(work, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (in.fd < 0)
        return Fail("cannot read the converted " + relative + ": " + std::strerror(errno));
    // Through the folder opened at the start: the writer checks it again
    // against the allowed folders and refuses a link at the name.
    CAtomicFileWriter writer("/proc/self/fd/" + std::to_string(m_folder) + "/" + relative);
    if (const std::string source = CAtomicFileWriter::GetSource(m_work + "/" + relative); !source.empty())
        writer.SetSource(source, false);
    const auto failed = [&](const std::string& why) {
        std::string text = why;
        // Say the folder's own name, not the descriptor's.
        const std::string by_descriptor = "/proc/self/fd/" + std::to_string(m_folder);
        for (std::size_t at = text.find(by_descriptor); at != std::string::npos; at = text.find(by_descriptor))
            text.replace(at, by_descriptor.size(), m_folder_path);
        return Fail(shown + " cannot be written: " + text);
    };
    if (!writer.Open())
        return failed(writer.GetError());
    const bool read_all = ReadChunks(in.fd, [&](const char* data, ssize_t got) {
        writer.Write(std::string_view(data, static_cast<std::size_t>(got)));
        return true;
    });
    if (!read_all)
        return failed(std::strerror(errno));
    if (!writer.Commit())
        return failed(writer.GetError());
    return true;
}

}  // namespace qx
