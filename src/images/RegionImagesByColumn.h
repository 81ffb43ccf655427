// Region images by browser column: for every browser column with selected
// blocks, the images of the quantification-region results of that column's
// pixel spectra, all columns merged by experimental variable into one new
// "_r_images" document. An image set ("MAPSV") is first turned into pixel
// spectra that take the regions and components of the column's first image;
// a file of pixel spectra is used as it is, the column's first selected
// spectrum being the model.
#pragma once

#include "images/ImageFrame.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace images {

// Makes one image per quantification region of `reference` from the pixel
// spectra `blocks` of `spectra` (the regions mode of the images from peak
// models, run synchronously); null when no image came out. The spectrum view
// implements it.
class IRegionImageMaker {
public:
    virtual ~IRegionImageMaker() = default;
    virtual std::unique_ptr<CVamasFile> MakeRegionImages(CVamasBlock& reference, CVamasFile& spectra,
                                                         const std::vector<int>& blocks) = 0;
};

struct CRegionImagesRequest {
    // The current file, the document's title and where results open.
    CImageSource source;
    // The blocks of the active tile; the first is the reference whose comment
    // lines and field of view every result block takes.
    std::vector<int> tile_blocks;
    // Per kept browser column its selected blocks in row order; the first is
    // the column's representative.
    std::vector<std::vector<int>> columns;
    // The page's "KE" box: label values are kinetic energies as they stand.
    int ke_flag = 0;
    IRegionImageMaker* maker = nullptr;
    // Asked, with the number of spectra files, when no column of an image set
    // gave region images: true keeps the spectra as documents.
    std::function<bool(int spectra_files)> keep_spectra;
};

// The question asked before the pixel spectra are kept, with the count.
constexpr const char* kKeepSpectraQuestion =
    "No regions defined for images data set.\n\n Would you like to create: %d\n spectra VAMAS files.\n\n";

// The title of the result: the file name cut before its last "." (when not
// its first character), then after its last folder separator (likewise),
// with "_r_images".
std::string RegionImagesTitle(const std::string& file_name);

// The image-set route; 1 when it ran to its end, 0 when it stopped early (a
// missing file, tile, column or maker, or a refused conversion, whose
// message, if any, fills `message`).
int ImageSetRegionsToImagesByColumn(const CRegionImagesRequest& request, std::string* message = nullptr);
// The pixel-spectra route; same result convention.
int PixelSpectraRegionsToImagesByColumn(const CRegionImagesRequest& request);

}  // namespace images
