// LH file sets: the member files of a folder, listed by its description
// files (".dat") or, without one, its ".txt" files, become one VAMAS file;
// a ".lhx" name chooses the folder and options after it set the source,
// energy scale, dwell time, sweeps and counts per second.
#pragma once

#include "platform/Reporter.h"
#include <string>
#include <vector>

class CVendorText;
class CVamasBlock;
class CVamasExp;

class CLHFileSet {
public:
    explicit CLHFileSet(qx::IReporter& reporter) : m_reporter(reporter) {}
    virtual ~CLHFileSet() = default;

    // Converts the set named by `path` (with its options) into the path up
    // to ".lhx" with ".vms" appended, which replaces `path` once the members
    // are read. 1 on success; 0 when the members do not read (the reason
    // told, nothing written, `path` unchanged) or when the write fails.
    int Convert(std::string& path);

    int ReadDescriptionFile(int index);
    // 0 on failure (m_failure says why), 1 when the file ended. `blocks`
    // grows by the file's blocks; `last` is the last one filled.
    int ReadMemberFile(CVamasExp& header, std::vector<CVamasBlock>& blocks, int entry, int& last);
    // 0 on failure, 1 at the end of the file, 2 after a blank line.
    int ReadBlockData(CVendorText& in, CVamasExp& header, CVamasBlock& block);

    static constexpr int kMaxBlocks = 40000;
    static constexpr int kMaxFiles = 2000;
    static constexpr int kMaxValues = 132000;
    static constexpr int kMaxDescriptionLines = 1000;

    std::vector<std::string> m_member_files;
    std::vector<std::string> m_region_tags;
    std::vector<double> m_data_set_numbers;
    std::vector<std::string> m_comments;
    std::vector<std::string> m_description_files;
    std::string m_source_label;
    double m_source_energy = 1486.6;
    std::string m_abscissa_label;
    double m_dwell_time = 1.0;
    int m_sweeps = 1;
    int m_counts_per_second = 0;

private:
    std::string m_folder;
    std::string m_failure;
    // What the written file lacks, told after it is written.
    std::vector<std::string> m_notes;
    bool m_values_cut = false;  // the last block held more values than a block keeps

private:
    qx::IReporter& m_reporter;  // tells and asks the person
};
