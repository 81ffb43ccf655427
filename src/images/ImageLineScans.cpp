/*
 * Sums the rows of each zone into one spectrum per image and zone and opens the spectra as a new
 * document. CreateLineScans checks all images first, takes zones and field of view from the first
 * one, and lets FillLineScan fill each result block. The source is only read, and a failure at any
 * step drops the unfinished result, so no partial document opens.
 */
#include "images/ImageLineScans.h"

#include "platform/StringUtil.h"
#include "vamas/ImageLines.h"
#include "vamas/VamasBlock.h"

namespace images {

namespace {

constexpr int kExperimentModeMapsv = 2;
constexpr int kTechniqueXps = 12;

// Corner pixels of a rectangle, both included. The corners may lie outside the image.
struct Zone {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
};

std::vector<Zone> ReadZones(const CVamasBlock& block)
{
    std::vector<Zone> zones;
    for (const image_lines::Zone& zone : image_lines::Zones(block, false)) {
        zones.push_back({zone.first.x, zone.first.y, zone.second.x, zone.second.y});
        // Stops one zone past the limit, which is enough for the caller to tell exactly 1000 zones
        // from too many.
        if (static_cast<int>(zones.size()) > kMaxLineScanZones)
            break;
    }
    return zones;
}

// One zone of one image as a spectrum; false when the zone is too narrow.
bool FillLineScan(const CImage& image, const CVamasBlock& from, const Zone& zone, int zone_index,
                  double field_of_view, CVamasBlock& block)
{
    // Computed in 64 bits because the corners are unchecked. Columns 10 to 12 give 3 points, the
    // fewest accepted; reversed corners give fewer and fail.
    const long long n = static_cast<long long>(zone.x2) - zone.x1 + 1;
    if (n < 3 || n > kMaxPixels)
        return false;
    // The abscissa is a distance from the image's left edge, not from the zone's. With 300 um
    // across 100 pixels the step is 3, and a zone from column 20 starts at 60.
    const double pixel = field_of_view / image.width;
    block.SetExperimentalVariableValue(static_cast<double>(zone_index));
    block.SetBlockIdentifier(from.GetBlockIdentifier());
    block.SetSampleIdentifier(from.GetSampleIdentifier());
    block.SetTechnique(kTechniqueXps);
    block.SetAnalyserMode(0);
    block.SetNumberOfCorrespondingVariables(1);
    block.SetCorrespondingVariable(0, "counts", kUnitsDimensionless);
    block.SetAbscissaStart(zone.x1 * pixel);
    block.SetAbscissaIncrement(pixel);
    block.SetAbscissaLabel("Distance");
    block.SetAbscissaUnits(kUnitsUm);
    std::string text;
    from.GetAnalysisSourceLabel(text);
    block.SetAnalysisSourceLabel(text);
    double energy = 0.0;
    from.GetSourceEnergy(energy);
    block.SetSourceEnergy(energy);
    from.GetSpeciesLabel(text);
    block.SetSpeciesLabel(text);
    from.GetTransitionLabel(text);
    block.SetTransitionLabel(text);
    const double scans = from.GetNumberOfScans();
    const double time = from.GetSignalCollectionTime();
    // All scans of the source are folded into the time of one row, because the scan count below
    // becomes the number of rows. Four scans of 0.5 s over ten rows are stored as ten scans of 2
    // s. Without usable figures the time is 1.
    block.SetSignalCollectionTime(scans > 0.0 && time > 0.0 ? scans * time : 1.0);
    block.SetNumberOfScans(zone.y2 - zone.y1 + 1);
    block.AddCommentLine(qx::Format("Line Scan from (%d,%d) to (%d,%d)", zone.x1, zone.y1, zone.x2, zone.y2));
    block.AllocateOrdinates(static_cast<int>(n));
    int count = 0;
    double* out = nullptr;
    // The loop below writes n values, so any other array length must fail here. It also adds to
    // the array without clearing it, and so relies on new ordinates being zero.
    if (!block.GetOrdinateArray(0, count, out) || out == nullptr || count != n)
        return false;
    // Rows outside the image are skipped. Columns outside keep their place and stay unsummed, so
    // that point i still matches its abscissa: a zone from column -1 has its first image column at
    // i = 1.
    for (int y = std::max(zone.y1, 0); y <= zone.y2 && y < image.height; ++y)
        for (long long i = 0; i < n; ++i) {
            const long long x = zone.x1 + i;
            if (x >= 0 && x < image.width)
                out[i] += image.At(static_cast<int>(x), y);
        }
    return true;
}

}  // namespace

int CreateLineScans(const CImageSource& source, const std::vector<int>& blocks)
{
    if (source.file == nullptr || source.documents == nullptr || blocks.empty())
        return 0;
    if (source.file->GetExperiment().GetExperimentMode() != kExperimentModeMapsv)
        return 0;
    std::vector<CImage> images;
    for (int index : blocks) {
        const CVamasBlock* block = source.file->GetBlock(index);
        CImage image;
        if (block == nullptr || !GetImage(*block, 0, image))
            return 0;
        // One size is required because the first image's zones and pixel scale are applied to
        // every image.
        if (!images.empty() && (image.width != images[0].width || image.height != images[0].height))
            return 0;
        images.push_back(image);
    }
    const CVamasBlock& first = *source.file->GetBlock(blocks[0]);
    double field_of_view = 0.0;
    double unused = 0.0;
    first.GetFieldOfView(field_of_view, unused);
    const std::vector<Zone> zones = ReadZones(first);
    if (static_cast<int>(zones.size()) > kMaxLineScanZones)
        return 0;
    // The product is formed in 64 bits and checked before the cast to int below.
    const long long total = static_cast<long long>(images.size()) * static_cast<long long>(zones.size());
    if (total > CVamasFile::kMaxBlocks)
        return 0;
    auto result = std::make_unique<CVamasFile>();
    result->GetExperiment().SetExperimentalVariable("Line Scan", kUnitsDimensionless);
    if (!result->SetNumberOfBlocks(static_cast<int>(total)))
        return 0;
    int j = 0;
    for (std::size_t k = 0; k < images.size(); ++k) {
        const CVamasBlock& from = *source.file->GetBlock(blocks[k]);
        // Blocks are ordered by image and then by zone: with 3 zones, zone 1 of the third image is
        // block 7.
        for (std::size_t z = 0; z < zones.size(); ++z, ++j) {
            CVamasBlock* block = result->GetBlock(j);
            if (block == nullptr ||
                !FillLineScan(images[k], from, zones[z], static_cast<int>(z), field_of_view, *block))
                return 0;
        }
    }
    return DeliverResult(source, std::move(result), "_LineScan") ? 1 : 0;
}

}  // namespace images
