// Whole-file writers for the converters: a header and an array of blocks,
// without a file object.
#include "vamas/VamasExp.h"

#include "platform/Reporter.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasSave.h"
#include "vamas/VamasTextStream.h"

#include <exception>

namespace {

// The short message of a failed stream or library call; null for the
// other kinds, whose own words say what failed.
const char* ShortFailureText(EVamasSaveFailure failure)
{
    switch (failure) {
    case EVamasSaveFailure::kStream:
        return "File : Output format error";
    case EVamasSaveFailure::kStandard:
        return "System : Standard library error";
    case EVamasSaveFailure::kUnknown:
        return "System : Unknown error";
    default:
        return nullptr;
    }
}

// A failed save told: the stream's and the library's failures by their kind.
int ReportSaveResult(const CVamasSaveResult& result, qx::IReporter& reporter)
{
    if (const char* shown = ShortFailureText(result.failure))
        reporter.Warn(shown);
    return result.Ok() ? 1 : 0;
}

// A save whose failure outside the text itself (such as memory for the
// writer) ends it as a failed save rather than leaving the writer.
template <typename F>
CVamasSaveResult Guarded(F save)
{
    CVamasSaveResult result;
    try {
        return save();
    } catch (const std::exception& e) {
        result.failure = EVamasSaveFailure::kStandard;
        result.message = e.what();
    } catch (...) {
        result.failure = EVamasSaveFailure::kUnknown;
    }
    return result;
}

CVamasSaveResult SaveHeaderAndBlocks(const std::string& path, const CVamasExp& header, int count,
                                     std::vector<CVamasBlock>& blocks, int spectral_regions)
{
    return SaveVamasText(path, [&](std::ostream& stream) {
        CVamasTextWriter out(stream);
        CVamasFile::WriteHeaderLine(out);
        header.WriteIdentifiersAndComment(out, nullptr);
        header.WriteModesAndVariables(out, spectral_regions > 0 ? 1 : 0, spectral_regions);
        header.WriteInclusionList(out);
        CVamasFile::WriteBlockCount(out, count);
        for (int i = 0; i < count; ++i)
            blocks[static_cast<std::size_t>(i)].WriteBlock(out, header);
        CVamasFile::WriteEndOfExperiment(out);
    });
}

}  // namespace

int CVamasExp::WriteFile(const std::string& path, const CVamasExp& header, int count, std::vector<CVamasBlock>& blocks,
                         int spectral_regions, std::string* error)
{
    if (error != nullptr)
        error->clear();
    if (path.empty() || count > static_cast<int>(blocks.size()))
        return 0;
    const CVamasSaveResult result =
        Guarded([&] { return SaveHeaderAndBlocks(path, header, count, blocks, spectral_regions); });
    if (error != nullptr)
        *error = VamasSaveFailureText(result);
    return result.Ok() ? 1 : 0;
}

int CVamasExp::WriteFileReporting(const std::string& path, const CVamasExp& header, int count,
                                  std::vector<CVamasBlock>& blocks, int spectral_regions, qx::IReporter& reporter)
{
    if (path.empty() || count > static_cast<int>(blocks.size()))
        return 0;
    return ReportSaveResult(
        Guarded([&] { return SaveHeaderAndBlocks(path, header, count, blocks, spectral_regions); }), reporter);
}

qx::CFileResult CVamasExp::WriteRegionsFile(const std::string& path, const CVamasExp& header, int count,
                                            std::vector<CVamasBlock>& blocks, double scale, std::string* error)
{
    if (error != nullptr)
        error->clear();
    if (path.empty() || count > static_cast<int>(blocks.size()))
        return {};
    long long regions = 0;
    for (int i = 0; i < count; ++i)
        regions += blocks[static_cast<std::size_t>(i)].GetNumberOfRegions();
    // Nothing to write: no file is made and an existing one stays.
    if (regions == 0)
        return {};
    const CVamasSaveResult result = Guarded([&] { return SaveVamasText(path, [&](std::ostream& stream) {
        CVamasTextWriter out(stream);
        CVamasFile::WriteHeaderLine(out);
        header.WriteIdentifiersAndComment(out, nullptr);
        header.WriteModesAndVariables(out, 0, 0);
        header.WriteInclusionList(out);
        CVamasFile::WriteBlockCount(out, regions > 99999 ? 0 : static_cast<int>(regions));
        for (int i = 0; i < count; ++i)
            blocks[static_cast<std::size_t>(i)].WriteRegionsAsBlocks(out, header, scale);
        CVamasFile::WriteEndOfExperiment(out);
    }); });
    if (error != nullptr)
        *error = VamasSaveFailureText(result);
    qx::CFileResult outcome = VamasSaveFileResult(result, path);
    if (const char* shown = ShortFailureText(result.failure))
        outcome.reason = shown;
    return outcome;
}
