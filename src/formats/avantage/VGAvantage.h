// Avantage data-space text dumps (".avg") converted a folder at a time:
// every dump of a folder becomes blocks of one VAMAS file. Selectors (a
// dump, or a made-up name with a selector extension) choose between one
// folder, a merge of sub-folders, one file per sub-folder, whole trees,
// and UTF-16 dumps. Existing VAMAS files are never overwritten by the
// per-folder conversions.
#pragma once

#include "platform/Reporter.h"
#include <string>
#include <vector>

class CLabStream;
class CVamasBlock;
class CVamasExp;

class CVGAvantage {
public:
    explicit CVGAvantage(qx::IReporter& reporter) : m_reporter(reporter) {}
    virtual ~CVGAvantage() = default;

    // --- Folders (VGAvantageFolders.cpp) ---
    // Converts the dumps of one folder into <path less ".avg">.vms. `mask`
    // ("<folder>/*.avg") and `folder` may be empty: the path's folder is
    // used. 1 when written; 0 otherwise (the path then holds the output
    // path once it was derived).
    int ConvertFile(std::string& path, int variant, const std::string& mask, const std::string& folder, int kind);
    int CountFolderBlocks(const std::string& path, int variant, const std::string& mask, const std::string& folder,
                          int kind);
    // Merges the dumps of every sub-folder of the path's folder.
    int ConvertFolder(std::string& path, int variant, int kind);
    // One VAMAS file per sub-folder (or per sub-sub-folder), beside it.
    int ConvertFolderFiles(const std::string& path, int variant, int kind);
    int ConvertFolderFilesSummary(const std::string& path, int variant, int kind);
    // After ConvertFile gave 0 for a folder of a walk: says why, when a dump
    // failed or the blocks were too many (an existing file is counted).
    void TellFolderFailure(const std::string& folder, int existing_before);
    // The sub-folders of `folder`, at most `limit` in name order; those past
    // the limit are said.
    std::vector<std::string> SubFolders(const std::string& folder, int limit);

    // --- Trees (VGAvantageTree.cpp) ---
    // mode 0 converts, 1 opens existing VAMAS files, 2 counts. Always 1.
    int ConvertFolderTree(int mode, const std::string& folder, std::string& working, int variant, int kind);
    // Rewrites the UTF-16 dumps of a tree as 8-bit text; a folder that
    // holds dumps is not descended. 1, or 0 when a folder of dumps lists none.
    int ConvertUtf16Tree(const std::string& folder);
    // Rewrites a UTF-16 dump (with its mark FF FE) as the low bytes of its
    // units (see CLabStream::DecodeUtf16), through a temporary file, so a
    // failed write leaves it as it was; any other file is left alone. 0 for
    // an empty path, a file that cannot be read or one of 2 bytes or fewer,
    // or a failed write.
    int ConvertUtf16File(const std::string& path);
    // Opens the VAMAS files of the path's folder (flag 1) or of its
    // sub-folders (flag 0) and marks their blocks with their folder.
    int ConvertVamasFolder(const std::string& path, int flag);

    // --- Pre-scan and parse step (VGAvantagePrescan.cpp) ---
    // 1 when usable or unreadable, 0 when not usable; adds its blocks.
    int PrescanFile(const char* path, int& count, int variant, int kind);
    int ParseFile(CVamasExp& exp, std::vector<CVamasBlock>& blocks, int k, int& cursor, int variant, int kind);
    int Prescan(CLabStream& in, int& count, int kind, int flag);

    // --- Parsers, one per dump kind ---
    int ParseSpectrumDump(CLabStream& in, CVamasExp& exp, std::vector<CVamasBlock>& blocks, int& cursor,
                          int dump_index, int flag);
    int ParseIterationDump(CLabStream& in, CVamasExp& exp, std::vector<CVamasBlock>& blocks, int& cursor,
                           int dump_index, int flag);
    int ParseImageDump(CLabStream& in, CVamasExp& exp, std::vector<CVamasBlock>& blocks, int& cursor,
                       int dump_index, int flag);
    // `flag` 1: one block per X position (kind 4); 0: per Y position (kind 5).
    int ParseTwoAxisDump(CLabStream& in, CVamasExp& exp, std::vector<CVamasBlock>& blocks, int& cursor,
                         int dump_index, int flag);

    static bool IsAlphaOrNexsaInstrument(const std::string& instrument);

    static constexpr int kMaxDumps = 2000;
    static constexpr int kMaxFolders = 5000;
    static constexpr int kMaxBlocks = 100000;

    int m_created_count = 0;
    int m_existing_count = 0;
    std::vector<std::string> m_block_files;
    std::vector<std::string> m_folder_names;
    // Why the last pre-scan or parse step failed ("line 12: ...") and the
    // dump it read; a failed conversion tells them (AvantageSelectors).
    std::string m_failure, m_failure_file;
    // Image dumps passed over because they declare no pixels, with why.
    std::vector<std::string> m_passed_over;

private:
    qx::IReporter& m_reporter;  // tells and asks the person
};
