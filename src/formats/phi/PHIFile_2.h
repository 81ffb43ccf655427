// PHI Quantum exports: a ".qua" file marks a folder whose ".asc" files hold
// blocks of spectra, all converted into one VAMAS file.
#pragma once

#include "platform/Reporter.h"
#include <string>
#include <vector>

class CPHITextReader;
class CVamasBlock;

class CPHIFile_2 {
public:
    explicit CPHIFile_2(qx::IReporter& reporter);
    virtual ~CPHIFile_2();

    // Nonzero on success, `path` then naming the VAMAS file; 0 with the path
    // unchanged on failure.
    int Convert(std::string& path);
    bool ReadAsciiFile(std::vector<CVamasBlock>& blocks, int position, int& last_block);
    // 1 when a block was read, 2 at the end of the file, 0 on failure.
    int ReadBlock(CPHITextReader& in, CVamasBlock& block);

    std::string m_source_label;
    double m_source_energy = 0.0;
    std::string m_abscissa_label;
    std::vector<std::string> m_file_names;

private:
    std::string m_failure;  // why the last file read failed

    qx::IReporter& m_reporter;  // tells and asks the person
};
