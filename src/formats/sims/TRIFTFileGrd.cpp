// IonToF list files (".grd"): headerless 20-byte records of little-endian
// unsigned words: scan, (unused), x, y, time bin.
#include "formats/ByteReader.h"
#include "formats/sims/EventStream.h"
#include "formats/sims/ListFileBlocks.h"
#include "formats/sims/TRIFTFile.h"

#include "images/ImageZoneMap.h"
#include "sims/BlockToFCalibration.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <climits>

namespace {

constexpr std::size_t kGrdRecord = 20;
// Limits columns * rows before one image per region is allocated: 2048 x 1024 is still accepted.
constexpr long long kMaxGrdPixels = 2097152;
// ReadGrdSumSpectrum writes this parameter and ReadGrdProfile looks it up to learn the number of
// scans. Changing the text would cut off files already written.
constexpr const char* kGrdScansLabel = "IonToF LIST FILE Number of Scans";
// Written by ReadGrdProfile and required by ReadGrdLayerSpectra, so layer spectra need a profile
// block as their source.
constexpr const char* kGrdScansPerLayerLabel = "IonToF PROFILE FILE scans per layer";

struct GrdRecord {
    std::uint32_t scan, x, y, time;
};

// Reads 20 bytes from p and skips the word at offset 4, which no reader here uses.
inline GrdRecord DecodeGrd(const unsigned char* p)
{
    return {qx::LoadUInt32(p, false), qx::LoadUInt32(p + 8, false), qx::LoadUInt32(p + 12, false),
            qx::LoadUInt32(p + 16, false)};
}

// Needed because a 32-bit maximum plus one can reach 4294967296, which does not fit an int.
int GrdClampCount(std::uint64_t n)
{
    return n > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

}  // namespace

// The list's name is copied for the header, as path becomes the output name after a success.
int CTRIFTFile::ConvertGrd(std::string& path)
{
    const std::string list = path;
    return RunListEntry(path, ".vms", [&](CEventStream& in, const std::string& out) {
        return ReadGrdSumSpectrum(in, out, list);
    });
}

// A missing source returns 0 before the list is opened, hence without a message. The same holds
// for the profile and layer entries below.
int CTRIFTFile::IonToFRegionsToImages(std::string& path, const CVamasExp& current, const CVamasBlock* source)
{
    if (source == nullptr)
        return 0;
    const std::string list = path;
    return RunListEntry(path, "_image.vms", [&](CEventStream& in, const std::string& out) {
        return ReadGrdRegionImages(in, out, list, current, *source);
    });
}

int CTRIFTFile::IonToFToLutSpectra(std::string& path)
{
    const std::string list = path;
    return RunListEntry(path, "_LUTSpectra.vms", [&](CEventStream& in, const std::string& out) {
        return ReadGrdLutSpectra(in, out, list);
    });
}

int CTRIFTFile::IonToFToProfile(std::string& path, const CVamasBlock* source, int scans_per_layer)
{
    if (source == nullptr)
        return 0;
    const std::string list = path;
    return RunListEntry(path, "_profile.vms", [&](CEventStream& in, const std::string& out) {
        return ReadGrdProfile(in, out, list, *source, scans_per_layer);
    });
}

int CTRIFTFile::IonToFToLayerSpectra(std::string& path, const CVamasBlock* source)
{
    if (source == nullptr)
        return 0;
    const std::string list = path;
    return RunListEntry(path, "_LayerSpectra.vms", [&](CEventStream& in, const std::string& out) {
        return ReadGrdLayerSpectra(in, out, list, *source);
    });
}

int CTRIFTFile::ReadGrdSumSpectrum(CEventStream& in, const std::string& output, const std::string& list)
{
    CVamasExp header;
    sims::InitListHeader(header, kGrdTag, list);
    header.SetExperimentMode(0);  // MAP
    std::vector<CVamasBlock> blocks(1);
    CVamasBlock& block = blocks[0];
    InitWideBlock(block);
    if (!ResetCountsBuffer())
        return 0;
    std::uint32_t scans = 0, columns = 0, rows = 0;
    in.ForEachRecord(kGrdRecord, [&](const unsigned char* p) {
        const GrdRecord r = DecodeGrd(p);
        // A time beyond the bins is left out of the spectrum, but its record still counts towards
        // the scans and the image size.
        if (r.time < static_cast<std::uint32_t>(kTimeBins))
            AddCount(r.time, 1.0);
        scans = std::max(scans, r.scan);
        columns = std::max(columns, r.x);
        rows = std::max(rows, r.y);
    });
    const int bins = CountTimeBins();
    // Without counts above bin 0 the block gets no ordinates here, and the file is still written
    // with the sizes found.
    if (bins > 0) {
        double* data = sims::ZeroedData(block, bins);
        if (data == nullptr)
            return 0;
        std::copy(m_counts_buffer.begin(), m_counts_buffer.begin() + bins, data);
    }
    // Coordinates start at 0, so a highest x of 127 means 128 columns. The sum is made in 64 bits
    // because the largest 32-bit value plus one would wrap to 0.
    header.SetNumberOfDiscreteX(GrdClampCount(std::uint64_t{columns} + 1));
    header.SetNumberOfDiscreteY(GrdClampCount(std::uint64_t{rows} + 1));
    block.SetAdditionalParameter(kGrdScansLabel, kUnitsDimensionless, static_cast<double>(std::uint64_t{scans} + 1));
    AutoCalibrateToFMass(block);
    return CVamasExp::WriteFile(output, header, 1, blocks, -1);
}

// Makes one image per region of the source, each counting the events whose time lies in that
// region. The image size comes from the current file's header, not from the list, so the list is
// read once.
int CTRIFTFile::ReadGrdRegionImages(CEventStream& in, const std::string& output, const std::string& list,
                                    const CVamasExp& current, const CVamasBlock& source)
{
    const std::vector<sims::RegionWindow> regions = sims::RegionWindows(source);
    if (output.empty() || list.empty() || regions.empty())
        return 0;
    CVamasExp header;
    sims::InitListHeader(header, kGrdTag, list);
    header.SetExperimentMode(2);  // MAPSV
    header.SetScanMode(2);        // MAPPING
    std::vector<CVamasBlock> blocks = sims::RegionBlocks(regions);
    const long long columns = current.GetNumberOfDiscreteX(), rows = current.GetNumberOfDiscreteY();
    // The product is formed in 64 bits, as two int sizes could overflow an int.
    if (columns < 4 || rows < 4 || columns * rows > kMaxGrdPixels)
        return 0;
    const long long pixels = columns * rows;
    const std::vector<double*> images = sims::ZeroedDataAll(blocks, pixels);
    if (images.empty())
        return 0;
    for (CVamasBlock& block : blocks)
        block.SetImageDimensions(static_cast<int>(columns), static_cast<int>(rows));
    in.ForEachRecord(kGrdRecord, [&](const unsigned char* p) {
        const GrdRecord r = DecodeGrd(p);
        // Rows follow one another: with 128 columns, x = 5 and y = 2 give pixel 261. The 64-bit
        // product holds even the largest y.
        const long long pixel = static_cast<long long>(r.y) * columns + r.x;
        if (pixel >= pixels)
            return;
        const double t = r.time;
        for (std::size_t i = 0; i < regions.size(); ++i)
            if (regions[i].start <= t && t <= regions[i].end)
                images[i][pixel] += 1.0;
    });
    return CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1);
}

// Reads the list twice: first for the highest bin and the image size, then to add each event to
// the spectrum of the label at its pixel. The spectra cannot be allocated before the first pass
// has given their length.
int CTRIFTFile::ReadGrdLutSpectra(CEventStream& in, const std::string& output, const std::string& list)
{
    if (output.empty() || list.empty())
        return 0;
    const CImageZoneMap& raster = CImageZoneMap::Instance();
    const int entries = CountLutEntries();
    if (entries <= 0)
        return 0;
    CVamasExp header;
    sims::InitListHeader(header, kGrdTag, list);
    const std::uint64_t start = in.Tell();
    if (!ResetCountsBuffer())
        return 0;
    std::uint32_t max_x = 0, max_y = 0;
    in.ForEachRecord(kGrdRecord, [&](const unsigned char* p) {
        const GrdRecord r = DecodeGrd(p);
        if (r.time < static_cast<std::uint32_t>(kTimeBins))
            AddCount(r.time, 1.0);
        max_x = std::max(max_x, r.x);
        max_y = std::max(max_y, r.y);
    });
    const std::uint32_t bins = static_cast<std::uint32_t>(CountTimeBins());
    const long long columns = static_cast<long long>(max_x) + 1, rows = static_cast<long long>(max_y) + 1;
    // The first pass has moved the stream; without going back the second would not see the events
    // again.
    if (!in.Seek(start))
        return 0;
    // The label raster must have exactly the list's size, because the pixel index below is built
    // with the list's columns and used in the raster's labels.
    if (columns != raster.m_width || rows != raster.m_height || columns < 4 || rows < 4)
        return 0;
    // Keeps lut[pixel] inside the label array even when it holds fewer labels than width times
    // height.
    const long long pixels = std::min<long long>(columns * rows, static_cast<long long>(raster.m_labels.size()));
    std::vector<CVamasBlock> blocks = sims::LutBlocks(entries);
    const std::vector<double*> spectra = sims::ZeroedDataAll(blocks, bins);
    if (spectra.empty())
        return 0;
    const int* lut = raster.m_labels.data();
    in.ForEachRecord(kGrdRecord, [&](const unsigned char* p) {
        const GrdRecord r = DecodeGrd(p);
        const long long pixel = static_cast<long long>(r.y) * columns + r.x;
        // Each spectrum has bins elements, and the first pass left out times from kTimeBins up, so
        // such events have to be skipped again.
        if (pixel >= pixels || r.time >= bins)
            return;
        const int e = lut[pixel];
        // A negative label means the pixel belongs to no spectrum.
        if (e >= 0 && e < entries)
            spectra[static_cast<std::size_t>(e)][r.time] += 1.0;
    });
    return CVamasExp::WriteFile(output, header, entries, blocks, -1);
}

// Makes one depth profile per region: ordinate n counts the region's events in layer n. The source
// must carry the scan count that ReadGrdSumSpectrum stored.
int CTRIFTFile::ReadGrdProfile(CEventStream& in, const std::string& output, const std::string& list,
                               const CVamasBlock& source, int scans_per_layer)
{
    double scans = 0.0;
    const std::vector<sims::RegionWindow> regions = sims::RegionWindows(source);
    if (output.empty() || list.empty() || !sims::FindParameter(source, kGrdScansLabel, scans) || regions.empty())
        return 0;
    CVamasExp header;
    sims::InitListHeader(header, kGrdTag, list);
    // Has to come before the division by scans_per_layer.
    if (scans_per_layer < 1)
        return 0;
    // Whole layers only: 100 scans at 30 per layer give 3, the smallest number accepted.
    const int layers = sims::TruncToInt(scans) / scans_per_layer;
    if (layers < 3)
        return 0;
    std::vector<CVamasBlock> blocks = sims::RegionBlocks(regions);
    for (CVamasBlock& block : blocks) {
        sims::InitProfileBlock(block, "Layer Index");
        block.SetAdditionalParameter(kGrdScansPerLayerLabel, kUnitsDimensionless, scans_per_layer);
    }
    const std::vector<double*> profiles = sims::ZeroedDataAll(blocks, layers);
    if (profiles.empty())
        return 0;
    const std::uint32_t per_layer = static_cast<std::uint32_t>(scans_per_layer);
    in.ForEachRecord(kGrdRecord, [&](const unsigned char* p) {
        const GrdRecord r = DecodeGrd(p);
        // Scan 59 at 30 per layer falls in layer 1. Scan 95 gives 3, which is past the last of 3
        // layers, so the incomplete layer is dropped.
        const std::uint32_t layer = r.scan / per_layer;
        if (layer >= static_cast<std::uint32_t>(layers))
            return;
        const double t = r.time;
        for (std::size_t i = 0; i < regions.size(); ++i)
            if (regions[i].start <= t && t <= regions[i].end)
                profiles[i][layer] += 1.0;
    });
    return CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1);
}

// Makes one time spectrum per region of a profile. The regions here are ranges of layer index, not
// of time, since the source's abscissa is the layer.
int CTRIFTFile::ReadGrdLayerSpectra(CEventStream& in, const std::string& output, const std::string& list,
                                    const CVamasBlock& source)
{
    const std::vector<sims::RegionWindow> regions = sims::RegionWindows(source);
    double per_layer_value = 0.0;
    // Written as !(x > 0.0) so that a NaN is refused as well.
    if (output.empty() || list.empty() || regions.empty() ||
        !sims::FindParameter(source, kGrdScansPerLayerLabel, per_layer_value) || !(per_layer_value > 0.0))
        return 0;
    const int per_layer = sims::TruncToInt(per_layer_value);
    // A positive value below 1 can still become 0 as an integer, and the scans are divided by it
    // further down.
    if (per_layer < 1)
        return 0;
    CVamasExp header;
    sims::InitListHeader(header, kGrdTag, list);
    std::vector<CVamasBlock> blocks = sims::RegionBlocks(regions);
    const std::uint64_t start = in.Tell();
    if (!ResetCountsBuffer())
        return 0;
    // Counts all events whatever their layer, so the spectra of all regions get the same length,
    // up to the highest bin in the list.
    in.ForEachRecord(kGrdRecord, [&](const unsigned char* p) {
        const std::uint32_t t = qx::LoadUInt32(p + 16, false);
        if (t < static_cast<std::uint32_t>(kTimeBins))
            AddCount(t, 1.0);
    });
    const std::uint32_t bins = static_cast<std::uint32_t>(CountTimeBins());
    if (!in.Seek(start))
        return 0;
    const std::vector<double*> spectra = sims::ZeroedDataAll(blocks, bins);
    if (spectra.empty())
        return 0;
    const std::uint32_t s = static_cast<std::uint32_t>(per_layer);
    in.ForEachRecord(kGrdRecord, [&](const unsigned char* p) {
        const GrdRecord r = DecodeGrd(p);
        if (r.time >= bins)
            return;
        // The division is done on integers before the result becomes a double: scan 59 at 30 per
        // layer is layer 1, not 1.97. A region from 0 to 1 therefore takes in scans 0 to 59.
        const double layer = r.scan / s;
        for (std::size_t i = 0; i < regions.size(); ++i)
            if (regions[i].start <= layer && layer <= regions[i].end)
                spectra[i][r.time] += 1.0;
    });
    return CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1);
}
