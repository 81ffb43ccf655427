// SSI instrument files: spectra of the region-folder layout (a ".mrs"
// header and one binary region file per region in the stem's folder) and
// of the single-file layout (text values), and SSI line tables (types 1
// and 2) turned into element library files of the program's format 0.
#pragma once

#include "platform/Reporter.h"
#include <string>
#include <vector>

class CVendorText;
class CVamasBlock;
class CVamasExp;
class CSsiStream;

class CSSIFiles {
public:
    explicit CSSIFiles(qx::IReporter& reporter) : m_reporter(reporter) {}
    virtual ~CSSIFiles() = default;

    // Region-folder layout named by a ".ssi" (or ".mrs") path: 1 with `path`
    // replaced by the written ".vms" path; 0 for a path without a
    // three-character extension, a header that does not read, no region
    // read, or a failed write (`path` unchanged).
    int ConvertSsi(std::string& path);
    // Single-file layout (`depth_profile` 0) or a depth profile (1, ".dpr":
    // cycle headers, each followed by its region sections); 1 with `path`
    // replaced by the written ".vms" path, 0 on failure (nothing written).
    // Only blocks whose data were read are written.
    int ConvertMrs(std::string& path, int depth_profile);

    // Header of either layout; 1 on success (also at an early end of the
    // file), 0 with the reason kept for the caller.
    int ParseHeader(CSsiStream& in, CVamasExp& header, std::vector<CVamasBlock>& blocks, bool single_file);
    // The profile header; `cycles` is -1 when the file ended inside it.
    int ParseDepthProfileHeader(CSsiStream& in, CVamasExp& header, int& regions, int& cycles);
    // One cycle header; `regions` and `etch_time` keep their values unless
    // the header gives them. 0 with the reason kept for the caller.
    int ParseEtchCycleHeader(CSsiStream& in, int& regions, double& etch_time);
    // One region file (binary values) or region section (text values) into
    // `block`; 1 when its data were read, 0 when the region failed.
    int ParseRegion(CSsiStream& in, CVamasBlock& block, bool section);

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
    static constexpr int kMaxRegions = 2000;

    std::vector<std::string> m_region_files;
    std::string m_data_name;

private:
    // Identifier and comments of the experiment header from the header's
    // texts, and the comment lines every block gets.
    void ApplyHeaderTexts(CVamasExp& header, const std::string& file_text, const std::string& description,
                          const std::string& batch, bool single_file);
    int ReadDepthProfile(CSsiStream& in, CVamasExp& header, std::vector<CVamasBlock>& read);
    // Source label and energy of an excitation energy.
    void SetSource(CVamasBlock& block, double energy, bool section) const;
    // What failed on the line `in` read last, for the caller to tell.
    void Fail(const CSsiStream& in, const std::string& what);

    // The comment lines the header gives every block.
    std::vector<std::string> m_block_comments;
    bool m_source_label_setting = false;
    // A line beyond the limit in a region section ends the conversion.
    bool m_line_too_long = false;
    // Why the last header, cycle or region failed, and where; the first
    // region of a file that failed.
    std::string m_failure;
    std::string m_first_failure;
    // What a conversion that writes its file could not read, told after it.
    std::vector<std::string> m_notes;

private:
    qx::IReporter& m_reporter;  // tells and asks the person
};
