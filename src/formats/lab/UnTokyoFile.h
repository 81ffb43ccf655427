// Two laboratory formats: ASD files (an eight-number header line, then
// triples whose third number is the count), gathered from a folder into
// one VAMAS file; and SP files (marker sections of text with 32-bit floats
// embedded), each written beside itself, reached through a ".scp" selector.
#pragma once

#include "platform/Reporter.h"
#include <string>
#include <vector>

class CLabStream;
class CVamasBlock;
class CVamasExp;

class CUnTokyoFile {
public:
    explicit CUnTokyoFile(qx::IReporter& reporter) : m_reporter(reporter) {}
    virtual ~CUnTokyoFile() = default;

    // Options after the path (each after a blank): "-anode", "-energy ke".
    // The path becomes the output path when written; 1 when written.
    int ConvertAsd(std::string& path);
    // Converts every SP file of the folder; the path then names the first
    // one's output. 0 when no folder can be taken from the path.
    int ConvertScp(std::string& path);

    int ReadAsdFile(CVamasExp& exp, std::vector<CVamasBlock>& blocks, int index, int& last);
    int ReadAsdSpectrum(CLabStream& in, CVamasExp& exp, CVamasBlock& block);
    int ConvertSpFile(std::string& entry);
    int ParseSpFile(CLabStream& in, std::string& entry);
    // Reverses 4 bytes in place and returns them as a float.
    static double SwapFloat(unsigned char* bytes);

    static constexpr int kBlocks = 400;
    static constexpr int kMaxFiles = 2000;
    static constexpr int kMaxRegions = 2000;

    std::string m_source_label = "Al";
    double m_source_energy = 1486.6;
    std::string m_abscissa_label;
    std::vector<std::string> m_files;
    // Why the last ASD file failed, and where.
    std::string m_failure;

private:
    qx::IReporter& m_reporter;  // tells and asks the person
};
