// Scienta DOS data sets: three little-endian binary files of one name in
// the sibling folders SPECIFIC (experiment record), REGIONS (one record per
// region) and RESULTS (one record per region and variable step). Every
// result record becomes one block.
#pragma once

#include "platform/Reporter.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

#include <string>
#include <vector>

namespace qx {
class CByteReader;
}

class CScientaDOS {
public:
    explicit CScientaDOS(qx::IReporter& reporter) : m_reporter(reporter) {}
    virtual ~CScientaDOS() = default;

    // Converts the set whose experiment file `path` names (any four-character
    // extension is dropped; its folder is SPECIFIC in any letter case) into
    // that name with ".vms", which then replaces `path`. 1 when a file was
    // written; 0 when the path does not name a set, nothing could be read,
    // or the write failed (`path` unchanged).
    int Convert(std::string& path);

    // 1 when the record was read; 0 with m_failure saying why.
    int ReadExperimentFile(const std::string& path);
    // 1 when both files were read through; 0 with m_failure saying what
    // stopped the reading (empty after a bad record's own message).
    int ReadRegionsAndResults(const std::string& regions_path, const std::string& results_path);
    bool ReadRegionRecord(qx::CByteReader& in);
    // Builds one block; 0 for a bad point count or a full block table,
    // kRecordCut for a file that ends inside the record's fields or counts.
    int ReadResultRecord(qx::CByteReader& in, int region, int step);
    static constexpr int kRecordCut = -1;
    // The text of a length byte and `size` characters (`size` + 1 bytes).
    static std::string ReadLengthPrefixedText(const unsigned char* field, int size);

    // The source label of a photon energy.
    static const char* SourceLabel(double photon_energy);

    static constexpr std::size_t kExperimentRecordSize = 717;
    static constexpr std::size_t kRegionRecordSize = 294;
    static constexpr int kMaxPoints = 4096;
    static constexpr int kMaxBlocks = 2000;
    static constexpr int kRegionNames = 20;

    CVamasExp m_header;
    std::vector<CVamasBlock> m_blocks;
    int m_block_count = 0;
    int m_region_count = 0;
    int m_variable_count = 1;
    double m_variable_start = 0.0;
    double m_variable_step = 0.0;
    std::string m_variable_label = "None";
    e_units m_variable_units = kUnitsDimensionless;
    int m_date[5] = {};
    std::vector<std::string> m_comment_lines;
    std::vector<std::string> m_region_names;
    double m_pass_energy = 0.0;
    double m_source_strength = 0.0;
    int m_energy_scale = 0;
    double m_energy_first = 0.0;
    double m_energy_second = 0.0;
    double m_energy_step = 0.0;
    double m_dwell_time = 0.0;
    int m_scans = 0;
    double m_source_energy = 0.0;
    std::string m_source_label = "Al";
    // What stopped the reading of the regions or results file, and where.
    std::string m_failure;

private:
    qx::IReporter& m_reporter;  // tells and asks the person
};
