// Helpers of the laboratory text readers: the value after a line's first
// colon, and output paths beside the input.
#pragma once

#include "platform/Reporter.h"

#include <cstddef>
#include <string>

namespace lab {

// The text after the first colon of `line` (trailing white space of the
// line removed first); false when there is no colon or it comes first.
bool ColonValue(const std::string& line, std::string& value);
// `path` with its last four characters replaced by ".vms" when its last '.'
// is four characters from the end; else `path` + ".vms".
std::string VmsBeside(const std::string& path);

// The position of a conversion option ("-anode", "-col", "-energy") in a
// path text: after the first character and after a blank, so that folder
// names such as "x-col" are not taken for options; npos when absent.
std::size_t OptionAt(const std::string& text, const char* option);
// The text after the option at `at`, leading white space removed.
std::string OptionValue(const std::string& text, std::size_t at, const char* option);

// The "-energy" option: true when its value begins with "KE" or "ke";
// `end` (the end of the file-name part) is lowered to the option.
bool KineticEnergyOption(const std::string& text, std::size_t& end);

// Tells the person why a conversion wrote nothing: `reason` (what the
// input lacks) followed by ", so no VAMAS file was written", since a VAMAS
// file holds at least one block. Returns 0.
int NothingWritten(qx::IReporter& reporter, const std::string& reason);

// Tells why the conversion of `selected` failed on reading `file`: its
// name (unless it is the selected file), then `reason` ("line 12: the file
// ends inside its values"), then ", so no VAMAS file was written". The
// conversion running on this thread shows it after the selected file's
// name; without one `reporter` tells it. Returns 0.
int TellFailure(qx::IReporter& reporter, const std::string& selected, const std::string& file,
                const std::string& reason);

// The label of the first X-ray or UV line within 2 eV (strictly) of
// `energy`: 1486.6 "Al", 1253.6 "Mg", 21.21 "He I", 40.8 "He II", 2984.2
// "Ag", 5946 "Cr"; null when none is.
const char* SourceLabelNear(double energy);

// The photon-energy rule of the laboratory files: the magnitude of
// `energy` within 2 eV (strictly) of 1486.6 gives "Al" and of 1253.6 "Mg"
// (both keep the magnitude); 21.21 "He I", 40.8 "He II" and 2984.2 "Ag" give
// their own energy; anything else is "Sync" at the magnitude.
void PhotonSource(double energy, std::string& label, double& source_energy);

}  // namespace lab
