// The listing of the file browser: the files of one folder that match the
// patterns of a browser mode, sorted by name, with four description columns
// read from keyword lines in the first 60 lines of each file ("FileDesc:",
// "SpatialAreaDesc:", "SpectralRegDef:", "PlatenDesc:", up to "EOFH").
#pragma once

#include <string>
#include <vector>

class CFileInfoListing {
public:
    // Lists the folder of browser `mode` (0 to 14): the start folder (the
    // application's default folder, else the current folder) or a folder of
    // the settings directory; returns 1.
    int FillFileList(int mode);
    // Lists `folder` for `patterns` (searched in order, at most 10,000 names
    // each, folders skipped), sorts the names and reads their descriptions.
    void ListFolder(const std::string& folder, const std::vector<std::string>& patterns);
    // Fills the four descriptions of entry `index`; 0 for an index outside
    // the lists or an empty path, else 1 (also for an unreadable file).
    int ReadFileDescriptions(int index);
    // Column 0 the file name (without folders), 1 to 4 area, regions, file
    // and plate descriptions; empty elsewhere.
    std::string GetCellText(int row, int column) const;
    // A cell text as the list shows it: cut to 1019 characters and "..." from
    // 1024 characters on, a blank for an empty text.
    static std::string DisplayText(const std::string& text);
    // The folder of a browser mode.
    static std::string ModeFolder(int mode);
    static std::vector<std::string> ModePatterns(int mode);
    // Rows shown: the number of names when all five lists agree, else 0.
    int GetRowCount() const;

    std::vector<std::string> m_file_names;
    std::vector<std::string> m_area_descs;
    std::vector<std::string> m_region_names;
    std::vector<std::string> m_file_descs;
    std::vector<std::string> m_platen_descs;
    std::string m_browse_folder;
};
