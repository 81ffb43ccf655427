// Column text files described by a conversion string: the selected file's
// folder of ".dat" (else ".txt", else ".csv") files, or one ".tsf" file,
// read block by block into one VAMAS file. Definitions by topic:
// NistSTDFilesOptions.cpp (options and the line delimiter),
// NistSTDFilesColumns.cpp (the folder driver), NistSTDFilesPairs.cpp (the
// two-column block readers).
#pragma once

#include "convert/TextLines.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasVocabulary.h"

#include <string>
#include <string_view>
#include <vector>

class CVamasExp;

class CNistSTDFiles {
public:
    // Result codes of the driver and of every block reader.
    enum { kFailed = 0, kFileEnded = 1, kMoreBlocks = 2, kNoBlock = 3 };
    // Modes of the column converter, chosen by the selected file's extension.
    enum { kModeTsf = 0, kModeIrr = 1, kModeIrf = 2, kModeIrm = 3, kModeIrs = 4, kModeIrl = 5 };

    // Technique code of ISS (the model names only the ones it uses itself).
    static constexpr int kTechniqueISS = 6;

    static constexpr int kMaxFiles = 65536;
    static constexpr int kMaxBlocks = 65536;
    static constexpr int kMaxPoints = 132000;
    // Longest line the readers take (a longer one ends the file).
    static constexpr std::size_t kMaxLine = 4095;

    CNistSTDFiles() = default;
    virtual ~CNistSTDFiles() = default;
    CNistSTDFiles(const CNistSTDFiles&) = delete;
    CNistSTDFiles& operator=(const CNistSTDFiles&) = delete;

    // Converts the folder (or ".tsf" file) the conversion string names; on
    // reaching the writing step the string names the output. Nonzero when
    // the VAMAS file was written.
    int ConvertColumnFile(std::string& conversion, int mode);

    // Start values of the column converter, its header, and its options
    // read from the conversion string; false for a rejected "-expand".
    bool ReadColumnOptions(const std::string& conversion, CVamasExp& header);
    // The end of the path: the smallest position of a given option (the
    // string's length when none is given).
    std::size_t PathEnd() const { return m_path_end; }

    // Reads file `index` of the file list into slots after `last`.
    int ReadColumnFile(CVamasExp& header, std::vector<CVamasBlock>& blocks, int index, int& last, int mode);

    // Block readers over the lines of an open file.
    int ReadTsfBlock(qx::CTextLines& in, CVamasExp& header, CVamasBlock& block);
    int ReadIrfBlock(qx::CTextLines& in, CVamasExp& header, CVamasBlock& block);

    // The output path of a conversion string: cut before the last
    // `extension` (found in a lower-cased copy), else at the end of the path.
    static std::string OutputName(const std::string& conversion, std::string_view extension, std::size_t path_end);

    // The line delimiter of the text readers, shared by all of them: chosen
    // from the first line of `text` each time a reader opens a file.
    static char LineDelimiter() { return s_line_delimiter; }
    static char ChooseLineDelimiter(std::string_view text);
    // Reads a whole file; false when it cannot be read.
    static bool ReadWholeFile(const std::string& path, std::string& text);

    // ===== Members =====
    std::vector<std::string> m_file_list;
    std::string m_source_label;
    double m_source_energy = 0.0;
    std::string m_abscissa_label;
    e_units m_abscissa_units = kUnitsEV;
    double m_dwell_time = 0.0;
    int m_number_of_scans = 0;
    int m_counts_per_second = 0;
    int m_technique = kTechniqueXPS;
    int m_dsims = 0;
    int m_reverse_abscissa = 0;
    std::string m_find_string;
    int m_skip_lines = 0;
    int m_header_lines = 0;
    double m_expand_factor = -1.0;

private:
    // The factor every stored value is multiplied by.
    double ScaleFactor() const;
    // Reads up to and including the line holding the find text; false when
    // the text ends first.
    bool FindStart(qx::CTextLines& in) const;

    std::size_t m_path_end = 0;
    static char s_line_delimiter;
};
