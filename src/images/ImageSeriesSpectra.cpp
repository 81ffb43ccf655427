/*
 * Both conversions check where the spectra should go, call the overload of the same name that
 * works on a plain file, and pass its result to DeliverSpectra. A null file from the conversion
 * ends there as a failure.
 */
#include "images/ImageSeriesSpectra.h"

#include "images/ImageViewPixelSpectra.h"

namespace images {

namespace {

// Names the file and hands it to `out` or to a new document.
bool DeliverSpectra(const CImageSource& source, std::unique_ptr<CVamasFile> file, std::unique_ptr<CVamasFile>* out)
{
    if (file == nullptr)
        return false;
    if (out == nullptr)
        return DeliverResult(source, std::move(file), "_spectra");
    // A file handed back does not pass through DeliverResult, so its region list, path and block
    // numbers are set here before ownership moves to the caller.
    file->BuildSpectralRegionList();
    file->SetPath(ResultTitle(source.title, "_spectra"));
    file->RenumberBlocks();
    *out = std::move(file);
    return true;
}

}  // namespace

bool ImagesToRegularSpectra(const CImageSource& source, const std::vector<int>& blocks, int ke_flag,
                            std::unique_ptr<CVamasFile>* out, std::string* message)
{
    // Cleared before any check, so a failed call cannot leave an earlier file with the caller.
    if (out != nullptr)
        out->reset();
    if (message != nullptr)
        message->clear();
    if (source.file == nullptr || (out == nullptr && source.documents == nullptr))
        return false;
    std::string text;
    std::unique_ptr<CVamasFile> file = ImagesToRegularSpectra(*source.file, blocks, ke_flag == 1, text);
    // Passed on before delivery, so the caller gets the text even when no file was made.
    if (message != nullptr)
        *message = text;
    return DeliverSpectra(source, std::move(file), out);
}

bool ImagesToIrregularSpectra(const CImageSource& source, std::vector<int>& blocks, int ke_flag,
                              std::unique_ptr<CVamasFile>* out)
{
    if (out != nullptr)
        out->reset();
    // The document list is required only when a document is to be opened.
    if (source.file == nullptr || (out == nullptr && source.documents == nullptr))
        return false;
    return DeliverSpectra(source, ImagesToIrregularSpectra(*source.file, blocks, ke_flag == 1), out);
}

}  // namespace images
