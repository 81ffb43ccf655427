// ".arx" and ".tbl": every ".txt" table of the selected file's folder, its
// value columns (".arx") or its rows (".tbl") as blocks of one VAMAS file.
#include "formats/standard/ASCIIColumnsFile.h"

#include "formats/standard/NistSTDFiles.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <type_traits>

namespace beamline_table {

// "<keyword>\t" followed by a number after optional white space.
template <typename Number>
bool KeywordNumber(std::string_view line, std::string_view keyword, Number& value, std::string_view prefix = {})
{
    // The size test comes before the index, so a line that is just the keyword is turned down
    // instead of being read past its end. The tab is required, which keeps a longer word with the
    // same beginning from matching.
    if (!qx::StartsWith(line, keyword) || line.size() <= keyword.size() || line[keyword.size()] != '\t')
        return false;
    std::string_view rest = qx::TrimView(line.substr(keyword.size() + 1));
    // The prefix is text that stands between the tab and the number: with "PE" as prefix, "Pass
    // Energy", a tab and "PE 50" give 50. The default empty prefix removes nothing.
    if (!qx::StartsWith(rest, prefix))
        return false;
    rest.remove_prefix(prefix.size());
    if constexpr (std::is_same_v<Number, int>)
        return qx::ParseIntPrefix(qx::TrimView(rest), value);
    else
        return qx::ParseDoublePrefix(qx::TrimView(rest), value);
}

bool IsLinesLine(std::string_view line)
{
    // The number has to parse for the line to count as the start of a header, but its value is
    // dropped; rows are counted from the table itself.
    double lines = 0.0;
    return KeywordNumber(line, "Lines", lines);
}

// A header line as a block comment: tabs as blanks, trailing white space removed.
std::string CommentLine(std::string_view line, bool trim_left)
{
    std::string text(line);
    for (char& c : text)
        if (c == '\t')
            c = ' ';
    return trim_left ? qx::Trim(text) : qx::TrimRight(text);
}

// The listed path up to its last '.', lower-case.
std::string PathStem(const std::string& path)
{
    // The folder stays in the result, so "C:/Run/Scan01.TXT" gives "c:/run/scan01". Both readers
    // use it as a species label.
    std::string stem = qx::ToLower(path);
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string::npos)
        stem.resize(dot);
    return stem;
}

}  // namespace beamline_table

// Sets every default first and then lets the options replace them, so nothing set here carries
// over from an earlier conversion. It has to run before the header is given its experimental
// variable and before ConvertTable cuts the string at m_path_end.
void CASCIIColumnsFile::ReadTableOptions(const std::string& conversion, bool tbl)
{
    m_path_end = conversion.size();
    m_source_label = "Al";
    m_source_energy = 1486.6;
    m_abscissa_label = tbl ? "Kinetic Energy" : "Binding Energy";
    m_number_of_scans = 1;
    m_dwell_time = 1.0;
    m_counts_per_second = 0;
    m_variable_label = tbl ? "Time" : "Angle";
    m_variable_units = tbl ? kUnitsDimensionless : kUnitsDegree;
    // Nonzero means that the first table line holds one variable value per column; zero means that
    // the table starts with a data row. ScanArxTable and ReadArxColumns both depend on it to find
    // the columns and the first data row.
    m_variable_row = tbl ? 0 : 1;
    if (tbl) {
        m_abscissa_start = 0.0;
        m_abscissa_increment = 1.0;
    }
    std::string value;
    if (Option(conversion, "-anode", &value) && (qx::StartsWith(value, "mg") || qx::StartsWith(value, "MG"))) {
        m_source_label = "Mg";
        m_source_energy = 1253.6;
    }
    if (Option(conversion, "-energy", &value) && (qx::StartsWith(value, "KE") || qx::StartsWith(value, "ke")))
        m_abscissa_label = "Kinetic Energy";
    if (Option(conversion, "-cps", nullptr))
        m_counts_per_second = 1;
    int number = 0;
    // The option's number is divided by 1000, so 250 gives a dwell time of 0.25. Zero, a negative
    // number or text that does not parse leaves the default of 1.0.
    if (Option(conversion, "-dwell", &value) && qx::ParseIntPrefix(value, number) && number > 0)
        m_dwell_time = number / 1000.0;
    if (Option(conversion, "-sweeps", &value) && qx::ParseIntPrefix(value, number) && number > 0)
        m_number_of_scans = number;
    if (Option(conversion, "-nixsw", nullptr)) {
        m_variable_label = "NIXSW Photon Scan";
        m_variable_units = kUnitsEV;
        m_variable_row = 1;
    }
    const bool xy = Option(conversion, "-xy", nullptr);
    // The later choice wins: -depth replaces what -nixsw set, and -xy does so as well but yields
    // to -depth. With -xy the variable row is switched off and the column index serves as the
    // variable.
    if (Option(conversion, "-depth", nullptr)) {
        m_variable_label = "Depth";
        m_variable_units = kUnitsUm;
        m_variable_row = 1;
    } else if (xy) {
        m_variable_label = "Column Index";
        m_variable_units = kUnitsDimensionless;
        m_variable_row = 0;
    }
}

int CASCIIColumnsFile::ConvertArx(std::string& conversion)
{
    return ConvertTable(conversion, false);
}

int CASCIIColumnsFile::ConvertTbl(std::string& conversion)
{
    return ConvertTable(conversion, true);
}

// Reads the files in list order into one growing block vector, with filled as the number of
// finished blocks, and writes once at the end. The string goes in as path plus options and comes
// out as the output name.
int CASCIIColumnsFile::ConvertTable(std::string& conversion, bool tbl)
{
    CVamasExp header;
    header.SetScanMode(kScanRegular);
    header.SetExperimentMode(kModeNORM);
    ReadTableOptions(conversion, tbl);
    header.SetExperimentalVariable(m_variable_label, m_variable_units);
    if (!ScanFolder(conversion))
        return 0;
    // Copied now because conversion is overwritten by the output name further down, while the
    // messages still need the selected path.
    const std::string selected = qx::TrimRight(conversion.substr(0, m_path_end));
    std::vector<CVamasBlock> blocks;
    int filled = 0;
    std::vector<std::string> notes;
    for (int index = 0; index < static_cast<int>(m_file_list.size()); ++index) {
        // Cleared for each file, so that a failure is not reported with the reason left by an
        // earlier one.
        m_failure.clear();
        const int result = tbl ? ReadTblFile(header, blocks, index, filled) : ReadArxFile(header, blocks, index, filled);
        // One refused file ends the whole conversion before anything is written; the blocks
        // already read from other files are dropped with it.
        if (result == 0)
            return TellTableFailure(selected, index);
        notes.push_back(TakeCutLines(selected, m_file_list[static_cast<std::size_t>(index)]));
    }
    // Nothing read: no empty file over an earlier output.
    if (filled == 0)
        return TellTableFailure(selected, -1);
    conversion = CNistSTDFiles::OutputName(conversion, tbl ? ".tbl" : ".arx", m_path_end);
    const int written = CVamasExp::WriteFile(conversion, header, filled, blocks, -1);
    if (written != 0) {
        TellFilesLeftOut(selected);
        TellNotes(selected, notes);
    }
    return written;
}

// Uses the members as they stand at the call, so the scan for start and increment, and for ".arx"
// the header keywords for dwell time and scans, must come first. Both readers call it before they
// allocate the ordinates.
void CASCIIColumnsFile::SetUpCountsBlock(CVamasBlock& block) const
{
    block.SetTransitionLabel("");
    block.SetNumberOfCorrespondingVariables(1);
    block.SetCorrespondingVariable(0, "Counts", kUnitsDimensionless);
    block.SetTechnique(kTechniqueXPS);
    block.SetAnalyserMode(0);
    block.SetSignalCollectionTime(m_dwell_time);
    block.SetNumberOfScans(m_number_of_scans);
    block.SetAbscissaLabel(m_abscissa_label);
    block.SetAbscissaUnits(kUnitsEV);
    block.SetAbscissaStart(m_abscissa_start);
    block.SetAbscissaIncrement(m_abscissa_increment);
}

// Moves line from the first line of the text to the first line of the table. Without a "Lines"
// header it is there already and stays put; with one, everything up to and including "DATA:" is
// consumed. False means that the text ended before a table line was found.
bool CASCIIColumnsFile::SkipToTable(qx::CTextLines& lines, std::string_view& line, bool read_keywords,
                                    bool& had_header)
{
    had_header = false;
    if (!beamline_table::IsLinesLine(line))
        return true;
    had_header = true;
    bool after_timestamp = false;
    for (;;) {
        if (!lines.Next(line))
            return false;
        if (qx::StartsWith(line, "DATA:"))
            break;
        // The counting pass and the ".tbl" reader pass false here, so the header's keywords and
        // comments are taken up once, by ReadArxColumns.
        if (read_keywords)
            ReadKeywordLine(line, after_timestamp);
    }
    return lines.Next(line);
}

// The first matching keyword claims the line. A "No Scans", "Frames Per Step" or "Pass Energy"
// line whose number does not parse leaves the old value and does not become a comment either.
void CASCIIColumnsFile::ReadKeywordLine(std::string_view line, bool& after_timestamp)
{
    int number = 0;
    if (qx::StartsWith(line, "No Scans")) {
        if (beamline_table::KeywordNumber(line, "No Scans", number))
            m_number_of_scans = number;
    } else if (qx::StartsWith(line, "Frames Per Step")) {
        if (beamline_table::KeywordNumber(line, "Frames Per Step", number))
            m_dwell_time = number * 0.04;
    } else if (qx::StartsWith(line, "Pass Energy")) {
        if (beamline_table::KeywordNumber(line, "Pass Energy", number, "PE"))
            m_pass_energy = number;
    } else if (qx::StartsWith(line, "RegNo")) {
        m_comment_lines.push_back(beamline_table::CommentLine(line, after_timestamp));
        // The length test keeps substr from starting beyond the end, which would throw. An empty
        // region number makes ReadArxColumns fall back to "Region 1", "Region 2" and so on, and to
        // the file's stem as species label.
        m_region_number = line.size() > 7 ? qx::Trim(line.substr(7)) : std::string();
    } else if (qx::StartsWith(line, "RegName")) {
        m_comment_lines.push_back(beamline_table::CommentLine(line, after_timestamp));
        m_region_name = line.size() > 10 ? qx::Trim(line.substr(10)) : std::string();
    } else if (qx::StartsWith(line, "Lens Mode") || qx::StartsWith(line, "NameString") ||
               qx::StartsWith(line, "Gen. Name") || qx::StartsWith(line, "STim")) {
        m_comment_lines.push_back(beamline_table::CommentLine(line, after_timestamp));
    } else if (qx::StartsWith(line, "TIMESTAMP:")) {
        m_comment_lines.push_back(beamline_table::CommentLine(line, after_timestamp));
        after_timestamp = true;
    } else if (after_timestamp) {
        // Once the timestamp has been seen, lines without a known keyword are kept as comments;
        // before it they are dropped.
        m_comment_lines.push_back(beamline_table::CommentLine(line, true));
    }
}

// First of two passes over the text: it measures the table so that the second can check limits and
// allocate before storing values. The counts start at zero and grow as lines are found, so an
// early return leaves counts that the readers can judge.
void CASCIIColumnsFile::ScanArxTable(std::string_view text)
{
    m_column_count = 0;
    m_row_count = 0;
    qx::CTextLines lines(text, m_line_delimiter, kMaxTableLine);
    std::string_view line;
    do {
        if (!lines.Next(line))
            return;
    } while (line.empty());
    bool had_header = false;
    if (!SkipToTable(lines, line, false, had_header))
        return;
    double x = 0.0;
    if (m_variable_row) {
        // A variable row has no abscissa field, so its field count is the column count: three
        // angles mean three blocks, although each data row below has four fields.
        m_column_count = CFields(line, '\t').Count(kMaxTableFields);
        if (!lines.Next(line))
            return;
        if (!CFields(line, '\t').Read(m_abscissa_start))
            return;
        m_row_count = 1;
    } else {
        m_row_count = 1;
        CFields(line, '\t').Read(m_abscissa_start);
        // Here the first line is a data row, and one field is taken off for the abscissa: "100",
        // "5" and "7" make two value columns.
        m_column_count = CFields(line, '\t').Count(kMaxTableFields) - 1;
    }
    if (!lines.Next(line) || !CFields(line, '\t').Read(x))
        return;
    m_row_count = 2;
    // The step comes from the first two rows alone: 100.0 followed by 99.5 gives -0.5. Later
    // abscissae are not compared with it, so the table is taken to be evenly spaced.
    m_abscissa_increment = x - m_abscissa_start;
    while (lines.Next(line))
        ++m_row_count;
}

int CASCIIColumnsFile::ReadArxFile(CVamasExp& header, std::vector<CVamasBlock>& blocks, int index, int& filled)
{
    std::string text;
    if (!LoadTable(index, text))
        return 0;
    // The result of this pass is not tested; ReadArxColumns decides from the column and row counts
    // it leaves behind.
    Guarded(m_reporter, [&] {
        ScanArxTable(text);
        return 1;
    });
    return Guarded(m_reporter, [&] { return ReadArxColumns(text, index, header, blocks, filled); });
}

int CASCIIColumnsFile::ReadTblFile(CVamasExp& header, std::vector<CVamasBlock>& blocks, int index, int& filled)
{
    std::string text;
    if (!LoadTable(index, text))
        return 0;
    Guarded(m_reporter, [&] {
        ScanArxTable(text);
        return 1;
    });
    // Must follow the scan, which sets both members from the table. A row's points are numbered 0,
    // 1, 2 and so on instead.
    m_abscissa_start = 0.0;
    m_abscissa_increment = 1.0;
    return Guarded(m_reporter, [&] { return ReadTblRows(text, index, header, blocks, filled); });
}

// Second pass: each value column becomes a block of r points. The limits are checked before the
// vector grows, and filled is raised at the very end, so a refused file leaves the count
// unchanged.
int CASCIIColumnsFile::ReadArxColumns(std::string_view text, int index, CVamasExp& header,
                                      std::vector<CVamasBlock>& blocks, int& filled)
{
    (void)header;
    const int n = m_column_count;
    const int r = m_row_count;
    if (index < 0 || index >= static_cast<int>(m_file_list.size()))
        return 0;
    if (n <= 0)
        return Refuse("it holds no value column");
    if (r <= 1)
        return Refuse("it holds fewer than two data rows");
    // Reaching the limit is already a refusal, so a conversion holds at most kMaxTableBlocks - 1
    // blocks.
    if (filled + n >= kMaxTableBlocks)
        return Refuse(qx::Format("its columns would bring the conversion to %d blocks", kMaxTableBlocks));
    // Widened before multiplying, because the product of two int counts could overflow.
    if (static_cast<long long>(n) * r > kMaxTableValues)
        return Refuse(qx::Format("it holds more than %lld values", kMaxTableValues));
    qx::CTextLines lines(text, m_line_delimiter, kMaxTableLine);
    std::string_view line;
    if (!FirstLine(lines, line))
        return Refuse("it holds no line");
    // ReadKeywordLine appends, so without this the comments of one file would also appear in the
    // blocks of the next.
    m_comment_lines.clear();
    if (beamline_table::IsLinesLine(line)) {
        // A "Lines" header overrides the anode chosen by the options.
        m_source_label = "Sync";
        m_source_energy = 0.0;
        bool had_header = false;
        if (!SkipToTable(lines, line, true, had_header))
            return 1;
    }

    const bool nixsw = qx::StartsWith(m_variable_label, "NIXSW Photon Scan");
    const std::string stem = beamline_table::PathStem(m_file_list[static_cast<std::size_t>(index)]);
    // Grown once for all columns, so that no reallocation moves the blocks while the loop holds
    // references to them and collects their ordinate pointers.
    blocks.resize(static_cast<std::size_t>(filled + n));
    std::vector<double*> values(static_cast<std::size_t>(n));
    CFields variables(line, '\t');
    for (int k = 0; k < n; ++k) {
        CVamasBlock& block = blocks[static_cast<std::size_t>(filled + k)];
        double value = k;
        if (m_variable_row) {
            // Drops the column index, so that a column without a readable variable value does not
            // pass its index off as one.
            value = 0.0;
            variables.Take(value);
        }
        block.SetExperimentalVariableValue(value);
        block.SetBlockIdentifier(m_region_number.empty() ? qx::Format("Region %d", k + 1) : m_region_number);
        if (!m_region_name.empty())
            block.SetSampleIdentifier(m_region_name);
        block.SetSpeciesLabel(m_region_number.empty() ? stem : m_region_number);
        SetUpCountsBlock(block);
        if (nixsw) {
            block.SetAnalysisSourceLabel("Sync");
            // The variable value times 1000 becomes the source energy, so a column headed 2.5 gets
            // 2500.
            block.SetSourceEnergy(1000.0 * value);
        } else {
            block.SetAnalysisSourceLabel(m_source_label);
            block.SetSourceEnergy(m_source_energy);
            block.SetAnalyserPassEnergy(m_pass_energy);
        }
        for (const std::string& comment : m_comment_lines)
            block.AddCommentLine(comment);
        block.AllocateOrdinates(r);
        int points = 0;
        block.GetOrdinateArray(0, points, values[static_cast<std::size_t>(k)]);
    }
    // The variable row has been used up, so the reader steps on to the first data row. Without
    // such a row, line already holds the first data row.
    if (m_variable_row && !lines.Next(line))
        return Refuse("its first data row is missing after the row of variable values");
    for (int j = 0; j < r; ++j) {
        CFields fields(line, '\t');
        // Passes over the abscissa, which the block describes by start and increment.
        fields.Next();
        double value = 0.0;
        // Turns rows into columns: field i of row j goes to point j of block i. For the third row
        // "99", "5", "7", the file's first block gets 5 and its second gets 7, both at index 2.
        // The first field that yields no number ends the row.
        for (std::size_t i = 0; i < static_cast<std::size_t>(n) && fields.Take(value); ++i)
            values[i][j] = value;
        if (fields.StoppedAtText())
            NoteCutLine(text, lines);
        if (!lines.Next(line))
            break;
    }
    filled += n;
    return 1;
}

// Here each row becomes a block of n points, and a single row is enough. The header is skipped
// without reading its keywords, so source, dwell time and scans come from the options.
int CASCIIColumnsFile::ReadTblRows(std::string_view text, int index, CVamasExp& header,
                                   std::vector<CVamasBlock>& blocks, int& filled)
{
    (void)header;
    const int n = m_column_count;
    const int r = m_row_count;
    if (index < 0 || index >= static_cast<int>(m_file_list.size()))
        return 0;
    if (r <= 0)
        return Refuse("it holds no row");
    if (n <= 1)
        return Refuse("it holds fewer than two value columns");
    if (filled + r >= kMaxTableBlocks)
        return Refuse(qx::Format("its rows would bring the conversion to %d blocks", kMaxTableBlocks));
    if (static_cast<long long>(n) * r > kMaxTableValues)
        return Refuse(qx::Format("it holds more than %lld values", kMaxTableValues));
    qx::CTextLines lines(text, m_line_delimiter, kMaxTableLine);
    std::string_view line;
    if (!FirstLine(lines, line))
        return Refuse("it holds no line");
    bool had_header = false;
    if (!SkipToTable(lines, line, false, had_header))
        return 1;

    const std::string stem = beamline_table::PathStem(m_file_list[static_cast<std::size_t>(index)]);
    int j = 0;
    for (; j < r; ++j) {
        // Growing the vector may move its blocks, so the reference and the ordinate pointer are
        // fetched again after each resize.
        blocks.resize(static_cast<std::size_t>(filled + j + 1));
        CVamasBlock& block = blocks[static_cast<std::size_t>(filled + j)];
        // The variable counts rows from 0 while the identifier counts from 1, so "Row 1" has the
        // value 0.
        block.SetExperimentalVariableValue(j);
        block.SetBlockIdentifier(qx::Format("Row %d", j + 1));
        block.SetSpeciesLabel(stem);
        SetUpCountsBlock(block);
        block.SetAnalysisSourceLabel(m_source_label);
        block.SetSourceEnergy(m_source_energy);
        block.AllocateOrdinates(n);
        int points = 0;
        double* values = nullptr;
        block.GetOrdinateArray(0, points, values);
        CFields fields(line, '\t');
        for (int i = 0; i < n && fields.Next(); ++i) {
            double value = 0.0;
            // A field that is not a number is stored as 0.0 and the row goes on, unlike the ".arx"
            // reader, which stops the row there.
            values[i] = fields.Read(value) ? value : 0.0;
        }
        if (!lines.Next(line)) {
            // Leaving the loop skips its own increment, so the row just stored is counted here:
            // with three lines the break comes at j = 2 and filled still rises by 3.
            ++j;
            break;
        }
    }
    filled += j;
    return 1;
}
