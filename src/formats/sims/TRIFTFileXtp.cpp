// SAI list directories: "Depth<n>" folders of "Image<m>.xtspc" event lists,
// one per image row, summed by time bin into one spectrum. The ".xtp" file
// chosen only names the directory.
#include "formats/sims/TRIFTFile.h"

#include "convert/ConversionFailure.h"
#include "formats/ByteReader.h"
#include "formats/sims/EventStream.h"
#include "formats/sims/ListFileBlocks.h"
#include "formats/sims/SAI_PAT_Info.h"
#include "platform/FolderListing.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// Sums the event lists of a whole directory tree into one time-bin spectrum. ConvertXtp derives
// the folder from the chosen path, FindSaiListFiles lists the event files by depth and then by
// image number, and WriteSaiSumSpectrum runs them all through SumXtspcFile into the counts buffer
// shared by the object. ReadXtspcEvents does the decoding and passes each event to a callback, so
// it knows nothing of the summing. The limit here bounds both the depth entries examined and the
// images taken from one folder.
constexpr int kMaxSaiEntries = 20000;

// The number after `prefix` of a lower-cased name ("depth%d", "image%d").
bool NumberAfter(const std::string& lower, const char* prefix, int& number)
{
    // The pattern is lower case, so callers must pass a lower-cased name. Text after the number is
    // ignored: "image12.xtspc" gives 12.
    const std::string pattern = std::string(prefix) + "%d";
    return qx::Scan(lower.c_str(), pattern.c_str(), &number) == 1;
}

// Keeps the parsed number beside the name so that sorting is numeric: image 2 comes before image
// 10, which a sort by name would reverse.
struct Numbered {
    int number;
    std::string name;
};

}  // namespace

// folder goes in as the directory to search and comes back as its absolute path, or empty when no
// visible depth directory is found. The return value is 1 in every case, so callers must test
// whether list is empty.
int CTRIFTFile::FindSaiListFiles(std::vector<std::string>& list, std::string& folder, int& highest, int& depths)
{
    list.clear();
    highest = 0;
    depths = 0;
    const std::string base = folder;
    std::error_code ec;
    const std::filesystem::path where = std::filesystem::absolute(base.empty() ? "." : base, ec);
    folder.clear();
    std::vector<Numbered> depth_folders;
    int examined = 0;
    for (const qx::CFolderEntry& entry : qx::ListFolder(base.empty() ? "." : base)) {
        if (!qx::StartsWithNoCase(entry.name, "depth"))
            continue;
        // Counts every entry whose name starts with "depth", including the files and hidden
        // entries skipped next, so the search is bounded whatever the folder holds.
        if (++examined > kMaxSaiEntries)
            break;
        if (entry.hidden || !entry.directory)
            continue;
        if (folder.empty() && !ec)
            folder = where.lexically_normal().string();
        int number = 0;
        if (NumberAfter(qx::ToLower(entry.name), "depth", number))
            depth_folders.push_back({number, entry.name});
    }
    // Callers join the folder and an entry with "/", so a trailing slash is removed. A folder that
    // is just "/" stays as it is.
    if (!folder.empty() && folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // Counts every numbered depth folder, even one that turns out to hold no image lists.
    depths = static_cast<int>(depth_folders.size());
    // The sort is stable, so folders with the same number, such as "depth1" and "depth01", keep
    // the order of the listing.
    std::stable_sort(depth_folders.begin(), depth_folders.end(),
                     [](const Numbered& a, const Numbered& b) { return a.number < b.number; });
    for (const Numbered& depth : depth_folders) {
        std::vector<Numbered> images;
        const std::string path = (base.empty() ? std::string() : base + "/") + depth.name;
        for (const qx::CFolderEntry& entry : qx::ListFolder(path)) {
            const std::string lower = qx::ToLower(entry.name);
            int number = 0;
            if (entry.directory || !qx::EndsWithNoCase(lower, ".xtspc") || !NumberAfter(lower, "image", number))
                continue;
            // Real-case names, so that the entry opens on a case-sensitive system.
            images.push_back({number, depth.name + "/" + entry.name});
            if (static_cast<int>(images.size()) >= kMaxSaiEntries)
                break;
        }
        std::stable_sort(images.begin(), images.end(), [](const Numbered& a, const Numbered& b) { return a.number < b.number; });
        if (images.empty())
            continue;
        // The images are sorted by now, so the last one has the folder's largest number. The
        // maximum over all depths becomes the Y size of the map, since each image is one row.
        highest = std::max(highest, images.back().number);
        for (Numbered& image : images)
            list.push_back(std::move(image.name));
    }
    return 1;
}

void CTRIFTFile::ReadXtspcEvents(qx::IReporter& reporter, const std::string& path, int& pixels,
                                 const XtspcEventSink& add)
{
    // Set first so that the caller gets 0 pixels on every early return. A file that does not open,
    // or whose header gives kBadCount, returns without a warning; other header failures reach the
    // warning at the end.
    pixels = 0;
    CEventStream in;
    if (!in.Open(path))
        return;
    CSAI_PAT_Info info;
    const CSAI_PAT_Info::Result header = info.Read(in);
    if (header == CSAI_PAT_Info::Result::kBadCount)
        return;
    bool complete = header == CSAI_PAT_Info::Result::kRead;
    if (complete) {
        pixels = info.m_pixel_count;
        std::vector<unsigned char> records;
        for (std::size_t j = 0; complete && j < info.m_offsets.size(); ++j) {
            const std::int32_t length = info.Length(j), offset = info.Offset(j);
            // A record takes 6 bytes and a trailing part is dropped: a length of 20 gives 3
            // records. A zero or negative length gives no records, and the pixel is skipped
            // without counting as a format error.
            long long k = length / 6;
            if (k <= 0)
                continue;
            if (offset < 0 || !in.Seek(static_cast<std::uint64_t>(offset))) {
                complete = false;
                break;
            }
            // In runs of at most 64k records; the records before a cut count.
            while (k > 0) {
                // The min keeps the unsigned subtraction from wrapping if the position is past the
                // end. Limiting the run to the records left lets a cut file deliver those first;
                // the next pass then finds none and marks the file incomplete.
                const long long left = static_cast<long long>((in.Size() - std::min(in.Size(), in.Tell())) / 6);
                const long long run = std::min<long long>({k, 65536, left});
                records.resize(static_cast<std::size_t>(run) * 6);
                if (run <= 0 || !in.ReadBytes(records.data(), records.size())) {
                    complete = false;
                    break;
                }
                for (long long r = 0; r < run; ++r) {
                    const unsigned char* p = records.data() + 6 * r;
                    // The first 4 bytes are the time bin and the last 2 the count. The bin is made
                    // signed, so a callback can receive a negative one and has to check its range.
                    add(j, static_cast<std::int32_t>(qx::LoadUInt32(p, false)), qx::LoadUInt16(p + 4, false));
                }
                k -= run;
            }
        }
    }
    // Events passed on before the break are not taken back, so a damaged file still contributes
    // what could be read.
    if (!complete)
        reporter.Warn("File : Input format error");
}

void CTRIFTFile::SumXtspcFile(const std::string& path, int& pixels)
{
    // The pixel index is ignored, which is what folds all positions into one spectrum. Bins
    // outside 0 to kTimeBins - 1 are dropped before they can index the buffer.
    ReadXtspcEvents(m_reporter, path, pixels, [this](std::size_t, std::int32_t bin, double count) {
        if (bin >= 0 && bin < kTimeBins)
            AddCount(static_cast<std::size_t>(bin), count);
    });
}

int CTRIFTFile::WriteSaiSumSpectrum(const std::vector<std::string>& list, const std::string& output,
                                    const std::string& folder, int highest, int depths)
{
    CVamasExp header;
    header.SetExperimentIdentifier("SAI List Dir:" + folder);
    header.SetExperimentMode(kModeMAP);
    std::vector<CVamasBlock> blocks(1);
    CVamasBlock& block = blocks.front();
    InitWideBlock(block);
    // Must come before the loop, because every list file adds into this one buffer.
    if (!ResetCountsBuffer())
        return Refuse("there is not enough memory to sum its events");
    int widest = 0;
    for (const std::string& entry : list) {
        int pixels = 0;
        SumXtspcFile(folder + "/" + entry, pixels);
        // Files may differ in pixel count, so the widest one gives the X size of the map.
        widest = std::max(widest, pixels);
    }
    const int points = CountTimeBins();
    if (points == 0)
        return Refuse("its list files count no event in a time bin above 0");
    block.SetNumberOfCorrespondingVariables(1);
    block.AllocateOrdinates(points);
    int n = 0;
    double* values = nullptr;
    // Reading the array back is how a failed allocation is noticed, before anything is copied into
    // it.
    if (block.GetOrdinateArray(0, n, values) == 0 || values == nullptr)
        return Refuse("there is not enough memory for its " + std::to_string(points) + " time bins");
    if (n == points && values != nullptr)
        std::copy(m_counts_buffer.begin(), m_counts_buffer.begin() + points, values);
    header.SetNumberOfDiscreteX(widest);
    header.SetNumberOfDiscreteY(highest);
    block.SetAdditionalParameter("SAI LIST DIR Number of Scans", kUnitsDimensionless, depths);
    return CVamasExp::WriteFile(output, header, 1, blocks, -1);
}

int CTRIFTFile::ConvertXtp(std::string& path)
{
    const std::string input = path;
    // The caller's path takes the new suffix at once and keeps it even when the conversion fails;
    // input holds the original name for the failure message.
    path += ".vms";
    const std::string output = path;
    // The list directory is the chosen file's folder.
    const std::size_t slash = output.rfind('/');
    // The max keeps the slash of a file in the root: "/a.xtp" gives "/", where a length of 0 would
    // give an empty folder. An empty folder stands for the current directory in FindSaiListFiles.
    std::string folder = slash == std::string::npos ? std::string() : output.substr(0, std::max<std::size_t>(slash, 1));
    std::vector<std::string> list;
    int highest = 0, depths = 0;
    FindSaiListFiles(list, folder, highest, depths);
    // Cleared so that a refusal found below belongs to this conversion and not to an earlier one.
    m_refusal.clear();
    if (list.empty())
        Refuse("no \"Depth<n>\" folder beside it holds an \"Image<m>.xtspc\" list file");
    // An empty list short-circuits, so no write is attempted. If a reason was recorded it is
    // reported with the input name; otherwise the failure is put down to the writing.
    if (list.empty() || WriteSaiSumSpectrum(list, output, folder, highest, depths) == 0) {
        if (!m_refusal.empty())
            TellConversionFailure(m_reporter, input, m_refusal);
        else
            m_reporter.Warn("Failed to write VAMAS file");
        return 0;
    }
    return 1;
}
