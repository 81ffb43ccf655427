// Quantification-table layout files: standard-report keywords, one a line,
// that give a report view its columns. One default file per report kind in
// the settings directory; further files in its "QuantTables" folder are
// offered each time a report is built.
#pragma once

#include <string>
#include <vector>

class CQuantTableLayout {
public:
    // At most this many lines are read.
    static constexpr int kMaxLines = 100;
    // A line this long or longer ends the reading.
    static constexpr std::size_t kMaxLineLength = 1024;

    // Layout kind 0 regions, 1 components, 2 regions and components, 3
    // combined with tags; any other kind reads the regions file.
    static const char* DefaultFileName(int kind);

    // The column codes of the chosen or default layout file of `kind` in
    // `settings_directory`; false (and an empty list) when no code was read.
    static bool Load(std::vector<int>& codes, int kind, const std::string& settings_directory);
    // The application's settings directory (none when the help path does not
    // end in ".hlp").
    static bool Load(std::vector<int>& codes, int kind);

    // A file of the "QuantTables" folder picked in the file browser; false
    // without the folder or when nothing was selected.
    static bool ChooseFile(const std::string& settings_directory, std::string& path);

    // The codes of the keyword lines of `text` (blanks and case ignored;
    // other lines skipped).
    static void Parse(const std::string& text, std::vector<int>& codes);
    static bool ReadFile(const std::string& path, std::vector<int>& codes);
};
