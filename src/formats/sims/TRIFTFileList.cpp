// The list-file reader: sum spectra, region images, look-up-zone spectra,
// profiles and layer spectra of every event list format, each format one
// row of ListFileFormat.h. Events are cycle markers and ions; an ion's
// pixel is the raster position its cycle reached, or the record's own.
#include "formats/ByteReader.h"
#include "formats/sims/EventStream.h"
#include "formats/sims/KoreRasterInfo.h"
#include "formats/sims/LayerWalk.h"
#include "formats/sims/ListFileBlocks.h"
#include "formats/sims/ListFileFormat.h"
#include "formats/sims/RasterWalk.h"
#include "formats/sims/TRIFTFile.h"

#include "images/ImageZoneMap.h"
#include "platform/StringUtil.h"
#include "sims/BlockToFCalibration.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace {

using sims::ListFileFormat;
using sims::ListRaster;
using sims::ListRecords;

// 24-bit values from here up are neither ions nor markers: they are passed over and leave the
// dead-time reference alone.
constexpr std::uint32_t kListSkipped24 = 0xFFFF00;
// Upper limit for columns times rows of a position map: 1448 x 1448 (2096704) passes, 1449 x 1449
// (2099601) does not.
constexpr long long kMaxPositionPixels = 2097152;

// One decoded record, whatever its format. The time is 64 bits wide and signed so that it holds
// both the negative words of a 32-bit list and the full unsigned range of a position record; users
// check its range before they index with it. Formats without positions leave scan, x and y at 0.
struct ListEvent {
    bool marker = false;
    std::int64_t time = 0;  // the time bin of an ion
    std::uint32_t scan = 0, x = 0, y = 0;
};

// Every event of the records from the current offset. In 24-bit lists an
// ion is taken when it follows the previous one (of any outcome) by more
// than `dead` bins, compared as unsigned differences; markers reset that
// reference.
template <class F>
void ForEachListEvent(const ListFileFormat& format, CEventStream& in, int dead, F&& f)
{
    switch (format.records) {
    case ListRecords::kBigEndian24: {
        const std::uint32_t d = static_cast<std::uint32_t>(dead);
        // Minus the dead time, modulo 2^32. The first ion after a marker then differs from it by v
        // + dead, which is above dead for every v from 1 up, so that ion is taken however early it
        // comes.
        const std::uint32_t reset = static_cast<std::uint32_t>(-static_cast<std::int64_t>(dead));
        std::uint32_t previous = reset;
        in.ForEachRecord(3, [&](const unsigned char* p) {
            const std::uint32_t v = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
            if (v == 0) {
                previous = reset;
                f(ListEvent{true});
                return;
            }
            if (v >= kListSkipped24)
                return;
            // With 40 dead bins and a previous ion at 1000, one at 1040 is dropped (40 is not
            // above 40) but becomes the new reference, so 1075 is dropped as well and 1116 is
            // taken. A time smaller than the reference wraps to a huge difference and is taken.
            // With 0 dead bins, an immediate repeat of the same time is still dropped.
            const bool accepted = v - previous > d;
            previous = v;
            if (accepted)
                f(ListEvent{false, v});
        });
        return;
    }
    case ListRecords::kLittleEndian32:
        in.ForEachRecord(4, [&](const unsigned char* p) {
            const std::int32_t w = static_cast<std::int32_t>(qx::LoadUInt32(p, false));
            // The word is read as signed, so a value with its top bit set arrives as a negative
            // time, which the range checks of the callers reject.
            f(ListEvent{w == 0, w});
        });
        return;
    case ListRecords::kPositionRecords:
        in.ForEachRecord(20, [&](const unsigned char* p) {
            // The arguments follow the member order of ListEvent, not the record: the time is at
            // byte 16, the scan at 0, x at 8 and y at 12. No marker is ever produced here, and
            // readers of lists with positions rely on that, since they create no raster walk.
            f(ListEvent{false, qx::LoadUInt32(p + 16, false), qx::LoadUInt32(p, false), qx::LoadUInt32(p + 8, false),
                        qx::LoadUInt32(p + 12, false)});
        });
        return;
    }
}

bool HasPositions(const ListFileFormat& format)
{
    return format.raster == ListRaster::kRecordPositions;
}

// Takes 64 bits because the callers add 1 to a 32-bit maximum: 4294967295 + 1 does not wrap to 0
// but is cut to INT_MAX, the most the header's int can hold.
int ClampListCount(std::uint64_t n)
{
    return n > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

// Where the raster of a list without positions is named.
const char* RasterSource(const ListFileFormat& format)
{
    return format.raster == ListRaster::kIniSettings ? "the .ini beside it" : "its header";
}

std::string Block(const CVamasBlock& source)
{
    return "the block \"" + source.GetBlockIdentifier() + "\"";
}

}  // namespace

// What is known of a list besides its events. ReadListHead fills the raster fields from the
// settings or the text header; the maxima come from a pass over the events, columns and rows in
// ListFirstPass and all three in ReadListSumSpectrum. They are largest indices counted from 0, so
// a size is the maximum plus 1.
struct CTRIFTFile::ListHead {
    int raster_code = -1;
    int per_pixel = 0;             // cycles per raster position; 0: a header without the cycles comment
    bool per_pixel_given = false;  // a header's cycles comment was read
    // The largest scan and position of the records seen.
    std::uint32_t scans = 0, columns = 0, rows = 0;

    // Whether the cycles per pixel can walk the raster: a count from the
    // settings may be negative (it acts as its magnitude), one from a
    // header must be at least 1.
    bool CanWalk(const ListFileFormat& format) const
    {
        return format.raster == ListRaster::kIniSettings ? per_pixel != 0 : per_pixel >= 1;
    }
    // Profiles and layer spectra refuse a header whose cycles comment gives
    // less than 1 cycle per pixel.
    bool Refused() const { return per_pixel_given && per_pixel < 1; }
};

// --- Entries -------------------------------------------------------------

int CTRIFTFile::RunListOperation(const ListFileFormat& format, std::string& path, const char* suffix,
                                 const EventReader& reader)
{
    // Lists with ".ini" settings take the route that loads those settings first; the others carry
    // what they need in the list itself or in their records.
    if (format.raster == ListRaster::kIniSettings)
        return RunIniOperation(path, suffix, reader);
    return RunListEntry(path, suffix, reader);
}

// A null source gives 0 without a message. The map size comes from current when the records hold
// positions and from the raster code otherwise, which is why the Kore and Ini entries can pass
// null for current.
int CTRIFTFile::ListRegionsToImages(const ListFileFormat& format, std::string& path, const CVamasExp* current,
                                    const CVamasBlock* source)
{
    if (source == nullptr)
        return 0;
    // A copy, because path goes on by reference and may be changed while the operation runs; the
    // reader needs the name of the list itself. The reader also captures locals by reference, so
    // it must not outlive this call.
    const std::string list = path;
    return RunListOperation(format, path, "_image.vms", [&](CEventStream& in, const std::string& out) {
        return ReadListRegionImages(format, in, out, list, *source, current);
    });
}

// Needs no source block: the zones are taken from the shared CImageZoneMap when the reader runs.
int CTRIFTFile::ListToLutSpectra(const ListFileFormat& format, std::string& path)
{
    const std::string list = path;
    return RunListOperation(format, path, "_LUTSpectra.vms", [&](CEventStream& in, const std::string& out) {
        return ReadListLutSpectra(format, in, out, list);
    });
}

// per_layer counts scans for lists with positions and cycles for the others. A format with layers
// of one millisecond replaces it by its own value, but it must still be at least 1 to get that
// far.
int CTRIFTFile::ListToProfile(const ListFileFormat& format, std::string& path, const CVamasBlock* source,
                              int per_layer)
{
    if (source == nullptr)
        return 0;
    const std::string list = path;
    return RunListOperation(format, path, "_profile.vms", [&](CEventStream& in, const std::string& out) {
        return ReadListProfile(format, in, out, list, *source, per_layer);
    });
}

int CTRIFTFile::ListToLayerSpectra(const ListFileFormat& format, std::string& path, const CVamasBlock* source)
{
    if (source == nullptr)
        return 0;
    const std::string list = path;
    return RunListOperation(format, path, "_LayerSpectra.vms", [&](CEventStream& in, const std::string& out) {
        return ReadListLayerSpectra(format, in, out, list, *source);
    });
}

int CTRIFTFile::ConvertGrd(std::string& path)
{
    const std::string list = path;
    return RunListEntry(path, ".vms", [&](CEventStream& in, const std::string& out) {
        return ReadListSumSpectrum(sims::kIonToFList, in, out, list);
    });
}

int CTRIFTFile::ConvertLst(std::string& path)
{
    const std::string list = path;
    return RunListEntry(path, ".vms", [&](CEventStream& in, const std::string& out) {
        return ReadListSumSpectrum(sims::kKoreList, in, out, list);
    });
}

int CTRIFTFile::IonToFRegionsToImages(std::string& path, const CVamasExp& current, const CVamasBlock* source)
{
    return ListRegionsToImages(sims::kIonToFList, path, &current, source);
}

int CTRIFTFile::IonToFToLutSpectra(std::string& path)
{
    return ListToLutSpectra(sims::kIonToFList, path);
}

int CTRIFTFile::IonToFToProfile(std::string& path, const CVamasBlock* source, int scans_per_layer)
{
    return ListToProfile(sims::kIonToFList, path, source, scans_per_layer);
}

int CTRIFTFile::IonToFToLayerSpectra(std::string& path, const CVamasBlock* source)
{
    return ListToLayerSpectra(sims::kIonToFList, path, source);
}

int CTRIFTFile::KoreRegionsToImages(std::string& path, const CVamasBlock* source)
{
    return ListRegionsToImages(sims::kKoreList, path, nullptr, source);
}

int CTRIFTFile::KoreToLutSpectra(std::string& path)
{
    return ListToLutSpectra(sims::kKoreList, path);
}

int CTRIFTFile::KoreToProfile(std::string& path, const CVamasBlock* source, int cycles_per_layer, double)
{
    return ListToProfile(sims::kKoreList, path, source, cycles_per_layer);
}

int CTRIFTFile::KoreToLayerSpectra(std::string& path, const CVamasBlock* source)
{
    return ListToLayerSpectra(sims::kKoreList, path, source);
}

int CTRIFTFile::IniRegionsToImages(std::string& path, const CVamasBlock* source)
{
    return ListRegionsToImages(sims::kIniList, path, nullptr, source);
}

int CTRIFTFile::IniToLutSpectra(std::string& path)
{
    return ListToLutSpectra(sims::kIniList, path);
}

int CTRIFTFile::IniToProfile(std::string& path, const CVamasBlock* source, int cycles_per_layer, double)
{
    return ListToProfile(sims::kIniList, path, source, cycles_per_layer);
}

int CTRIFTFile::IniToLayerSpectra(std::string& path, const CVamasBlock* source)
{
    return ListToLayerSpectra(sims::kIniList, path, source);
}

// --- Reading ---------------------------------------------------------------

bool CTRIFTFile::ReadListHead(const ListFileFormat& format, CEventStream& in, ListHead& head,
                              std::vector<CVamasBlock>& blocks)
{
    if (format.raster == ListRaster::kIniSettings) {
        head.raster_code = m_raster_code;
        head.per_pixel = m_cycles_per_point;
        for (CVamasBlock& block : blocks) {
            block.SetAbscissaUnits(kUnitsDimensionless);
            if (!m_comment.empty())
                block.AddCommentLine(m_comment);
        }
        return true;
    }
    if (format.raster != ListRaster::kTextHeader)
        return true;
    std::string line;
    for (long long number = 1;; ++number) {
        if (!in.ReadLine(line, kMaxLine)) {
            // ReadLine fails both at the end of the file and on an overlong line; bytes left in
            // the stream tell the second case from the first.
            Refuse(in.Tell() < in.Size() ? "header line " + std::to_string(number) + " is longer than 2047 characters"
                                         : std::string("no \"[DATA]\" line ends its header"));
            return false;
        }
        if (line.find("[DATA]") != std::string::npos)
            return true;
        const std::size_t equals = line.find('=');
        if (line.find("cmline") == std::string::npos || equals == std::string::npos)
            continue;
        const std::string comment = line.substr(equals + 1);
        int code = 0, cycles = 0, frames = 0;
        // For example, "cmline=Cycles per pixel 4, Frames requested 10" gives 4 cycles per pixel.
        // One converted number is enough in the second pattern, so a comment that ends after the
        // cycles counts too. If a comment of one kind is repeated, the last one holds.
        if (qx::Scan(comment.c_str(), "SIMS Map (vs 1.00): Raster code %d", &code) == 1) {
            head.raster_code = code;
        } else if (qx::Scan(comment.c_str(), "Cycles per pixel %d, Frames requested %d", &cycles, &frames) >= 1) {
            head.per_pixel = cycles;
            head.per_pixel_given = true;
        }
        for (CVamasBlock& block : blocks)
            block.AddCommentLine(comment);
    }
}

int CTRIFTFile::RasterSide(const ListFileFormat& format, const ListHead& head)
{
    const bool ini = format.raster == ListRaster::kIniSettings;
    if (!head.CanWalk(format))
        return Refuse(ini ? std::string("the .ini beside it gives 0 cycles per point (\"Cycles per point=\")")
                      : head.per_pixel_given ? qx::Format("its header gives %d cycles per pixel, below 1", head.per_pixel)
                                             : std::string("its header gives no \"Cycles per pixel\""));
    if (head.raster_code == -1)
        return Refuse(std::string(RasterSource(format)) + " gives no raster code" +
                      (ini ? " (\"Map resolution=\")" : " (\"SIMS Map (vs 1.00): Raster code\")"));
    int side = 0, height = 0;
    // The height is fetched because the call asks for it, but the callers use the side for both
    // directions.
    if (!CKoreRasterInfo().GetRasterSize(head.raster_code, side, height) || side < 4)
        return Refuse(qx::Format("the raster code %d of %s names no raster (codes 0 to 12)", head.raster_code,
                                 RasterSource(format)));
    return side;
}

// Finds how long the spectra must be before their memory is taken: the number of bins, counted
// from bin 0, that the accepted ions need. It then returns to where it started, so that a second
// pass sees the same events. 0 means no ion in range; -1 means that the buffer could not be reset
// or the stream could not be moved back.
int CTRIFTFile::ListFirstPass(const ListFileFormat& format, CEventStream& in, ListHead& head)
{
    const std::uint64_t start = in.Tell();
    if (!ResetCountsBuffer())
        return -1;
    ForEachListEvent(format, in, m_dead_time_bins, [&](const ListEvent& e) {
        if (e.marker)
            return;
        if (e.time >= 0 && e.time < kTimeBins)
            AddCount(static_cast<std::size_t>(e.time), 1.0);
        // Taken from every ion, including those whose time is out of range, so the map size does
        // not depend on the time filter.
        head.columns = std::max(head.columns, e.x);
        head.rows = std::max(head.rows, e.y);
    });
    const int bins = CountTimeBins();
    return in.Seek(start) ? bins : -1;
}

// Makes the file that the other operations start from: it stores the number of cycles or scans
// under the format's count label, which ReadListProfile needs, and for lists with positions the
// map size, which ReadListRegionImages needs. The counts gather in the shared m_counts_buffer, so
// one pass is enough and the block is sized afterwards.
int CTRIFTFile::ReadListSumSpectrum(const ListFileFormat& format, CEventStream& in, const std::string& output,
                                    const std::string& list)
{
    const bool positions = HasPositions(format);
    CVamasExp header;
    sims::InitListHeader(header, format.tag, list);
    if (positions)
        header.SetExperimentMode(0);  // MAP
    std::vector<CVamasBlock> blocks(1);
    CVamasBlock& block = blocks[0];
    InitWideBlock(block);
    ListHead head;
    if (!ReadListHead(format, in, head, blocks) || !ResetCountsBuffer())
        return 0;
    long long markers = 0, ions = 0;
    ForEachListEvent(format, in, m_dead_time_bins, [&](const ListEvent& e) {
        if (e.marker) {
            ++markers;
            return;
        }
        // Counts ions of any time, so that an empty list and a list with no ion in range get
        // different messages.
        ++ions;
        if (e.time >= 0 && e.time < kTimeBins)
            AddCount(static_cast<std::size_t>(e.time), 1.0);
        head.scans = std::max(head.scans, e.scan);
        head.columns = std::max(head.columns, e.x);
        head.rows = std::max(head.rows, e.y);
    });
    const int bins = CountTimeBins();
    // A spectrum of no points is nothing to write.
    if (bins == 0)
        return Refuse(ions == 0 ? std::string("it holds no events")
                                : "none of its " + std::to_string(ions) + " events lies in a time bin from 1 to 1999999");
    double* data = sims::ZeroedData(block, bins);
    if (data == nullptr)
        return Refuse("there is not enough memory for its " + std::to_string(bins) + " time bins");
    std::copy(m_counts_buffer.begin(), m_counts_buffer.begin() + bins, data);
    if (positions) {
        header.SetNumberOfDiscreteX(ClampListCount(std::uint64_t{head.columns} + 1));
        header.SetNumberOfDiscreteY(ClampListCount(std::uint64_t{head.rows} + 1));
    }
    // Scans are numbered from 0, so a largest scan of 99 means 100 scans. The sum is made in 64
    // bits so that the largest 32-bit scan does not wrap to 0.
    const double count = positions ? static_cast<double>(std::uint64_t{head.scans} + 1) : static_cast<double>(markers);
    block.SetAdditionalParameter(format.count_label, kUnitsDimensionless, count);
    // Calibration follows the copy of the counts and comes before the write, so the file carries
    // its result.
    AutoCalibrateToFMass(block);
    return CVamasExp::WriteFile(output, header, 1, blocks, -1);
}

// Adds up, for each region of the source spectrum, an image of the ions whose time lies in it.
// Regions, blocks and images share one index, and the pointers in images lead into the blocks, so
// the vector of blocks must not grow once they are taken.
int CTRIFTFile::ReadListRegionImages(const ListFileFormat& format, CEventStream& in, const std::string& output,
                                     const std::string& list, const CVamasBlock& source, const CVamasExp* current)
{
    const bool positions = HasPositions(format);
    const std::vector<sims::RegionWindow> regions = sims::RegionWindows(source);
    if (output.empty() || list.empty())
        return 0;
    if (regions.empty())
        return Refuse(Block(source) + " has no regions to make images of");
    CVamasExp header;
    sims::InitListHeader(header, format.tag, list);
    header.SetExperimentMode(2);  // MAPSV
    header.SetScanMode(2);        // MAPPING
    std::vector<CVamasBlock> blocks = sims::RegionBlocks(regions);
    ListHead head;
    if (!ReadListHead(format, in, head, blocks))
        return 0;
    // Positions within the map of the converted sum spectrum; a raster of
    // at least 4 x 4.
    long long columns = 0, rows = 0;
    if (positions) {
        if (current != nullptr) {
            columns = current->GetNumberOfDiscreteX();
            rows = current->GetNumberOfDiscreteY();
        }
        if (columns < 4 || rows < 4 || columns * rows > kMaxPositionPixels)
            return Refuse(qx::Format("the map size of the file shown, %lld x %lld, is outside 4 x 4 to %lld pixels "
                                     "(the converted sum spectrum gives it; a file written by a list operation has none)",
                                     columns, rows, kMaxPositionPixels));
    } else {
        // Here the header or the settings decide the size, so ReadListHead must have run before.
        const int side = RasterSide(format, head);
        if (side == 0)
            return 0;
        columns = rows = side;
    }
    const long long pixels = columns * rows;
    const std::vector<double*> images = sims::ZeroedDataAll(blocks, pixels);
    if (images.empty())
        return Refuse("there is not enough memory for its images");
    for (CVamasBlock& block : blocks)
        block.SetImageDimensions(static_cast<int>(columns), static_cast<int>(rows));
    // Stays empty for lists with positions. The event loop then takes the pixel from the record,
    // and no marker may arrive, since both uses of the walk would need it to exist.
    std::optional<CRasterWalk> walk;
    if (!positions)
        walk.emplace(head.raster_code, static_cast<int>(columns), head.per_pixel);
    bool ok = true;
    ForEachListEvent(format, in, m_dead_time_bins, [&](const ListEvent& e) {
        if (e.marker) {
            // Marker() stands first so that it runs for each marker: with ok in front, the first
            // failure would stop the walk from advancing. The failure is kept and reported after
            // the pass, before anything is written.
            ok = walk->Marker() && ok;
            return;
        }
        // Row by row from 0: with 256 columns, x = 3 and y = 2 give pixel 515. The product is made
        // in 64 bits, since y can take any 32-bit value.
        const long long pixel = positions ? static_cast<long long>(e.y) * columns + e.x : walk->Pixel();
        if (pixel >= pixels)
            return;
        const double t = static_cast<double>(e.time);
        // Both limits belong to a region, and the search does not stop at a hit: with regions 100
        // to 200 and 200 to 300, an ion at 200 counts in both images. The time is only compared
        // here, never used as an index, so it needs no range check.
        for (std::size_t i = 0; i < regions.size(); ++i)
            if (regions[i].start <= t && t <= regions[i].end)
                images[i][pixel] += 1.0;
    });
    if (!ok)
        return Refuse("its raster has no pixel for a raster index");
    return CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1);
}

// Sorts the ions by the zone label of their pixel, one spectrum for each look-up entry. The events
// are read twice, first for the number of bins (and the map size of lists with positions), then to
// fill the spectra.
int CTRIFTFile::ReadListLutSpectra(const ListFileFormat& format, CEventStream& in, const std::string& output,
                                   const std::string& list)
{
    const bool positions = HasPositions(format);
    const CImageZoneMap& raster = CImageZoneMap::Instance();
    if (output.empty() || list.empty())
        return 0;
    const int entries = CountLutEntries();
    if (entries <= 0)
        return Refuse("no look-up zones are marked on a false-colour image");
    CVamasExp header;
    sims::InitListHeader(header, format.tag, list);
    std::vector<CVamasBlock> blocks = sims::LutBlocks(entries);
    ListHead head;
    if (!ReadListHead(format, in, head, blocks))
        return 0;
    // The map is the zone map's: a raster of its size, or records whose
    // largest positions span it.
    long long columns = 0, rows = 0;
    const auto unlike_zones = [&](long long width, long long height) {
        return Refuse(qx::Format("its image, %lld x %lld, differs from the look-up zones' image, %d x %d", width, height,
                                 raster.m_width, raster.m_height));
    };
    if (!positions) {
        const int side = RasterSide(format, head);
        if (side == 0)
            return 0;
        // A raster's size is known before any event is read, so a mismatch is refused without the
        // first pass; lists with positions must wait for it.
        if (side != raster.m_width || side != raster.m_height)
            return unlike_zones(side, side);
        columns = rows = side;
    }
    const int bins = ListFirstPass(format, in, head);
    if (bins < 0)
        return Refuse("its events could not be read a second time");
    if (positions) {
        // Set by ListFirstPass, so this must stay after it. Positions start at 0: a largest x of
        // 255 means 256 columns.
        columns = static_cast<long long>(head.columns) + 1;
        rows = static_cast<long long>(head.rows) + 1;
        if (columns != raster.m_width || rows != raster.m_height)
            return unlike_zones(columns, rows);
        if (columns < 4 || rows < 4)
            return Refuse(qx::Format("its image, %lld x %lld, is below 4 x 4", columns, rows));
    }
    if (bins == 0)
        return Refuse("none of its events lies in a time bin from 1 to 1999999");
    const std::vector<double*> spectra = sims::ZeroedDataAll(blocks, bins);
    if (spectra.empty())
        return Refuse("there is not enough memory for its spectra");
    // Bounded by the number of labels as well, because the pixel is used as an index into them.
    const long long pixels = std::min<long long>(columns * rows, static_cast<long long>(raster.m_labels.size()));
    const int* lut = raster.m_labels.data();
    std::optional<CRasterWalk> walk;
    if (!positions)
        walk.emplace(head.raster_code, static_cast<int>(columns), head.per_pixel);
    bool ok = true;
    ForEachListEvent(format, in, m_dead_time_bins, [&](const ListEvent& e) {
        if (e.marker) {
            ok = walk->Marker() && ok;
            return;
        }
        const long long pixel = positions ? static_cast<long long>(e.y) * columns + e.x : walk->Pixel();
        // The spectra end at the last bin the first pass found worth keeping, so a time from bins
        // up would fall outside their memory.
        if (pixel >= pixels || e.time < 0 || e.time >= bins)
            return;
        const int entry = lut[pixel];
        // A pixel whose label is not an entry number belongs to no zone, and its ions are left
        // out.
        if (entry >= 0 && entry < entries)
            spectra[static_cast<std::size_t>(entry)][e.time] += 1.0;
    });
    if (!ok)
        return Refuse("its raster has no pixel for a raster index");
    return CVamasExp::WriteFile(output, header, entries, blocks, -1);
}

// Counts the ions of each region layer by layer. The number of layers comes from the count stored
// in the source block, not from the list, so the source has to be the converted sum spectrum of
// the same list and one pass is enough.
int CTRIFTFile::ReadListProfile(const ListFileFormat& format, CEventStream& in, const std::string& output,
                                const std::string& list, const CVamasBlock& source, int per_layer)
{
    const bool positions = HasPositions(format);
    double count = 0.0;
    const std::vector<sims::RegionWindow> regions = sims::RegionWindows(source);
    if (output.empty() || list.empty())
        return 0;
    if (!sims::FindParameter(source, format.count_label, count))
        return Refuse(Block(source) + " has no \"" + format.count_label +
                      "\" parameter, which the converted sum spectrum carries");
    if (regions.empty())
        return Refuse(Block(source) + " has no regions to make profiles of");
    if (per_layer < 1)
        return Refuse(qx::Format("%d %s per layer is below 1", per_layer, positions ? "scans" : "cycles"));
    int layers = 0;
    if (format.layers_of_one_ms) {
        // Layers of one millisecond: the cycles per second of the run over
        // 1000, in this order of double operations, so that a quotient just
        // below an integer is cut (125 us over 123,457 cycles gives 7 cycles,
        // not 8).
        const int cycles = sims::TruncToInt(count);
        const double seconds = m_cycle_period_us * 0.000001 * cycles;
        per_layer = 1;
        if (seconds > 1e-12) {
            // At 300 us per cycle and 10,000 cycles the run lasts 3 s; 3333.3 cycles per second
            // over 1000 is cut to 3 cycles a layer, which makes 3333 layers. Periods above 1000 us
            // would give 0, so 1 is the least. Without a usable period the layers stay 0 and are
            // refused below.
            per_layer = std::max(1, sims::TruncToInt((cycles / seconds) / 1000.0));
            layers = cycles / per_layer;
        }
    } else {
        // Whole layers only: 1000 cycles at 300 to a layer make 3, and the last 100 cycles fall
        // outside the profile.
        layers = sims::TruncToInt(count) / per_layer;
    }
    if (layers < 3)
        return Refuse(qx::Format("its %d %s, %d to a layer, make only %d %s, and a profile needs 3",
                                 sims::TruncToInt(count), positions ? "scans" : "cycles", per_layer, layers,
                                 layers == 1 ? "layer" : "layers"));
    CVamasExp header;
    sims::InitListHeader(header, format.tag, list);
    std::vector<CVamasBlock> blocks = sims::RegionBlocks(regions);
    ListHead head;
    if (!ReadListHead(format, in, head, blocks))
        return 0;
    if (head.Refused())
        return Refuse(qx::Format("its header gives %d cycles per pixel, below 1", head.per_pixel));
    for (CVamasBlock& block : blocks) {
        // Done after ReadListHead, which sets the abscissa units for lists with .ini settings, so
        // that what the profile sets up is applied last.
        sims::InitProfileBlock(block, format.profile_axis);
        // ReadListLayerSpectra looks this value up again to divide the list into the same layers.
        block.SetAdditionalParameter(format.per_layer_label, kUnitsDimensionless, per_layer);
    }
    const std::vector<double*> profiles = sims::ZeroedDataAll(blocks, layers);
    if (profiles.empty())
        return Refuse("there is not enough memory for its profiles");
    const std::uint32_t scans_per_layer = static_cast<std::uint32_t>(per_layer);
    CLayerWalk walk(per_layer);
    ForEachListEvent(format, in, m_dead_time_bins, [&](const ListEvent& e) {
        if (e.marker) {
            walk.Marker();
            return;
        }
        // With 10 scans per layer, scan 25 lies in layer 2. The divisor is at least 1 by the
        // checks above. Events beyond the last whole layer are dropped by the next test.
        const long long layer = positions ? static_cast<long long>(e.scan / scans_per_layer) : walk.Layer();
        if (layer < 0 || layer >= layers)
            return;
        const double t = static_cast<double>(e.time);
        for (std::size_t i = 0; i < regions.size(); ++i)
            if (regions[i].start <= t && t <= regions[i].end)
                profiles[i][layer] += 1.0;
    });
    return CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1);
}

// The source is a block of a profile, so its regions are limits in layer numbers and not in time.
// Each region gives the full time spectrum of the ions from its layers. The time bins are sized by
// a first pass over the whole list, so all spectra have the same length.
int CTRIFTFile::ReadListLayerSpectra(const ListFileFormat& format, CEventStream& in, const std::string& output,
                                     const std::string& list, const CVamasBlock& source)
{
    const bool positions = HasPositions(format);
    const std::vector<sims::RegionWindow> regions = sims::RegionWindows(source);
    if (output.empty() || list.empty())
        return 0;
    if (regions.empty())
        return Refuse(Block(source) + " has no regions to take layers from");
    CVamasExp header;
    sims::InitListHeader(header, format.tag, list);
    std::vector<CVamasBlock> blocks = sims::RegionBlocks(regions);
    ListHead head;
    if (!ReadListHead(format, in, head, blocks))
        return 0;
    if (head.Refused())
        return Refuse(qx::Format("its header gives %d cycles per pixel, below 1", head.per_pixel));
    // A value below 1 cannot divide the cycles into layers: refused.
    double per_layer_value = 0.0;
    if (!sims::FindParameter(source, format.per_layer_label, per_layer_value) || sims::TruncToInt(per_layer_value) < 1)
        return Refuse(Block(source) + " has no \"" + format.per_layer_label +
                      "\" parameter of 1 or more, which a profile of the list carries");
    const int per_layer = sims::TruncToInt(per_layer_value);
    const int bins = ListFirstPass(format, in, head);
    if (bins < 0)
        return Refuse("its events could not be read a second time");
    if (bins == 0)
        return Refuse("none of its events lies in a time bin from 1 to 1999999");
    const std::vector<double*> spectra = sims::ZeroedDataAll(blocks, bins);
    if (spectra.empty())
        return Refuse("there is not enough memory for its spectra");
    const std::uint32_t scans_per_layer = static_cast<std::uint32_t>(per_layer);
    // The format decides whether the layers at the limits belong: a region from 2 to 5 takes
    // layers 2, 3, 4 and 5 when inclusive, but only 3 and 4 otherwise.
    const bool inclusive = format.inclusive_layer_limits;
    CLayerWalk walk(per_layer);
    ForEachListEvent(format, in, m_dead_time_bins, [&](const ListEvent& e) {
        if (e.marker) {
            walk.Marker();
            return;
        }
        if (e.time < 0 || e.time >= bins)
            return;
        // The same division as in ReadListProfile; if one changes, the layers picked on a profile
        // no longer match those taken here.
        const double layer = positions ? static_cast<double>(e.scan / scans_per_layer)
                                       : static_cast<double>(walk.Layer());
        for (std::size_t i = 0; i < regions.size(); ++i)
            if (inclusive ? regions[i].start <= layer && layer <= regions[i].end
                          : regions[i].start < layer && layer < regions[i].end)
                spectra[i][e.time] += 1.0;
    });
    return CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1);
}
