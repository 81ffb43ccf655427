// The one way the VAMAS writers reach the disk: the text goes to a
// temporary file beside the target, which replaces the target only when
// the whole text was written. Exceptions of the writing end it; what ended
// it is reported so each writer can tell the user in its own words.
#pragma once

#include "platform/FileResult.h"
#include "vamas/VamasTextStream.h"

#include <functional>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace qx {
class CAtomicFileWriter;
}

enum class EVamasSaveFailure {
    kNone,
    kOpen,      // the temporary file could not be created
    kReadOnly,  // the target is read-only
    kVamas,     // a CVamasException (its message is in `message`)
    kStream,    // a stream failure or a block that does not hold what it announces
    kStandard,  // another standard-library exception
    kUnknown,   // anything else
};

struct CVamasSaveResult {
    EVamasSaveFailure failure = EVamasSaveFailure::kNone;
    std::string message;
    bool Ok() const { return failure == EVamasSaveFailure::kNone; }
};

// The stream buffer of a save: text collected in pieces of 256 KB and
// handed to the safe file writer (which remembers a failed write for its
// Commit). One buffer serves the whole text, the size of the reader's: a
// save after a read gets the memory the read freed, already backed, where
// a new or larger buffer costs a page fault for each page it fills, which
// takes longer than the larger writes save. A small file touches only the
// pages it uses. The data values are formed straight into the buffer.
class CVamasSaveBuffer : public std::streambuf, public CVamasDirectOutput {
public:
    static constexpr std::size_t kSize = CVamasTextReader::kBufferSize;

    explicit CVamasSaveBuffer(qx::CAtomicFileWriter& file);

    char* Reserve(std::size_t bytes) override;
    void Commit(char* end) override;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    void Flush();

    qx::CAtomicFileWriter& m_file;
    std::unique_ptr<char[]> m_buffer;
};

CVamasSaveResult SaveVamasText(const std::string& path, const std::function<void(std::ostream&)>& write);

// The words of a failed save (empty for a success): the exception's own
// message, or a clear one for a failure that has none.
std::string VamasSaveFailureText(const CVamasSaveResult& result);

// The save's result: each failure its own kind, with the words above; a
// success names `path`.
qx::CFileResult VamasSaveFileResult(const CVamasSaveResult& result, const std::string& path);
