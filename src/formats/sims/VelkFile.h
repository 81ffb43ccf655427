// Velk SPC text spectra: every ".spc" text file in the folder of a chosen
// file becomes one block of a VAMAS file named after the chosen file.
#pragma once

#include "platform/Reporter.h"
#include <string>
#include <string_view>

class CVamasBlock;

class CVelkFile {
public:
    explicit CVelkFile(qx::IReporter& reporter) : m_reporter(reporter) {}
    virtual ~CVelkFile() = default;

    // Converts the folder of `path`; on success the path names the written
    // file. 1 when written, 0 otherwise (a folder holding a file that is not
    // Velk text converts nothing).
    int Convert(std::string& path);
    // Reads one file into the block: 1, 0 when it is not Velk text, -1 when
    // it cannot be read.
    int ReadFile(const std::string& path, CVamasBlock& block);
    // Parses the text of one file into the block: 1, or 0 on any failure.
    int ReadBlock(std::string_view text, CVamasBlock& block);

    static constexpr int kMaxListed = 2000;
    static constexpr int kMaxBlocks = 400;
    static constexpr std::size_t kMaxLine = 2047;

private:
    qx::IReporter& m_reporter;  // tells and asks the person
};
