// Text tables of beamline and laboratory instruments: SIMS depth-profile
// tables (".dt") and beamline column tables (".arx", ".tbl": every ".txt"
// file of the selected file's folder), dynamic SIMS exports (".dit") and
// folders of dynamic SIMS tables (".ndp"). Definitions by topic:
// ASCIIColumnsFile.cpp (line reading, fields, folder scan, guard),
// ASCIIColumnsFileDt.cpp, ASCIIColumnsFileTables.cpp,
// ASCIIColumnsFileDit.cpp, ASCIIColumnsFileNdp.cpp.
#pragma once

#include "convert/TextLines.h"
#include "platform/Reporter.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasVocabulary.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CVamasExp;

class CASCIIColumnsFile {
public:
    // Line buffers: the column tables take longer lines than the other readers.
    static constexpr std::size_t kMaxTableLine = 65535;
    static constexpr std::size_t kMaxLine = 4095;
    static constexpr int kMaxFiles = 2000;
    // Blocks of one .arx or .tbl conversion (slots are made as blocks come).
    static constexpr int kMaxTableBlocks = 30000;
    // Fields counted in the first line of a table.
    static constexpr int kMaxDtFields = 1000;
    static constexpr int kMaxTableFields = 2000;
    // Values one table may hold (blocks x points): a bound on memory, since
    // blank lines count as rows without taking room in the file.
    static constexpr long long kMaxTableValues = 1LL << 25;

    explicit CASCIIColumnsFile(qx::IReporter& reporter) : m_reporter(reporter) {}
    virtual ~CASCIIColumnsFile() = default;
    CASCIIColumnsFile(const CASCIIColumnsFile&) = delete;
    CASCIIColumnsFile& operator=(const CASCIIColumnsFile&) = delete;

    // Entries: the conversion string names the selected file (and options);
    // when a VAMAS file was written it names that file. Nonzero on success.
    int ConvertDt(std::string& conversion);
    int ConvertArx(std::string& conversion);
    int ConvertTbl(std::string& conversion);
    // Writes "<base>_dsims.vms" and "<base>_plots.vms"; the string names the first.
    int ConvertDit(std::string& conversion);
    int ConvertNdp(std::string& conversion);
    // ".bbl": one beamline scan (or its ".txt" twin) into a VAMAS file of
    // the same name, telling the conversion why when it writes none;
    // ".dbb": every ".txt" scan of the folder, one VAMAS file each (0 when
    // none converted).
    int ConvertBbl(std::string& conversion);
    int ConvertDbb(std::string& conversion);
    int OpenBblFile(std::string& conversion);
    // Reads one scan held in memory, resamples it and writes it.
    int ReadBblScan(std::string_view text, std::string& conversion);
    // The three signal blocks of a scan on a regular grid; false, with the
    // reason in m_failure, for a text that is not such a scan (or gives no grid).
    bool ReadBblBlocks(std::string_view text, const std::string& conversion, CVamasExp& header,
                       std::vector<CVamasBlock>& blocks);
    // ".cea": one region table into one block per region.
    int ConvertCea(std::string& conversion);
    int OpenCeaFile(std::string& conversion);
    int ReadCeaFile(std::string_view text, std::string& conversion);
    bool ReadCeaBlocks(std::string_view text, const std::string& conversion, CVamasExp& header,
                       std::vector<CVamasBlock>& blocks);
    // ".sfb": one keyword file of photon-energy scans into four blocks per data set.
    int ConvertSfb(std::string& conversion);
    int OpenSfbFile(std::string& conversion);
    int ReadSfbFile(std::string_view text, std::string& conversion);
    bool ReadSfbBlocks(std::string_view text, const std::string& conversion, CVamasExp& header,
                       std::vector<CVamasBlock>& blocks);

    // ".dt": counts of a table held in memory, then its profiles into
    // exactly m_column_count blocks (1 success, 0 failure).
    void ScanDtTable(std::string_view text);
    int ReadDtProfiles(std::string_view text, const std::string& path, CVamasExp& header,
                       std::vector<CVamasBlock>& blocks);

    // ".dit": names, masses and headings into the members (false for a
    // file that is not such an export), the plots blocks (exactly
    // m_column_count), and the profile blocks made from them.
    bool ScanDitFile(std::string_view text);
    int ReadDitFile(std::string_view text, CVamasExp& header, std::vector<CVamasBlock>& blocks);
    static int MakeDitProfileBlocks(int count, const std::vector<CVamasBlock>& plots, CVamasExp& header,
                                    std::vector<CVamasBlock>& profiles);

    // ".ndp": one table of m_file_list (counting pass, then its profiles
    // from block `filled` on).
    int ReadNdpFile(CVamasExp& header, std::vector<CVamasBlock>& blocks, int index, int& filled);
    int ScanNdpFile(std::string_view text);
    int ReadNdpProfiles(std::string_view text, int index, CVamasExp& header, std::vector<CVamasBlock>& blocks,
                        int& filled);

    // ".arx"/".tbl": the options of the conversion string (after the defaults).
    void ReadTableOptions(const std::string& conversion, bool tbl);
    // Per-file drivers over m_file_list[index]; `filled` counts the blocks
    // filled so far and grows by the file's blocks.
    int ReadArxFile(CVamasExp& header, std::vector<CVamasBlock>& blocks, int index, int& filled);
    int ReadTblFile(CVamasExp& header, std::vector<CVamasBlock>& blocks, int index, int& filled);
    void ScanArxTable(std::string_view text);
    int ReadArxColumns(std::string_view text, int index, CVamasExp& header, std::vector<CVamasBlock>& blocks,
                       int& filled);
    int ReadTblRows(std::string_view text, int index, CVamasExp& header, std::vector<CVamasBlock>& blocks,
                    int& filled);

    // The line delimiter of a file: a carriage return when its first line
    // (up to a line feed, at most `max_line` characters) holds one or is
    // not ended within that length, else a line feed.
    static char ProbeDelimiter(std::string_view text, std::size_t max_line);
    // The ".txt" entries of the conversion string's folder into m_file_list,
    // sub-folders so named included (they fail when read), sorted byte-wise
    // by lower-cased path; false when the string names no folder.
    bool ScanFolder(const std::string& conversion);
    // Notes on `selected` how many entries the folder scan left out.
    void TellFilesLeftOut(const std::string& selected) const;
    // The first line that is not empty; false when the text ends first.
    static bool FirstLine(qx::CTextLines& lines, std::string_view& line);
    // Reads the file a conversion string names; false for none, an
    // unreadable one, or anything but a regular file (a folder holds no
    // text; a pipe or device could block the read).
    static bool ReadInput(const std::string& path, std::string& text);
    // Reads table `index` of m_file_list and probes its line delimiter.
    bool LoadTable(int index, std::string& text);
    // Runs a reading pass; an escaping failure becomes its message, told
    // through `reporter`, and 0.
    static int Guarded(qx::IReporter& reporter, const std::function<int()>& pass);

    // Fields of a table line: the first read as " %lg "; the next after the
    // first `separator` behind the line's leading white space.
    class CFields {
    public:
        CFields(std::string_view line, char separator) : m_rest(line), m_separator(separator) {}
        // The current field as a number.
        bool Read(double& value) const;
        // Moves to the next field; false when the line holds none.
        bool Next();
        // Reads the current field and moves on; false (and no further
        // field) when it is missing or not a number.
        bool Take(double& value);
        // Fields that read as numbers from here, at most `limit`.
        int Count(int limit);
        // Whether reading stopped at a field that holds text but no number
        // (not at the end of the line).
        bool StoppedAtText() const { return m_at_text; }

    private:
        std::string_view m_rest;
        char m_separator;
        bool m_ended = false;
        bool m_at_text = false;
    };

    // Lines of the file being read whose values stopped at text that is no
    // number: the values from there to the end of the line are not read.
    void NoteCutLine(std::string_view text, const qx::CTextLines& lines);
    // Which lines of `file` were cut so, named for the conversion of
    // `selected` (empty when none was); clears the tally.
    std::string TakeCutLines(const std::string& selected, const std::string& file);
    // Tells each non-empty note on the conversion of `selected`.
    void TellNotes(const std::string& selected, const std::vector<std::string>& notes) const;

    // ===== Members =====
    std::vector<std::string> m_file_list;
    std::size_t m_files_matched = 0;   // ".txt" entries of the folder before the cut
    std::size_t m_species_listed = 0;  // species the last ".ndp" table names
    std::vector<std::string> m_comment_lines;
    std::string m_region_number;
    std::string m_region_name;
    std::string m_source_label = "Al";
    double m_source_energy = 1486.6;
    std::string m_abscissa_label = "Binding Energy";
    double m_dwell_time = 1.0;
    int m_number_of_scans = 1;
    int m_counts_per_second = 0;
    double m_pass_energy = 0.0;
    int m_column_count = 0;
    int m_row_count = 0;
    double m_abscissa_start = 0.0;
    double m_abscissa_increment = 0.0;
    int m_variable_row = 1;
    std::string m_variable_label = "Angle";
    e_units m_variable_units = kUnitsDegree;
    char m_line_delimiter = '\n';
    // Of a ".dit" export: its names, masses (a 0 for each total column as
    // its name is met, then the masses line), and column headings.
    std::vector<std::string> m_species_names;
    std::vector<double> m_species_masses;
    std::vector<std::string> m_abscissa_headings;
    std::vector<std::string> m_species_headings;
    int m_abscissa_column_count = 0;

    // Why the last table reader of a folder conversion gave 0.
    std::string m_failure;
    // What the last scan converted left out (empty when nothing).
    std::string m_scan_note;
    // Lines cut at text that is no number, and the first of them.
    int m_cut_lines = 0;
    int m_first_cut_line = 0;

private:
    // ConvertBbl without telling why: a folder conversion passes over the
    // scans that do not convert.
    int ConvertOneBbl(std::string& conversion);
    // The selected file, else the same name with the extension ".txt".
    static bool ReadFileOrTxtTwin(const std::string& conversion, std::string& text);
    using BlocksReader = bool (CASCIIColumnsFile::*)(std::string_view, const std::string&, CVamasExp&,
                                                     std::vector<CVamasBlock>&);
    // Reads a text into blocks and writes them to DotOutputName, which the
    // conversion string then names; 0 when nothing was written.
    int WriteBlocksBeside(std::string_view text, std::string& conversion, BlocksReader read);
    // Reads the selected file (or its ".txt" twin) and runs `read_file` on
    // it; an escaping failure gives 0 without a message.
    int OpenFileOrTxtTwin(std::string& conversion, int (CASCIIColumnsFile::*read_file)(std::string_view, std::string&));
    // Runs `open` on the conversion string; a failure with a reason in
    // m_failure is told after the selected file's name.
    int OpenTellingWhy(std::string& conversion, int (CASCIIColumnsFile::*open)(std::string&));
    // The conversion string cut before its last '.' (past the first
    // character; else right-trimmed), with ".vms" appended.
    static std::string DotOutputName(const std::string& conversion);
    // The conversion string from its last folder separator on (the whole string without one).
    static std::string FromLastSeparator(const std::string& conversion);
    // Position of the earliest option found in the conversion string.
    std::size_t m_path_end = 0;
    // Whether `option` stands in the conversion string after its first
    // character; the text behind it, leading white space removed.
    bool Option(const std::string& conversion, const char* option, std::string* value);
    int ConvertTable(std::string& conversion, bool tbl);
    // Tells why a folder of tables wrote nothing: table `index` failed, or
    // (index -1) no table gave a block; returns 0.
    int TellTableFailure(const std::string& selected, int index) const;
    // Notes why a table reader gives 0; returns 0.
    int Refuse(const std::string& why);
    // The fields every ".arx" and ".tbl" block takes from the reader.
    void SetUpCountsBlock(CVamasBlock& block) const;
    // The lines of a table file past its empty lines and optional "Lines"
    // header: false when the file ends first.
    bool SkipToTable(qx::CTextLines& lines, std::string_view& line, bool read_keywords, bool& had_header);
    void ReadKeywordLine(std::string_view line, bool& after_timestamp);

    qx::IReporter& m_reporter;  // tells and asks the person
};
