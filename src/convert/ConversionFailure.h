// Why a conversion of an instrument file failed, told once: to the
// conversion that runs (its dispatcher shows the reason after the file's
// name) or, when none runs, in a message box that names the file.
#pragma once

#include <string>

// `reason` says what was wrong and where ("line 12: entry 3: a number does
// not read"); `path` is the file read.
void TellConversionFailure(const std::string& path, const std::string& reason);
