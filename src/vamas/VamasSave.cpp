/*
 * Runs a caller's writing function on a stream whose buffer feeds an atomic file writer, and turns
 * the outcome into one result. SaveVamasText guards the inner function, which opens the file, lets
 * the text be written, flushes, and then commits or discards. During a conversion the outcome is
 * also recorded with its outputs. The last two functions put a result into words and into a file
 * result.
 */
#include "vamas/VamasSave.h"

#include "platform/AtomicFileWriter.h"
#include "vamas/ConversionOutputs.h"
#include "vamas/VamasException.h"
#include "vamas/VamasTextStream.h"

#include <exception>

CVamasSaveBuffer::CVamasSaveBuffer(qx::CAtomicFileWriter& file)
    : m_file(file), m_buffer(std::make_unique_for_overwrite<char[]>(kSize))
{
    setp(m_buffer.get(), m_buffer.get() + kSize);
}

// A request must not exceed kSize, since a flush can free no more than that. With 100 bytes left
// and 500 asked for, the collected text goes out first and the pointer returned is the start of
// the buffer.
char* CVamasSaveBuffer::Reserve(std::size_t bytes)
{
    if (static_cast<std::size_t>(epptr() - pptr()) < bytes)
        Flush();
    return pptr();
}

void CVamasSaveBuffer::Commit(char* end)
{
    // `end` must lie in the space the last Reserve gave, with nothing written in between. Reserved
    // bytes beyond it stay free for the next text.
    pbump(static_cast<int>(end - pptr()));
}

CVamasSaveBuffer::int_type CVamasSaveBuffer::overflow(int_type c)
{
    Flush();
    // An eof argument asks for a flush alone. Otherwise the flush has just made room, so the store
    // is within the buffer.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize CVamasSaveBuffer::xsputn(const char* s, std::streamsize n)
{
    if (n < static_cast<std::streamsize>(kSize))
        return std::streambuf::xsputn(s, n);
    // Text of kSize or more bypasses the buffer; what was collected earlier must go out first to
    // keep the order.
    Flush();
    m_file.Write(std::string_view(s, static_cast<std::size_t>(n)));
    return n;
}

int CVamasSaveBuffer::sync()
{
    Flush();
    return 0;
}

void CVamasSaveBuffer::Flush()
{
    const auto bytes = static_cast<std::size_t>(pptr() - pbase());
    m_file.Write(std::string_view(pbase(), bytes));
    setp(m_buffer.get(), m_buffer.get() + kSize);
}

namespace {

CVamasSaveResult SaveVamasTextUnguarded(const std::string& path, const std::function<void(std::ostream&)>& write)
{
    CVamasSaveResult result;
    // Inside a conversion: a file it wrote already is written again in place;
    // any other existing one is kept unless it is an earlier output of the same input.
    CConversionOutputs* outputs = CConversionOutputs::Active();
    const std::string target = outputs != nullptr ? outputs->Actual(path) : path;
    qx::CAtomicFileWriter file(target);
    if (outputs != nullptr)
        file.SetSource(outputs->Source(), !outputs->Wrote(target));
    // Takes the message by reference, so it must be set before the call. The failure is recorded
    // under the path asked for, not the target.
    const auto failed = [&] {
        if (outputs != nullptr)
            outputs->AddFailure(path, result.message);
        return result;
    };
    if (!file.Open()) {
        result.failure = file.IsTargetReadOnly() ? EVamasSaveFailure::kReadOnly : EVamasSaveFailure::kOpen;
        result.message = file.GetError();
        return failed();
    }
    CVamasSaveBuffer buffer(file);
    std::ostream stream(&buffer);
    try {
        write(stream);
        // The tail of the text is still in the buffer here; without this flush Commit would finish
        // a file that lacks it.
        stream.flush();
    } catch (const CVamasException& e) {
        result.failure = EVamasSaveFailure::kVamas;
        result.message = e.GetMessage() != nullptr ? e.GetMessage() : "";
    } catch (const CVamasStreamError& e) {
        result.failure = EVamasSaveFailure::kStream;
        result.message = e.what();
    } catch (const std::ios_base::failure& e) {
        // Must stay ahead of the std::exception handler, its base class, or stream failures would
        // be reported as kStandard.
        result.failure = EVamasSaveFailure::kStream;
        result.message = e.what();
    } catch (const std::exception& e) {
        result.failure = EVamasSaveFailure::kStandard;
        result.message = e.what();
    } catch (...) {
        // The message stays empty and VamasSaveFailureText supplies "unknown error".
        result.failure = EVamasSaveFailure::kUnknown;
    }
    if (!result.Ok()) {
        file.Discard();
        return failed();
    }
    // A write that failed earlier may surface only now, hence the stream kind.
    if (!file.Commit()) {
        result.failure = EVamasSaveFailure::kStream;
        result.message = file.GetError();
        return failed();
    }
    if (outputs != nullptr)
        outputs->AddWritten(path, file.GetWrittenPath());
    return result;
}

}  // namespace

CVamasSaveResult SaveVamasText(const std::string& path, const std::function<void(std::ostream&)>& write)
{
    // A failure outside the writing itself (the temporary file, the buffer)
    // ends the save like one inside it; the temporary file is gone.
    CVamasSaveResult result;
    try {
        return SaveVamasTextUnguarded(path, write);
    } catch (const std::exception& e) {
        result.failure = EVamasSaveFailure::kStandard;
        result.message = e.what();
    } catch (...) {
        result.failure = EVamasSaveFailure::kUnknown;
    }
    // Reached only when an exception escaped the inner function. Recording it may throw as well;
    // that is swallowed so that the caller still gets the first failure.
    try {
        if (CConversionOutputs* outputs = CConversionOutputs::Active())
            outputs->AddFailure(path, result.message);
    } catch (...) {
    }
    return result;
}

std::string VamasSaveFailureText(const CVamasSaveResult& result)
{
    if (result.Ok())
        return {};
    // This message stands without a prefix, while a stream failure "write failed" reads "Error
    // writing VAMAS file: write failed".
    if (result.failure == EVamasSaveFailure::kVamas)
        return result.message;
    if (result.failure == EVamasSaveFailure::kReadOnly)
        return "Error writing File: File not saved!\nFile could be read-only?";
    return "Error writing VAMAS file: " + (result.message.empty() ? std::string("unknown error") : result.message);
}

qx::CFileResult VamasSaveFileResult(const CVamasSaveResult& result, const std::string& path)
{
    using Kind = qx::FileResultKind;
    // Each failure below replaces this start value. A new enumerator needs its own case, or its
    // failure would carry kDone.
    Kind kind = Kind::kDone;
    switch (result.failure) {
    case EVamasSaveFailure::kNone:
        return qx::CFileResult::Done(path);
    case EVamasSaveFailure::kOpen:
        kind = Kind::kCannotCreate;
        break;
    case EVamasSaveFailure::kReadOnly:
        kind = Kind::kReadOnly;
        break;
    case EVamasSaveFailure::kVamas:
        kind = Kind::kFormat;
        break;
    case EVamasSaveFailure::kStream:
        kind = Kind::kStream;
        break;
    case EVamasSaveFailure::kStandard:
        kind = Kind::kStandard;
        break;
    case EVamasSaveFailure::kUnknown:
        kind = Kind::kUnknown;
        break;
    }
    return qx::CFileResult::Failed(kind, VamasSaveFailureText(result));
}
