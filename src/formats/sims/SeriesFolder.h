// The files of a series in one folder, as the folder operations of the
// ToF-SIMS reader take them: listed by extension, sorted by their
// lower-cased paths while the real paths are kept for opening and naming;
// and the names of the profile files these operations write.
#pragma once

#include "platform/Reporter.h"

#include <cstddef>
#include <string>
#include <vector>

namespace sims {

// The most files a folder operation takes.
constexpr std::size_t kMaxSeriesFiles = 20000;

struct SeriesFile {
    std::string key;   // the full path, lower-cased: the sort key and the name used in reports
    std::string path;  // the full path as on disk
};

// Entries of the folder holding `chosen` whose names end with `extension`
// (case-blind), files and folders alike: at most `limit` in listing order,
// then sorted by key. False when `chosen` names no folder (no '.' or no
// separator after its first character).
bool ListSeriesFiles(const std::string& chosen, const std::string& extension, std::size_t limit,
                     std::vector<SeriesFile>& files);

// The spectrum tables of the folder: ".txt" files, or ".ion" files when
// there is none.
bool ListSpectrumTables(const std::string& chosen, std::vector<SeriesFile>& files);

// Asks "Process %d Files\nContinue?"; true for Yes.
bool ConfirmSeries(qx::IReporter& reporter, std::size_t count);

// `path` cut before the last occurrence of `cut` (case-blind, inside the
// file name and after its first character; the whole path without one),
// trailing white space removed and ".vms" appended.
std::string ProfileOutputPath(const std::string& path, const std::string& cut);

// `output`, or, when it is one of `taken`, the same name with "_profile"
// before its ".vms", so that a profile never replaces a file of its run.
std::string AvoidTakenPath(const std::string& output, const std::vector<std::string>& taken);

}  // namespace sims
