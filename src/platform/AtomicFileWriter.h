// Writes a text file safely: everything goes to a temporary file in the
// target's folder, which replaces the target only when it is complete, so a
// failed write leaves the old file as it was.
#pragma once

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

    // Creates the temporary file; false when it cannot be created.
    bool Open();
    // Appends text; a failure is remembered and reported by Commit.
    void Write(std::string_view text);
    // Flushes, closes and renames over the target; false on any failure, the
    // target then unchanged.
    bool Commit();
    // Drops what was written; the target stays as it was.
    void Discard();

private:
    std::string m_path;
    std::string m_temp_path;
    std::FILE* m_file = nullptr;
    bool m_failed = false;
};

}  // namespace qx
