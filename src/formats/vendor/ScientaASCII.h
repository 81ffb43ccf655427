// Scienta text exports: ".sci" files of many regions, and folders of
// ".rhw" files (one region each) and ".nus" files (a spectrum and its
// flux curve), each written as one VAMAS file.
#pragma once

#include "platform/Reporter.h"
#include "vamas/VamasBlock.h"

#include <string>
#include <vector>

class CVendorText;

class CScientaASCII {
public:
    explicit CScientaASCII(qx::IReporter& reporter) : m_reporter(reporter) {}
    virtual ~CScientaASCII() = default;

    // Converts `path` into path + ".vms"; 1 when written, 0 on failure with
    // the reason told.
    int ConvertSci(const std::string& path);
    // Convert every file of the chosen file's folder into path + ".vms",
    // which then replaces `path`; 0 on failure with `path` unchanged.
    int ConvertRhw(std::string& path);
    int ConvertNus(std::string& path);

    int ReadRhwFile(const std::string& path, CVamasBlock& block);
    int ReadNusFile(const std::string& path, CVamasBlock& spectrum, CVamasBlock& flux);
    int ParseSci(CVendorText& in, const std::string& output);
    // 1 when a data section was read, 0 for none, kRhwFormatError when the
    // four numbers that start the data do not read.
    int ParseRhw(CVendorText& in, CVamasBlock& block);
    int ParseNus(CVendorText& in, CVamasBlock& spectrum, CVamasBlock& flux, bool no_flux);

    static constexpr int kMaxBlocks = 2000;
    static constexpr int kMaxFiles = 2000;
    static constexpr int kMaxValues = 132000;
    static constexpr int kRhwFormatError = -1;

    std::vector<std::string> m_file_list;
    // What the last file failed on, and where.
    std::string m_failure;
    // What a ".sci" file converted all the same lacks: regions dropped or cut short.
    std::vector<std::string> m_notes;

private:
    int ConvertFolder(std::string& path, bool nus);

private:
    qx::IReporter& m_reporter;  // tells and asks the person
};
