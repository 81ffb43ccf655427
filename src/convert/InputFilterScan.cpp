// CInputFilter: beamline scan files ("#S", "#N", "#L" sections, one block
// per data column).
#include "convert/InputFilter.h"

#include "convert/ConvertPaths.h"
#include "convert/TextLines.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using qx::Has;
using qx::StartsWith;

namespace {

// The first pass measures one "#L" block as its first abscissa, mean spacing and number of rows.
// The second pass takes these in file order, one per "#S" line, so a block's size is known before
// its rows are read.
struct Section {
    double first = 0.0;
    double step = 1.0;
    long long points = 0;
};

// "<key> %d" (or "%lg") read where the key stands in the line.
template <typename T>
bool ScanAt(std::string_view line, const char* key, const char* format, T* value)
{
    const std::size_t at = line.find(key);
    if (at == std::string_view::npos)
        return false;
    // The tail is copied because a string_view need not end in a zero character, which the C-style
    // scan relies on.
    const std::string text(line.substr(at));
    return qx::Scan(text.c_str(), format, value) == 1;
}

}  // namespace

// Goes over m_text twice. The first pass measures the "#L" sections and adds up the "#N" column
// counts, since the number of blocks must be set before a block is filled. The second pass gathers
// the settings of the keyword lines and, at each "#L", turns the columns that follow into blocks.
// Refusals return a code and leave the reason in m_error_text.
int CInputFilter::ConvertScanFile(std::string& path)
{
    m_sample_id = path;
    const std::size_t sep = qx::LastSeparator(path);
    // For "/data/run.txt" the last separator is at 5, so the block identifier becomes "run.txt"
    // and the sample identifier "run.txt Dir:/data/". A path without a separator, or with its only
    // one at index 0, stays whole as the sample identifier.
    if (sep != std::string::npos && sep > 0) {
        m_block_id = path.substr(sep + 1);
        m_sample_id = m_block_id + " Dir:" + path.substr(0, sep + 1);
    }
    const int read = ReadText(path, SIZE_MAX);
    if (read != kConverted)
        return read;
    m_ordinate_label = "Intensity";
    const auto refuse = [this](int code, std::string why) {
        m_error_text = std::move(why);
        return code;
    };
    // "line N: "
    const auto at = [this](std::string_view l) {
        // The offset comes from pointer subtraction, so the view passed in must point into m_text
        // itself and not into a copy of the line.
        return "line " + std::to_string(LineNumberAt(static_cast<std::size_t>(l.data() - m_text.data()))) + ": ";
    };

    // First pass: the data sections and the number of columns.
    std::vector<Section> sections;
    long long total_columns = 0;
    qx::CTextLines lines(m_text, m_line_end, kMaxLine);
    std::string_view line;
    bool have_line = lines.Next(line);
    while (have_line) {
        if (StartsWith(line, "#L")) {
            Section section;
            double last = 0.0;
            // When the numbers stop, line already holds the line that ended them, and have_line
            // tells whether there is one. The continue below goes on with that line without
            // reading another; otherwise a "#S" or "#N" right after the data would be missed.
            while ((have_line = lines.Next(line))) {
                std::size_t pos = 0;
                double v = 0.0;
                // Just the first number of a row is read here, as the first column is the
                // abscissa. The other columns are checked in the second pass.
                if (StartsWith(line, "#") || !qx::ScanNumber(line, pos, v))
                    break;
                if (section.points == 0)
                    section.first = v;
                last = v;
                ++section.points;
            }
            // The mean spacing over the whole section: 11 rows from 100 to 110 give (110 - 100) /
            // 10 = 1. With fewer than two rows there is no spacing to take, and the step stays 1.
            if (section.points >= 2)
                section.step = (last - section.first) / static_cast<double>(section.points - 1);
            sections.push_back(section);
            continue;
        }
        if (StartsWith(line, "#N")) {
            int n = 0;
            if (qx::Scan(std::string(line).c_str(), "#N %d", &n) != 1)
                return refuse(kBadValue, at(line) + "\"#N\" gives no number of columns");
            total_columns += n;
        } else if (StartsWith(line, "#S")) {
            int n = 0;
            if (qx::Scan(std::string(line).c_str(), "#S %d", &n) != 1)
                return refuse(kBadValue, at(line) + "\"#S\" gives no scan number");
        }
        have_line = lines.Next(line);
    }
    // Every block needs at least a column of the text.
    if (total_columns < 0)
        return refuse(kBadValue, "its \"#N\" lines give " + std::to_string(total_columns) + " columns in all");
    // Bounding the sum by the text size stops a short file with a huge "#N" from asking for a huge
    // number of blocks.
    if (total_columns > CVamasFile::kMaxBlocks || total_columns > static_cast<long long>(m_text.size()))
        return refuse(kBadValue, "its \"#N\" lines give " + std::to_string(total_columns) +
                                     " columns in all, more than " +
                                     (total_columns > CVamasFile::kMaxBlocks
                                          ? "the " + std::to_string(CVamasFile::kMaxBlocks) + " blocks a file holds"
                                          : std::string("the file holds")));

    // Second pass: one block per column of every scan.
    std::unique_ptr<CVamasFile> file;
    int columns = 0;
    double exp_value = 0.0;
    std::size_t next_section = 0;
    // The block of the current scan's first column. It moves on by the number of columns once a
    // scan is stored.
    int first_block = 0;
    qx::CTextLines pass(m_text, m_line_end, kMaxLine);
    while (pass.Next(line)) {
        // Tested before the keys below, which are looked for anywhere in the line, so a "#N" or
        // "#S" inside a "#G" line has no effect.
        if (StartsWith(line, "#G"))
            continue;
        if (StartsWith(line, "#C")) {
            std::string text(line.substr(2));
            text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
            m_comment = qx::Trim(text);
            // A comment after the data goes to the scan just stored: after a first scan of 3
            // columns first_block is 3, and blocks 0 to 2 receive it. Before the first "#L" there
            // is no file, and the text stays in m_comment.
            if (file)
                for (int b = first_block - columns; b < first_block; ++b)
                    if (CVamasBlock* block = file->GetBlock(b))
                        block->AddCommentLine(m_comment);
            continue;
        }
        if (Has(line, "#D")) {
            m_comment_date = line.size() > 3 ? qx::TrimLeft(line.substr(3)) : std::string();
            continue;
        }
        if (Has(line, "#N")) {
            columns = 0;
            m_abscissa_label = "Kinetic Energy";
            if (!ScanAt(line, "#N", "#N %d", &columns))
                return refuse(kBadValue, at(line) + "\"#N\" gives no number of columns");
            continue;
        }
        if (Has(line, "#P0")) {
            const std::string text(line.substr(line.find("#P0")));
            double a = 0.0, b = 0.0, c = 0.0;
            if (qx::Scan(text.c_str(), "#P0 %lg %lg %lg", &a, &b, &c) != 3)
                return refuse(kBadValue, at(line) + "\"#P0\" does not give three numbers");
            // All three numbers must read, though just the first is used. It holds for the scans
            // that follow until another "#P0" line replaces it.
            m_settings.FilterExcitationEnergy = a;
            continue;
        }
        if (Has(line, "#S")) {
            int scan = 0;
            // Without a readable number after "#S", the zero-based position of the scan stands in
            // as the value of the experimental variable.
            exp_value = ScanAt(line, "#S", "#S %d", &scan) ? scan : static_cast<double>(next_section);
            if (next_section >= sections.size())
                return refuse(kBadValue, at(line) + "scan " + std::to_string(next_section + 1) +
                                             " (\"#S\") has no \"#L\" line of its own; the file has " +
                                             std::to_string(sections.size()));
            // Scans and sections are paired purely by order, the n-th "#S" with the n-th "#L", so
            // next_section must advance exactly once per "#S" line.
            m_abscissa_start = sections[next_section].first;
            m_abscissa_step = sections[next_section].step;
            m_num_points = static_cast<int>(sections[next_section].points);
            ++next_section;
            continue;
        }
        if (Has(line, "#T")) {
            if (!ScanAt(line, "#T", "#T %lg", &m_collection_time))
                return refuse(kBadValue, at(line) + "\"#T\" gives no counting time");
            continue;
        }
        if (!StartsWith(line, "#L"))
            continue;

        // One scan: labels, then the rows of numbers.
        if (columns < 2)
            return refuse(kBadValue, at(line) + "the scan has " + std::to_string(columns) +
                                         " columns (\"#N\"), fewer than the 2 it needs");
        std::vector<std::string> labels;
        std::string rest = line.size() > 3 ? qx::TrimRight(line.substr(3)) : std::string();
        // Splits off one label fewer than there are columns, and what remains is the last label,
        // blanks included. With 3 columns, "#L Energy  Counts I0" gives "Energy", then "Counts",
        // and leaves "I0". The left trim lets several blanks separate two labels.
        for (int c = 0; c < columns - 1; ++c) {
            const std::size_t blank = rest.find(' ');
            if (blank == std::string::npos)
                return refuse(kBadValue, at(line) + "\"#L\" names " + std::to_string(c + 1) + " of the scan's " +
                                             std::to_string(columns) + " columns (\"#N\")");
            labels.push_back(rest.substr(0, blank));
            rest = qx::TrimLeft(std::string_view(rest).substr(blank + 1));
        }
        labels.push_back(rest);
        if (!file) {
            file = std::make_unique<CVamasFile>();
            file->GetExperiment().SetExperimentalVariable("Data Set", kUnitsDimensionless);
            if (!file->SetNumberOfBlocks(static_cast<int>(total_columns)))
                return NoVamasBlocks(static_cast<int>(total_columns));
        }
        // The first pass counts "#N" at the start of a line and the second accepts it anywhere, so
        // the scans can ask for more blocks than were set up. The sum is taken in long long so
        // that it cannot overflow an int.
        if (static_cast<long long>(first_block) + columns > total_columns)
            return refuse(kNoVamas, at(line) + "the scans give more columns than the " + std::to_string(total_columns) +
                                        " its \"#N\" lines at the start of a line announce");
        // A scan without rows still gets its blocks, each with 3 points that are filled with 1
        // below and the species label "No Data Found".
        const int points = m_num_points > 0 ? m_num_points : 3;
        // One pointer per column, kept until all blocks of the scan are set up, because the text
        // runs row by row while a block holds one column.
        std::vector<double*> arrays(static_cast<std::size_t>(columns), nullptr);
        for (int c = 0; c < columns; ++c) {
            CVamasBlock* block = file->GetBlock(first_block + c);
            if (block == nullptr)
                return NoVamasBlocks(static_cast<int>(total_columns));
            block->SetExperimentalVariableValue(exp_value);
            std::vector<double*> array;
            if (!SetUpVariables(*block, {m_ordinate_label}, points, array))
                return NoVamasBlocks(static_cast<int>(total_columns));
            arrays[static_cast<std::size_t>(c)] = array[0];
            m_abscissa_label = "Kinetic Energy";
            // A falling scale is turned round by subtracting its start from the excitation energy:
            // with 1000, a start of 400 and a step of -0.5 become 600 and 0.5. The members
            // themselves change, so this happens at the scan's first column, and the other columns
            // find a positive step and share the result.
            if (m_abscissa_step < 0.0) {
                m_abscissa_start = m_settings.FilterExcitationEnergy - m_abscissa_start;
                m_abscissa_step = -m_abscissa_step;
            }
            block->SetAbscissaStart(m_abscissa_start);
            block->SetAbscissaIncrement(m_abscissa_step);
            block->SetAnalysisSourceLabel("Sync");
            block->SetSourceEnergy(m_settings.FilterExcitationEnergy);
            block->SetAbscissaLabel(m_abscissa_label);
            block->SetAbscissaUnits(kUnitsDimensionless);
            block->SetTechnique(kTechniqueXPS);
            block->SetSignalCollectionTime(m_collection_time);
            block->SetNumberOfScans(1);
            block->SetBlockIdentifier(m_block_id);
            block->SetSampleIdentifier(m_sample_id);
            const std::string& label = labels[static_cast<std::size_t>(c)];
            // A label can be empty, for instance the first one when two blanks follow "#L". It is
            // then named by its zero-based column, as "Col 0".
            block->SetSpeciesLabel(m_num_points > 0 ? (label.empty() ? qx::Format("Col %d", c) : label)
                                                     : std::string("No Data Found"));
            block->SetTransitionLabel(m_num_points > 0 ? std::string(" ") : label);
            block->AddCommentLine(m_comment_date);
        }
        if (m_num_points > 0) {
            // Numbers run across blanks and line ends, one row per point.
            std::size_t pos = pass.Position();
            for (int p = 0; p < m_num_points; ++p)
                for (int c = 0; c < columns; ++c) {
                    double v = 0.0;
                    if (!qx::ScanNumber(m_text, pos, v)) {
                        // Looks past the blanks to tell two failures apart: nothing left means the
                        // file was cut short, anything else is text that is not a number, reported
                        // with its line.
                        const std::size_t bad = m_text.find_first_not_of(" \t\r\n", pos);
                        if (bad == std::string::npos)
                            return refuse(kNotConverted, "the file ends inside the data of the scan labelled on line " +
                                                             std::to_string(LineNumberAt(
                                                                 static_cast<std::size_t>(line.data() - m_text.data()))) +
                                                             ", at point " + std::to_string(p + 1) + " of " +
                                                             std::to_string(m_num_points));
                        return refuse(kNotConverted, "line " + std::to_string(LineNumberAt(bad)) + ": the value of column " +
                                                         std::to_string(c + 1) + " at point " + std::to_string(p + 1) +
                                                         " does not read as a number");
                    }
                    arrays[static_cast<std::size_t>(c)][p] = v;
                }
            if (InUnendedLastLine(pos))
                m_warning_text = UnendedLastLineWarning();
            // The values were read from m_text directly, so the line reader has to be moved behind
            // the line of the last value. Without this it would go through the data rows again.
            const std::size_t end = m_text.find(m_line_end, pos);
            pass.Seek(end == std::string::npos ? m_text.size() : end + 1);
        } else {
            for (double* array : arrays)
                std::fill(array, array + points, 1.0);
        }
        first_block += columns;
    }
    if (!file)
        return refuse(kNotConverted, "it holds no scan with a \"#L\" line");
    // Announced columns without data would write empty blocks.
    if (first_block < total_columns)
        return refuse(kBadValue, "its \"#N\" lines announce " + std::to_string(total_columns) +
                                     " columns, but its scans hold " + std::to_string(first_block));
    m_vamas_file = std::move(file);
    return WriteMemberFile(path);
}
