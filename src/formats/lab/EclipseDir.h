// VG Eclipse data sets (".dts", ".dti": little-endian binary, a compact or
// an extended layout) and folders of them: ".mle" numbered data sets of
// experiment folders, ".all" one spatial area per sub-folder, ".col" every
// data set of the folder. One VAMAS file per conversion.
#pragma once

#include "platform/Reporter.h"
#include <string>
#include <vector>

class CVamasBlock;
class CVamasExp;

namespace qx {
class CByteReader;
}

class CEclipseDir {
public:
    explicit CEclipseDir(qx::IReporter& reporter) : m_reporter(reporter) {}
    virtual ~CEclipseDir() = default;

    // 1 when written (the path then names the ".vms" file), 0 otherwise.
    int Convert(std::string& path);
    // 1 when read or the file cannot be opened, 0 on a read error or a
    // rejected data set.
    int ReadDataSetFile(const std::string& path, CVamasExp& exp, CVamasBlock& block);
    // 1, or 0 when the data set is rejected or shorter than its fields.
    int ReadDataSet(qx::CByteReader& in, const std::string& name, CVamasExp& exp, CVamasBlock& block);

    static constexpr int kMaxFiles = 2000;

    std::vector<std::string> m_data_set_files;
    std::vector<std::string> m_folder_names;
    // Why the last data set was rejected or failed to read.
    std::string m_failure;

private:
    qx::IReporter& m_reporter;  // tells and asks the person
};
