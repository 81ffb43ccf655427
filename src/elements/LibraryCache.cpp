/*
 * Keeps the parsed entries of each library in a binary file and gives them back while the library
 * is unchanged. Store writes a header of magic, stamp and path, then the format number, the entry
 * count, the entries and a checksum over all of that. Load builds the same header from the current
 * stamp, compares it byte for byte, tests the checksum and only then decodes. The fields carry no
 * tags, so both sides must keep the same order and widths.
 */
#include "elements/LibraryCache.h"

#include "platform/AtomicFileWriter.h"
#include "platform/FileBytes.h"
#include "platform/UserCache.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

// Changes whenever the layout below or what a library read gives changes.
constexpr std::string_view kMagic = "QXLIBC02";
// Longest text that GetText accepts, so a wrong length cannot ask for a huge string.
constexpr std::size_t kMaxText = std::size_t{1} << 20;
// The fewest bytes an entry takes: six empty texts, four numbers and the kind.
constexpr std::size_t kMinEntryBytes = 6 * sizeof(std::uint32_t) + 4 * sizeof(double) + sizeof(std::int32_t);

// A checksum of the bytes, eight at a time: a damaged copy is not taken.
std::uint64_t Checksum(std::string_view bytes)
{
    // The length enters the start value. 20 bytes then go in as two words of eight and four single
    // bytes.
    std::uint64_t hash = 14695981039346656037ull ^ bytes.size();
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + at, 8);
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    }
    for (; at < bytes.size(); ++at)
        hash = (hash ^ static_cast<unsigned char>(bytes[at])) * 1099511628211ull;
    return hash;
}

// Appends the raw bytes of the value, so its type fixes the width in the file; callers cast to
// fixed-width integers for that reason.
template <typename T>
void Put(std::string& out, T value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

void PutText(std::string& out, const std::string& text)
{
    Put(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

// Reads the cache file's fields in order; any read past the end fails this
// and every later read.
class CReader {
public:
    explicit CReader(std::string_view bytes) : m_bytes(bytes) {}
    template <typename T>
    bool Get(T& value)
    {
        // m_at never passes the size, so this subtraction cannot wrap.
        if (!m_ok || m_bytes.size() - m_at < sizeof(T))
            return m_ok = false;
        std::memcpy(&value, m_bytes.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        return true;
    }
    bool GetText(std::string& text)
    {
        std::uint32_t size = 0;
        if (!Get(size) || size > kMaxText || m_bytes.size() - m_at < size)
            return m_ok = false;
        text.assign(m_bytes.data() + m_at, size);
        m_at += size;
        return true;
    }
    // True only when no read has failed and no bytes are left over.
    bool AtEnd() const { return m_ok && m_at == m_bytes.size(); }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
    bool m_ok = true;
};

// The file's path and stamp, as the cache file begins.
std::string Header(const std::string& path, const qx::CFileStamp& stamp)
{
    std::string out(kMagic);
    Put(out, static_cast<std::int64_t>(stamp.size));
    Put(out, static_cast<std::int64_t>(stamp.seconds));
    Put(out, static_cast<std::int64_t>(stamp.nanoseconds));
    Put(out, static_cast<std::uint64_t>(stamp.inode));
    // The cache file is named by a hash of the path, so two paths could share one name; the full
    // path in the header tells them apart.
    PutText(out, path);
    return out;
}

}  // namespace

std::string CLibraryCache::CachePath(const std::string& path)
{
    const std::string folder = qx::UserCacheFolder();
    if (folder.empty() || path.empty())
        return {};
    // 16 hex digits, the 6 characters of the ending and the terminator take 23 of the 32 bytes.
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.qxlib", static_cast<unsigned long long>(Checksum(path)));
    return folder + "/libraries/" + name;
}

bool CLibraryCache::Load(const std::string& path, const qx::CFileStamp& stamp, int& format,
                         std::vector<CElLibEntry>& entries)
{
    const std::string cache = CachePath(path);
    std::string bytes;
    if (!stamp.exists || cache.empty() || !qx::ReadFileBytes(cache, bytes))
        return false;
    // The header names this file as it is now, and the checksum closes the rest.
    const std::string header = Header(path, stamp);
    // The size test comes first: it keeps the subtraction for `body` from wrapping.
    if (bytes.size() < header.size() + sizeof(std::uint64_t) || bytes.compare(0, header.size(), header) != 0)
        return false;
    const std::string_view body(bytes.data(), bytes.size() - sizeof(std::uint64_t));
    std::uint64_t sum = 0;
    std::memcpy(&sum, bytes.data() + body.size(), sizeof sum);
    if (sum != Checksum(body))
        return false;
    CReader reader(body.substr(header.size()));
    std::int32_t file_format = 0;
    std::uint32_t count = 0;
    // Bounds the count before anything is allocated for it: an entry takes at least 60 bytes, so a
    // body of 600 bytes can claim 10 entries at most.
    if (!reader.Get(file_format) || !reader.Get(count) || count > body.size() / kMinEntryBytes)
        return false;
    std::vector<CElLibEntry> read(count);
    // The reads are not tested one by one, because the first failure sticks and AtEnd reports it
    // after the loop.
    for (CElLibEntry& e : read) {
        std::int32_t kind = 0;
        reader.GetText(e.m_element);
        reader.GetText(e.m_transition);
        reader.GetText(e.m_name);
        reader.GetText(e.m_line_shape);
        reader.GetText(e.m_source);
        reader.GetText(e.m_misc);
        reader.Get(e.m_value);
        reader.Get(e.m_energy);
        reader.Get(e.m_fwhm);
        reader.Get(e.m_rsf);
        reader.Get(kind);
        e.m_kind = kind;
    }
    if (!reader.AtEnd())
        return false;
    // The caller's format and entries change only here, once everything has passed.
    format = file_format;
    entries = std::move(read);
    return true;
}

void CLibraryCache::Store(const std::string& path, const qx::CFileStamp& stamp, int format,
                          const std::vector<CElLibEntry>& entries)
{
    const std::string cache = CachePath(path);
    if (!stamp.exists || cache.empty())
        return;
    std::string out = Header(path, stamp);
    Put(out, static_cast<std::int32_t>(format));
    Put(out, static_cast<std::uint32_t>(entries.size()));
    for (const CElLibEntry& e : entries) {
        for (const std::string* text : {&e.m_element, &e.m_transition, &e.m_name, &e.m_line_shape, &e.m_source,
                                        &e.m_misc})
            PutText(out, *text);
        Put(out, e.m_value);
        Put(out, e.m_energy);
        Put(out, e.m_fwhm);
        Put(out, e.m_rsf);
        Put(out, static_cast<std::int32_t>(e.m_kind));
    }
    // The sum is computed before Put appends it, so it covers all bytes but its own, like `body`
    // in Load.
    Put(out, Checksum(out));
    // With an error code the call reports a failure without throwing; whether anything is written
    // then rests on Open.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(cache).parent_path(), error);
    qx::CAtomicFileWriter writer(cache);
    if (writer.Open()) {
        writer.Write(out);
        writer.Commit();
    }
}
