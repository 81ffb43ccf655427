// SpecsLab I ASCII files (".exp", ".raw"): regions of keyword lines, each
// with one or more data sections that become blocks, numbered as the cycles
// of a depth profile by an "Etch Time" variable. A block gets a
// transmission curve from the parameter file by its aperture, or else from
// the reference VAMAS file of measured curves beside the help file.
#pragma once

#include "platform/Reporter.h"
#include "vamas/VamasFile.h"

#include <memory>
#include <string>

class CVendorText;

class CSpecsLab1File {
public:
    explicit CSpecsLab1File(qx::IReporter& reporter) : m_reporter(reporter) {}
    virtual ~CSpecsLab1File() = default;

    // Converts `path` into `path` + ".vms". 1 on success; 0 with the file
    // named and what was wrong where, or "Failed to write VAMAS file".
    int Convert(const std::string& path);

    // Reads every line of `in` and writes the blocks; 1 after writing, 0 for
    // a format failure, no data section or a failed write (nothing written).
    // A data section short of numbers throws (Convert reports it).
    int ParseFile(CVendorText& in, const std::string& output, bool raw);

    // The reference block whose pass energy is nearest (the first of equally
    // near ones), or null; the reference file is read once per reader.
    const CVamasBlock* FindReferenceBlock(double pass_energy);

    // The reference file of a help-file path ("" when there is none).
    static std::string ReferenceFilePath(const std::string& help_path);

    static constexpr int kMaxBlocks = 4000;

    // What the last parse failed on, and where; empty after a failed write.
    std::string m_failure;

private:
    std::unique_ptr<CVamasFile> m_reference;
    bool m_reference_read = false;

private:
    qx::IReporter& m_reporter;  // tells and asks the person
};
