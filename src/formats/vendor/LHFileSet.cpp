/*
 * Turns a folder of LH spectra into one VAMAS file. Convert takes its settings from options in the
 * path, fills four parallel lists (member file, region tag, comment, data set number) from the
 * description files or else from the folder's text files, and reads the members in list order into
 * one vector of blocks. ReadMemberFile adds a block for each spectrum of a member and
 * ReadBlockData fills it with points. A return of 0 from either of these two stops the conversion
 * before the write, while losses that let it go on gather in m_notes until the file is written.
 */
#include "formats/vendor/LHFileSet.h"

#include "convert/ConvertPaths.h"
#include "convert/ConversionFailure.h"
#include "formats/vendor/VendorText.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Text after an option found past the path's first character; false when
// the option is not there.
bool LhOption(const std::string& path, const char* option, std::string& after)
{
    const std::size_t at = path.find(option);
    if (at == std::string::npos || at == 0)
        return false;
    // `after` runs to the end of the path, so it still holds any later options; callers test its
    // first letters or scan one number from it. With "-dwell 250 -cps" it becomes "250 -cps".
    after = qx::TrimLeft(std::string_view(path).substr(at + std::char_traits<char>::length(option)));
    return true;
}

// Files of `folder` whose extension is `extension` in any case, by name.
std::vector<fs::path> LhFolderFiles(const fs::path& folder, const char* extension)
{
    std::vector<fs::path> files;
    std::error_code error;
    // The error_code forms keep a folder that cannot be listed from throwing; the list is then
    // empty or holds what was found before the error.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code kind;
        if (it->is_regular_file(kind) && qx::EqualsNoCase(it->path().extension().string(), extension))
            files.push_back(it->path());
    }
    // Directory order is unspecified, so sorting fixes the order of the blocks and has to come
    // before the cut to kMaxFiles, which keeps the first names.
    std::sort(files.begin(), files.end());
    if (files.size() > static_cast<std::size_t>(CLHFileSet::kMaxFiles))
        files.resize(static_cast<std::size_t>(CLHFileSet::kMaxFiles));
    return files;
}

// The file a description file names: a relative name from the set's
// folder, an absolute one as it stands; empty when it leads out of the
// folder (links resolved).
std::string LhMemberPath(const std::string& folder, const std::string& name)
{
    // Backslash forms are tested as text because on platforms where '\' is an ordinary file name
    // character fs::path would not see them as separators.
    if (name.empty() || name[0] == '\\' || name.find("..\\") != std::string::npos ||
        name.find(":\\") != std::string::npos)
        return {};
    const fs::path given(name);
    if (given.has_root_name())
        return {};
    const fs::path path = (given.is_absolute() ? given : fs::path(folder) / given).lexically_normal();
    std::error_code error;
    // Both sides are resolved before they are compared, so a link inside the folder that points
    // elsewhere counts as outside. For folder "/d/set" and name "../x.txt" the relative path is
    // "../x.txt", whose first part ".." gives the empty result.
    const fs::path base = fs::weakly_canonical(folder, error);
    const fs::path real = error ? fs::path() : fs::weakly_canonical(path, error);
    if (error)
        return {};
    const fs::path inside = real.lexically_relative(base);
    if (inside.empty() || inside == "." || *inside.begin() == "..")
        return {};
    return path.string();
}

}  // namespace

int CLHFileSet::Convert(std::string& path)
{
    CVamasExp header;
    // One experimental variable is declared here, and ReadMemberFile gives each block one value
    // for it, the member's data set number.
    header.SetExperimentalVariable("Data Set", kUnitsDimensionless);
    m_source_label = "Al";
    m_source_energy = 1486.6;
    m_abscissa_label = "Binding Energy";
    m_dwell_time = 1.0;
    m_sweeps = 1;
    m_counts_per_second = 0;

    std::string after;
    if (LhOption(path, "-anode", after) && (after.rfind("Mg", 0) == 0 || after.rfind("MG", 0) == 0)) {
        m_source_label = "Mg";
        m_source_energy = 1253.6;
    }
    if (LhOption(path, "-energy", after) && (after.rfind("KE", 0) == 0 || after.rfind("ke", 0) == 0))
        m_abscissa_label = "Kinetic Energy";
    if (LhOption(path, "-cps", after))
        m_counts_per_second = 1;
    int number = 0;
    // The option counts in milliseconds and the member in seconds: "-dwell 250" gives 0.25. A
    // missing, zero or negative number leaves the default of 1 second.
    if (LhOption(path, "-dwell", after) && qx::Scan(after.c_str(), " %d ", &number) == 1 && number > 0)
        m_dwell_time = number / 1000.0;
    if (LhOption(path, "-sweeps", after) && qx::Scan(after.c_str(), " %d ", &number) == 1 && number >= 1)
        m_sweeps = number;

    const std::size_t slash = path.find_last_of("/\\");
    if (path.find('.', 1) == std::string::npos || slash == std::string::npos || slash == 0) {
        TellConversionFailure(m_reporter, path, "its path names no folder of an LH file set");
        return 0;
    }
    m_folder = path.substr(0, slash);

    for (const auto& file : LhFolderFiles(m_folder, ".dat"))
        m_description_files.push_back(file.string());
    // One description file is enough to make the ".txt" search drop out, even when it lists no
    // member. ReadMemberFile tests the same list to decide whether names must be checked against
    // the folder.
    if (!m_description_files.empty()) {
        for (int i = 0; i < static_cast<int>(m_description_files.size()); ++i)
            ReadDescriptionFile(i);
    } else {
        for (const auto& file : LhFolderFiles(m_folder, ".txt")) {
            const std::string name = qx::ToLower(file.filename().string());
            m_member_files.push_back(file.string());
            m_region_tags.push_back(name);
            m_comments.push_back(name);
            m_data_set_numbers.push_back(0.0);
        }
    }

    std::vector<CVamasBlock> blocks;
    // `last` is the index of the last filled block and is carried from member to member, so -1
    // after the loop means that no member gave a spectrum.
    int last = -1;
    for (int k = 0; k < static_cast<int>(m_member_files.size()); ++k) {
        m_failure.clear();
        if (ReadMemberFile(header, blocks, k, last) == 0) {
            TellConversionFailure(m_reporter, path, m_failure);
            return 0;
        }
    }
    if (last < 0) {
        TellConversionFailure(m_reporter, path,
                              m_member_files.empty()
                                  ? "its folder holds no description (\".dat\") or data (\".txt\") file"
                                  : "no member file of the set opens and holds a spectrum");
        return 0;
    }
    const std::size_t cut = qx::FindNoCase(path, ".lhx");
    // The input name is kept before `path` is overwritten, because the note at the end has to name
    // the set and not the output. Options behind the extension fall away: "/d/run.lhx -cps"
    // becomes "/d/run.vms".
    const std::string set = path.substr(0, cut + 4);
    path = path.substr(0, cut) + ".vms";
    // The count is last + 1 and not blocks.size(), since an emptied spare block can remain at the
    // end of the vector.
    const int written = CVamasExp::WriteFile(path, header, last + 1, blocks, -1);
    if (written != 0 && !m_notes.empty()) {
        std::string told;
        for (const std::string& note : m_notes)
            told += (told.empty() ? "" : "; ") + note;
        TellConversionNote(m_reporter, set, told);
    }
    return written;
}

// Adds one entry to each of the four parallel lists for every line that has a member name before
// "=" and a region tag after the colon. Such a line reads "a.txt = Region tag : C 1s" and gives
// the member "a.txt" with the tag "C 1s". Convert ignores the result, so a description file that
// does not open adds no members.
int CLHFileSet::ReadDescriptionFile(int index)
{
    if (index < 0 || index >= static_cast<int>(m_description_files.size()) || m_description_files[index].empty())
        return 0;
    CVendorText in;
    if (!in.Open(m_description_files[static_cast<std::size_t>(index)]))
        return 0;
    std::string title, line;
    for (int n = 0; n < kMaxDescriptionLines && in.Line(line); ++n) {
        const std::size_t at = line.find("Title :");
        if (at != std::string::npos && at + 7 < line.size()) {
            // A title holds for the region lines below it until the next title, and becomes the
            // comment of their blocks.
            title = line.substr(at + 7);
            continue;
        }
        const std::size_t tag = line.find("Region tag");
        if (tag == std::string::npos)
            continue;
        const std::size_t equals = line.find('=');
        // The search starts behind the ten characters of "Region tag", so an earlier colon in the
        // line is not taken for the one before the tag.
        const std::size_t colon = line.find(':', tag + 10);
        if (equals == std::string::npos || equals == 0 || colon == std::string::npos)
            continue;
        m_member_files.push_back(qx::Trim(std::string_view(line).substr(0, equals)));
        m_region_tags.push_back(qx::Trim(std::string_view(line).substr(colon + 1)));
        m_comments.push_back(title);
        m_data_set_numbers.push_back(index);
    }
    return 1;
}

// Reads one member, which may hold several spectra parted by blank lines, into consecutive blocks.
// All of them share the entry's tag, comment and data set number.
int CLHFileSet::ReadMemberFile(CVamasExp& header, std::vector<CVamasBlock>& blocks, int entry, int& last)
{
    const std::string& name = m_member_files[static_cast<std::size_t>(entry)];
    if (name.empty()) {
        m_failure = "a description file names an empty member";
        return 0;
    }
    std::string path = name;
    if (!m_description_files.empty()) {
        // Names from a description file stay inside the set's folder.
        path = LhMemberPath(m_folder, name);
        if (path.empty()) {
            m_failure = "a description file names \"" + name + "\", which lies outside the set's folder";
            return 0;
        }
    }
    CVendorText in;
    if (!in.Open(path)) {
        m_notes.push_back(qx::FileNamePart(path) + ": it cannot be opened: the set is converted without it");
        // A member that does not open counts as read, so the others are still converted and the
        // note tells of the gap.
        return 1;
    }
    const std::string& tag = m_region_tags[static_cast<std::size_t>(entry)];
    std::string species = tag, transition = " ";
    const std::size_t blank = tag.find(' ');
    // The tag "C 1s" gives species "C" and transition "1s". A tag without a blank, or one that
    // begins with a blank, is the species as a whole and leaves the transition a single blank.
    if (!tag.empty() && tag[0] != ' ' && blank != std::string::npos) {
        species = tag.substr(0, blank);
        const std::string rest = tag.substr(blank + 1);
        transition = rest.empty() ? " " : qx::Trim(rest);
    }
    for (;;) {
        if (last + 1 >= kMaxBlocks) {
            m_failure = "the set holds more than " + std::to_string(kMaxBlocks) + " spectra";
            return 0;
        }
        if (static_cast<std::size_t>(last + 1) >= blocks.size())
            blocks.emplace_back();
        // The reference is taken after the vector has grown, because growth can move the blocks.
        CVamasBlock& block = blocks[static_cast<std::size_t>(++last)];
        block.SetNumberOfExperimentalVariables(1);
        block.SetExperimentalVariableValueAt(0, m_data_set_numbers[static_cast<std::size_t>(entry)]);
        block.SetBlockIdentifier(tag);
        block.SetSpeciesLabel(species);
        block.SetTransitionLabel(transition);
        block.AddCommentLine(m_comments[static_cast<std::size_t>(entry)]);
        // ReadBlockData sets this flag but does not clear it, so it must be reset for each
        // spectrum.
        m_values_cut = false;
        const int result = ReadBlockData(in, header, block);
        if (m_values_cut)
            m_notes.push_back(qx::FileNamePart(path) + ": the spectrum that ends at line " +
                              std::to_string(in.LineNumber() - 1) + " holds more than " + std::to_string(kMaxValues) +
                              " values: those after them were not converted");
        if (result != 2 && in.LongLine() > 0)
            m_notes.push_back(qx::FileNamePart(path) + ": line " + std::to_string(in.LongLine()) +
                              " is longer than 2047 characters: the rest of the file is not converted");
        if (result == 0)
            m_failure = qx::FileNamePart(path) + ": line " + std::to_string(in.LineNumber() - 1) +
                        ": a data line holds neither two numbers nor two numbers separated by a comma";
        if (result != 0 && block.GetPointsPerOrdinate() == 0) {
            // A file that ends before a block's first two pairs: no block.
            block = CVamasBlock();
            // Stepping back lets the next spectrum, perhaps of another member, use the same slot,
            // which is why it was reset first.
            --last;
        }
        if (result != 2)
            return result;
    }
}

int CLHFileSet::ReadBlockData(CVendorText& in, CVamasExp& /*header*/, CVamasBlock& block)
{
    block.SetNumberOfCorrespondingVariables(1);
    block.SetCorrespondingVariable(0, "Counts", kUnitsDimensionless);
    block.SetTechnique(kTechniqueXPS);
    block.SetAnalyserMode(0);  // "FAT"
    block.SetSignalCollectionTime(m_dwell_time);
    block.SetNumberOfScans(m_sweeps);
    block.SetAbscissaLabel(m_abscissa_label);
    block.SetAbscissaUnits(kUnitsEV);
    block.SetSourceEnergy(m_source_energy);
    block.SetAnalysisSourceLabel(m_source_label);

    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    // Looks for two pairs whose abscissas differ, since the step comes from them. Four new numbers
    // are read on each turn, so pairs without a step are dropped. Running out of numbers returns
    // before any ordinates are allocated, which the caller sees as a block with no points.
    do {
        if (!in.Number(x0) || !in.Number(y0) || !in.Number(x1) || !in.Number(y1))
            return 1;
    } while (!(std::fabs(x1 - x0) > 1e-20));
    std::string line;
    in.Line(line);  // the rest of the line that holds y1
    block.SetAbscissaStart(x0);
    // The first two pairs alone fix the scale: 100.0 and 100.1 give a step of 0.1. Later abscissas
    // must be readable but their values are not used.
    block.SetAbscissaIncrement(x1 - x0);
    std::vector<double> values{y0, y1};
    int result = 1;
    while (in.Line(line)) {
        // A line of fewer than two characters counts as blank and ends the spectrum; result 2
        // tells the caller to look for another one.
        if (line.size() < 2) {
            result = 2;
            break;
        }
        double x = 0.0, y = 0.0;
        if (qx::Scan(line.c_str(), " %lg %lg ", &x, &y) != 2 && qx::Scan(line.c_str(), " %lg , %lg ", &x, &y) != 2)
            return 0;
        if (static_cast<int>(values.size()) < kMaxValues)
            values.push_back(y);  // a longer block keeps its first values
        else
            m_values_cut = true;
    }
    // Rates are turned back into counts: with 4 sweeps of 0.5 s the factor is 2, so 100 counts per
    // second are stored as 200.
    const double factor = m_counts_per_second != 0 ? m_sweeps * m_dwell_time : 1.0;
    block.AllocateOrdinates(static_cast<int>(values.size()));
    int count = 0;
    double* out = nullptr;
    if (block.GetOrdinateArray(0, count, out) == 0 || count != static_cast<int>(values.size()))
        return 0;
    for (int i = 0; i < count; ++i)
        out[i] = values[static_cast<std::size_t>(i)] * factor;
    return result;
}
