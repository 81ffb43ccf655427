// ToF SIMS XYT files: a 4656-byte header (record type, raster side N,
// event flag), then N x N pixel records, row by row: an ion count and its
// time bins (event form), or n time bins and n values (histogram form).
#include "app/AppLibraries.h"
#include "formats/sims/EventStream.h"
#include "formats/sims/ListFileBlocks.h"
#include "formats/sims/TRIFTFile.h"

#include "app/ApplicationLinks.h"
#include "convert/ConvertPaths.h"
#include "images/ImageZoneMap.h"
#include "platform/StringUtil.h"
#include "processing/ReadVamasFile.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <stdexcept>

namespace {

// Bytes before the first pixel record. ReadXytHeader consumes exactly this many, and
// ForEachXytEntry relies on the stream standing right after them.
constexpr std::size_t kXytHeader = 4656;

// The header fields that steer the record loop. The zero defaults describe an empty raster, for
// which ForEachXytEntry visits no pixel.
struct XytHeader {
    std::int32_t type = 0;
    std::int32_t side = 0;
    bool events = false;
};

bool ReadXytHeader(CEventStream& in, XytHeader& h)
{
    std::vector<unsigned char> bytes(kXytHeader);
    if (!in.ReadBytes(bytes.data(), bytes.size()))
        return false;
    // Builds each word from its lowest byte up, so the result does not depend on the host's byte
    // order: bytes 0, 1, 0, 0 give 256. Widening to 32 unsigned bits first keeps a top byte of 128
    // or more from being shifted into the sign of an int.
    auto word = [&](std::size_t at) {
        return static_cast<std::int32_t>(std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
                                         std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24);
    };
    h.type = word(0);
    h.side = word(128);
    h.events = word(180) != 0;
    return true;
}

// A short file: reported as an input format error by the entry's frame.
[[noreturn]] void XytShortRead()
{
    throw std::ios_base::failure("XYT file ends inside a record");
}

// Calls `f(pixel, t, weight)` for every ion or histogram entry of the N x N
// records: weight 1 for ions, the value (type 1034) or 1 (type 1408) for
// entries, 0 for entries of other types. Pixel records beyond the file
// end the data with an input format error.
template <class F>
void ForEachXytEntry(CEventStream& in, const XytHeader& h, F&& f)
{
    // The product is formed in 64 bits because a side above 46340 would overflow a 32-bit int. A
    // zero or negative side gives no pixels.
    const long long pixels = h.side > 0 ? static_cast<long long>(h.side) * h.side : 0;
    std::vector<std::int32_t> bins;
    for (long long p = 0; p < pixels; ++p) {
        std::int32_t n = 0;
        if (!in.ReadInt32(n))
            XytShortRead();
        // Event form: the n times follow their count directly, and a count of zero moves straight
        // on to the next pixel. Times are passed on as read, so each `f` has to check their range
        // before using them as an index.
        if (h.events) {
            for (std::int32_t i = 0; i < n; ++i) {
                std::int32_t t = 0;
                if (!in.ReadInt32(t))
                    XytShortRead();
                f(p, t, 1.0);
            }
            continue;
        }
        // A histogram count outside 1 to kTimeBins - 1 is taken as an empty record: only its four
        // bytes are consumed and the next count is read right after them.
        if (n < 1 || n >= CTRIFTFile::kTimeBins)
            continue;
        // Each entry takes 4 bytes of time bin and 4 of value, so n = 3 needs 24 bytes. Testing
        // this before the resize bounds the allocation by the real file size, and lets the reads
        // below go without a check of their own.
        if (in.Size() - in.Tell() < static_cast<std::uint64_t>(n) * 8)
            XytShortRead();
        // All bins of a record come before all its values, so they must be held until the values
        // arrive. The vector lives outside the pixel loop to reuse its storage.
        bins.resize(static_cast<std::size_t>(n));
        for (std::int32_t& t : bins)
            in.ReadInt32(t);
        for (std::int32_t i = 0; i < n; ++i) {
            std::int32_t value = 0;
            in.ReadInt32(value);
            const double weight = h.type == 1034 ? value : h.type == 1408 ? 1.0 : 0.0;
            // Entries of weight 0 still reach `f`, so a callback that looks only at times, such as
            // the first pass of ReadXytLutSpectra, sees them too.
            f(p, bins[static_cast<std::size_t>(i)], weight);
        }
    }
}

void InitXytBlock(CVamasBlock& block, const std::string& name, const std::string& path)
{
    CTRIFTFile::InitWideBlock(block);
    block.SetBlockIdentifier(name);
    block.SetSpeciesLabel(name);
    block.AddCommentLine(path);
    block.SetSampleIdentifier(qx::FileNamePart(path));
}

}  // namespace

int CTRIFTFile::ConvertXyt(std::string& path)
{
    // A copy of the name as given: RunListEntry receives `path` by non-const reference, while the
    // reader needs the input name for its labels.
    const std::string input = path;
    return RunListEntry(path, ".vms", [&](CEventStream& in, const std::string& out) {
        return ReadXytSpectrum(in, out, input);
    });
}

int CTRIFTFile::XytRegionsToImages(std::string& path, const CVamasBlock* source, bool use_calibration)
{
    // The lambda below dereferences the pointer, so a null source has to leave here.
    if (source == nullptr)
        return 0;
    const std::string input = path;
    return RunListEntry(path, "_image.vms", [&](CEventStream& in, const std::string& out) {
        return ReadXytRegionImages(in, out, input, *source, use_calibration);
    });
}

int CTRIFTFile::XytToLutSpectra(std::string& path)
{
    const std::string input = path;
    return RunListEntry(path, "_LUTSpectra.vms", [&](CEventStream& in, const std::string& out) {
        return ReadXytLutSpectra(in, out, input);
    });
}

int CTRIFTFile::ReadXytSpectrum(CEventStream& in, const std::string& output, const std::string& input)
{
    CVamasExp header;
    sims::InitListHeader(header, kXytTag, input);
    std::vector<CVamasBlock> blocks(1);
    InitXytBlock(blocks[0], "Wide", input);
    if (!SumXytFile(in, blocks[0]))
        return Refuse("there is not enough memory for its spectrum");
    // SumXytFile also returns 1 when nothing was counted and then allocates no ordinates, so an
    // empty result needs this test apart from the memory failure above.
    if (blocks[0].GetNumberOfOrdinateValues() == 0)
        return Refuse("none of its ions lies in a time bin from 1 to 1999999");
    return CVamasExp::WriteFile(output, header, 1, blocks, -1);
}

// Shared by the converting and the loading path. It sums weights per time bin in the member
// buffer, then copies the first CountTimeBins() of them into the block. It returns 0 only for lack
// of memory; a short file leaves by exception.
int CTRIFTFile::SumXytFile(CEventStream& in, CVamasBlock& block)
{
    XytHeader h;
    if (!ReadXytHeader(in, h))
        XytShortRead();
    // Must come before any AddCount, since the buffer is a member that outlives this call.
    if (!ResetCountsBuffer())
        return 0;
    ForEachXytEntry(in, h, [&](long long, std::int32_t t, double weight) {
        // Drops times that would index outside the kTimeBins range.
        if (t >= 0 && t < kTimeBins)
            AddCount(t, weight);
    });
    const int bins = CountTimeBins();
    if (bins > 0) {
        double* data = sims::ZeroedData(block, bins);
        if (data == nullptr)
            return 0;
        std::copy(m_counts_buffer.begin(), m_counts_buffer.begin() + bins, data);
    }
    return 1;
}

int CTRIFTFile::LoadXytBlock(std::string& path, CVamasExp& header, std::vector<CVamasBlock>& blocks, int index)
{
    const std::string input = path;
    // The output name is left unused: the result goes into the caller's header and blocks, and
    // this reader writes no file.
    return RunListEntry(path, ".vms", [&](CEventStream& in, const std::string&) {
        return ReadXytBlock(in, header, blocks, index, input);
    });
}

int CTRIFTFile::ReadXytBlock(CEventStream& in, CVamasExp& header, std::vector<CVamasBlock>& blocks, int index,
                             const std::string& path)
{
    if (index < 0 || static_cast<std::size_t>(index) >= blocks.size())
        return 0;
    CVamasBlock& block = blocks[static_cast<std::size_t>(index)];
    InitWideBlock(block);
    // Set once the index has passed but before the records are read, so the identifier is already
    // changed if the sum then fails.
    header.SetExperimentIdentifier(std::string(kXytTag) + path);
    return SumXytFile(in, block);
}

// Makes one N x N image per region of `source`. Each entry's time becomes a mass, and its weight
// is added at pixel p of each image whose mass window holds that mass.
int CTRIFTFile::ReadXytRegionImages(CEventStream& in, const std::string& output, const std::string& input,
                                    const CVamasBlock& source, bool use_calibration)
{
    if (output.empty() || input.empty())
        return 0;
    CVamasFile calibrated;
    calibrated.SetLibraries(GetAppElementLibraries());
    calibrated.SetReporter(m_reporter, GetAppAngleQuestion());
    // The source block's own calibration is the fallback. The companion file replaces it only if
    // it reads and has a first block; `calibrated` stays in function scope because this pointer
    // may refer into it.
    const CVamasBlock* calibration = &source;
    if (use_calibration &&
        ReadVamasFile(calibrated, input + "_mass_calibrated.vms", nullptr, GetAppProgressOwner(), GetAppHelpPath()) &&
        calibrated.GetBlock(0) != nullptr)
        calibration = calibrated.GetBlock(0);
    const std::vector<sims::RegionWindow> regions = sims::RegionWindows(source);
    if (regions.empty())
        return Refuse("the block \"" + source.GetBlockIdentifier() + "\" has no regions to make images of");
    CVamasExp header;
    sims::InitListHeader(header, kXytTag, input);
    header.SetExperimentMode(2);  // MAPSV
    header.SetScanMode(2);        // MAPPING
    std::vector<CVamasBlock> blocks(regions.size());
    for (std::size_t i = 0; i < regions.size(); ++i)
        InitXytBlock(blocks[i], regions[i].name, input);
    XytHeader h;
    if (!ReadXytHeader(in, h))
        XytShortRead();
    const long long pixels = static_cast<long long>(h.side) * h.side;
    // Besides tiny rasters this turns away negative sides, whose square is positive: -10 would
    // otherwise pass on as 100 pixels.
    if (h.side < 4)
        return Refuse(qx::Format("its raster side at byte 128, %d, is below 4", h.side));
    // Every pixel record takes at least 4 bytes.
    if (static_cast<std::uint64_t>(pixels) * 4 > in.Size() - in.Tell())
        return Refuse(qx::Format("its %d x %d pixel records cannot fit in the %llu bytes after its header", h.side,
                                 h.side, static_cast<unsigned long long>(in.Size() - in.Tell())));
    // These pointers lead to the blocks' own data, so `blocks`, sized once above, must not be
    // resized until the file is written.
    std::vector<double*> images;
    std::vector<double> low, high;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        double* data = sims::ZeroedData(blocks[i], pixels);
        if (data == nullptr)
            return Refuse("there is not enough memory for its images");
        blocks[i].SetImageDimensions(h.side, h.side);
        images.push_back(data);
        // The window limits come from the source block's calibration, even when the entries'
        // masses below are taken from the calibrated file.
        low.push_back(source.TimeBinToMass(regions[i].start));
        high.push_back(source.TimeBinToMass(regions[i].end));
    }
    ForEachXytEntry(in, h, [&](long long p, std::int32_t t, double weight) {
        const double m = calibration->TimeBinToMass(t);
        // There is no early exit: windows may overlap, and an entry then counts in each of them.
        // Both limits are inclusive.
        for (std::size_t i = 0; i < regions.size(); ++i)
            if (low[i] <= m && m <= high[i])
                images[i][p] += weight;
    });
    return CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1);
}

// Reads the records twice: the first pass finds the largest time bin, which sets the length of the
// spectra, and the second adds each weight to the spectrum of its pixel's zone.
int CTRIFTFile::ReadXytLutSpectra(CEventStream& in, const std::string& output, const std::string& input)
{
    const CImageZoneMap& raster = CImageZoneMap::Instance();
    const int entries = CountLutEntries();
    if (output.empty() || input.empty())
        return 0;
    if (entries <= 0)
        return Refuse("no look-up zones are marked on a false-colour image");
    CVamasExp header;
    sims::InitListHeader(header, kXytTag, input);
    std::vector<CVamasBlock> blocks = sims::LutBlocks(entries);
    XytHeader h;
    if (!ReadXytHeader(in, h))
        XytShortRead();
    // The pixel number p indexes m_labels directly, so both rasters need the same width and
    // height.
    if (h.side != raster.m_width || h.side != raster.m_height)
        return Refuse(qx::Format("its image, %d x %d, differs from the look-up zones' image, %d x %d", h.side, h.side,
                                 raster.m_width, raster.m_height));
    if (h.side <= 3)
        return Refuse(qx::Format("its raster side at byte 128, %d, is below 4", h.side));
    // Taken after the header, so that the second pass can start again at the first pixel record.
    const std::uint64_t start = in.Tell();
    std::int32_t largest = 0;
    ForEachXytEntry(in, h, [&](long long, std::int32_t t, double) {
        if (t >= 0 && t < kTimeBins)
            largest = std::max(largest, t);
    });
    // `largest` starts at 0, so a file whose entries all lie in bin 0 or out of range ends here as
    // well.
    if (largest <= 0)
        return Refuse("none of its ions lies in a time bin from 1 to 1999999");
    if (!in.Seek(start))
        return Refuse("its records could not be read a second time");
    // Points 0 to the largest time bin, that one included.
    const int points = largest + 1;
    const std::vector<double*> spectra = sims::ZeroedDataAll(blocks, points);
    if (spectra.empty())
        return Refuse("there is not enough memory for its spectra");
    const long long pixels = static_cast<long long>(raster.m_labels.size());
    ForEachXytEntry(in, h, [&](long long p, std::int32_t t, double weight) {
        // Bin 0 stays a point of the spectrum but collects nothing. The upper test drops times of
        // kTimeBins or more, which the first pass left out of `largest`: with a largest bin of
        // 5000 there are 5001 points, and 5000 is the last index used.
        if (p >= pixels || t < 1 || t >= points)
            return;
        const int e = raster.m_labels[static_cast<std::size_t>(p)];
        // A label outside 0 to entries - 1 belongs to no spectrum, so its pixel is skipped.
        if (e >= 0 && e < entries)
            spectra[static_cast<std::size_t>(e)][t] += weight;
    });
    return CVamasExp::WriteFile(output, header, entries, blocks, -1);
}
