// What became of one conversion or one save, in one value: its kind, the
// file to open next or the file written, the reason it failed in the words
// shown to the person, and what it has to tell besides.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qx {

enum class FileResultKind {
    kDone,            // converted or saved
    kPassedThrough,   // a conversion that took no reader: the file is opened as it is
    kNothingWritten,  // a save with no path or nothing to write: no file is made
    // Conversions that failed.
    kFolder,         // a folder was given for a file
    kNotAFormat,     // of no format this program converts
    kUnsupported,    // the format's reader is not built
    kReaderFailed,   // the reader failed (its reason, or none where it told the person itself)
    kOutputFailed,   // the reader's VAMAS file could not be written
    kUnreadable,     // the file cannot be opened or read
    kEmptyFile,      // the file holds nothing
    kNoMemory,       // the reader ran out of memory
    kReaderThrew,    // the reader ended with an exception
    // Saves that failed.
    kNotReadWhole,  // the document was not read completely, so it is not saved
    kCannotCreate,  // the file could not be made
    kReadOnly,      // the target is read-only
    kFormat,        // the data does not fit the file format
    kStream,        // a write failed, or a block does not hold what it announces
    kStandard,      // another standard-library failure
    kUnknown,       // anything else
};

class [[nodiscard]] CFileResult {
public:
    CFileResult() = default;
    CFileResult(FileResultKind kind, std::string output, std::string reason = {})
        : kind(kind), output(std::move(output)), reason(std::move(reason))
    {
    }

    static CFileResult Done(std::string output) { return {FileResultKind::kDone, std::move(output)}; }
    static CFileResult Failed(FileResultKind kind, std::string reason) { return {kind, {}, std::move(reason)}; }

    // Converted, passed through or saved.
    bool Ok() const { return kind == FileResultKind::kDone || kind == FileResultKind::kPassedThrough; }
    explicit operator bool() const { return Ok(); }

    FileResultKind kind = FileResultKind::kNothingWritten;
    std::string output;
    // Empty for a success, and for a failure the person was already told of.
    std::string reason;
    std::vector<std::string> warnings;
};

}  // namespace qx
