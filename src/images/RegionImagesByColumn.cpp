/*
 * Turns the region results of each browser column into images and merges the columns into one new
 * document. The image-set route converts a column's images to spectra, copies the model of the
 * column's first block onto them and calls the maker; the pixel-spectra route calls the maker on
 * the file directly. Both share the same entry checks and the same merge step. Column files are
 * held in local lists until the end, so an early stop opens no document.
 */
#include "images/RegionImagesByColumn.h"

#include "dataops/MergeVamasFiles.h"
#include "images/ImageSeriesSpectra.h"
#include "platform/StringUtil.h"
#include "processing/BlockPropagation.h"
#include "processing/Processing.h"
#include "vamas/VamasBlock.h"

namespace images {

namespace {

// The order matters: the file and the tile list are tested before the first tile block is looked
// up. The code after this check uses the documents, maker and reference block without testing them
// again.
bool CommonStart(const CRegionImagesRequest& request)
{
    return request.source.file != nullptr && request.source.documents != nullptr && request.maker != nullptr &&
           !request.tile_blocks.empty() && request.source.file->GetBlock(request.tile_blocks.front()) != nullptr &&
           !request.columns.empty();
}

// Merges the column image files into one new "_r_images" document carrying
// the reference block's comment lines and field of view.
void BuildResult(const CRegionImagesRequest& request, std::vector<std::unique_ptr<CVamasFile>> image_files)
{
    // These are borrowed pointers; image_files keeps ownership during the merge. They dangle once
    // image_files is cleared, so nothing below may use them.
    std::vector<CVamasFile*> files;
    for (const auto& file : image_files)
        files.push_back(file.get());
    std::unique_ptr<CVamasFile> merged = CMergeVamasFiles().MergeFilesByExpVariable(files, false);
    image_files.clear();
    if (merged == nullptr)
        return;
    const CVamasBlock& reference = *request.source.file->GetBlock(request.tile_blocks.front());
    std::vector<std::string> comments;
    reference.GetCommentLines(comments);
    double fx = 0.0, fy = 0.0;
    reference.GetFieldOfView(fx, fy);
    for (int b = 0; b < merged->GetNumberOfBlocks(); ++b) {
        CVamasBlock& block = *merged->GetBlock(b);
        for (const std::string& line : comments)
            block.AddCommentLine(line);
        // The field of view is copied only as a pair; if either value is unset, the merged blocks
        // keep their own.
        if (fx != CVamasBlock::kUnset && fy != CVamasBlock::kUnset)
            block.SetFieldOfView(fx, fy);
    }
    const std::string title = RegionImagesTitle(request.source.file->GetFileName());
    merged->SetPath(title + ".vms");
    merged->BuildSpectralRegionList();
    merged->RenumberBlocks();
    request.source.documents->OpenNewDocument(std::move(merged), title);
}

std::vector<int> AllBlocks(const CVamasFile& file)
{
    std::vector<int> blocks(static_cast<std::size_t>(file.GetNumberOfBlocks()));
    for (std::size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = static_cast<int>(i);
    return blocks;
}

}  // namespace

std::string RegionImagesTitle(const std::string& file_name)
{
    // "C:\data\map.one.vms" loses its last extension, then its folders, and becomes
    // "map.one_r_images". A name such as ".vms" keeps its leading dot.
    std::string name = file_name;
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    const std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos && slash > 0)
        name = name.substr(slash + 1);
    return name + "_r_images";
}

int ImageSetRegionsToImagesByColumn(const CRegionImagesRequest& request, std::string* message)
{
    if (message != nullptr)
        message->clear();
    if (!CommonStart(request))
        return 0;
    CVamasFile& file = *request.source.file;
    std::vector<std::unique_ptr<CVamasFile>> spectra_files;
    std::vector<std::unique_ptr<CVamasFile>> image_files;
    for (const std::vector<int>& column : request.columns) {
        if (column.empty())
            continue;
        // The conversion works on a copy of the list, while column.front() below still names the
        // column's first block.
        std::vector<int> images = column;
        std::unique_ptr<CVamasFile> spectra;
        const bool converted = CProcessing::IsRegularImageSeries(&file, images)
                                   ? ImagesToRegularSpectra(request.source, images, request.ke_flag, &spectra, message)
                                   : ImagesToIrregularSpectra(request.source, images, request.ke_flag, &spectra);
        // One refused column ends the whole run, and the files already made for earlier columns
        // are dropped with the local lists.
        if (!converted)
            return 0;
        if (spectra == nullptr)
            continue;
        CVamasBlock* representative = file.GetBlock(column.front());
        if (representative != nullptr && spectra->GetNumberOfBlocks() > 0) {
            // This must come before the maker is called: block 0 serves as its reference and has
            // no copy of the column's model until now.
            for (int b = 0; b < spectra->GetNumberOfBlocks(); ++b)
                PropagateFrom(*spectra->GetBlock(b), representative,
                              {.regions = true, .components = true, .prefit = true});
            std::unique_ptr<CVamasFile> region_images =
                request.maker->MakeRegionImages(*spectra->GetBlock(0), *spectra, AllBlocks(*spectra));
            if (region_images != nullptr)
                image_files.push_back(std::move(region_images));
        }
        // Spectra are kept even when they gave no images, because they are what the question below
        // offers to the user.
        spectra_files.push_back(std::move(spectra));
    }
    // Reached when no column produced images. Without a keep_spectra callback, or when it answers
    // false, the spectra are discarded, and the run still counts as complete.
    if (image_files.empty()) {
        const int count = static_cast<int>(spectra_files.size());
        if (request.keep_spectra && request.keep_spectra(count)) {
            for (int k = 0; k < count; ++k) {
                std::unique_ptr<CVamasFile>& spectra = spectra_files[static_cast<std::size_t>(k)];
                // The title is built before the file is moved away. Numbering starts at 1 with
                // four digits, so the third file ends in "_0003".
                const std::string title = spectra->GetFileName() + qx::Format("_%.4d", k + 1);
                request.source.documents->OpenNewDocument(std::move(spectra), title);
            }
        }
        return 1;
    }
    // The spectra are no longer needed once images exist, so their memory is released before the
    // merge.
    spectra_files.clear();
    BuildResult(request, std::move(image_files));
    return 1;
}

int PixelSpectraRegionsToImagesByColumn(const CRegionImagesRequest& request)
{
    if (!CommonStart(request))
        return 0;
    CVamasFile& file = *request.source.file;
    std::vector<std::unique_ptr<CVamasFile>> image_files;
    for (const std::vector<int>& column : request.columns) {
        // An empty column or a missing first block is skipped without stopping the others.
        CVamasBlock* representative = column.empty() ? nullptr : file.GetBlock(column.front());
        if (representative == nullptr)
            continue;
        std::unique_ptr<CVamasFile> region_images = request.maker->MakeRegionImages(*representative, file, column);
        if (region_images != nullptr)
            image_files.push_back(std::move(region_images));
    }
    // Having no images at all is not a failure here; no document is opened and the result is still
    // 1.
    if (!image_files.empty())
        BuildResult(request, std::move(image_files));
    return 1;
}

}  // namespace images
