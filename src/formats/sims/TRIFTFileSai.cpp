// SAI list operations: the events of a list directory read again and sorted
// by the regions or the look-up raster of a displayed block into region
// images, LUT spectra, depth profiles and layer spectra.
#include "formats/sims/TRIFTFile.h"

#include "convert/ConversionFailure.h"
#include "formats/sims/ListFileBlocks.h"
#include "images/ImageZoneMap.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// The limit is on the product of the two sides: 2048 x 1024 pixels just fits, 2048 x 1025 does
// not.
constexpr long long kMaxSaiPixels = 2097152;
constexpr int kMaxSaiTimeBins = 2097152;

// Depth and image numbers of a list entry "Depth<d>/Image<m>.xtspc".
bool EntryNumbers(const std::string& entry, int& depth, int& image)
{
    // Lower case first, so the letter case of the folder and file names does not matter.
    // "Depth3/Image12.xtspc" gives depth 3 and image 12.
    const std::string lower = qx::ToLower(entry);
    const std::size_t slash = lower.find('/');
    // The first scan reads from the start of the entry and the second from just after the first
    // slash. When the result is false the numbers may be only half set, so they must not be used.
    return slash != std::string::npos && qx::Scan(lower.c_str(), "depth%d", &depth) == 1 &&
           qx::Scan(lower.c_str() + slash + 1, "image%d", &image) == 1;
}

// Shared by the operations that size their spectra from this parameter, and put after the block's
// name in the message.
constexpr const char* kNoTimeBins =
    " has no \"SAI LIST DIR Number of TimeBins\" parameter, which the images and profiles of a list directory carry";

std::string TimeBinsOutOfRange(double value)
{
    // Shows the value as it was stored, before it was cut to a whole number.
    return qx::Format(" gives \"SAI LIST DIR Number of TimeBins\" %.10lg, not 1 to %d", value, kMaxSaiTimeBins);
}

std::string BlockName(const CVamasBlock& block)
{
    return "the block \"" + block.GetBlockIdentifier() + "\"";
}

// A name from a block identifier, without folder separators.
std::string SafeName(std::string name)
{
    for (char& c : name)
        if (c == '/' || c == '\\')
            c = '_';
    return name;
}

// The identifier up to its last '.', or all of it when it holds none after
// its first character.
std::string Stem(const std::string& identifier)
{
    // Only the last ending goes: "a.b.c" becomes "a.b", while ".sum" stays whole.
    const std::size_t dot = identifier.rfind('.');
    return dot == std::string::npos || dot == 0 ? identifier : identifier.substr(0, dot);
}

}  // namespace

namespace {

using Builder = std::function<int(const std::vector<std::string>& list, const std::string& output, const std::string& found)>;

// The frame of the four operations: enumerate, name, build, report. A
// builder that refuses leaves its reason in `refusal`.
int RunSaiOperation(CTRIFTFile& reader, std::string& refusal, std::string& folder, const CVamasBlock* source,
                    const std::string& name, const Builder& build)
{
    // Tested before `build` is called, so the builders may use the source without a check of their
    // own.
    if (source == nullptr)
        return 0;
    // Only an existing directory is read and written into.
    std::error_code ec;
    // The form with an error code is used so that an unreadable path gives false and this warning,
    // not an exception.
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
        reader.Reporter().Warn("The list directory \"" + folder +
                               "\" named in the file's experiment identifier cannot be found.");
        return 0;
    }
    // Two paths are kept apart from here: entries are read relative to `found`, which the search
    // takes by reference, while the output goes into `folder`.
    std::string found = folder;
    std::vector<std::string> list;
    int highest = 0, depths = 0;
    reader.FindSaiListFiles(list, found, highest, depths);
    if (source->GetBlockIdentifier().empty())
        return 0;
    // Separators in the identifier become underscores, so the file lands in the folder itself:
    // "run/A_image.vms" turns into "run_A_image.vms".
    const std::string output = folder + "/" + SafeName(name);
    // The text is a member of the reader and outlives a call, so an old reason has to go before
    // the builder runs.
    refusal.clear();
    try {
        // A zero has two meanings, told apart by `refusal`: with a reason the builder declined,
        // without one the write at its end failed.
        if (build(list, output, found) == 0) {
            // Trailing slashes are dropped for the message only; the size test keeps a bare "/"
            // from becoming empty.
            std::string directory = folder;
            while (directory.size() > 1 && directory.back() == '/')
                directory.pop_back();
            if (refusal.empty())
                reader.Reporter().Warn("Failed to write VAMAS file");
            else
                TellConversionFailure(reader.Reporter(), directory, refusal);
            return 0;
        }
    } catch (const std::exception&) {
        // Standard exceptions thrown anywhere in the builder, a failed allocation among them, end
        // here as a message and a 0.
        reader.Reporter().Warn("System : Unknown error");
        return 0;
    }
    // The caller's string becomes the path of the new file on success only; after a failure it
    // still names the folder.
    folder = output;
    return 1;
}

// The path of a list entry inside the directory found.
std::string EntryPath(const std::string& found, const std::string& entry)
{
    // With an empty `found` the entry stands alone, as a leading slash would make it an absolute
    // path.
    return found.empty() ? entry : found + "/" + entry;
}

using EventAdder = std::function<void(int depth, int image, std::size_t pixel, std::int32_t bin, double count)>;

// The events of every list entry that names its depth and image numbers and
// that `wanted` takes.
void ForEachSaiEvent(qx::IReporter& reporter, const std::vector<std::string>& list, const std::string& found,
                     const std::function<bool(int depth, int image)>& wanted, const EventAdder& add)
{
    for (const std::string& entry : list) {
        int depth = 0, image = 0, pixels = 0;
        // The numbers are read first because `wanted` needs them. An entry refused here is never
        // opened, which spares reading its events.
        if (!EntryNumbers(entry, depth, image) || !wanted(depth, image))
            continue;
        // Passes each event on with the depth and image of its entry added, which the reader's
        // callback does not supply.
        CTRIFTFile::ReadXtspcEvents(
            reporter, EntryPath(found, entry), pixels,
            [&](std::size_t j, std::int32_t bin, double count) { add(depth, image, j, bin, count); });
    }
}

// Adds `count` at `point` of every region's array whose window holds `x`.
void AddInRegions(const std::vector<sims::RegionWindow>& regions, const std::vector<double*>& arrays, double x,
                  long long point, double count)
{
    // Both ends belong to the window, and regions may overlap. With windows 100 to 200 and 200 to
    // 300, an event at 200 is added to both arrays. `arrays` must run parallel to `regions`.
    for (std::size_t l = 0; l < regions.size(); ++l)
        if (regions[l].start <= x && x <= regions[l].end)
            arrays[l][point] += count;
}

}  // namespace

// Makes one image per region, from the events whose time bin lies in the region's window. The map
// size comes from `current`, not from the source block.
int CTRIFTFile::SaiRegionsToImages(std::string& folder, const CVamasExp& current, const CVamasBlock* source)
{
    // The name is built before the null check in RunSaiOperation, so a missing source has to be
    // handled here too.
    const std::string name = source ? source->GetBlockIdentifier() + "_image.vms" : std::string();
    return RunSaiOperation(*this, m_refusal, folder, source, name, [&](const std::vector<std::string>& list, const std::string& output,
                                                            const std::string& found) {
        const std::vector<sims::RegionWindow> regions = sims::RegionWindows(*source);
        if (regions.empty())
            return Refuse(BlockName(*source) + " has no regions to make images of");
        CVamasExp header;
        sims::InitListHeader(header, kSaiTag, found);
        header.SetExperimentMode(kModeMAPSV);
        header.SetScanMode(kScanMapping);
        int bins = 0;
        const double* data = nullptr;
        // Only the number of points is needed; it is stored with the images as their number of
        // time bins.
        if (source->GetOrdinateArray(0, bins, data) == 0)
            return Refuse(BlockName(*source) + " holds no data");
        std::vector<CVamasBlock> blocks = sims::RegionBlocks(regions);
        // Held as 64-bit values so that the product in the size test is formed without 32-bit
        // overflow.
        const long long columns = current.GetNumberOfDiscreteX(), rows = current.GetNumberOfDiscreteY();
        if (columns < 4 || rows < 4 || columns * rows > kMaxSaiPixels)
            return Refuse(qx::Format("the map size of the file shown, %lld x %lld, is outside 4 x 4 to %lld pixels", columns,
                                     rows, kMaxSaiPixels));
        const long long pixels = columns * rows;
        // The pointers lead into the blocks, so the list of blocks must keep its size from here
        // until the file is written.
        const std::vector<double*> images = sims::ZeroedDataAll(blocks, pixels);
        if (images.empty())
            return Refuse("there is not enough memory for its images");
        for (CVamasBlock& block : blocks) {
            // The look-up and layer operations read this parameter from the block shown, so an
            // image written here can serve as their source.
            block.SetAdditionalParameter("SAI LIST DIR Number of TimeBins", kUnitsDimensionless, bins);
            block.SetImageDimensions(static_cast<int>(columns), static_cast<int>(rows));
        }
        // Image numbers count from 1; an entry numbered 0 would give a negative row below.
        ForEachSaiEvent(
            m_reporter, list, found, [](int, int image) { return image >= 1; },
            [&](int, int image, std::size_t j, std::int32_t bin, double count) {
                // Each image file is one row of the map and j the place along it. With 256
                // columns, image 3 and j = 10 give 2 * 256 + 10 = 522. Rows past the map's end are
                // dropped by the test that follows.
                const long long p = (image - 1LL) * columns + static_cast<long long>(j);
                if (p >= 0 && p < pixels)
                    AddInRegions(regions, images, bin, p, count);
            });
        return CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1);
    });
}

// Makes one spectrum per look-up entry: the label of the event's pixel picks the spectrum, and the
// time bin picks the point in it.
int CTRIFTFile::SaiToLutSpectra(std::string& folder, const CVamasBlock* source)
{
    const std::string name = source ? Stem(source->GetBlockIdentifier()) + "_LUTSpectra.vms" : std::string();
    return RunSaiOperation(*this, m_refusal, folder, source, name, [&](const std::vector<std::string>& list, const std::string& output,
                                                            const std::string& found) {
        // The zones come from a raster shared by the program, not from the source block, so their
        // sizes have to be compared before the labels are used.
        const CImageZoneMap& raster = CImageZoneMap::Instance();
        const int entries = CountLutEntries();
        if (entries <= 0)
            return Refuse("no look-up zones are marked on a false-colour image");
        CVamasExp header;
        sims::InitListHeader(header, kSaiTag, found);
        std::vector<CVamasBlock> blocks = sims::LutBlocks(entries);
        int columns = 0, rows = 0;
        source->GetImageDimensions(columns, rows);
        double value = 0.0;
        if (!sims::FindParameter(*source, "SAI LIST DIR Number of TimeBins", value))
            return Refuse(BlockName(*source) + kNoTimeBins);
        // The range is tested on the whole number, since that is the value that sizes the spectra.
        const int bins = sims::TruncToInt(value);
        if (bins < 1 || bins > kMaxSaiTimeBins)
            return Refuse(BlockName(*source) + TimeBinsOutOfRange(value));
        // The labels must cover the whole image: the event loop checks p only against columns *
        // rows before it reads a label.
        if (columns != raster.m_width || rows != raster.m_height ||
            raster.m_labels.size() < static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows))
            return Refuse(qx::Format("the image of the block, %d x %d, differs from the look-up zones' image, %d x %d", columns,
                                     rows, raster.m_width, raster.m_height));
        if (columns < 4 || rows < 4)
            return Refuse(qx::Format("the image of the block, %d x %d, is below 4 x 4", columns, rows));
        const std::vector<double*> spectra = sims::ZeroedDataAll(blocks, bins);
        if (spectra.empty())
            return Refuse("there is not enough memory for its spectra");
        const long long pixels = static_cast<long long>(columns) * rows;
        ForEachSaiEvent(
            m_reporter, list, found, [](int, int image) { return image >= 1; },
            [&](int, int image, std::size_t j, std::int32_t bin, double count) {
                const long long p = (image - 1LL) * columns + static_cast<long long>(j);
                if (p < 0 || p >= pixels)
                    return;
                const int e = raster.m_labels[static_cast<std::size_t>(p)];
                // A label outside 0 to entries - 1 means that no spectrum takes the event. The bin
                // needs its own test because here it is an array index, not just a value compared
                // with a window.
                if (e >= 0 && e < entries && bin >= 0 && bin < bins)
                    spectra[static_cast<std::size_t>(e)][bin] += count;
            });
        return CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1);
    });
}

// Makes one depth profile per region: the time bin decides which regions count the event, and the
// depth is the point it is added to.
int CTRIFTFile::SaiToProfile(std::string& folder, const CVamasBlock* source)
{
    const std::string name = source ? Stem(source->GetBlockIdentifier()) + "_profile.vms" : std::string();
    return RunSaiOperation(*this, m_refusal, folder, source, name, [&](const std::vector<std::string>& list, const std::string& output,
                                                            const std::string& found) {
        double value = 0.0;
        const std::vector<sims::RegionWindow> regions = sims::RegionWindows(*source);
        int bins = 0;
        const double* data = nullptr;
        // The number of depth folders is taken from this parameter of the source and not from the
        // list of files.
        if (!sims::FindParameter(*source, "SAI LIST DIR Number of Scans", value))
            return Refuse(BlockName(*source) + " has no \"SAI LIST DIR Number of Scans\" parameter, which the converted sum spectrum carries");
        if (regions.empty())
            return Refuse(BlockName(*source) + " has no regions to make profiles of");
        if (source->GetOrdinateArray(0, bins, data) == 0)
            return Refuse(BlockName(*source) + " holds no data");
        // This becomes the length of every profile, so folders missing from the list leave zeros
        // at their points.
        const int layers = sims::TruncToInt(value);
        if (layers < 3)
            return Refuse(BlockName(*source) +
                          qx::Format(" gives %lg depth folders (\"SAI LIST DIR Number of Scans\"), and a profile needs 3",
                                     value));
        CVamasExp header;
        sims::InitListHeader(header, kSaiTag, found);
        std::vector<CVamasBlock> blocks = sims::RegionBlocks(regions);
        for (CVamasBlock& block : blocks) {
            sims::InitProfileBlock(block, "Depth Index");
            block.SetAdditionalParameter("SAI LIST DIR Number of TimeBins", kUnitsDimensionless, bins);
        }
        const std::vector<double*> profiles = sims::ZeroedDataAll(blocks, layers);
        if (profiles.empty())
            return Refuse("there is not enough memory for its profiles");
        // The depth is used directly as the index, so with 5 layers the depths 0 to 4 are taken,
        // and files of other depths are not opened.
        ForEachSaiEvent(
            m_reporter, list, found, [layers](int depth, int) { return depth >= 0 && depth < layers; },
            [&](int depth, int, std::size_t, std::int32_t bin, double count) {
                // The bin is only compared with the windows here, so it needs no bounds test; the
                // depth is the index and was limited above.
                AddInRegions(regions, profiles, bin, depth, count);
            });
        return CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1);
    });
}

// Makes one spectrum per region, summed over a range of depths. The regions are windows on the
// depth axis here, so the source should be a block plotted over depth, such as a profile.
int CTRIFTFile::SaiToLayerSpectra(std::string& folder, const CVamasBlock* source)
{
    const std::string name = source ? Stem(source->GetBlockIdentifier()) + "_LayerSpectra.vms" : std::string();
    return RunSaiOperation(*this, m_refusal, folder, source, name, [&](const std::vector<std::string>& list, const std::string& output,
                                                            const std::string& found) {
        double value = 0.0;
        const std::vector<sims::RegionWindow> regions = sims::RegionWindows(*source);
        if (regions.empty())
            return Refuse(BlockName(*source) + " has no regions to take layers from");
        // Profiles carry the bin count as a parameter because their own points are depths and
        // cannot give the length of a spectrum.
        if (!sims::FindParameter(*source, "SAI LIST DIR Number of TimeBins", value))
            return Refuse(BlockName(*source) + kNoTimeBins);
        const int bins = sims::TruncToInt(value);
        if (bins < 1 || bins > kMaxSaiTimeBins)
            return Refuse(BlockName(*source) + TimeBinsOutOfRange(value));
        CVamasExp header;
        sims::InitListHeader(header, kSaiTag, found);
        std::vector<CVamasBlock> blocks = sims::RegionBlocks(regions);
        const std::vector<double*> spectra = sims::ZeroedDataAll(blocks, bins);
        if (spectra.empty())
            return Refuse("there is not enough memory for its spectra");
        // A file is read once; its events go to every region holding its depth.
        auto holds = [&regions](int depth) {
            // Inclusive at both ends, the same test as in AddInRegions, so a file that is opened
            // has at least one region to go to.
            return std::any_of(regions.begin(), regions.end(),
                               [depth](const sims::RegionWindow& r) { return r.start <= depth && depth <= r.end; });
        };
        ForEachSaiEvent(
            m_reporter, list, found, [&holds](int depth, int) { return depth >= 0 && holds(depth); },
            [&](int depth, int, std::size_t, std::int32_t bin, double count) {
                // Depth and bin change places compared with the profile operation: the depth is
                // matched with the windows and the bin is the index, hence the bounds test on the
                // bin.
                if (bin >= 0 && bin < bins)
                    AddInRegions(regions, spectra, depth, bin, count);
            });
        return CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1);
    });
}
