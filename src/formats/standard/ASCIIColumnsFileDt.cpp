// ".dt": a SIMS depth profile as a blank-separated table, an etch time and
// one count per mass channel on each line; one profile block per channel.
#include "formats/standard/ASCIIColumnsFile.h"

#include "convert/ConvertPaths.h"
#include "formats/standard/ConversionFailure.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

namespace dt_table {

// Table lines are read with a blank appended, so the last field ends like the others.
std::string Padded(std::string_view line)
{
    std::string padded(line);
    padded += ' ';
    return padded;
}

// The file's name without folder and extension.
std::string ProfileName(const std::string& path)
{
    // The extension goes first, then the text up to the last separator: data/run1.dt becomes run1,
    // which ReadDtProfiles puts in front of each block's identifier.
    std::string name = path;
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    const std::size_t sep = qx::LastSeparator(name);
    if (sep != std::string::npos && sep > 0)
        name.erase(0, sep + 1);
    return name;
}

}  // namespace dt_table

// Counts the channels and lines that ReadDtProfiles will need. It reports nothing itself: a count
// left at 0 or 1 shows how far it came, and ConvertDt picks its message from that.
void CASCIIColumnsFile::ScanDtTable(std::string_view text)
{
    m_column_count = 0;
    m_row_count = 0;
    qx::CTextLines lines(text, '\n', kMaxLine);
    std::string_view line;
    do {
        if (!lines.Next(line))
            return;
    } while (line.empty());
    m_row_count = 1;
    const std::string first = dt_table::Padded(line);
    // The first field is the etch time, so a line of 0 12 15 holds two channels. The first line
    // alone sets the number of channels for the whole table.
    m_column_count = CFields(first, ' ').Count(kMaxDtFields) - 1;
    if (!lines.Next(line))
        return;
    // The second line must begin with a number, or the row count stays at 1 and the file is
    // refused. Lines after it are counted without this test.
    double time = 0.0;
    const std::string second = dt_table::Padded(line);
    if (!CFields(second, ' ').Read(time))
        return;
    m_row_count = 2;
    while (lines.Next(line))
        ++m_row_count;
}

// Expects the counts from ScanDtTable on the same text and one block for each channel. Blocks are
// set up first, then the table is read once and spread over them.
int CASCIIColumnsFile::ReadDtProfiles(std::string_view text, const std::string& path, CVamasExp& header,
                                      std::vector<CVamasBlock>& blocks)
{
    (void)header;
    const int n = m_column_count;
    const int r = m_row_count;
    if (n <= 0 || r <= 1 || static_cast<int>(blocks.size()) != n ||
        static_cast<long long>(n) * r > kMaxTableValues)
        return 0;
    qx::CTextLines lines(text, '\n', kMaxLine);
    std::string_view line;
    if (!FirstLine(lines, line))
        return 0;

    const std::string name = dt_table::ProfileName(path);
    std::vector<double*> times(static_cast<std::size_t>(n)), counts(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        CVamasBlock& block = blocks[static_cast<std::size_t>(i)];
        // Channels are numbered by their place in the line, starting at 1, because the table is
        // read without any headings. Channel 0 of run1.dt gets the identifier run1:Mass 1.
        const std::string species = qx::Format("Mass %d", i + 1);
        block.SetSpeciesLabel(species);
        block.SetTransitionLabel("");
        block.SetBlockIdentifier(name + ":" + species);
        block.SetNumberOfCorrespondingVariables(2);
        block.SetCorrespondingVariable(0, "Etch Time", kUnitsSecond);
        block.SetCorrespondingVariable(1, "Counts", kUnitsDimensionless);
        block.SetTechnique(kTechniqueSIMS);
        block.SetAnalyserMode(0);
        block.SetSignalCollectionTime(m_dwell_time);
        block.SetNumberOfScans(m_number_of_scans);
        block.SetAnalysisSourceLabel("Ion Gun");
        block.SetSourceEnergy(0.0);
        // The pointers are fetched after the values have been allocated for r lines; the row loop
        // below writes through them.
        block.AllocateOrdinates(r);
        int points = 0;
        block.GetOrdinateArray(0, points, times[static_cast<std::size_t>(i)]);
        block.GetOrdinateArray(1, points, counts[static_cast<std::size_t>(i)]);
    }
    for (int j = 0; j < r; ++j) {
        const std::string padded = dt_table::Padded(line);
        CFields fields(padded, ' ');
        double time = 0.0;
        if (fields.Take(time)) {
            double count = 0.0;
            // The channel index is tested before a field is taken, so columns beyond the n known
            // ones are left alone. The time is stored together with a count: with three channels,
            // a line of 5 12 fills channel 0 and leaves the other two as they were at this line.
            for (std::size_t i = 0; i < static_cast<std::size_t>(n) && fields.Take(count); ++i) {
                times[i][j] = time;
                counts[i][j] = count;
            }
        }
        if (fields.StoppedAtText())
            NoteCutLine(text, lines);
        // The first row was already in the line variable before the loop, so the next one is
        // fetched at the end of each turn.
        if (!lines.Next(line))
            return 1;
    }
    return 1;
}

int CASCIIColumnsFile::ConvertDt(std::string& conversion)
{
    std::string text;
    if (!ReadInput(conversion, text))
        return 0;
    // The result is not looked at, because the two counts already tell whether there is a usable
    // table.
    Guarded(m_reporter, [&] {
        ScanDtTable(text);
        return 1;
    });
    // Tested before the channel count, which is also 0 when no line was found and would lead to
    // the wrong message.
    if (m_row_count < 1)
        return standard_formats::TellFailure(m_reporter, conversion,
                                             "it holds no table line, so no VAMAS file was written");
    if (m_column_count < 1)
        return standard_formats::TellFailure(
            m_reporter, conversion,
            "its first table line holds no count after the etch time (fields are separated by blanks), "
            "so no VAMAS file was written");
    if (m_row_count < 2)
        return standard_formats::TellFailure(
            m_reporter, conversion,
            "no second table line beginning with a number follows its first, so no VAMAS file was written");
    // ReadDtProfiles has the same limit but returns 0 without a reason, so it is tested here,
    // before the blocks are made. The product is taken in 64 bits: 50,000 channels of 50,000 lines
    // would not fit in a 32-bit int.
    if (static_cast<long long>(m_column_count) * m_row_count > kMaxTableValues)
        return standard_formats::TellFailure(
            m_reporter, conversion,
            qx::Format("its %d mass channels of %d lines hold more than %lld values, so no VAMAS file "
                       "was written",
                       m_column_count, m_row_count, kMaxTableValues));
    std::vector<CVamasBlock> blocks(static_cast<std::size_t>(m_column_count));
    CVamasExp header;
    header.ResetForProfile(header);
    if (Guarded(m_reporter, [&] { return ReadDtProfiles(text, conversion, header, blocks); }) == 0)
        return 0;
    const std::string selected = conversion;
    const std::string cut = TakeCutLines(selected, selected);
    std::string output = conversion;
    // The extension is cut only if it starts after the first character of the file's name, so a
    // folder with .dt in its name is left whole and run.DT becomes run.vms.
    const std::size_t at = qx::ToLower(output).rfind(".dt");
    if (at != std::string::npos && at > qx::NameStart(output))
        output.resize(at);
    output += ".vms";
    conversion = output;
    const int written = CVamasExp::WriteFile(conversion, header, m_column_count, blocks, -1);
    if (written != 0)
        TellNotes(selected, {cut});
    return written;
}
