// Reading a VAMAS file whole: the text read of the record, then what the
// text holds only as instructions is rebuilt (instrument transmission
// tables, the processed data replayed from the saved history, the regions
// and components recomputed, the spectral-region list). Every reader of a
// VAMAS file goes through here, so that a file reads the same everywhere.
#pragma once

#include "elements/ElementLibraries.h"

#include <memory>
#include <string>

class CDefaultAngleQuestion;
class CVamasFile;
namespace qx {
class IReporter;
}

// Nonzero when `path` was read into `file`. `reason` (where given) receives
// why not, or what a read that succeeded short reports as an error text
// (blocks announced and missing); empty when there was nothing. The view
// `progress_owner` (none when null) shows a bar while the blocks are read.
// `help_path` is the application's help file, beside which the instrument
// transmission files are found (none when empty).
// A failed read leaves the object partly filled and marked: it refuses to
// be written, so callers discard it.
int ReadVamasFile(CVamasFile& file, const std::string& path, std::string* reason = nullptr,
                  const void* progress_owner = nullptr, const std::string& help_path = std::string());

// Reads `path` into a new file object and hands it out only when the read
// succeeded (null otherwise, the reason in `error` where given). With
// `show_warning` the read's warning is told at once. Opening, merging,
// batch work, conversions and the command server read files through this.
// `libraries` are those the read replays the saved processing with;
// `reporter` and `angle` are handed to the file (CVamasFile::SetReporter;
// none: nothing is shown).
std::unique_ptr<CVamasFile> OpenVamasFile(const std::string& path, bool show_warning = true,
                                          std::string* error = nullptr, const void* progress_owner = nullptr,
                                          const std::string& help_path = std::string(),
                                          const CElementLibraries& libraries = CElementLibraries(),
                                          qx::IReporter* reporter = nullptr, CDefaultAngleQuestion* angle = nullptr);
