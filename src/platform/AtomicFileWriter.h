// Writes a text file safely: everything goes to a temporary file in the
// target's folder, which replaces the target only when it is complete, so a
// failed write leaves the old file as it was. A symbolic link is written
// through (the file it points to is replaced, the link stays); a read-only
// target is refused; the temporary file carries a name, and a mark of the
// process that made it, by which the next save into the same folder knows
// it for this program's and removes it once that process has ended (a file
// named so without the mark is left alone).
// A new file gets the mode the umask leaves; a replaced one keeps its mode.
// The folder is opened once and the file created and renamed relative to
// it; within a CConfinedWrites scope the folder must lie within the scope's
// folders and the target must not be a link.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace qx {

class CAtomicFileWriter {
public:
    explicit CAtomicFileWriter(std::string path);
    ~CAtomicFileWriter();  // discards the temporary file unless committed
    CAtomicFileWriter(const CAtomicFileWriter&) = delete;
    CAtomicFileWriter& operator=(const CAtomicFileWriter&) = delete;

    // Creates the temporary file; false when the target is read-only or the
    // temporary file cannot be created (GetError says why).
    bool Open();
    // Appends text; a failure is remembered and reported by Commit.
    void Write(std::string_view text);
    // Flushes, closes and renames over the target; false on any failure, the
    // target then unchanged.
    bool Commit();
    // Drops what was written; the target stays as it was.
    void Discard();

    // Marks the file written with `source` (a side record in an extended
    // attribute, where the file system keeps one). With `keepUnrelated` an
    // existing target is replaced only when it carries the same source or
    // already holds the very bytes written; otherwise Commit writes to the
    // first free "<stem>-N<extension>" beside it.
    void SetSource(std::string source, bool keepUnrelated);
    // The side record of `path`; empty when it has none.
    static std::string GetSource(const std::string& path);
    // Where Commit put the file (the target, or the free name beside it).
    const std::string& GetWrittenPath() const { return m_written; }

    // Why Open or Commit failed, in words; empty after success.
    const std::string& GetError() const { return m_error; }
    bool IsTargetReadOnly() const { return m_read_only; }
    // True for a name this class gives its temporary files.
    static bool IsTemporaryName(std::string_view name);

private:
    // The temporary file's path, for the steps that compare or move it by name.
    std::string TempPath() const;

    std::string m_path;
    std::string m_target;  // m_path with its symbolic links resolved
    std::string m_name;    // the target's name in its folder
    std::string m_temp_name;
    int m_folder = -1;     // the target's folder, open
    std::string m_error;
    std::string m_source;
    std::string m_written;
    // Written text is handed to the disk in pieces of this size.
    static constexpr std::size_t kWritebackBytes = std::size_t{8} << 20;
    std::size_t m_unflushed = 0;
    long long m_writeback_from = 0;
    std::FILE* m_file = nullptr;
    bool m_keep_unrelated = false;
    bool m_failed = false;
    bool m_read_only = false;
};

}  // namespace qx
