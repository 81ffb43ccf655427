// SSI instrument files. This part turns SSI line tables (types 1 and 2)
// into element library files of the program's own format 0.
#pragma once

#include <string>

class CVendorText;

class CSSIFiles {
public:
    virtual ~CSSIFiles() = default;

    // Reads the line table at `path` (mode 0: type 1, mode 1: type 2) and
    // writes `output` as a library file, whole or not at all. 1 when the
    // library was written (any other mode: 1, nothing done); 0 after the
    // message "Failed to load file:" and the table's path.
    int ExportLibrary(int mode, const std::string& path, const std::string& output);

    // The library text of a table; false for a bad count or table line, or
    // a table that ends before giving its count.
    static bool ConvertLineTableType1(CVendorText& in, std::string& library);
    static bool ConvertLineTableType2(CVendorText& in, std::string& library);

    static constexpr int kMaxTableLines = 10000;
};
