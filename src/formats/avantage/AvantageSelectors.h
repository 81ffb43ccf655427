// What the conversion dispatcher does for each Avantage selector: the
// entry it calls, the confirmations and reports around folder and tree
// conversions, and the path it leaves to open.
#pragma once

#include "platform/Reporter.h"

#include <string>

namespace avantage {

// One function per entry; `kind` is the dump kind of the selector; they
// tell and ask the person through `reporter`. 1 for success, 0 for failure.
int RunConvertFile(qx::IReporter& reporter, std::string& path, int kind);
int RunConvertFolder(qx::IReporter& reporter, std::string& path, int kind);
int RunConvertVamasFolder(qx::IReporter& reporter, std::string& path);
// The folder's files, each to its own VAMAS file or (summary) to one.
int RunConvertFolderFiles(qx::IReporter& reporter, std::string& path, int kind, bool summary);
// The tree below the path's folder; `utf16` first converts its UTF-16
// files after asking.
int RunConvertTree(qx::IReporter& reporter, std::string& path, int kind, bool utf16);

}  // namespace avantage
