// PHI ASCII spectrum files: region files (".asc"; a ".phi" path stands for
// every region file of its folder) and energy-resolved files (".ers"),
// converted into one VAMAS file beside the input.
#pragma once

#include "platform/Reporter.h"
#include <cstddef>
#include <string>
#include <vector>

class CPHITextReader;
class CVamasBlock;
class CVamasExp;

class CPHIFile_1 {
public:
    explicit CPHIFile_1(qx::IReporter& reporter);
    virtual ~CPHIFile_1();

    // Mode 0 for ".phi" and ".asc", 1 for ".ers". Nonzero on success, `path`
    // then naming the VAMAS file; 0 with the path unchanged on failure.
    int Convert(std::string& path, int mode);
    bool ReadAsciiFile(CVamasExp& header, std::vector<CVamasBlock>& blocks, int position, int& last_block);
    bool ReadRegionCounts(CPHITextReader& in, CVamasBlock& block);
    bool ReadErsFile(CVamasExp& header, std::vector<CVamasBlock>& blocks);
    bool ReadCycleCounts(CPHITextReader& in, std::vector<CVamasBlock>& blocks, int first_block, int cycles);

    std::string m_source_label;
    double m_source_energy = 0.0;
    std::string m_abscissa_label;
    std::vector<std::string> m_file_names;

private:
    struct CHeader;
    bool ReadHeader(CPHITextReader& in, CVamasExp& header, CHeader& state, int mode);
    static bool ReadRegionTable(CPHITextReader& in, CHeader& state);
    void SetRegionFields(CVamasBlock& block, const CHeader& state, std::size_t region, double source_energy) const;
    static bool SkipArrays(CPHITextReader& in, int count);
    // Keeps why the file at `path` failed, as the reader tells it; false.
    bool Failed(const CPHITextReader& in, const std::string& path);
    // Whether `path` names the input file, however either is written.
    bool IsInput(const std::string& path) const;
    // Notes that the file's last line, read, has no line feed.
    void TellUnendedLastLine(const CPHITextReader& in, const std::string& path) const;
    std::string m_failure;  // why the last file read failed
    std::string m_input;    // the input path, less its options

    qx::IReporter& m_reporter;  // tells and asks the person
};
