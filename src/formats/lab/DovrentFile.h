// Dovrent acquisitions: a header file (a keyed ".run" file, or a ".sp0"
// file of fixed lines) and one data file per region beside it, named like
// the header file with the region's number as extension (".3" or ".S3").
// One block per region goes into <header path>.vms.
#pragma once

#include "convert/ConversionReporter.h"

#include <string>
#include <vector>

class CLabStream;
class CVamasBlock;
class CVamasExp;

class CDovrentFile {
public:
    explicit CDovrentFile(qx::IReporter& reporter) : m_reporter(reporter) {}
    virtual ~CDovrentFile() = default;

    // 1 when <path>.vms was written; the path itself is left unchanged.
    int Convert(const std::string& path);

    int ReadRunFile(const char* path, CVamasExp& exp, std::vector<CVamasBlock>& blocks, std::vector<int>& numbers);
    int ReadSp0File(const char* path, CVamasExp& exp, std::vector<CVamasBlock>& blocks);
    int ReadRegionDataFile(const char* path, CVamasExp& exp, CVamasBlock& block);
    int ParseRunFile(CLabStream& in, CVamasExp& exp, std::vector<CVamasBlock>& blocks, std::vector<int>& numbers);
    int ParseSp0File(CLabStream& in, CVamasExp& exp, std::vector<CVamasBlock>& blocks);
    int ParseRegionData(CLabStream& in, CVamasExp& exp, CVamasBlock& block);

    static constexpr int kMaxRegions = 2000;
    static constexpr int kMaxSp0Regions = 10000;
    static constexpr int kMaxValues = 132000;

    std::vector<std::string> m_files;
    // Why the last file read failed, and where.
    std::string m_failure;
    // What the last region data file read held beyond what a block takes.
    std::string m_note;

private:
    // Tells and asks the person through the reporter handed in, and keeps
    // what it told.
    CConversionReporter m_reporter;
};
