// CInputFilter: infrared "#HDR" text files, beamline CATCHER plot files and
// beamline MDA text files.
#include "convert/InputFilter.h"

#include "convert/BlockFields.h"
#include "convert/ConvertPaths.h"
#include "convert/TextCursor.h"
#include "convert/TextLines.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <cmath>
#include <cstdint>
#include <vector>

using qx::Has;

namespace {

// Checked before the arrays are made, so a number in the header cannot by itself ask for more
// points than this.
constexpr int kMaxInfraredPoints = 20000000;

// The text after the line's first colon (or the whole line without one).
std::string AfterColon(std::string_view line)
{
    const std::size_t colon = line.find(':');
    // Cutting at the first colon only keeps later ones: "; Time Stamp: 10:20:30" gives "
    // 10:20:30", with its leading blank.
    return std::string(colon == std::string_view::npos ? line : line.substr(colon + 1));
}

// Up to `count` numbers of one line; the number read.
int LineNumbers(std::string_view line, int count, std::vector<double>& values)
{
    // The vector holds `count` entries whatever the line gives, with 0 for those not read. Callers
    // compare the returned number with `count` to find a short row. Numbers beyond `count` are
    // ignored.
    values.assign(static_cast<std::size_t>(count), 0.0);
    std::size_t pos = 0;
    int n = 0;
    while (n < count && qx::ScanNumber(line, pos, values[static_cast<std::size_t>(n)]))
        ++n;
    return n;
}

// A block identifier from a title: the title and, for a path in a folder,
// a blank and the file name.
std::string TitleWithName(const std::string& title, const std::string& path)
{
    // "Scan" with the path "data/run1.txt" gives "Scan run1.txt". A path whose only separator is
    // its first character counts as having no folder.
    const std::size_t separator = qx::LastSeparator(path);
    if (separator == std::string::npos || separator == 0)
        return title;
    return title + " " + qx::FileNamePart(path);
}

}  // namespace

std::string CInputFilter::ColumnLetters(int index)
{
    std::string letters;
    // Counts as spreadsheet columns do, without a zero digit: 0 gives A, 25 gives Z. For 26, n is
    // 27, which yields A, then (27 - 1) / 26 = 1 yields another A, so AA. The long long keeps
    // index + 1 from overflowing, and a negative index gives an empty string.
    for (long long n = static_cast<long long>(index) + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

// Walks the header up to "#DATA", taking labels, start, step and point count from a "#HDR"
// section, then reads the pairs from where the cursor stands. The count is checked against a fixed
// limit and against the text left before the block is made.
int CInputFilter::ConvertInfraredFile(std::string& path)
{
    const int read = ReadText(path, SIZE_MAX);
    if (read != kConverted)
        return read == kNotThisFormat ? kNotConverted : read;
    m_settings.FilterTechniqueState = kFTIR;
    qx::CTextCursor in(m_text, m_line_end);
    std::string_view line;
    m_num_points = 0;
    m_abscissa_start = 0.0;
    m_abscissa_step = 0.0;
    bool data = false, header = false;
    const auto refuse = [this](int code, std::string why) { return Refuse(code, std::move(why)); };
    for (int number = 1; !data && in.Line(line); ++number) {
        if (qx::StartsWith(line, "#HDR")) {
            const long long hdr = LineNumberAt(static_cast<std::size_t>(line.data() - m_text.data()));
            const std::string section = "the \"#HDR\" section of line " + std::to_string(hdr);
            std::string_view label;
            if (!in.SkipLines(3) || !in.Line(label))
                return refuse(kNotConverted, "the file ends inside " + section);
            m_abscissa_label = qx::Trim(label);
            if (!in.Line(label))
                return refuse(kNotConverted, "the file ends inside " + section);
            m_ordinate_label = qx::Trim(label);
            if (!in.SkipLines(2) || !in.LineNumber(m_abscissa_start) || !in.LineNumber(m_abscissa_step) ||
                !in.LineInteger(m_num_points))
                return refuse(kNotConverted, section + " does not give its abscissa start, step and number of points (lines " +
                                                 std::to_string(hdr + 8) + " to " + std::to_string(hdr + 10) + ")");
            header = true;
            --number;
        } else if (qx::StartsWith(line, "#DATA")) {
            data = true;
        } else if (number == 9) {
            m_comment = qx::Trim(line);
        } else if (number == 4) {
            m_comment_date = std::string(line);
        } else if (number == 5) {
            m_comment_date += ": " + std::string(line);
        }
    }
    if (!data)
        return refuse(kNotConverted, "no \"#DATA\" line begins its table");
    if (!header)
        return refuse(kBadValue, "no \"#HDR\" section before its \"#DATA\" line gives its number of points");
    if (m_num_points < 1 || m_num_points > kMaxInfraredPoints)
        return refuse(kBadValue, "its \"#HDR\" section gives " + std::to_string(m_num_points) + " points; 1 to " +
                                     std::to_string(kMaxInfraredPoints) + " convert");
    // More points than the rest of the text can hold: the data end early.
    if (m_num_points > static_cast<long long>(in.Remaining() / 4) + 1)
        return refuse(kNotConverted, "its \"#HDR\" section gives " + std::to_string(m_num_points) +
                                         " points, more than the rest of the file holds");

    m_vamas_file = std::make_unique<CVamasFile>();
    m_vamas_file->GetExperiment().SetExperimentalVariable("Data Set", kUnitsDimensionless);
    std::vector<double*> arrays;
    CVamasBlock* block = m_vamas_file->SetNumberOfBlocks(1) ? m_vamas_file->GetBlock(0) : nullptr;
    if (block == nullptr || !SetUpVariables(*block, {m_ordinate_label}, m_num_points, arrays))
        return NoVamasBlocks(1);
    CBlockFields fields;
    fields.source_label = "FTIR";
    fields.abscissa_label = m_abscissa_label;
    fields.abscissa_units = kUnitsDimensionless;
    fields.block_id = fields.sample_id = m_comment;
    fields.species = "Survey";
    // Start and step are both negated, and the rows keep their order. A file that starts at 400
    // with step 2 has its third point at -404.
    fields.abscissa_start = -m_abscissa_start;
    fields.abscissa_step = -m_abscissa_step;
    fields.Apply(*block);
    block->AddCommentLine(m_comment);
    block->AddCommentLine(m_comment_date);
    for (int p = 0; p < m_num_points; ++p) {
        double x = 0.0;
        // The x value has to read as a number but is not stored, as positions come from the start
        // and step of the header.
        if (!in.Number(x) || !in.Number(arrays[0][p])) {
            // Skips blanks and line ends, so the message names the line where the unreadable text
            // stands. Finding nothing means that the table ran out instead.
            const std::size_t bad = m_text.find_first_not_of(" \t\r\n", in.Position());
            if (bad == std::string::npos)
                return refuse(kNotConverted, "the file ends inside the table, after " + std::to_string(p) + " of its " +
                                                 std::to_string(m_num_points) + " points");
            return refuse(kNotConverted, "line " + std::to_string(LineNumberAt(bad)) + ": point " +
                                             std::to_string(p + 1) + " of the table is not two numbers");
        }
    }
    if (InUnendedLastLine(in.Position()))
        m_warning_text = UnendedLastLineWarning();
    return WriteMemberFile(path);
}

// Looks ahead over the table to find its length, start and step, then puts the cursor back so that
// the caller can read the same rows again. The table ends at the first line that lacks two numbers
// or whose index is not the next in sequence. If no row matches, the count is 0, which both
// callers refuse.
void CInputFilter::CountIndexedRows(qx::CTextCursor& in, int first)
{
    const std::size_t start = in.Position();
    int count = 0;
    double previous = 0.0;
    m_abscissa_start = 0.0;
    m_abscissa_step = 0.0;
    std::string_view line;
    while (in.Line(line)) {
        std::size_t pos = 0;
        double index = 0.0, x = 0.0;
        // The index must equal first + count exactly, so a gap, a repeat or a fraction ends the
        // table just as a blank line does.
        if (!qx::ScanNumber(line, pos, index) || !qx::ScanNumber(line, pos, x) || index != first + count)
            break;
        if (count == 0) {
            m_abscissa_start = x;
        } else if (count == 1) {
            // A step below 0.5 in magnitude is taken to the nearest thousandth.
            double step = x - previous;
            // Rows at 100.0 and 100.0998 give a step of 0.1. Only the first two rows decide the
            // step, and a table of one row keeps 0.
            if (std::fabs(step) > 1e-200 && std::fabs(step) < 0.5)
                step = std::round(step * 1000.0) / 1000.0;
            m_abscissa_step = step;
        }
        previous = x;
        ++count;
    }
    m_num_points = count;
    in.Seek(start);
}

// Makes one block for each species, alike but for the species label, and hands back in arrays[b]
// the ordinate array of the block for species[b]. Labels, identifiers, comments, excitation
// energy, abscissa start and step are copied from the members here, so callers must have them
// final before the call. On false the caller reports the failure.
bool CInputFilter::SetUpBeamlineBlocks(const std::vector<std::string>& species, int technique, int points,
                                       const double* exp_value, std::vector<double*>& arrays)
{
    m_vamas_file = std::make_unique<CVamasFile>();
    m_vamas_file->GetExperiment().SetExperimentalVariable("Data Set", kUnitsDimensionless);
    const int count = static_cast<int>(species.size());
    if (!m_vamas_file->SetNumberOfBlocks(count))
        return false;
    CBlockFields fields;
    fields.source_energy = m_settings.FilterExcitationEnergy;
    fields.abscissa_label = m_abscissa_label;
    fields.abscissa_units = kUnitsDimensionless;
    fields.technique = technique;
    fields.block_id = m_block_id;
    fields.sample_id = m_sample_id;
    fields.abscissa_start = m_abscissa_start;
    fields.abscissa_step = m_abscissa_step;
    arrays.clear();
    for (int b = 0; b < count; ++b) {
        CVamasBlock* block = m_vamas_file->GetBlock(b);
        std::vector<double*> array;
        if (block == nullptr || !SetUpVariables(*block, {m_ordinate_label}, points, array))
            return false;
        // A null exp_value leaves the block without an experimental variable. The MDA conversion
        // passes its scan number here, the CATCHER conversion passes null.
        if (exp_value != nullptr) {
            block->SetNumberOfExperimentalVariables(1);
            block->SetExperimentalVariableValueAt(0, *exp_value);
        }
        fields.species = species[static_cast<std::size_t>(b)];
        fields.Apply(*block);
        block->AddCommentLine(m_comment);
        block->AddCommentLine(m_comment_date);
        arrays.push_back(array[0]);
    }
    return true;
}

// Reports a short table row, drops the VAMAS file already built and returns the code for the
// caller to pass on. `row` counts from 0 and is shown from 1. `line` has to be a view into m_text,
// because its line number is found from the pointer difference.
int CInputFilter::ShortRow(std::string_view line, int row, int rows, int numbers)
{
    m_error_text = "line " + std::to_string(LineNumberAt(static_cast<std::size_t>(line.data() - m_text.data()))) +
                   ": row " + std::to_string(row + 1) + " of the " + std::to_string(rows) + " holds fewer than the " +
                   std::to_string(numbers) + " numbers a row holds";
    return DropVamas(kBadValue);
}

// Reads "; key:" lines up to "; SCAN Data:", picks a column layout from the titles after it,
// counts the rows and then fills one block for each species of that layout.
int CInputFilter::ConvertCatcherFile(std::string& path)
{
    const int read = ReadText(path, SIZE_MAX);
    if (read != kConverted)
        return read;
    qx::CTextCursor in(m_text, m_line_end);
    std::string_view line;
    bool scan = false;
    while (!scan && in.Line(line)) {
        // A line is used for the first key it matches. This branch does nothing on purpose: it
        // keeps such a line from the tests below.
        if (Has(line, "; PLOT SPECIFICATIONS")) {
        } else if (Has(line, "; Comment:")) {
            m_comment = qx::Trim(AfterColon(line));
            // The sample identifier follows the comment, with the file's name and folder in its
            // place when the comment is blank.
            m_sample_id = m_comment.empty() ? NameAndFolder(path) : m_comment;
        } else if (Has(line, "; Time Stamp:")) {
            m_comment_date = AfterColon(line);
        } else if (Has(line, "; Title:")) {
            m_block_id = TitleWithName(qx::Trim(AfterColon(line)), path);
        } else if (Has(line, "; X Label:")) {
            m_abscissa_label = qx::Trim(AfterColon(line));
            if (m_abscissa_label.empty())
                m_abscissa_label = "Kinetic Energy";
        } else if (Has(line, "; Y Label:")) {
            m_ordinate_label = qx::Trim(AfterColon(line));
            if (m_ordinate_label.empty())
                m_ordinate_label = "Intensity";
        } else if (Has(line, "; 4idc1:SGM1:EnergyRBV")) {
            const std::string_view key = "; 4idc1:SGM1:EnergyRBV";
            double e = 0.0;
            // The key may be found anywhere in the line, but a number is taken only when the key
            // begins it. Otherwise the file is refused, since this energy can set the abscissa
            // start.
            if (!qx::StartsWith(line, key) || !qx::ParseDoublePrefix(line.substr(key.size()), e)) {
                m_error_text = "line " +
                               std::to_string(LineNumberAt(static_cast<std::size_t>(line.data() - m_text.data()))) +
                               ": \"; 4idc1:SGM1:EnergyRBV\" does not begin the line with a number after it";
                return kBadValue;
            }
            m_settings.FilterExcitationEnergy = e;
        } else if (Has(line, "; SCAN Data:")) {
            scan = true;
        }
    }
    std::string_view columns;
    if (!scan) {
        m_error_text = "no \"; SCAN Data:\" line begins its table";
        return kNotConverted;
    }
    // The titles are the second line after "; SCAN Data:", and two more lines are passed over
    // before the first row. CountIndexedRows relies on the cursor standing there.
    if (!in.SkipLines(1) || !in.Line(columns) || !in.SkipLines(2)) {
        m_error_text = "the file ends inside the column titles after its \"; SCAN Data:\" line";
        return kNotConverted;
    }
    struct Layout {
        const char* positioner;
        int technique;
        int numbers;
        int norm;  // 1-based; 0 for none
        std::vector<int> sources;
        std::vector<const char*> species;
    };
    // `numbers` is how many numbers a row must hold. `sources` gives the 1-based columns to store
    // and runs parallel to `species`, so both lists need the same length, and no source may exceed
    // `numbers`. A `norm` of 0 also marks the layout that is stored in reverse.
    static const Layout layouts[] = {
        {"4xps:energyCalcRBV.C", kTechniqueXPS, 15, 0, {15}, {"Survey"}},
        {"4idc1:Triax:1:M:pos", kTechniqueAESDir, 15, 3, {4, 13, 14, 15}, {"OL", "R1", "R2", "R3"}},
        {"4idc1:SGM1:EnergyRBV", kTechniqueAESDir, 16, 4, {5, 6, 7, 14, 15, 16}, {"OL", "TEY", "TFY", "R1", "R2", "R3"}},
    };
    const Layout* layout = nullptr;
    // The first match in table order wins, so titles that name two positioners take the earlier
    // layout.
    for (const Layout& l : layouts)
        if (layout == nullptr && Has(columns, l.positioner))
            layout = &l;
    const std::string titles_line =
        "line " + std::to_string(LineNumberAt(static_cast<std::size_t>(columns.data() - m_text.data())));
    if (layout == nullptr) {
        m_error_text = titles_line + ": the column titles name none of the positioners it converts "
                                     "(4xps:energyCalcRBV.C, 4idc1:Triax:1:M:pos, 4idc1:SGM1:EnergyRBV)";
        return kBadValue;
    }
    CountIndexedRows(in, 0);
    const int points = m_num_points;
    if (points < 1) {
        m_error_text = "no row numbered from 0 follows the column titles of " + titles_line;
        return kBadValue;
    }
    const bool reversed = layout->norm == 0;
    // Turns the scale round along with the rows. With an energy of 1000 and rows at 400, 401 and
    // 402, the start becomes 1000 - 402 = 598, the place of the last row, which goes to index 0.
    // It must be done before the blocks copy the start.
    if (reversed && m_settings.FilterExcitationEnergy > 0.0)
        m_abscissa_start = m_settings.FilterExcitationEnergy - (m_abscissa_start + (points - 1) * m_abscissa_step);

    const int count = static_cast<int>(layout->sources.size());
    std::vector<std::string> species(layout->species.begin(), layout->species.end());
    std::vector<double*> arrays;
    if (!SetUpBeamlineBlocks(species, layout->technique, points, nullptr, arrays))
        return NoVamasBlocks(count);
    std::vector<double> row;
    for (int p = 0; p < points; ++p) {
        // A row that lacks a number of its layout is refused.
        // The rows were counted, so each is there.
        if (!in.Line(line) || LineNumbers(line, layout->numbers, row) != layout->numbers)
            return ShortRow(line, p, points, layout->numbers);
        const double n = layout->norm > 0 ? row[static_cast<std::size_t>(layout->norm - 1)] : 0.0;
        for (int b = 0; b < count; ++b) {
            const double v = row[static_cast<std::size_t>(layout->sources[static_cast<std::size_t>(b)] - 1)];
            if (reversed)
                arrays[static_cast<std::size_t>(b)][points - 1 - p] = v * 100000.0;
            else
                arrays[static_cast<std::size_t>(b)][p] = n > 1e-200 ? v * 100000.0 / n : 0.0;
        }
    }
    // `line` still views the last row, as there is at least one.
    if (InUnendedLastLine(static_cast<std::size_t>(line.data() - m_text.data())))
        m_warning_text = UnendedLastLineWarning();
    return WriteMemberFile(path);
}

// Reads the header up to "# 1-D Scan Values", where the list of column descriptions fixes how many
// numbers a row holds. The first two columns are the index and the abscissa, and each further
// column becomes a block of its own, with its values stored unscaled.
int CInputFilter::ConvertMdaFile(std::string& path)
{
    const int read = ReadText(path, SIZE_MAX);
    if (read != kConverted)
        return read;
    qx::CTextCursor in(m_text, m_line_end);
    m_ordinate_label = "Intensity";
    double scan_number = 0.0;
    int layout = 0, columns = 0;
    std::string_view line;
    bool values = false;
    while (!values && in.Line(line)) {
        const std::string_view comment_key = "4idc1:userStringCalc1.AA, Comment:, ";
        const std::size_t comment_at = line.find(comment_key);
        if (Has(line, "; PLOT SPECIFICATIONS")) {
        } else if (comment_at != std::string_view::npos) {
            // A line that begins with the key is passed over here and reaches none of the later
            // tests. Only with text before the key is the comment taken, without its double
            // quotes.
            if (comment_at > 0) {
                std::string text(line.substr(comment_at + comment_key.size()));
                qx::ReplaceAll(text, "\"", "");
                m_comment = qx::Trim(text);
                m_sample_id = m_comment.empty() ? NameAndFolder(path) : m_comment;
            }
        } else if (Has(line, "# Scan time =")) {
            m_comment_date = qx::TrimLeft(line.substr(line.find('=') + 1));
        } else if (Has(line, "# Scanner =")) {
            m_block_id = TitleWithName(qx::Trim(line.substr(line.find('=') + 1)), path);
        } else if (Has(line, "# Column Descriptions:")) {
            m_abscissa_label = "Kinetic Energy";
            columns = 0;
            std::string_view entry;
            // The list runs to the first blank line. Its lines are used up here, so a positioner
            // named in a description does not reach the energy test further down.
            while (in.Line(entry)) {
                const std::string_view text = qx::TrimView(entry);
                if (text.empty())
                    break;
                std::size_t pos = 1;
                int number = 0;
                while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
                    ++pos;
                // Descriptions must be numbered 1, 2, 3 without a gap, because their count becomes
                // the number of values required in every row.
                if (text[0] != '#' || !qx::ParseIntPrefix(text.substr(pos), number) || number != columns + 1) {
                    m_error_text = "line " +
                                   std::to_string(LineNumberAt(static_cast<std::size_t>(entry.data() - m_text.data()))) +
                                   " is not the description of column " + std::to_string(columns + 1) + " (\"#  " +
                                   std::to_string(columns + 1) + " ...\")";
                    return kBadValue;
                }
                ++columns;
                // The last description that names a positioner decides. Layout 0 is also the
                // starting value, so a list that names none is handled like the first. Later code
                // asks only whether the layout is 0.
                if (Has(text, "4xps:energyCalcRBV.C"))
                    layout = 0;
                else if (Has(text, "4idc1:Triax:1:M:pos"))
                    layout = 1;
                else if (Has(text, "4idc1:SGM1:EnergyRBV"))
                    layout = 2;
            }
        } else if (Has(line, ": 4idc1:SGM1:EnergyRBV")) {
            // 22 is the length of the key, so `rest` begins right after it. The number is looked
            // for 20 characters further on, and the size test keeps substr from throwing on a
            // shorter line.
            const std::string_view rest = line.substr(line.find(": 4idc1:SGM1:EnergyRBV") + 22);
            double e = 0.0;
            if (rest.size() < 20 || !qx::ParseDoublePrefix(rest.substr(20), e)) {
                m_error_text = "line " +
                               std::to_string(LineNumberAt(static_cast<std::size_t>(line.data() - m_text.data()))) +
                               ": \"4idc1:SGM1:EnergyRBV\" gives no energy that reads";
                return kBadValue;
            }
            m_settings.FilterExcitationEnergy = e;
        } else if (Has(line, "# Scan number =")) {
            // This search includes the blank after "=", and 16 is the length with it. "# Scan
            // number = 5" reads as 5, while "# Scan number =5" is refused.
            const std::size_t at = line.find("# Scan number = ");
            if (at == std::string_view::npos || !qx::ParseDoublePrefix(line.substr(at + 16), scan_number)) {
                m_error_text = "line " +
                               std::to_string(LineNumberAt(static_cast<std::size_t>(line.data() - m_text.data()))) +
                               ": \"# Scan number =\" gives no number";
                return kBadValue;
            }
        } else if (Has(line, "# 1-D Scan Values")) {
            values = true;
        }
    }
    if (!values) {
        m_error_text = "no \"# 1-D Scan Values\" line begins its table";
        return kNotConverted;
    }
    CountIndexedRows(in, 1);
    const int points = m_num_points;
    if (points < 1) {
        m_error_text = "no row numbered from 1 follows its \"# 1-D Scan Values\" line";
        return kBadValue;
    }
    const int detectors = columns - 2;
    // A number takes at least two characters, a digit and a separator, and the last may lack its
    // separator. Three rows of four columns need 23 characters, and 23 / 2 + 1 = 12 just passes.
    // The product is taken in long long, as two ints could overflow.
    if (static_cast<long long>(points) * columns > static_cast<long long>(in.Remaining() / 2) + 1) {
        m_error_text = "its table gives " + std::to_string(points) + " rows of " + std::to_string(columns) +
                       " columns, more than the rest of the file holds";
        return kBadValue;
    }
    const bool reversed = layout == 0;
    // The same turn of the scale as for the CATCHER files, again before the blocks copy the start.
    if (reversed && m_settings.FilterExcitationEnergy > 0.0)
        m_abscissa_start = m_settings.FilterExcitationEnergy - (m_abscissa_start + (points - 1) * m_abscissa_step);

    // Without any column descriptions `columns` is 0 and this is -2, so the test also covers a
    // missing list.
    if (detectors < 1)
        return NoSpectra();
    std::vector<std::string> species;
    // The blocks are named A, B, C and so on in column order, not after their descriptions.
    for (int l = 0; l < detectors; ++l)
        species.push_back(ColumnLetters(l));
    std::vector<double*> arrays;
    if (!SetUpBeamlineBlocks(species, reversed ? kTechniqueXPS : kTechniqueAESDir, points, &scan_number, arrays))
        return NoVamasBlocks(detectors);
    std::vector<double> row;
    for (int p = 0; p < points; ++p) {
        if (!in.Line(line) || LineNumbers(line, columns, row) != columns)
            return ShortRow(line, p, points, columns);
        // The + 2 steps over the index and abscissa columns. In the reversed case the last row
        // lands at index 0, to match the start worked out above.
        for (int l = 0; l < detectors; ++l)
            arrays[static_cast<std::size_t>(l)][reversed ? points - 1 - p : p] = row[static_cast<std::size_t>(l + 2)];
    }
    if (InUnendedLastLine(static_cast<std::size_t>(line.data() - m_text.data())))
        m_warning_text = UnendedLastLineWarning();
    return WriteMemberFile(path);
}
