#include "vamas/VamasSave.h"

#include "app/QuorXPSApp.h"
#include "platform/AtomicFileWriter.h"
#include "vamas/ConversionOutputs.h"
#include "vamas/VamasException.h"
#include "vamas/VamasTextStream.h"

#include <exception>
#include <streambuf>

namespace {

// An output stream buffer over the platform's safe file writer.
class CSaveBuffer : public std::streambuf {
public:
    explicit CSaveBuffer(qx::CAtomicFileWriter& file) : m_file(file) { setp(m_buffer, m_buffer + sizeof m_buffer); }

protected:
    int_type overflow(int_type c) override
    {
        Flush();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        if (n < static_cast<std::streamsize>(sizeof m_buffer))
            return std::streambuf::xsputn(s, n);
        Flush();
        m_file.Write(std::string_view(s, static_cast<std::size_t>(n)));
        return n;
    }
    int sync() override
    {
        Flush();
        return 0;
    }

private:
    void Flush()
    {
        m_file.Write(std::string_view(pbase(), static_cast<std::size_t>(pptr() - pbase())));
        setp(m_buffer, m_buffer + sizeof m_buffer);
    }

    qx::CAtomicFileWriter& m_file;
    char m_buffer[1 << 16];
};

}  // namespace

CVamasSaveResult SaveVamasText(const std::string& path, const std::function<void(std::ostream&)>& write)
{
    CVamasSaveResult result;
    // Inside a conversion: a file it wrote already is written again in place;
    // any other existing one is kept unless it is an earlier output of the same input.
    CConversionOutputs* outputs = CConversionOutputs::Active();
    const std::string target = outputs != nullptr ? outputs->Actual(path) : path;
    qx::CAtomicFileWriter file(target);
    if (outputs != nullptr)
        file.SetSource(outputs->Source(), !outputs->Wrote(target));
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
    CSaveBuffer buffer(file);
    std::ostream stream(&buffer);
    try {
        write(stream);
        stream.flush();
    } catch (const CVamasException& e) {
        result.failure = EVamasSaveFailure::kVamas;
        result.message = e.GetMessage() != nullptr ? e.GetMessage() : "";
    } catch (const CVamasStreamError& e) {
        result.failure = EVamasSaveFailure::kStream;
        result.message = e.what();
    } catch (const std::ios_base::failure& e) {
        result.failure = EVamasSaveFailure::kStream;
        result.message = e.what();
    } catch (const std::exception& e) {
        result.failure = EVamasSaveFailure::kStandard;
        result.message = e.what();
    } catch (...) {
        result.failure = EVamasSaveFailure::kUnknown;
    }
    if (!result.Ok()) {
        file.Discard();
        return failed();
    }
    if (!file.Commit()) {
        result.failure = EVamasSaveFailure::kStream;
        result.message = file.GetError();
        return failed();
    }
    if (outputs != nullptr)
        outputs->AddWritten(path, file.GetWrittenPath());
    return result;
}

void StoreVamasSaveFailure(const CVamasSaveResult& result)
{
    CQuorXPSApp* app = GetQuorXPSApp();
    if (app == nullptr || result.Ok())
        return;
    if (result.failure == EVamasSaveFailure::kVamas)
        app->SetErrorText(result.message);
    else if (result.failure == EVamasSaveFailure::kReadOnly)
        app->SetErrorText("Error writing File: File not saved!\nFile could be read-only?");
    else
        app->SetErrorText("Error writing VAMAS file: " + (result.message.empty() ? std::string("unknown error") : result.message));
}
