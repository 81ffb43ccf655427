// Hiden mass-spectrometer ".csv" exports: a depth profile of fixed-mass
// scans (one depth-profile block per mass) or a series of mass or energy
// spectra of one scan. Also read in the semicolon form with decimal commas.
#pragma once

#include "platform/Reporter.h"
#include <string>

class CHiddenCSVFile {
public:
    explicit CHiddenCSVFile(qx::IReporter& reporter) : m_reporter(reporter) {}
    virtual ~CHiddenCSVFile() = default;

    // Converts `path` into path + ".vms"; 1 when written, 0 on failure.
    int Convert(const std::string& path);
    // The parser over the file's text; 1 after writing `output`; 0 with
    // what was wrong where in `why`, when given.
    int ReadCSV(const std::string& text, const std::string& output, std::string* why = nullptr);

    static constexpr int kMaxScans = 1000;
    static constexpr int kMaxProfileRows = 1000000;

private:
    qx::IReporter& m_reporter;  // tells and asks the person
};
