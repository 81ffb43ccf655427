// Saving without destroying a good file: the text goes to a temporary file
// in the target's folder, which replaces the target only when everything
// was written; a failed or abandoned save leaves the old file as it was.
#pragma once

#include <fstream>
#include <string>

namespace qx {

class CAtomicFile {
public:
    explicit CAtomicFile(std::string path);
    // Removes the temporary file unless Commit succeeded.
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Creates the temporary file (binary: line ends are written as given);
    // false when the folder does not exist or is not writable.
    bool Open();
    std::ostream& Stream() { return m_stream; }
    // Flushes and closes the temporary file and renames it over the target;
    // false (temporary file removed, target untouched) on any failure.
    bool Commit();
    // Closes and removes the temporary file.
    void Discard();
    const std::string& GetPath() const { return m_path; }

private:
    std::string m_path;
    std::string m_temp_path;
    std::ofstream m_stream;
};

}  // namespace qx
