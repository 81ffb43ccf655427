// Quesh text files: a description line, then region records of header
// numbers, a name line and the values. XPS and ISS spectra, SIMS mass
// spectra and SIMS depth profiles. A ".rwf" path is converted alone; any
// other path stands for the numbered files (".1", ".2", ...) of its folder.
#pragma once

#include "platform/Reporter.h"
#include <string>
#include <vector>

class CLabStream;
class CVamasBlock;
class CVamasExp;

class CQueshFile {
public:
    explicit CQueshFile(qx::IReporter& reporter) : m_reporter(reporter) {}
    enum Technique { kXPS = 12, kISS = 6, kSIMS = 7 };

    virtual ~CQueshFile() = default;

    // Options after the path (each after a blank): "-anode mg|he ii|he i|
    // sync", "-energy ke". The path becomes the output path; 1 when written.
    int Convert(std::string& path, int technique);
    int ReadFile(CVamasExp& exp, std::vector<CVamasBlock>& blocks, int index, int& last, int technique);
    // 2: read, more may follow; 1: the file ended; 0: failure.
    int ReadSpectrumRegion(CLabStream& in, CVamasExp& exp, CVamasBlock& block, int technique);
    int ReadSimsRegion(CLabStream& in, CVamasExp& exp, CVamasBlock& block, const std::string& path);
    // The number after the last '.' of the path; -1 without one.
    static int GetFileNumber(const std::string& path);

    static constexpr int kBlocks = 400;
    static constexpr int kMaxFiles = 2000;

    std::string m_source_label = "Al";
    double m_source_energy = 1486.6;
    std::string m_abscissa_label = "Binding Energy";
    std::vector<std::string> m_files;
    // Why the last file failed, and where.
    std::string m_failure;
    // The first file with a region record left out once the blocks were
    // all filled; empty while none is.
    std::string m_full_at;

private:
    qx::IReporter& m_reporter;  // tells and asks the person
};
