// The entries' common frame, output names, the accumulation buffer and the
// list-file helpers.
#include "formats/sims/EventStream.h"
#include "formats/sims/ListFileBlocks.h"
#include "formats/sims/TRIFTFile.h"

#include "convert/ConversionFailure.h"
#include "convert/ConvertPaths.h"
#include "images/ImageZoneMap.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>
#include <ios>
#include <new>

namespace {

// Runs a reader of `input`: the reason of its refusal, a failed write and
// anything it throws become the frame's messages; 1 on success, else 0.
template <class F>
int TriftGuarded(qx::IReporter& reporter, const std::string& input, std::string& refusal, F&& reader)
{
    // The reader fills this string while it runs; a reason left from an earlier entry would
    // otherwise be reported for this one.
    refusal.clear();
    try {
        if (reader() != 0)
            return 1;
        // A reader that returns 0 without giving a reason ends in the write message, so a new
        // early exit that needs its own wording has to set the refusal.
        if (!refusal.empty())
            TellConversionFailure(reporter, input, refusal);
        else
            reporter.Warn("Failed to write VAMAS file");
    } catch (const std::ios_base::failure&) {
        // This handler must stay ahead of the next one: ios_base::failure derives from
        // std::exception and would be caught there.
        reporter.Warn("File : Input format error");
    } catch (const std::exception&) {
        reporter.Warn("System : Standard library error");
    } catch (...) {
        reporter.Warn("System : Unknown error");
    }
    return 0;
}

}  // namespace

void CTRIFTFile::InitWideBlock(CVamasBlock& block)
{
    block.SetBlockIdentifier("Wide");
    block.SetTechnique(kTechniqueSIMS);
    // Start 0 with increment 1 makes the index of an ordinate equal to its time bin, which lets
    // the readers copy the counts buffer straight into a block.
    block.SetAbscissaStart(0.0);
    block.SetAbscissaIncrement(1.0);
    block.SetAbscissaLabel("Time Bin");
    block.SetAbscissaUnits(kUnitsSecond);
    block.SetSignalCollectionTime(1.0);
    block.SetSpeciesLabel("Wide");
    block.SetTransitionLabel(" ");
    block.SetAnalysisSourceLabel("Ion Gun");
    block.SetNumberOfCorrespondingVariables(1);
}

std::string CTRIFTFile::ReplaceExtension(const std::string& path, const std::string& suffix)
{
    // Only the file name is cut: a '.' in a folder name never moves the
    // output out of the list file's folder.
    const std::size_t separator = qx::LastSeparator(path);
    const std::size_t name_start = separator == std::string::npos ? 0 : separator + 1;
    const std::size_t dot = path.rfind('.');
    // "run.1/a" has its last dot in the folder, so the suffix is appended: "run.1/a.vms". A name
    // that begins with its only dot, such as "run/.grd", is kept whole too. "a.b.grd" loses just
    // the last part.
    if (dot == std::string::npos || dot <= name_start)
        return path + suffix;
    return path.substr(0, dot) + suffix;
}

// Reads the whole file into memory and hands the text to the reader. The output keeps the full
// input name, "a.txt" giving "a.txt.vms", whereas RunListEntry replaces the extension.
int CTRIFTFile::RunTextEntry(const std::string& path,
                             const std::function<int(const std::string&, const std::string&)>& reader)
{
    if (path.empty())
        return 0;
    std::string text;
    if (!sims::ReadWholeFile(path, text)) {
        m_reporter.Warn("Cannot open file : " + path);
        return 0;
    }
    const std::string output = path + ".vms";
    m_notes.clear();
    const int result = TriftGuarded(m_reporter, path, m_refusal, [&] { return reader(text, output); });
    // Notes are told after a success only, joined by "; " into one message; a failure has already
    // been reported by TriftGuarded.
    if (result != 0 && !m_notes.empty()) {
        std::string told;
        for (const std::string& note : m_notes)
            told += (told.empty() ? "" : "; ") + note;
        TellConversionNote(m_reporter, path, told);
    }
    return result;
}

// path names the list to read and becomes the output name on success; on failure it is unchanged.
// input, when given and different, is the file that messages should name instead of the list.
int CTRIFTFile::RunListEntry(std::string& path, const char* suffix, const EventReader& reader, const std::string& input)
{
    if (path.empty())
        return 0;
    CEventStream in;
    if (!in.Open(path)) {
        m_reporter.Warn("Cannot open file : " + path);
        return 0;
    }
    const std::string output = ReplaceExtension(path, suffix);
    const bool of_list = input.empty() || input == path;
    const int result = TriftGuarded(m_reporter, of_list ? path : input, m_refusal, [&] {
        const int read = reader(in, output);
        // Done inside the guarded call because TriftGuarded reports the refusal as soon as the
        // reader has returned 0.
        if (read == 0 && !of_list && !m_refusal.empty())
            m_refusal = "its list " + qx::FileNamePart(path) + ": " + m_refusal;
        return read;
    });
    if (!result)
        return 0;
    path = output;
    return 1;
}

bool CTRIFTFile::ResetCountsBuffer()
{
    // The buffer grows with the highest bin the events reach (AddCount):
    // a short list costs a short buffer.
    m_counts_buffer.clear();
    // clear() keeps the capacity, so this asks for the memory of an earlier long list to be given
    // back. Starting from size 0 also means that later elements are created as 0.0 by
    // GrowCountsBuffer.
    m_counts_buffer.shrink_to_fit();
    return true;
}

namespace {
// Each thread has its own limit, starting at the full range, so a value set in one thread does not
// reach conversions in another.
thread_local int g_time_bin_limit = CTRIFTFile::kTimeBins;
}  // namespace

void CTRIFTFile::SetTimeBinLimit(int limit)
{
    // Values out of range are moved to the nearest end: 0 becomes 1.
    g_time_bin_limit = std::clamp(limit, 1, kTimeBins);
}

int CTRIFTFile::GetTimeBinLimit()
{
    return g_time_bin_limit;
}

// Needs bin < kTimeBins, since the size is capped there. Doubling keeps the number of copies low
// while bins rise slowly: from empty, bin 10 gives 4096 elements, and bin 4096 then gives 8192,
// unless the cap is lower.
void CTRIFTFile::GrowCountsBuffer(std::size_t bin)
{
    const std::size_t size = std::min<std::size_t>(kTimeBins, std::max({bin + 1, 2 * m_counts_buffer.size(), std::size_t{4096}}));
    m_counts_buffer.resize(size, 0.0);
}

// Gives one past the highest bin with counts, so a last count in bin 7 gives 8. The search stops
// at bin 1: counts in bin 0 alone give 0, the same as an empty buffer.
int CTRIFTFile::CountTimeBins() const
{
    const int size = static_cast<int>(std::min<std::size_t>(m_counts_buffer.size(), kTimeBins));
    for (int i = size - 1; i >= 1; --i)
        if (m_counts_buffer[static_cast<std::size_t>(i)] > 0.0)
            return i + 1;
    return 0;
}

// Gives the largest label plus one, not the number of labels in use: labels 0 and 2 give 3.
// Negative labels add nothing, and a raster without a size gives 0.
int CTRIFTFile::CountLutEntries()
{
    const CImageZoneMap& raster = CImageZoneMap::Instance();
    int largest = -1;
    if (raster.m_width > 0 && raster.m_height > 0)
        for (const int e : raster.m_labels)
            largest = std::max(largest, e);
    return largest + 1;
}

bool CTRIFTFile::FindListFile(const std::string& identifier, bool profile_operation, std::string& tag,
                              std::string& list_path)
{
    const char* const tags[] = {kLstTag, kXytTag, kGrdTag, kIniTag, kSaiTag};
    // The order of the array decides when an identifier contains several tags, not their position
    // in it. On a miss, tag and list_path are left alone.
    for (const char* t : tags) {
        // Compares pointers, not text; this holds because the array was filled from kXytTag
        // itself.
        if (profile_operation && t == kXytTag)
            continue;
        if (identifier.find(t) == std::string::npos)
            continue;
        tag = t;
        // Cuts at the first colon, so a later one as in "C:/a.grd" stays in the path. Without a
        // colon, npos + 1 wraps to 0 and the whole identifier is taken.
        list_path = identifier.substr(identifier.find(':') + 1);
        return true;
    }
    return false;
}
