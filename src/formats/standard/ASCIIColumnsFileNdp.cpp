// ".ndp": every ".txt" dynamic SIMS table of the selected file's folder
// (three comment lines, species names, headings, then the rows), one
// nine-variable profile block per species of each table.
#include "formats/standard/ASCIIColumnsFile.h"

#include "convert/ConversionFailure.h"
#include "convert/ConvertPaths.h"
#include "formats/sims/DepthProfileBlocks.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

namespace ndp_table {

// Names past this limit are still counted, and ConvertNdp tells how many were left out.
constexpr int kMaxSpecies = 2000;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Species names of the names line; a blank field is named by its place,
// two tabs in a row end the list. The first kMaxSpecies are kept; `listed`
// receives how many the line names.
std::vector<std::string> SpeciesNames(std::string_view line, std::size_t* listed = nullptr)
{
    // The tab added after trimming ends the last name, and an empty line becomes a lone tab, which
    // gives no names. For Si, a blank field and O the result is Si, Species 2, O.
    std::string rest = qx::Trim(line) + '\t';
    std::vector<std::string> names;
    std::string_view view = rest;
    std::size_t count = 0;
    for (;;) {
        const std::size_t tab = view.find('\t');
        if (tab == std::string_view::npos || tab == 0)
            break;
        // Counted before the limit is tested, so the count goes on after names are no longer kept.
        ++count;
        if (static_cast<int>(names.size()) < kMaxSpecies) {
            std::string name = qx::Trim(view.substr(0, tab));
            names.push_back(name.empty() ? qx::Format("Species %d", static_cast<int>(names.size()) + 1) : name);
        }
        view.remove_prefix(tab + 1);
    }
    if (listed)
        *listed = count;
    return names;
}

std::string Comment(std::string_view line)
{
    std::string text = qx::Trim(line);
    qx::ReplaceAll(text, "\t", "   ");
    return text;
}

}  // namespace ndp_table

// Sets the species and row counts that ReadNdpProfiles sizes its blocks by. It returns 1 even for
// a file that ends within its header; the counts then stay at 0 and ReadNdpProfiles gives the
// reason.
int CASCIIColumnsFile::ScanNdpFile(std::string_view text)
{
    m_column_count = 0;
    m_row_count = 0;
    qx::CTextLines lines(text, m_line_delimiter, kMaxTableLine);
    std::string_view line;
    if (!FirstLine(lines, line))
        return 1;
    for (int n = 2; n <= 4; ++n)
        if (!lines.Next(line))
            return 1;
    // The column count comes from the names kept, at most kMaxSpecies, while m_species_listed
    // receives the number on the line.
    m_column_count = static_cast<int>(ndp_table::SpeciesNames(line, &m_species_listed).size());
    if (!lines.Next(line))
        return 1;
    // Blank lines, such as those at the end of a file, do not count as rows.
    while (lines.Next(line))
        if (!qx::TrimView(line).empty())
            ++m_row_count;
    return 1;
}

// Appends one block per species of this table behind the blocks already filled by earlier tables.
// The filled count goes up only at the end, so a refused table leaves it unchanged.
int CASCIIColumnsFile::ReadNdpProfiles(std::string_view text, int index, CVamasExp& header,
                                       std::vector<CVamasBlock>& blocks, int& filled)
{
    (void)header;
    const int n = m_column_count;
    const int r = m_row_count;
    if (n <= 0)
        return Refuse("it names no species on its fourth line");
    if (r <= 1)
        return Refuse("it holds fewer than two data rows");
    // The limit covers the tables of the whole folder together, not this one alone.
    if (filled + n >= kMaxTableBlocks)
        return Refuse(qx::Format("its species would bring the conversion to %d blocks", kMaxTableBlocks));
    // Each species needs the full set of profile variables for every row, so these are part of the
    // product; the message divides the limit by them to speak of values in the table itself.
    if (static_cast<long long>(n) * r * dsims::kProfileVariables > 2 * kMaxTableValues)
        return Refuse(qx::Format("it holds more than %lld values", 2 * kMaxTableValues / dsims::kProfileVariables));
    qx::CTextLines lines(text, m_line_delimiter, kMaxTableLine);
    std::string_view line;
    m_comment_lines.clear();
    std::string sample;
    std::vector<std::string> names;
    for (int number = 1; number <= 5; ++number) {
        if (!lines.Next(line))
            return Refuse("it has fewer than five header lines");
        if (number <= 3)
            m_comment_lines.push_back(ndp_table::Comment(line));
        if (number == 1)
            sample = qx::Trim(line);
        if (number == 4)
            names = ndp_table::SpeciesNames(line);
    }
    // The names are read a second time here, counting header lines from the very start of the
    // text. A number of names other than the scan's means that the two passes took different lines
    // as the fourth.
    if (static_cast<int>(names.size()) != n)
        return Refuse("its fourth line does not name the species (an empty line before its first)");

    // Growing the vector can move its blocks, so the pointers below are taken after this step and
    // used in this call alone.
    blocks.resize(static_cast<std::size_t>(filled + n));
    std::vector<double*> counts(static_cast<std::size_t>(n)), etch(static_cast<std::size_t>(n));
    // Time spent on one cycle: a dwell time of 0.5 with 4 scans gives 2. It is the same for each
    // row, as it comes from the settings and not from the table.
    const double cycle = m_dwell_time * m_number_of_scans;
    for (int m = 0; m < n; ++m) {
        CVamasBlock& block = blocks[static_cast<std::size_t>(filled + m)];
        const std::vector<double*> variables = dsims::SetupProfileBlock(block, r, 1.0);
        if (static_cast<int>(variables.size()) != dsims::kProfileVariables)
            return Refuse("its blocks could not be made");
        // Active and abscissa variables keep a new block's values.
        block.SetActiveVariableIndex(0);
        block.SetAbscissaVariableIndex(0);
        // The table's place in the folder list is the value of the Data Set variable that
        // ConvertNdp declares in the header, which tells apart blocks of the same species from
        // different tables.
        block.SetExperimentalVariableValue(index);
        block.SetBlockIdentifier(names[static_cast<std::size_t>(m)]);
        block.SetSpeciesLabel(names[static_cast<std::size_t>(m)]);
        block.SetTransitionLabel("");
        block.SetSampleIdentifier(sample);
        for (const std::string& comment : m_comment_lines)
            block.AddCommentLine(comment);
        block.SetAnalyserMode(0);
        block.SetAbscissaLabel("Cycles");
        block.SetAbscissaUnits(kUnitsDimensionless);
        block.SetSourceEnergy(0.0);
        // The etch time starts out as the row number and is replaced by the time read from the
        // table once a count for that row is read, so a row without numbers still has a value in
        // sequence.
        for (int j = 0; j < r; ++j) {
            variables[dsims::kEtchTime][j] = j;
            variables[dsims::kCycleEtchTime][j] = cycle;
            variables[dsims::kCycleCollectionTime][j] = cycle;
        }
        counts[static_cast<std::size_t>(m)] = variables[dsims::kCounts];
        etch[static_cast<std::size_t>(m)] = variables[dsims::kEtchTime];
    }
    if (!lines.Next(line))
        return Refuse("its first data row is missing");
    for (int j = 0; j < r; ++j) {
        double time = 0.0;
        std::size_t pos = 0;
        // Text where a number stands: that value and the rest of the row are not read.
        bool at_text = false;
        // The leading number is the time shared by the species of this row; without it nothing is
        // stored from the line.
        if (qx::ScanNumber(line, pos, time)) {
            std::string_view rest = line;
            // Each turn passes the field it stands on and its tab, then reads the number behind
            // it. For 3, 10, 20 the first turn steps over 3 and reads 10, the second steps over 10
            // and reads 20; a third would find no tab and end the row without a note.
            for (std::size_t m = 0; m < static_cast<std::size_t>(n); ++m) {
                std::size_t skip = 0;
                while (skip < rest.size() && ndp_table::IsSpace(rest[skip]))
                    ++skip;
                rest.remove_prefix(skip);
                const std::size_t tab = rest.find('\t');
                if (tab == std::string_view::npos)
                    break;
                rest.remove_prefix(tab + 1);
                double value = 0.0;
                std::size_t used = 0;
                if (!qx::ScanNumber(rest, used, value)) {
                    at_text = !qx::TrimView(rest).empty();
                    break;
                }
                counts[m][j] = value;
                etch[m][j] = time;
            }
        } else {
            at_text = !qx::TrimView(line).empty();
        }
        if (at_text)
            NoteCutLine(text, lines);
        if (!lines.Next(line))
            break;
    }
    filled += n;
    return 1;
}

// The scan must come first, since it sets the counts for this table that the reading step uses.
int CASCIIColumnsFile::ReadNdpFile(CVamasExp& header, std::vector<CVamasBlock>& blocks, int index, int& filled)
{
    std::string text;
    if (!LoadTable(index, text))
        return 0;
    if (Guarded(m_reporter, [&] { return ScanNdpFile(text); }) == 0)
        return 0;
    return Guarded(m_reporter, [&] { return ReadNdpProfiles(text, index, header, blocks, filled); });
}

// Collects the blocks of the folder's tables in one list and writes them as a single file. A table
// that cannot be read ends the conversion before anything is written.
int CASCIIColumnsFile::ConvertNdp(std::string& conversion)
{
    CVamasExp header;
    header.ResetForProfile(header);
    header.SetExperimentalVariable("Data Set", kUnitsDimensionless);
    if (!ScanFolder(conversion))
        return 0;
    std::vector<CVamasBlock> blocks;
    int filled = 0;
    std::string species_left_out;  // each table naming more species than are read
    std::vector<std::string> notes;  // each table's rows cut at text
    for (int index = 0; index < static_cast<int>(m_file_list.size()); ++index) {
        // Cleared for each table, so that a reason or species count from the previous one is not
        // told for this one.
        m_failure.clear();
        m_species_listed = 0;
        if (ReadNdpFile(header, blocks, index, filled) == 0)
            return TellTableFailure(conversion, index);
        // Taken after each table, so that its cut rows are listed under its own name.
        notes.push_back(TakeCutLines(conversion, m_file_list[static_cast<std::size_t>(index)]));
        // A table naming 2,003 species is converted with the first 2,000 and reported with 3 left
        // out.
        if (m_species_listed > static_cast<std::size_t>(ndp_table::kMaxSpecies))
            species_left_out += qx::Format("%s%s names %zu species, only the first %d were converted, %zu left out",
                                           species_left_out.empty() ? "" : "; ",
                                           qx::FileNamePart(m_file_list[static_cast<std::size_t>(index)]).c_str(),
                                           m_species_listed, ndp_table::kMaxSpecies,
                                           m_species_listed - static_cast<std::size_t>(ndp_table::kMaxSpecies));
    }
    // Nothing read: no empty file over an earlier output.
    if (filled == 0)
        return TellTableFailure(conversion, -1);
    std::string output = conversion;
    // The extension is cut only within the file's name, not in a folder's; a name without .ndp
    // simply gets .vms added.
    const std::size_t at = qx::ToLower(output).rfind(".ndp");
    if (at != std::string::npos && at > qx::NameStart(output))
        output.resize(at);
    const std::string selected = conversion;
    conversion = output + ".vms";
    const int written = CVamasExp::WriteFile(conversion, header, filled, blocks, -1);
    // What was left out is told only when there is an output file to which it applies.
    if (written != 0) {
        TellFilesLeftOut(selected);
        if (!species_left_out.empty())
            TellConversionNote(m_reporter, selected, species_left_out);
        TellNotes(selected, notes);
    }
    return written;
}
