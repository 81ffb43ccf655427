// Bristol keyword files: one spectrum per file, each line introduced by an
// upper-case keyword. A ".bri" selector gathers the ".SP_" files of its
// folder, a ".seq" sequence lists files with their etch times; either way
// one block per keyword file goes into one VAMAS file.
#pragma once

#include "platform/Reporter.h"
#include <string>
#include <vector>

class CLabStream;
class CVamasBlock;
class CVamasExp;

class CBristolFile {
public:
    explicit CBristolFile(qx::IReporter& reporter) : m_reporter(reporter) {}
    virtual ~CBristolFile() = default;

    // Options after the file name (each after a blank): "-anode mg" (or
    // "MG") for magnesium, "-col" for one row label per file, "-energy".
    // 1 when written (the path then names the ".vms" file), 0 otherwise.
    int ConvertBri(std::string& path);
    // Writes <sequence folder>/<stem>.vms.
    int ConvertSeq(std::string& path);

    int ReadKeywordFile(const char* path, CVamasExp& exp, CVamasBlock& block);
    int ParseKeywordFile(CLabStream& in, CVamasExp& exp, CVamasBlock& block);
    int ReadSequenceFile(const char* path, CVamasExp& exp, std::vector<CVamasBlock>& blocks);
    int ParseSequence(CLabStream& in, CVamasExp& exp, std::vector<CVamasBlock>& blocks);

    static constexpr int kMaxFiles = 2000;
    static constexpr int kMaxBlocks = 400;
    static constexpr int kMaxValues = 132000;

    std::vector<std::string> m_files;
    std::vector<double> m_etch_times;
    std::string m_source_label = "Al";
    double m_source_energy = 1486.6;
    // Why the last file read failed, and where.
    std::string m_failure;
    // What the keyword files read so far held beyond what a block takes,
    // each after its file's name.
    std::vector<std::string> m_notes;
    // The name of the keyword file being read.
    std::string m_reading;

private:
    qx::IReporter& m_reporter;  // tells and asks the person
};
