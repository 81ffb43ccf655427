/*
 * Handles the file side of converting PHI ASCII exports: it separates options typed behind a path,
 * finds the input files, names the output and writes the collected blocks as one VAMAS file.
 * ConvertPHIAsciiFiles drives the last part. It calls the supplied reader once for each input,
 * with a running block index shared by all calls, and then passes the blocks to WritePHIVamasFile.
 * Failures are reported against the path without its options, and the caller's path changes only
 * on success.
 */
#include "formats/phi/PHIFileNames.h"

#include "convert/ConversionFailure.h"
#include "convert/ConvertPaths.h"
#include "platform/FolderListing.h"
#include "platform/StringUtil.h"
#include "vamas/ConversionOutputs.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <utility>

namespace {

constexpr std::size_t kMaxListedFiles = 2000;

// `path` from the root: the listed names go into blocks and comment lines.
std::string FullPath(const std::string& path)
{
    // An absolute "." normalises to the folder with a trailing slash, which the loop below removes
    // so that joining a name does not double it. The root itself keeps its slash, and a path that
    // cannot be resolved is returned as given.
    std::error_code error;
    std::string full = std::filesystem::absolute(path, error).lexically_normal().string();
    if (error)
        return path;
    while (full.size() > 1 && full.back() == '/')
        full.pop_back();
    return full;
}

}  // namespace

// The path ends at whichever option comes first, in either order. "run.asc -anode mg -energy
// 1253.6" gives end 7, the file "run.asc" and magnesium set. An option at position 0 is not taken
// as one, since no file name would be left before it.
CPHIPathOptions ParsePHIPathOptions(const std::string& path)
{
    CPHIPathOptions options;
    options.end = path.size();
    const std::size_t anode = path.find(" -anode");
    if (anode != std::string::npos && anode > 0) {
        options.end = std::min(options.end, anode);
        const std::string rest = qx::TrimLeft(std::string_view(path).substr(anode + 7));
        options.magnesium = rest.rfind("mg", 0) == 0 || rest.rfind("MG", 0) == 0;
    }
    const std::size_t energy = path.find(" -energy");
    if (energy != std::string::npos && energy > 0)
        options.end = std::min(options.end, energy);
    options.file = qx::TrimRight(std::string_view(path).substr(0, options.end));
    return options;
}

std::string PHIOutputName(const std::string& path, const char* extension, const CPHIPathOptions& options)
{
    // The file's own name decides, never a folder's ("x.PHI-exports/spot1.asc").
    const std::string file = options.end > 0 && options.end < path.size()
                                 ? qx::TrimRight(std::string_view(path).substr(0, options.end))
                                 : path;
    const std::size_t name = qx::NameStart(file);
    // The search runs on a lower-case copy, so the extension must be passed in lower case; the
    // position found is then used on the original. For "spot1.ASC" the result is "spot1.vms", and
    // a name that consists only of the extension has ".vms" added instead.
    const std::size_t at = qx::ToLower(file).rfind(extension);
    if (at != std::string::npos && at > name)
        return file.substr(0, at) + ".vms";
    return file + ".vms";
}

std::vector<std::string> ListPHIAsciiFiles(const std::string& given)
{
    const std::string folder = FullPath(given);
    std::vector<std::pair<std::string, std::string>> found;
    for (const qx::CFolderEntry& entry : qx::ListFolder(folder)) {
        if (entry.directory || entry.hidden || !qx::EndsWithNoCase(entry.name, ".asc"))
            continue;
        const std::string path = folder.empty() ? entry.name : folder + "/" + entry.name;
        // The lower-case path comes first in the pair, so the sort ignores case and falls back on
        // the exact spelling for equal keys: "a.asc" comes before "B.asc".
        found.emplace_back(qx::ToLower(path), path);
        if (found.size() == kMaxListedFiles)
            break;
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& [key, path] : found)
        paths.push_back(std::move(path));
    return paths;
}

// A path with ".asc" after its first character stands for that one file, which is opened only to
// see whether it can be read. Any other path stands for all ASCII files in its folder, or in the
// current folder if it names none.
std::vector<std::string> FindPHIAsciiFiles(const std::string& file)
{
    const std::size_t asc = qx::ToLower(file).rfind(".asc");
    if (asc != std::string::npos && asc > 0) {
        if (std::ifstream(file).is_open())
            return {FullPath(file)};
        return {};
    }
    const std::size_t sep = file.find_last_of("/\\");
    return ListPHIAsciiFiles(sep == std::string::npos ? std::string(".") : file.substr(0, sep));
}

// Gives an empty string unless the path has a separator after its first character and a dot beyond
// it, so "/data/run.asc" gives "/data" and "/data/run" gives nothing.
std::string PHIFolderOf(const std::string& path)
{
    const std::size_t sep = path.find_last_of("/\\");
    if (sep == std::string::npos || sep == 0 || path.find('.', 1) == std::string::npos)
        return {};
    return path.substr(0, sep);
}

// The technique is decided first, and the energy counts only for the remaining ones. A source
// matches within 2 eV, so 1487 gives "Al"; the listed energies lie far enough apart that no value
// fits two of them.
std::string PHISourceLabel(int technique, double energy)
{
    if (technique == 6)
        return "Ion Gun";
    if (technique == 1)
        return "Electron Gun";
    static const std::pair<double, const char*> sources[] = {
        {1486.6, "Al"}, {1253.6, "Mg"}, {21.21, "He I"}, {40.8, "He II"}, {2984.2, "Ag"}};
    for (const auto& [value, name] : sources)
        if (std::fabs(energy - value) < 2.0)
            return name;
    return "Sync";
}

// The note goes to the running conversion if it takes it, and otherwise to the reporter as a
// warning, so it is shown once.
void TellPHILeftOut(qx::IReporter& reporter, const std::string& note)
{
    if (!CConversionOutputs::TellNote(note))
        reporter.Warn(note);
}

// Blocks with values are moved out of the caller's vector, which must not be used for its contents
// afterwards. Of the two failures only the lack of values sets reason; a failed write leaves it
// untouched.
bool WritePHIVamasFile(qx::IReporter& reporter, const std::string& path, const CVamasExp& header, int count,
                       std::vector<CVamasBlock>& blocks, std::string& reason)
{
    std::vector<CVamasBlock> kept;
    // Bounded by the vector as well as by count, so a count that is too large cannot read past the
    // end.
    for (int i = 0; i < count && i < static_cast<int>(blocks.size()); ++i) {
        CVamasBlock& block = blocks[static_cast<std::size_t>(i)];
        if (block.GetPointsPerOrdinate() > 0) {
            kept.push_back(std::move(block));
            continue;
        }
        std::string species;
        block.GetSpeciesLabel(species);
        TellPHILeftOut(reporter, "block " + std::to_string(i + 1) + " (" + species + ", " + block.GetBlockIdentifier() +
                                     ") has no values and is left out");
    }
    if (kept.empty()) {
        reason = "none of its blocks holds values";
        return false;
    }
    if (CVamasExp::WriteFile(path, header, static_cast<int>(kept.size()), kept, -1) == 1)
        return true;
    // The conversion reports a failed write with its reason.
    if (CConversionOutputs::Active() == nullptr)
        reporter.Warn("Failed to write VAMAS file");
    return false;
}

int ConvertPHIAsciiFiles(qx::IReporter& reporter, std::string& path, const std::string& output, int count,
                         const std::function<bool(int, int&, std::string&)>& read, CVamasExp& header,
                         std::vector<CVamasBlock>& blocks, const char* closing)
{
    const std::string input = ParsePHIPathOptions(path).file;
    if (count == 0) {
        TellConversionFailure(reporter, input,
                              qx::EndsWithNoCase(input, ".asc") ? std::string("it cannot be opened")
                                                                : "its folder holds no PHI ASCII (\".asc\") file");
        return 0;
    }
    // The reader moves this index forward as it fills blocks, so a second file continues after the
    // first. It starts at -1 to make last_block + 1 the number of blocks, and a value still below
    // 0 means that nothing was found.
    int last_block = -1;
    for (int u = 0; u < count; ++u) {
        std::string reason;
        // One unreadable input ends the whole conversion before anything is written.
        if (!read(u, last_block, reason)) {
            TellConversionFailure(reporter, input, reason.empty() ? std::string("it is not a PHI ASCII file") : reason);
            return 0;
        }
    }
    if (last_block < 0) {
        TellConversionFailure(reporter, input, "its files hold no spectrum");
        return 0;
    }
    if (closing != nullptr)
        header.AddCommentLine(closing);
    std::string reason;
    if (!WritePHIVamasFile(reporter, output, header, last_block + 1, blocks, reason)) {
        // An empty reason means that the write itself failed, which has been reported elsewhere,
        // so a second message is avoided.
        if (!reason.empty())
            TellConversionFailure(reporter, input, reason);
        return 0;
    }
    path = output;
    return 1;
}
