// The frame that every library-file and table loader shares: opening the
// file, the growing entry array, and the error messages of a failed read.
#pragma once

#include "elements/ElLibEntry.h"
#include "elements/LibLineReader.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace qx {
class IReporter;
}

namespace ellib {

inline constexpr const char* kInputFormatError = "File : Input format error";
inline constexpr const char* kStandardLibraryError = "System : Standard library error";
inline constexpr const char* kUnknownError = "System : Unknown error";
inline constexpr const char* kOpenForWriteError = "Failed to Open File. Data Not Saved.";

// Opens `path` and runs `read` on it. 0 for an empty path, a file that
// cannot be opened (no message) or a failed read (the failure told through
// `reporter`); otherwise the result of `read`.
int LoadTable(const std::string& path, qx::IReporter& reporter, const std::function<int(CLibLineReader&)>& read);

// Reads entries with `read_one` until the end of the file, appending those
// it accepts. An entry takes at least one line, so the array is sized once
// for the lines left (grown 512 entries at a time should a reader take less)
// and trimmed only when much of it is left unused: each new array is fresh
// memory, which costs far more to touch than the copy.
template <class ReadOne>
void AppendEntries(CLibLineReader& reader, std::vector<CElLibEntry>& entries, ReadOne read_one)
{
    constexpr std::size_t kGrowth = 512;
    // Beyond this many lines (a table far larger than any library) the array
    // grows as the entries come.
    constexpr std::size_t kMaxSizedAtOnce = std::size_t{1} << 20;
    const std::size_t start = entries.size();
    entries.reserve(start + std::min(reader.CountRemainingLines(), kMaxSizedAtOnce));
    while (!reader.AtEnd()) {
        if (entries.size() == entries.capacity())
            entries.reserve(entries.size() + kGrowth);
        // Read in place: a fresh entry that goes again when it is not taken
        // or its read fails.
        bool taken = false;
        try {
            taken = read_one(entries.emplace_back(), reader);
        } catch (...) {
            entries.pop_back();
            throw;
        }
        if (!taken)
            entries.pop_back();
    }
    if (entries.capacity() - entries.size() > (entries.size() - start) / 4 + kGrowth / 8)
        entries.shrink_to_fit();
}

// Splits at blanks and TABs, without empty words.
std::vector<std::string> Words(const std::string& line);

}  // namespace ellib
