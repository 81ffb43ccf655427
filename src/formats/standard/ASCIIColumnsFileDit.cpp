// ".dit": a dynamic SIMS export, species names, masses and column headings
// above one row per cycle; written as a plots file (the columns as read) and
// a dynamic SIMS file of nine-variable profile blocks.
#include "formats/standard/ASCIIColumnsFile.h"

#include "formats/sims/DepthProfileBlocks.h"
#include "formats/standard/ConversionFailure.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

namespace dit_file {

// Caps the fields taken from the names and headings lines and the masses read from the second
// line, so a line with thousands of tabs still ends at 1,000 entries.
constexpr int kMaxFields = 1000;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The tab-separated fields of a line (a tab appended): white space before a
// field is skipped, so empty fields vanish.
std::vector<std::string> SplitFields(std::string_view line)
{
    // The appended tab ends the last field like the others: a line of Si, tab, O gives two fields,
    // and the search then finds no further tab and stops.
    std::string text(line);
    text += '\t';
    std::vector<std::string> fields;
    std::size_t pos = 0;
    for (int attempt = 0; attempt < kMaxFields && static_cast<int>(fields.size()) < kMaxFields; ++attempt) {
        // Tabs are white space too: an empty field is passed over.
        while (pos < text.size() && IsSpace(text[pos]))
            ++pos;
        const std::size_t tab = text.find('\t', pos);
        if (tab == std::string::npos)
            break;
        fields.push_back(text.substr(pos, tab - pos));
        pos = tab + 1;
    }
    return fields;
}

// Numbers of a row read field by field up to `limit`, stopping at the first
// field that is missing or no number (`at_text` says which).
std::vector<double> RowNumbers(std::string_view line, int limit, bool& at_text)
{
    // The limit is the number of columns the caller can store; fields past it are not looked at.
    // With a limit of 4, the fields 1, 2, x, 4 give two values and set at_text, while a row
    // holding just 1 and 2 gives the same two values and leaves it false, because the search runs
    // out of tabs first.
    at_text = false;
    std::string text(line);
    text += '\t';
    std::vector<double> values;
    std::size_t pos = 0;
    while (static_cast<int>(values.size()) < limit) {
        while (pos < text.size() && IsSpace(text[pos]))
            ++pos;
        const std::size_t tab = text.find('\t', pos);
        if (tab == std::string::npos)
            break;
        std::size_t used = 0;
        double value = 0.0;
        if (!qx::ScanNumber(std::string_view(text).substr(pos, tab - pos), used, value)) {
            at_text = !qx::TrimView(std::string_view(text).substr(pos)).empty();
            break;
        }
        values.push_back(value);
        pos = tab + 1;
    }
    return values;
}

// Tests for a part of the text, not the whole of it, ignoring case. Only the text is put in lower
// case, so the words passed in must already be lower case.
bool ContainsAny(const std::string& text, std::initializer_list<const char*> words)
{
    const std::string lower = qx::ToLower(text);
    for (const char* word : words)
        if (lower.find(word) != std::string::npos)
            return true;
    return false;
}

}  // namespace dit_file

// First of two passes: it fills the names, masses, headings and counts that ReadDitFile later
// needs, and stores no data values. It returns false with m_failure set when a line is wrong or
// too long. A file that simply ends early returns true with its counts still low, and ConvertDit
// turns those into a message.
bool CASCIIColumnsFile::ScanDitFile(std::string_view text)
{
    // Members are reset first because the early returns below leave them as they stand, and
    // ConvertDit reads the counts afterwards.
    m_species_names.clear();
    m_species_masses.clear();
    m_abscissa_headings.clear();
    m_species_headings.clear();
    m_abscissa_column_count = 0;
    m_column_count = 0;
    m_row_count = 0;
    m_failure.clear();
    qx::CTextLines lines(text, '\n', kMaxLine);
    std::string_view line;
    const auto refuse = [this](const char* why) {
        m_failure = why;
        return false;
    };
    const char* const long_line = "a line of it holds 4,096 characters or more";
    // A line of 4,096 characters or more is refused: the file fails.
    bool too_long = false;
    // False means either the end of the file or a line that is too long; too_long tells the two
    // apart, which is why the callers test it after a failed read.
    const auto next = [&] {
        if (!lines.Next(line))
            return false;
        too_long = too_long || lines.LastWasLong();
        return !too_long;
    };
    if (!FirstLine(lines, line))
        return true;
    if (lines.LastWasLong())
        return refuse(long_line);
    std::vector<bool> total;
    for (std::string& name : dit_file::SplitFields(line)) {
        // The name is tested before it is moved into the member on the next statement; the two
        // lists stay parallel, one flag for each name.
        total.push_back(dit_file::ContainsAny(name, {"total"}));
        m_species_names.push_back(std::move(name));
    }
    m_column_count = static_cast<int>(m_species_names.size());
    if (m_column_count < 1)
        return refuse("its first line names no species");

    if (!next())
        return too_long ? refuse(long_line) : true;
    // Masses: a number at the start, then one behind each tab.
    {
        // Works on a copy with a tab at its end, so the last mass is followed by a tab too. The
        // view is cut behind that tab after each number, and the scan position starts again at 0
        // because it counts from the start of the shortened view.
        std::string masses(line);
        masses += '\t';
        std::string_view rest = masses;
        double mass = 0.0;
        std::size_t used = 0;
        std::vector<double> numbers;
        for (int reads = 0; reads < dit_file::kMaxFields && qx::ScanNumber(rest, used, mass); ++reads) {
            numbers.push_back(mass);
            const std::size_t tab = rest.find('\t');
            if (tab == std::string_view::npos)
                break;
            rest.remove_prefix(tab + 1);
            used = 0;
        }
        // A total column has mass 0 in its own place; the numbers fill the others.
        std::size_t next = 0;
        // With the names Total, Si and O and the masses 28 and 16 this gives 0, 28, 16. If the
        // line held 28 alone, the list would end at two entries and the size check further down
        // would refuse the file.
        for (const bool is_total : total)
            if (is_total)
                m_species_masses.push_back(0.0);
            else if (next < numbers.size())
                m_species_masses.push_back(numbers[next++]);
        if (next < numbers.size())
            m_species_masses.push_back(numbers[next]);  // more masses than species: no match
    }

    if (!next())
        return too_long ? refuse(long_line) : true;
    for (std::string& heading : dit_file::SplitFields(line)) {
        // Headings are sorted by their wording, not their position: those naming a data point,
        // sputter time or depth become abscissa columns, the others belong to the species. Each
        // group keeps the order of the line, and ReadDitFile relies on the abscissa columns
        // standing first in a row.
        if (dit_file::ContainsAny(heading, {"data point", "sputter time", "depth"})) {
            m_abscissa_headings.push_back(std::move(heading));
            ++m_abscissa_column_count;
        } else {
            m_species_headings.push_back(std::move(heading));
        }
    }
    // These three checks let ReadDitFile use one index for a species' name, mass and heading.
    if (static_cast<int>(m_species_masses.size()) != m_column_count)
        return refuse("its masses line does not hold one mass for each species it names");
    if (m_abscissa_column_count < 1)
        return refuse("its headings line names no data point, sputter time or depth column");
    if (static_cast<int>(m_species_headings.size()) != m_column_count)
        return refuse("its headings line does not hold one heading for each species it names");

    if (!next())
        return too_long ? refuse(long_line) : true;
    // The first data row is the one row tested here, which catches a further line of text where
    // the numbers should begin.
    double first = 0.0;
    std::size_t used = 0;
    if (!qx::ScanNumber(line, used, first))
        return refuse("its first data row does not begin with a number");
    m_row_count = 1;
    // Further lines are counted without being parsed. ReadDitFile steps through the same lines, so
    // entry j of its arrays comes from line j of the data.
    while (next())
        ++m_row_count;
    return too_long ? refuse(long_line) : true;
}

// Second pass: makes one block per species, each with its own copy of the abscissa columns, then
// fills them row by row. ScanDitFile must have run on the same text, and the caller must have
// sized the blocks to m_column_count.
int CASCIIColumnsFile::ReadDitFile(std::string_view text, CVamasExp& header, std::vector<CVamasBlock>& blocks)
{
    (void)header;
    const int s = m_column_count;
    const int a = m_abscissa_column_count;
    const int n = m_row_count;
    // The sizes are compared because the loops below index these lists without further tests. The
    // product is formed in 64 bits before it is held against the limit: 10 species, 2 abscissa
    // columns and 1,000 rows come to 30,000 values.
    if (s < 1 || n < 2 || a < 1 || static_cast<int>(blocks.size()) != s ||
        static_cast<int>(m_species_headings.size()) != s || static_cast<int>(m_species_masses.size()) != s ||
        static_cast<int>(m_abscissa_headings.size()) != a ||
        static_cast<long long>(s) * (a + 1) * n > kMaxTableValues)
        return 0;
    qx::CTextLines lines(text, '\n', kMaxLine);
    std::string_view line;
    if (!FirstLine(lines, line))
        return 0;
    // Passes the masses and headings lines and ends on the first data row, which the row loop then
    // finds already in the line variable.
    for (int skip = 0; skip < 3; ++skip)
        if (!lines.Next(line))
            return 0;

    // Variable of abscissa column k: the only one at 0; of several, the
    // second at 0, the first at the last place, the others at their own.
    std::vector<int> place(static_cast<std::size_t>(a));
    // Variable 1 is kept free for the species' counts. Three abscissa columns go to variables 3, 0
    // and 2; two go to 2 and 0, so with a data point column followed by a sputter time column the
    // time becomes variable 0.
    for (int k = 0; k < a; ++k)
        place[static_cast<std::size_t>(k)] = a == 1 ? 0 : k == 0 ? a : k == 1 ? 0 : k;
    // Entry [i][v] points at the values of variable v in block i, so the rows are written straight
    // into the blocks. The vector of blocks must not be resized while these pointers are in use.
    std::vector<std::vector<double*>> arrays(static_cast<std::size_t>(s));
    for (int i = 0; i < s; ++i) {
        CVamasBlock& block = blocks[static_cast<std::size_t>(i)];
        const std::string& name = m_species_names[static_cast<std::size_t>(i)];
        block.SetBlockIdentifier(name);
        block.SetSpeciesLabel(name);
        block.SetTransitionLabel("");
        block.SetSampleIdentifier(qx::Format("Mass %g", m_species_masses[static_cast<std::size_t>(i)]));
        block.SetTechnique(kTechniqueSIMS);
        block.SetAnalyserMode(0);
        block.SetSignalCollectionTime(m_dwell_time);
        block.SetNumberOfScans(m_number_of_scans);
        block.SetSourceEnergy(0.0);
        block.SetAnalysisSourceLabel("Ion Gun");
        block.SetNumberOfCorrespondingVariables(a + 1);
        for (int k = 0; k < a; ++k)
            block.SetCorrespondingVariable(place[static_cast<std::size_t>(k)],
                                           m_abscissa_headings[static_cast<std::size_t>(k)], kUnitsDimensionless);
        block.SetCorrespondingVariable(1, m_species_headings[static_cast<std::size_t>(i)], kUnitsDimensionless);
        // The number of variables is set before the values are allocated, and the pointers are
        // fetched after that.
        block.AllocateOrdinates(n);
        auto& variables = arrays[static_cast<std::size_t>(i)];
        for (int v = 0; v <= a; ++v) {
            int count = 0;
            double* values = nullptr;
            block.GetOrdinateArray(v, count, values);
            variables.push_back(values);
        }
    }
    for (int j = 0; j < n; ++j) {
        bool at_text = false;
        const std::vector<double> row = dit_file::RowNumbers(line, a + s, at_text);
        // Noted before the next line is read, while the reader still stands at the row that was
        // cut.
        if (at_text)
            NoteCutLine(text, lines);
        // A species is stored only if its own count was read, and its abscissa values go in with
        // it. With 2 abscissa columns and 3 species, a row of 4 numbers fills the first two
        // species and leaves the third untouched at this row.
        for (int i = 0; i + a < static_cast<int>(row.size()); ++i) {
            auto& variables = arrays[static_cast<std::size_t>(i)];
            for (int k = 0; k < a; ++k)
                variables[static_cast<std::size_t>(place[static_cast<std::size_t>(k)])][j] =
                    row[static_cast<std::size_t>(k)];
            variables[1][j] = row[static_cast<std::size_t>(a + i)];
        }
        if (!lines.Next(line))
            break;
    }
    return 1;
}

// Turns each plot block into a profile block, taking variable 1 as the counts and variable 0 as
// the etch time, the places ReadDitFile gave them. The other abscissa columns are not carried
// over.
int CASCIIColumnsFile::MakeDitProfileBlocks(int count, const std::vector<CVamasBlock>& plots, CVamasExp& header,
                                            std::vector<CVamasBlock>& profiles)
{
    if (count < 1 || count > static_cast<int>(plots.size()))
        return 0;
    header.ResetForProfile(header);
    profiles.clear();
    profiles.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const CVamasBlock& plot = plots[static_cast<std::size_t>(i)];
        int points = 0, times = 0;
        const double* counts = nullptr;
        const double* etch = nullptr;
        // Both arrays are read with the same index below, so they must exist and be equally long.
        if (!plot.GetOrdinateArray(1, points, counts) || !plot.GetOrdinateArray(0, times, etch) || counts == nullptr ||
            etch == nullptr || times != points)
            return 0;
        CVamasBlock& block = profiles[static_cast<std::size_t>(i)];
        const std::vector<double*> variables = dsims::SetupProfileBlock(block, points, 1.0);
        // The fixed positions used below are valid only if the full set of variables came back.
        if (static_cast<int>(variables.size()) != dsims::kProfileVariables)
            return 0;
        block.SetAbscissaUnits(kUnitsDimensionless);
        block.SetSpeciesLabel(plot.GetBlockIdentifier());
        block.SetBlockIdentifier(plot.GetBlockIdentifier());
        block.SetTransitionLabel(" ");
        block.SetAbscissaLabel("Dynamic SIMS Cycles");
        block.SetAbscissaStart(0.0);
        block.SetAbscissaIncrement(1.0);
        for (int j = 0; j < points; ++j) {
            // The file gives one time per cycle, so the same value serves the etch time and both
            // of the cycle's own times.
            variables[dsims::kCounts][j] = counts[j];
            variables[dsims::kEtchTime][j] = etch[j];
            variables[dsims::kCycleEtchTime][j] = etch[j];
            variables[dsims::kCycleCollectionTime][j] = etch[j];
        }
    }
    return 1;
}

int CASCIIColumnsFile::ConvertDit(std::string& conversion)
{
    std::string text;
    if (!ReadInput(conversion, text))
        return 0;
    const auto refused = [&](const std::string& why) {
        return standard_formats::TellFailure(m_reporter, conversion, why + ", so no VAMAS file was written");
    };
    m_failure.clear();
    // A refusal by the scan leaves its reason in m_failure; a zero without a reason ends the
    // conversion with no message from here.
    if (Guarded(m_reporter, [&] { return ScanDitFile(text) ? 1 : 0; }) == 0)
        return m_failure.empty() ? 0 : refused(m_failure);
    // Reached also by files that ended early, since the scan accepts those and leaves the counts
    // at 0 or 1.
    if (m_column_count < 1)
        return refused("it names no species");
    if (m_row_count < 2)
        return refused("it holds fewer than two data rows");
    std::vector<CVamasBlock> plots(static_cast<std::size_t>(m_column_count));
    CVamasExp header;
    header.SetScanMode(kScanIrregular);
    header.SetExperimentMode(kModeNORM);
    if (Guarded(m_reporter, [&] { return ReadDitFile(text, header, plots); }) == 0)
        return 0;

    std::string base = conversion;
    // The search runs on a lower-case copy, so run.DIT gives run_dsims.vms and run_plots.vms while
    // the case of the rest of the path is kept.
    const std::size_t at = qx::ToLower(base).rfind(".dit");
    if (at != std::string::npos && at > 0)
        base.resize(at);
    CVamasExp profile_header;
    std::vector<CVamasBlock> profiles;
    // Without profile blocks nothing is written: the dispatcher would open
    // a missing or stale dynamic SIMS file.
    if (!MakeDitProfileBlocks(m_column_count, plots, profile_header, profiles) ||
        !CVamasExp::WriteFile(base + "_dsims.vms", profile_header, m_column_count, profiles, -1))
        return 0;
    // The selected path is kept because the caller's string is about to be replaced by the dynamic
    // SIMS file's path, while the notes are still told for the file that was selected.
    const std::string selected = conversion;
    const std::string cut = TakeCutLines(selected, selected);
    conversion = base + "_dsims.vms";
    // The plots file comes second and its result is the one returned; notes about cut rows are
    // told only once it is written.
    const int written = CVamasExp::WriteFile(base + "_plots.vms", header, m_column_count, plots, -1);
    if (written != 0)
        TellNotes(selected, {cut});
    return written;
}
