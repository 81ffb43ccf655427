// Velk SPC text spectra.
#include "formats/sims/VelkFile.h"

#include "convert/ConversionFailure.h"
#include "convert/ConvertPaths.h"
#include "convert/TextLines.h"
#include "formats/sims/ListFileBlocks.h"
#include "platform/FolderListing.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// Excitation source by energy: the first within 2 eV.
const char* SourceLabel(double energy)
{
    static const std::pair<double, const char*> kSources[] = {{1486.6, "Al"}, {1253.6, "Mg"},  {21.21, "He I"},
                                                              {40.8, "He II"}, {2984.2, "Ag"}, {5946.0, "Cr"}};
    // The difference must be strictly below 2: 1487.5 is 0.9 from 1486.6 and gives "Al", while
    // 1489.0 is 2.4 away and ends as "Unknown".
    for (const auto& [e, label] : kSources)
        if (std::fabs(energy - e) < 2.0)
            return label;
    return "Unknown";
}

// Reads lines of at most kMaxLine characters up to a line feed.
class CLineReader {
public:
    explicit CLineReader(std::string_view text) : m_text(text) {}
    // Returns false at the end of the text and also for an overlong line, by which time the
    // position has already moved past that line. The view points into the text, which must outlive
    // it.
    bool Line(std::string_view& line)
    {
        if (m_pos >= m_text.size())
            return false;
        // Without a further line feed `find` gives npos, and the minimum makes the rest of the
        // text the last line. The position then lands one past the size, which is why Position()
        // clamps it.
        const std::size_t end = std::min(m_text.find('\n', m_pos), m_text.size());
        line = m_text.substr(m_pos, end - m_pos);
        m_pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return line.size() <= CVelkFile::kMaxLine;
    }
    // Uses up a whole line per number, so anything after the number on that line is not looked at
    // again.
    bool Real(double& value)
    {
        std::string_view line;
        return Line(line) && qx::ParseDoublePrefix(line, value);
    }
    bool Integer(int& value)
    {
        std::string_view line;
        return Line(line) && qx::ParseIntPrefix(line, value);
    }
    std::size_t Position() const { return std::min(m_pos, m_text.size()); }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

}  // namespace

// Parses strictly by line position: each read below stands for one fixed line, so adding or
// dropping one shifts all that follow. On failure the block may be partly filled, and the caller
// should discard it.
int CVelkFile::ReadBlock(std::string_view text, CVamasBlock& block)
{
    CLineReader in(text);
    std::string_view line;
    if (!in.Line(line))
        return 0;
    block.SetAnalyserMode(qx::Contains(line, "FAT") ? 0 : 1);

    if (!in.Line(line))
        return 0;
    // Text from "// Sample" on is cut off, but a line that begins with it is kept whole.
    const std::size_t sample = line.find("// Sample");
    std::string second = qx::Trim(sample != std::string_view::npos && sample > 0 ? line.substr(0, sample) : line);
    std::string species;
    const std::size_t close = second.find(']');
    // A leading bracket names the species: "[C 1s] survey" gives "C 1s" and leaves " survey" as
    // the comment. Empty brackets leave the species empty, so the fallback label below is used.
    if (!second.empty() && second[0] == '[' && close != std::string::npos && close > 0) {
        species = second.substr(1, close - 1);
        second = second.substr(close + 1);
    }
    block.AddCommentLine(second);
    if (!in.Line(line))
        return 0;
    block.AddCommentLine(qx::Trim(line));

    double s = 0.0, l = 0.0, e = 0.0, unused = 0.0, pass = 0.0, dwell = 0.0;
    if (!in.Real(s) || !in.Real(l) || !in.Real(e))
        return 0;
    block.SetSourceEnergy(e);
    block.SetAnalysisSourceLabel(SourceLabel(e));
    // Built from the limits as they stand in the file, so it must precede the conversion below:
    // 1200 and 0 give "1200,0".
    if (species.empty())
        species = qx::Format("%lg,%lg", s, l);
    block.SetSpeciesLabel(species);
    block.SetTransitionLabel(" ");
    // Falling limits are taken as binding energies and turned into kinetic ones: with a source of
    // 1486.6, 1200 to 0 becomes 286.6 to 1486.6. Limits that do not fall are kept as kinetic
    // energies. Either way the axis does not run downwards.
    if (s > l) {
        s = e - s;
        l = e - l;
        block.SetTechnique(kTechniqueXPS);
    } else {
        block.SetTechnique(kTechniqueAESDir);
    }
    int scans = 0, points = 0;
    if (!in.Real(unused) || !in.Real(pass) || !in.Line(line))
        return 0;
    block.SetAnalyserPassEnergy(pass);
    block.AddCommentLine(qx::Trim(line));
    if (!in.Integer(scans) || !in.Real(dwell))
        return 0;
    block.SetNumberOfScans(scans);
    block.SetSignalCollectionTime(dwell / 1000.0);
    for (int k = 12; k <= 19; ++k) {
        if (!in.Line(line))
            return 0;
        const std::string comment = qx::Trim(line);
        if (k >= 15 && !comment.empty())
            block.AddCommentLine(comment);
    }
    // Each pair takes at least four characters of the rest.
    if (!in.Integer(points) || points <= 1 || static_cast<std::size_t>(points) > (text.size() - in.Position()) / 4 + 1)
        return 0;
    block.SetAbscissaStart(s);
    // N points span N - 1 steps: 401 points from 286.6 to 1486.6 are 3 apart. The test for points
    // <= 1 above keeps the divisor from being zero.
    block.SetAbscissaIncrement(std::fabs(s - l) / (points - 1));
    block.SetAbscissaLabel("Kinetic Energy");
    block.SetAbscissaUnits(kUnitsEV);
    block.SetNumberOfCorrespondingVariables(1);
    block.SetCorrespondingVariable(0, "Counts", kUnitsDimensionless);
    block.AllocateOrdinates(points);
    int count = 0;
    double* counts = nullptr;
    // Confirms that the array exists and has the expected length before the loop writes to it.
    if (!block.GetOrdinateArray(0, count, counts) || counts == nullptr || count != points)
        return 0;
    // From here the numbers are scanned from the text itself, not line by line. The first of each
    // pair is read only to step over it, since the axis is already given by start and increment.
    std::size_t pos = in.Position();
    for (int p = 0; p < points; ++p) {
        double x = 0.0;
        if (!qx::ScanNumber(text, pos, x) || !qx::ScanNumber(text, pos, counts[p]))
            return 0;
    }
    return 1;
}

int CVelkFile::ReadFile(const std::string& path, CVamasBlock& block)
{
    if (path.empty())
        return 0;
    std::string text;
    if (!sims::ReadWholeFile(path, text))
        return -1;
    return ReadBlock(text, block);
}

int CVelkFile::Convert(std::string& path)
{
    CVamasExp header;
    header.SetExperimentalVariable("Data Set", kUnitsDimensionless);
    std::string mask, folder;
    if (!qx::GetFolderSearchMask(path, mask, folder))
        return 0;

    // The visible ".spc" files of the folder, sorted by their lower-cased paths.
    const std::string prefix = mask.substr(0, mask.size() - 1);
    std::vector<std::pair<std::string, std::string>> files;
    for (const qx::CFolderEntry& entry : qx::ListFolder(folder)) {
        // The cap counts accepted files, not folder entries, and applies before the sort, so in a
        // larger folder it is the listing order that decides which files are considered.
        if (files.size() >= static_cast<std::size_t>(kMaxListed))
            break;
        if (entry.hidden || entry.directory || !qx::EndsWithNoCase(entry.name, ".spc"))
            continue;
        const std::string full = prefix + entry.name;
        // The lower-cased path is the sort key and later the block identifier; the original
        // spelling is kept for opening the file.
        files.emplace_back(qx::ToLower(full), full);
    }
    std::sort(files.begin(), files.end());
    // Taken before the cut to kMaxBlocks so that the closing note can tell how many were left out:
    // with 450 files, 400 are converted and the note names 450.
    const std::size_t listed = files.size();
    if (files.size() > static_cast<std::size_t>(kMaxBlocks))
        files.resize(kMaxBlocks);

    std::vector<CVamasBlock> blocks;
    blocks.reserve(files.size());
    std::vector<std::string> unread;
    for (const auto& [lower, full] : files) {
        CVamasBlock block;
        block.SetExperimentalVariableValue(0.0);
        block.SetBlockIdentifier(lower);
        // A file that cannot be read is passed over, and said after the write;
        // one that is not Velk text stops the conversion.
        const int read = ReadFile(full, block);
        if (read < 0) {
            unread.push_back(qx::FileNamePart(full));
            continue;
        }
        if (read == 0)
            return 0;
        blocks.push_back(std::move(block));
    }
    if (blocks.empty())
        return 0;

    // Only a ".spc" within the file name is cut, not one in a folder name: "/d/Run.SPC" becomes
    // "/d/Run.vms", while "/d.spc/run" becomes "/d.spc/run.vms".
    const std::size_t name_at = qx::LastSeparator(path) == std::string::npos ? 0 : qx::LastSeparator(path) + 1;
    std::string output = path;
    const std::size_t spc = qx::ToLower(output).rfind(".spc");
    if (spc != std::string::npos && spc > 0 && spc >= name_at)
        output.resize(spc);
    output += ".vms";
    // The notes below must name the file that was chosen, and `path` is about to be overwritten.
    const std::string chosen = path;
    path = output;
    const int written = CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1);
    if (written != 0 && !unread.empty()) {
        std::string names;
        for (const std::string& name : unread)
            names += (names.empty() ? "" : ", ") + name;
        TellConversionNote(m_reporter, chosen,
                           names + " cannot be read and " + (unread.size() == 1 ? "was" : "were") + " passed over");
    }
    // `listed` stops at kMaxListed, so on reaching it the note says "first 2000", as there may be
    // more.
    if (written != 0 && listed > files.size())
        TellConversionNote(m_reporter, chosen,
                           qx::Format("only the first %zu of the %s%zu \".spc\" files listed in its folder, in "
                                      "name order, were converted: a file holds at most %d",
                                      files.size(), listed >= static_cast<std::size_t>(kMaxListed) ? "first " : "",
                                      listed, kMaxBlocks));
    return written;
}
