// A file for a reader that opens a path (a stream, a parser). Within a
// CConfinedWrites scope the file is opened here through its folder: the
// folder, once open, must lie within the scope's folders, and the file must
// be a regular file and not a symbolic link; the reader then opens Path(),
// which names that open file, so that a folder or link swapped in after an
// earlier check of the path changes nothing. Outside a scope Path() is the
// path itself.
#pragma once

#include <string>

namespace qx {

class CConfinedRead {
public:
    explicit CConfinedRead(const std::string& path);
    ~CConfinedRead();
    CConfinedRead(const CConfinedRead&) = delete;
    CConfinedRead& operator=(const CConfinedRead&) = delete;

    // What the reader opens, as long as this object lives; empty when the
    // file is refused or cannot be opened.
    const std::string& Path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};

}  // namespace qx
