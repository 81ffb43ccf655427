// Why a conversion of an instrument file failed, or what a conversion that
// wrote its file all the same could not read, told once: to the conversion
// that runs (its dispatcher shows the text after the file's name) or, when
// none runs, through the reporter, naming the file.
#pragma once

#include <string>

namespace qx {
class IReporter;
}

// `reason` says what was wrong and where ("line 12: entry 3: a number does
// not read"); `path` is the file read.
void TellConversionFailure(qx::IReporter& reporter, const std::string& path, const std::string& reason);

// `note` says what the written file lacks or rests on ("the file ends inside
// the values of region 2, after 40 of them"); `path` is the file read (no
// name is put before the note when it is empty).
void TellConversionNote(qx::IReporter& reporter, const std::string& path, const std::string& note);
