// ToF SIMS list files (".lst"): text header lines up to one holding
// "[DATA]", then signed 32-bit little-endian words: 0 marks a new cycle,
// any other value is the time bin of one ion. Positions follow from
// counting cycles along the raster named by the header's raster code.
#include "formats/ByteReader.h"
#include "formats/sims/EventStream.h"
#include "formats/sims/KoreRasterInfo.h"
#include "formats/sims/LayerWalk.h"
#include "formats/sims/ListFileBlocks.h"
#include "formats/sims/RasterWalk.h"
#include "formats/sims/TRIFTFile.h"

#include "images/ImageZoneMap.h"
#include "platform/StringUtil.h"
#include "sims/BlockToFCalibration.h"
#include "vamas/VamasExp.h"

#include <algorithm>

namespace {

constexpr std::size_t kLstWord = 4;
// Both labels are keys as well as text: ReadLstSumSpectrum writes this one and ReadLstProfile
// finds it again, while the next one passes from ReadLstProfile to ReadLstLayerSpectra. With a
// changed label, files already written would no longer be accepted as sources.
constexpr const char* kLstCyclesLabel = "KORE LIST FILE Number of cycles";
constexpr const char* kLstCyclesPerLayerLabel = "KORE PROFILE FILE cycles per layer";

// Reads the word as signed, so that a set top bit gives a negative value that LstInTimeRange
// rejects instead of a very large time.
inline std::int32_t LstWord(const unsigned char* p)
{
    return static_cast<std::int32_t>(qx::LoadUInt32(p, false));
}

// Leaves out the marker 0 and negative words, so an accepted word can index the counts buffer
// directly.
inline bool LstInTimeRange(std::int32_t w)
{
    return w >= 1 && w < CTRIFTFile::kTimeBins;
}

}  // namespace

// The raster fields of the text header. -1 stands for no raster code. cycles_given separates a
// missing cycles comment, which profiles and layer spectra accept, from one that gives less than
// 1, which they refuse.
struct CTRIFTFile::LstHeader {
    int raster_code = -1;
    int cycles_per_pixel = 0;  // 0: no cycles comment
    bool cycles_given = false;
};

int CTRIFTFile::ConvertLst(std::string& path)
{
    // Copied before path is handed on by reference, so the reader gets the name of the list even
    // if path changes during the run; the entries below do the same.
    const std::string list = path;
    return RunListEntry(path, ".vms", [&](CEventStream& in, const std::string& out) {
        return ReadLstSumSpectrum(in, out, list);
    });
}

int CTRIFTFile::KoreRegionsToImages(std::string& path, const CVamasBlock* source)
{
    if (source == nullptr)
        return 0;
    const std::string list = path;
    return RunListEntry(path, "_image.vms", [&](CEventStream& in, const std::string& out) {
        return ReadLstRegionImages(in, out, list, *source);
    });
}

int CTRIFTFile::KoreToLutSpectra(std::string& path)
{
    const std::string list = path;
    return RunListEntry(path, "_LUTSpectra.vms", [&](CEventStream& in, const std::string& out) {
        return ReadLstLutSpectra(in, out, list);
    });
}

// The number of cycles in a layer is passed on unchecked; ReadLstProfile refuses values below 1.
// The last argument has no influence.
int CTRIFTFile::KoreToProfile(std::string& path, const CVamasBlock* source, int cycles_per_layer, double)
{
    if (source == nullptr)
        return 0;
    const std::string list = path;
    return RunListEntry(path, "_profile.vms", [&](CEventStream& in, const std::string& out) {
        return ReadLstProfile(in, out, list, *source, cycles_per_layer);
    });
}

int CTRIFTFile::KoreToLayerSpectra(std::string& path, const CVamasBlock* source)
{
    if (source == nullptr)
        return 0;
    const std::string list = path;
    return RunListEntry(path, "_LayerSpectra.vms", [&](CEventStream& in, const std::string& out) {
        return ReadLstLayerSpectra(in, out, list, *source);
    });
}

// Gives 1 with the stream at the first word after the "[DATA]" line, or 0 if the lines end, or one
// cannot be read, before it. Each "cmline" comment is added to every block, the two that are
// parsed included, so the blocks must be made before this call.
int CTRIFTFile::ReadLstHeader(CEventStream& in, LstHeader& header, std::vector<CVamasBlock>& blocks)
{
    std::string line;
    for (;;) {
        if (!in.ReadLine(line, kMaxLine))
            return 0;
        if (line.find("[DATA]") != std::string::npos)
            return 1;
        const std::size_t equals = line.find('=');
        if (line.find("cmline") == std::string::npos || equals == std::string::npos)
            continue;
        const std::string comment = line.substr(equals + 1);
        int code = 0, cycles = 0, frames = 0;
        if (qx::Scan(comment.c_str(), "SIMS Map (vs 1.00): Raster code %d", &code) == 1) {
            // A repeated comment replaces the earlier value. The cycles pattern needs just its
            // first number, so a line without the frames still counts.
            header.raster_code = code;
        } else if (qx::Scan(comment.c_str(), "Cycles per pixel %d, Frames requested %d", &cycles, &frames) >= 1) {
            header.cycles_per_pixel = cycles;
            header.cycles_given = true;
        }
        for (CVamasBlock& block : blocks)
            block.AddCommentLine(comment);
    }
}

// Measures the spectra before their memory is taken: it counts the ions in range, gives the number
// of bins they need and returns the stream to the first word for the second pass. -1 means that
// the buffer could not be reset or the stream not moved back, and the stream position must then
// not be relied on.
int CTRIFTFile::LstFirstPass(CEventStream& in)
{
    const std::uint64_t start = in.Tell();
    if (!ResetCountsBuffer())
        return -1;
    in.ForEachRecord(kLstWord, [&](const unsigned char* p) {
        const std::int32_t w = LstWord(p);
        if (LstInTimeRange(w))
            AddCount(w, 1.0);
    });
    const int bins = CountTimeBins();
    return in.Seek(start) ? bins : -1;
}

// A single pass fills the shared counts buffer and counts the markers. The block gets its data
// afterwards, when the number of bins is known; with no ion in range that step is skipped and the
// file is still written.
int CTRIFTFile::ReadLstSumSpectrum(CEventStream& in, const std::string& output, const std::string& list)
{
    CVamasExp header;
    sims::InitListHeader(header, kLstTag, list);
    std::vector<CVamasBlock> blocks(1);
    CVamasBlock& block = blocks[0];
    InitWideBlock(block);
    LstHeader lst;
    if (!ReadLstHeader(in, lst, blocks) || !ResetCountsBuffer())
        return 0;
    long long markers = 0;
    in.ForEachRecord(kLstWord, [&](const unsigned char* p) {
        const std::int32_t w = LstWord(p);
        if (w == 0)
            ++markers;
        else if (LstInTimeRange(w))
            AddCount(w, 1.0);
    });
    // The number of cycles in the list, kept with the spectrum so that a later profile can work
    // out its layers without reading the list first.
    block.SetAdditionalParameter(kLstCyclesLabel, kUnitsDimensionless, static_cast<double>(markers));
    const int bins = CountTimeBins();
    if (bins > 0) {
        double* data = sims::ZeroedData(block, bins);
        if (data == nullptr)
            return 0;
        std::copy(m_counts_buffer.begin(), m_counts_buffer.begin() + bins, data);
    }
    AutoCalibrateToFMass(block);
    return CVamasExp::WriteFile(output, header, 1, blocks, -1);
}

// Each marker moves the raster walk on and each ion adds 1 to the current pixel in the image of
// every region that holds its time. Images, regions and blocks share one index.
int CTRIFTFile::ReadLstRegionImages(CEventStream& in, const std::string& output, const std::string& list,
                                    const CVamasBlock& source)
{
    const std::vector<sims::RegionWindow> regions = sims::RegionWindows(source);
    if (output.empty() || list.empty() || regions.empty())
        return 0;
    CVamasExp header;
    sims::InitListHeader(header, kLstTag, list);
    header.SetExperimentMode(2);  // MAPSV
    header.SetScanMode(2);        // MAPPING
    std::vector<CVamasBlock> blocks = sims::RegionBlocks(regions);
    LstHeader lst;
    // A missing cycles comment leaves 0, so this one test refuses both a missing and an unusable
    // count; without a count no pixel can be found.
    if (!ReadLstHeader(in, lst, blocks) || lst.cycles_per_pixel < 1)
        return 0;
    int side = 0, height = 0;
    if (!CKoreRasterInfo().GetRasterSize(lst.raster_code, side, height) || side < 4)
        return 0;
    const std::vector<double*> images = sims::ZeroedDataAll(blocks, static_cast<long long>(side) * side);
    if (images.empty())
        return 0;
    for (CVamasBlock& block : blocks)
        block.SetImageDimensions(side, side);
    CRasterWalk walk(lst.raster_code, side, lst.cycles_per_pixel);
    bool ok = true;
    const std::size_t n = regions.size();
    in.ForEachRecord(kLstWord, [&](const unsigned char* p) {
        const std::int32_t w = LstWord(p);
        if (w == 0) {
            // Marker() comes before ok so that the walk advances at each marker, even after one
            // has failed. A single failure is enough to stop the file from being written.
            ok = walk.Marker() && ok;
            return;
        }
        const double t = w;
        for (std::size_t i = 0; i < n; ++i)
            if (regions[i].start <= t && t <= regions[i].end)
                images[i][walk.Pixel()] += 1.0;
    });
    if (!ok)
        return 0;
    return CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1);
}

// Gives each ion to the spectrum of the zone that its pixel is labelled with. The raster must have
// the size of the zone image, since a pixel number is looked up in the labels directly.
int CTRIFTFile::ReadLstLutSpectra(CEventStream& in, const std::string& output, const std::string& list)
{
    const CImageZoneMap& raster = CImageZoneMap::Instance();
    if (output.empty() || list.empty())
        return 0;
    const int entries = CountLutEntries();
    if (entries <= 0)
        return 0;
    CVamasExp header;
    sims::InitListHeader(header, kLstTag, list);
    std::vector<CVamasBlock> blocks = sims::LutBlocks(entries);
    LstHeader lst;
    if (!ReadLstHeader(in, lst, blocks) || lst.cycles_per_pixel < 1)
        return 0;
    int side = 0, height = 0;
    if (!CKoreRasterInfo().GetRasterSize(lst.raster_code, side, height))
        return 0;
    if (side != raster.m_width || side != raster.m_height || side < 4)
        return 0;
    // Must follow ReadLstHeader, which leaves the stream at the first word: the pass starts there
    // and comes back there.
    const int bins = LstFirstPass(in);
    if (bins < 0)
        return 0;
    const std::vector<double*> spectra = sims::ZeroedDataAll(blocks, bins);
    if (spectra.empty())
        return 0;
    const long long pixels = std::min<long long>(static_cast<long long>(side) * side,
                                                 static_cast<long long>(raster.m_labels.size()));
    const int* lut = raster.m_labels.data();
    CRasterWalk walk(lst.raster_code, side, lst.cycles_per_pixel);
    bool ok = true;
    in.ForEachRecord(kLstWord, [&](const unsigned char* p) {
        const std::int32_t w = LstWord(p);
        if (w == 0) {
            ok = walk.Marker() && ok;
            return;
        }
        // Keeps both indices inside their arrays: the pixel within the labels, the time within the
        // bins the first pass found.
        if (walk.Pixel() >= pixels || w < 1 || w >= bins)
            return;
        const int e = lut[walk.Pixel()];
        // Labels that are not entry numbers mark pixels outside the zones; their ions are dropped.
        if (e >= 0 && e < entries)
            spectra[static_cast<std::size_t>(e)][w] += 1.0;
    });
    if (!ok)
        return 0;
    return CVamasExp::WriteFile(output, header, entries, blocks, -1);
}

// Works from the cycle count stored in the source block, so the layers are known before the list
// is read and a single pass fills them. The regions are time windows with both limits included.
int CTRIFTFile::ReadLstProfile(CEventStream& in, const std::string& output, const std::string& list,
                               const CVamasBlock& source, int cycles_per_layer)
{
    double cycles = 0.0;
    const std::vector<sims::RegionWindow> regions = sims::RegionWindows(source);
    if (output.empty() || list.empty() || !sims::FindParameter(source, kLstCyclesLabel, cycles) || regions.empty())
        return 0;
    CVamasExp header;
    sims::InitListHeader(header, kLstTag, list);
    // Must come before the division below, which a value of 0 would break.
    if (cycles_per_layer < 1)
        return 0;
    // 1000 cycles at 300 to a layer make 3 layers, the fewest accepted; the 100 cycles left over
    // make no layer, and their ions are dropped in the loop.
    const int layers = sims::TruncToInt(cycles) / cycles_per_layer;
    if (layers < 3)
        return 0;
    std::vector<CVamasBlock> blocks = sims::RegionBlocks(regions);
    for (CVamasBlock& block : blocks) {
        sims::InitProfileBlock(block, "Cycles");
        // Kept for ReadLstLayerSpectra, which has to cut the list into the same layers to make
        // sense of regions marked on this profile.
        block.SetAdditionalParameter(kLstCyclesPerLayerLabel, kUnitsDimensionless, cycles_per_layer);
    }
    LstHeader lst;
    if (!ReadLstHeader(in, lst, blocks) || (lst.cycles_given && lst.cycles_per_pixel < 1))
        return 0;
    const std::vector<double*> profiles = sims::ZeroedDataAll(blocks, layers);
    if (profiles.empty())
        return 0;
    CLayerWalk walk(cycles_per_layer);
    const std::size_t n = regions.size();
    in.ForEachRecord(kLstWord, [&](const unsigned char* p) {
        const std::int32_t w = LstWord(p);
        if (w == 0) {
            walk.Marker();
            return;
        }
        const long long layer = walk.Layer();
        if (layer < 0 || layer >= layers)
            return;
        const double t = w;
        for (std::size_t i = 0; i < n; ++i)
            if (regions[i].start <= t && t <= regions[i].end)
                profiles[i][layer] += 1.0;
    });
    return CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1);
}

// Turns the idea of the profile round: regions of the source choose layers, and each region
// collects the whole time spectrum of the ions in them. The layer length is the one stored in the
// profile, not one given by the caller.
int CTRIFTFile::ReadLstLayerSpectra(CEventStream& in, const std::string& output, const std::string& list,
                                    const CVamasBlock& source)
{
    const std::vector<sims::RegionWindow> regions = sims::RegionWindows(source);
    if (output.empty() || list.empty() || regions.empty())
        return 0;
    CVamasExp header;
    sims::InitListHeader(header, kLstTag, list);
    std::vector<CVamasBlock> blocks = sims::RegionBlocks(regions);
    LstHeader lst;
    if (!ReadLstHeader(in, lst, blocks) || (lst.cycles_given && lst.cycles_per_pixel < 1))
        return 0;
    double per_layer_value = 0.0;
    // Written as a negated comparison so that a value that is not a number is refused too.
    if (!sims::FindParameter(source, kLstCyclesPerLayerLabel, per_layer_value) || !(per_layer_value > 0.0))
        return 0;
    const int per_layer = sims::TruncToInt(per_layer_value);
    // A fraction such as 0.5 passes the test above but is cut to 0, which cannot be the length of
    // a layer.
    if (per_layer < 1)
        return 0;
    const int bins = LstFirstPass(in);
    if (bins < 0)
        return 0;
    const std::vector<double*> spectra = sims::ZeroedDataAll(blocks, bins);
    if (spectra.empty())
        return 0;
    CLayerWalk walk(per_layer);
    const std::size_t n = regions.size();
    in.ForEachRecord(kLstWord, [&](const unsigned char* p) {
        const std::int32_t w = LstWord(p);
        if (w == 0) {
            walk.Marker();
            return;
        }
        // Later words may lie beyond the last bin kept by the first pass, and negative ones before
        // the first; neither has a place in the spectra.
        if (w < 1 || w >= bins)
            return;
        // Layers strictly inside the region's limits.
        const double layer = static_cast<double>(walk.Layer());
        // A region from 2 to 5 takes layers 3 and 4, and one from 1.5 to 4.5 takes 2, 3 and 4.
        // Regions that overlap each count the ion.
        for (std::size_t i = 0; i < n; ++i)
            if (regions[i].start < layer && layer < regions[i].end)
                spectra[i][w] += 1.0;
    });
    return CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1);
}
