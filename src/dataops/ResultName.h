// Names of the documents that the data operations open: the source title
// cut to its stem, an operation suffix and a local-time stamp. Nothing is
// written to disk; the name is the new document's title and file path.
#pragma once

#include <ctime>
#include <string>

namespace dataops {

// `title` cut before its last "." when that lies above position 0.
std::string CutExtension(const std::string& title);
// `name` after its last "/" or "\\" when that lies above position 0.
std::string CutDirectory(const std::string& name);
// Every blank made "_".
std::string BlanksToUnderscores(std::string name);
// The source title as most results start: stem, no directory, blanks made "_".
std::string BaseName(const std::string& title);
// "-%b%d%y%X" in the C locale with every ":" removed, e.g. "-Jan0526093007";
// `when` 0 takes the current local time.
std::string TimeStamp(std::time_t when = 0);

}  // namespace dataops
