// CInputFilter: synchrotron region files: region summary files, the three
// "[Info]" region text layouts and sweep-resolved text files.
#include "convert/InputFilter.h"

#include "convert/BlockFields.h"
#include "convert/ConvertPaths.h"
#include "convert/TextCursor.h"
#include "convert/TextLines.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <cstdint>
#include <vector>

using qx::Has;

namespace {

// Upper limit for three counts taken from file headers: channels times regions, the regions of an
// "[Info]" file and the columns of one of its regions. Each is checked before blocks or arrays are
// made for it.
constexpr int kMaxRegionBlocks = 200000;
// A sweep file gets at most one block more than this, which also keeps sweeps + 1 far from the int
// limit.
constexpr int kMaxSweeps = 10000;

// The number after `key` at the very start of the line (blanks may come
// between). False when the line does not begin so.
bool KeyNumber(std::string_view line, std::string_view key, double& value)
{
    return qx::StartsWith(line, key) && qx::ParseDoublePrefix(line.substr(key.size()), value);
}

// The integer form of KeyNumber. Callers find a key with Has first and then call this, so a line
// that holds the key further along is refused as malformed and not skipped.
bool KeyInteger(std::string_view line, std::string_view key, int& value)
{
    return qx::StartsWith(line, key) && qx::ParseIntPrefix(line.substr(key.size()), value);
}

// Everything after the line's first '='.
std::string AfterEquals(std::string_view line)
{
    const std::size_t eq = line.find('=');
    // The text keeps its leading blanks: "Sample= A" gives " A". A line without '=' gives an empty
    // string.
    return eq == std::string_view::npos ? std::string() : std::string(line.substr(eq + 1));
}

// Header keys that are recognised and take nothing.
bool IsInertKey(std::string_view line)
{
    return Has(line, "Detector First X-Channel=") || Has(line, "Detector Last X-Channel=") ||
           Has(line, "Detector First Y-Channel=") || Has(line, "Detector Last Y-Channel=") || Has(line, "Instrument=");
}

// A table of `rows` rows of `columns` numbers takes at least two characters
// a number: false when the rest of the text cannot hold it.
bool Fits(const qx::CTextCursor& in, long long rows, long long columns)
{
    // The + 1 allows for the last number, which needs no separator after it: "1 2 3" is 5
    // characters, and 5 / 2 + 1 = 3 numbers fit. The long long operands keep the product of two
    // int-sized counts from overflowing. Callers use this before they allocate, so a huge count in
    // a small file is refused cheaply.
    return rows >= 0 && columns >= 0 && rows * columns <= static_cast<long long>(in.Remaining() / 2) + 1;
}

}  // namespace

// Converts a region summary file into one block for each channel of each region. The header is
// read by counting lines from the "Summary" and "PhiDescr" lines, so the order and the counts of
// the cursor calls are the format itself. Each region then gives its settings, a list of energies
// and a table with a row for each point and a column for each channel.
int CInputFilter::ConvertScanSummaryFile(std::string& path)
{
    const int read = ReadText(path, SIZE_MAX);
    // A kNotThisFormat from reading is turned into kNotConverted, so that code is left for the
    // check of the first line below.
    if (read != kConverted)
        return read == kNotThisFormat ? kNotConverted : read;
    qx::CTextCursor in(m_text, m_line_end);
    m_vamas_file = std::make_unique<CVamasFile>();
    CVamasExp& exp = m_vamas_file->GetExperiment();

    const auto refuse = [this](int code, std::string why) { return Refuse(code, std::move(why)); };
    // "line N" of the line `l` of the text.
    const auto line_of = [this](std::string_view l) {
        // The offset comes from pointer subtraction, so `l` must be a view into m_text, as the
        // cursor's lines are. A view of a copied string would give a meaningless line number.
        return "line " + std::to_string(LineNumberAt(static_cast<std::size_t>(l.data() - m_text.data())));
    };
    std::string_view line;
    double version = 0.0;
    // The exact comparison works because the text 2.01 and the literal round to the same double;
    // ";v2.010" passes as well.
    if (!in.Line(line) || qx::Scan(std::string(line).c_str(), ";v%lg", &version) != 1 || version != 2.01)
        return refuse(kNotThisFormat, "its first line is not \";v2.01\"");
    exp.AddCommentLine(std::string(line));
    if (!in.Line(line))
        return refuse(kNotConverted, "the file ends before its \"Summary\" line");
    exp.AddCommentLine(std::string(line));
    // The lines up to and including "Summary" are kept as comments of the experiment. The lines
    // skipped by count after it are not.
    while (!qx::StartsWith(line, "Summary")) {
        if (!in.Line(line))
            return refuse(kNotConverted, "the file ends before its \"Summary\" line");
        exp.AddCommentLine(std::string(line));
    }
    const std::string summary = line_of(line);
    int channels = 0, regions = 0;
    double excitation = 0.0;
    if (!in.SkipLines(1) || !in.LineInteger(channels) || !in.SkipLines(4) || !in.LineInteger(regions) ||
        !in.SkipLines(2))
        return refuse(kNotConverted, "the number of channels (2 lines after the \"Summary\" of " + summary +
                                         ") or of regions (7 lines after it) does not read");
    do {
        if (!in.Line(line))
            return refuse(kNotConverted, "the file ends before its \"PhiDescr\" line");
        exp.AddCommentLine(std::string(line));
    } while (!qx::StartsWith(line, "PhiDescr"));
    if (!in.SkipLines(6) || !in.LineNumber(excitation) || !in.SkipLines(2))
        return refuse(kNotConverted,
                      "the excitation energy (7 lines after the \"PhiDescr\" of " + line_of(line) + ") does not read");

    // Multiplied in 64 bits, since 100000 channels by 100000 regions would overflow an int before
    // the limit could be tested.
    const long long blocks = static_cast<long long>(channels) * regions;
    // The signs are tested one by one because two negative counts give a positive product. Once
    // this has passed, the casts of `blocks` to int lose nothing.
    if (channels < 0 || regions < 0 || blocks > kMaxRegionBlocks)
        return refuse(kBadValue, "its header gives " + std::to_string(channels) + " channels and " +
                                     std::to_string(regions) + " regions" +
                                     (blocks > kMaxRegionBlocks
                                          ? ", more than the " + std::to_string(kMaxRegionBlocks) + " blocks it converts"
                                          : std::string()));
    exp.SetExperimentalVariable("Data Set", kUnitsDimensionless);
    if (!m_vamas_file->SetNumberOfBlocks(static_cast<int>(blocks)))
        return NoVamasBlocks(static_cast<int>(blocks));

    // One set of fields serves all regions: what is set here stays, and the loop overwrites the
    // pass energy, times, scans, species and abscissa for each region.
    CBlockFields fields;
    fields.source_energy = excitation;
    fields.set_pass_energy = true;
    fields.block_id = fields.sample_id = qx::FileNamePart(path);
    m_ordinate_label = "Intensity";
    m_abscissa_label = "Kinetic Energy";
    fields.abscissa_label = m_abscissa_label;
    for (int r = 0; r < regions; ++r) {
        // Every region has its own "RgnInfo" line.
        double dwell = 0.0, first = 0.0, second = 0.0;
        int scans = 0;
        const std::string region = "region " + std::to_string(r + 1) + " of " + std::to_string(regions);
        if (!in.FindLineStarting("RgnInfo", line))
            return refuse(kNotConverted, "the file ends before the \"RgnInfo\" line of " + region);
        const std::string info = line_of(line);
        // After "RgnInfo" come the points, the scans and the dwell time, one line passed over, the
        // pass energy and one more line passed over. The cursor then stands at the first energy.
        if (!in.LineInteger(m_num_points) || !in.LineInteger(scans) || !in.LineNumber(dwell) || !in.SkipLines(1) ||
            !in.LineNumber(fields.pass_energy) || !in.SkipLines(1))
            return refuse(kNotConverted, "the points, scans, dwell time or pass energy after the \"RgnInfo\" of " +
                                             info + " (" + region + ") do not read");
        if (m_num_points < 1)
            return refuse(kBadValue, info + ": " + region + " gives " + std::to_string(m_num_points) + " points");
        // The extra column stands for the energy list, which is still unread here: 100 points of 4
        // channels need 100 energies and 400 values, so 500 numbers.
        if (!Fits(in, m_num_points, channels + 1))
            return refuse(kNotConverted, info + ": " + region + " gives " + std::to_string(m_num_points) +
                                             " points of " + std::to_string(channels) +
                                             " channels, more than the rest of the file holds");
        const auto no_energies = [&] {
            return refuse(kNotConverted, "the " + std::to_string(m_num_points) + " energies after the \"RgnInfo\" of " +
                                             info + " (" + region + ") do not read");
        };
        if (!in.LineNumber(first))
            return no_energies();
        // Only the first two energies are used, so the list is taken as evenly spaced. The others
        // are skipped as lines: with 5 points, 2 are read and 3 skipped.
        if (m_num_points > 1 && (!in.LineNumber(second) || !in.SkipLines(m_num_points - 2)))
            return no_energies();
        // A single point has no spacing; equal energies give it a step of 0 and a start at its own
        // energy.
        if (m_num_points == 1)
            second = first;
        if (!in.SkipLines(1))
            return no_energies();
        // The block's collection time is the file's figure divided by 1000; the factor for the
        // values below multiplies by 1000 again.
        dwell /= 1000.0;
        // Falling energies are taken as binding energies and turned into kinetic ones; rising
        // energies are used as they stand. With an excitation of 1486.6 and energies 10.0, 9.9,
        // ... the start is 1476.6 and the step 0.1, so the step never comes out negative.
        m_abscissa_start = first > second ? excitation - first : first;
        m_abscissa_step = first > second ? first - second : second - first;
        fields.collection_time = dwell;
        fields.scans = scans;
        // The species counts regions from 0, while the messages count them from 1: "Region0" is
        // "region 1".
        fields.species = qx::Format("Region%d", r);
        fields.abscissa_start = m_abscissa_start;
        fields.abscissa_step = m_abscissa_step;
        std::vector<double*> arrays;
        for (int c = 0; c < channels; ++c) {
            // Blocks are ordered by region and then by channel: with 4 channels, channel 1 of
            // region 2 (both from 0) is block 2 * 4 + 1 = 9. The index stays below `blocks`
            // because both loops stop at the header's counts.
            CVamasBlock* block = m_vamas_file->GetBlock(r * channels + c);
            std::vector<double*> array;
            if (block == nullptr || !SetUpVariables(*block, {m_ordinate_label}, m_num_points, array))
                return NoVamasBlocks(static_cast<int>(blocks));
            fields.Apply(*block);
            // One target array is kept for each channel, since a row of the table holds one value
            // for every channel and so is spread over all the region's blocks.
            arrays.push_back(array[0]);
        }
        // This equals the dwell figure as the file gives it times the scans: 200 with 3 scans
        // gives 0.2 * 3 * 1000 = 600, and a value of 1.5 is stored as 900.
        const double factor = dwell * scans * 1000.0;
        for (int p = 0; p < m_num_points; ++p) {
            for (int c = 0; c < channels; ++c) {
                double v = 0.0;
                if (!in.Number(v)) {
                    // Blanks and line ends are passed over so that the message names the line
                    // where the unreadable text stands. If nothing but those is left, the file is
                    // cut short.
                    const std::size_t bad = m_text.find_first_not_of(" \t\r\n", in.Position());
                    const std::string what = "point " + std::to_string(p + 1) + " of " + region;
                    if (bad == std::string::npos)
                        return refuse(kNotConverted, "the file ends inside the values, at " + what);
                    return refuse(kNotConverted, "line " + std::to_string(LineNumberAt(bad)) + ": the value of channel " +
                                                     std::to_string(c + 1) + " at " + what +
                                                     " does not read as a number");
                }
                arrays[static_cast<std::size_t>(c)][p] = v * factor;
            }
            // Tested before SkipRest moves the cursor on, and only after the very last value. A
            // last line without its end may have lost digits, so the conversion goes on but leaves
            // a warning.
            if (InUnendedLastLine(in.Position()) && r + 1 == regions && p + 1 == m_num_points)
                m_warning_text = UnendedLastLineWarning();
            // Whatever follows the last channel on the row is ignored.
            in.SkipRest();
        }
    }
    const int written = WriteMemberFile(path);
    return written;
}

// Variant 0 requires the version line, ignores the energy scale lines and doesn't pass the
// comments and date on to the blocks.
int CInputFilter::ConvertRegionFileV122(std::string& path)
{
    return ConvertRegionFile(path, 0);
}

// Variant 1 has no version check. It honours a binding energy scale, starting from the first row's
// energy, and takes one column of values.
int CInputFilter::ConvertRegionFileDetector(std::string& path)
{
    return ConvertRegionFile(path, 1);
}

// Variant 2 differs from variant 1 in that the second dimension gives the number of value columns,
// and a binding scale starts from "Low Energy=".
int CInputFilter::ConvertRegionFileV131(std::string& path)
{
    return ConvertRegionFile(path, 2);
}

// Shared body of the three "[Info]" layouts; `variant` is 0, 1 or 2 as set by the wrappers above.
// Each region becomes one block: its key lines are read up to "[Data", the counts are checked
// against the remaining text, and then the rows go straight into the block's arrays.
int CInputFilter::ConvertRegionFile(std::string& path, int variant)
{
    const int read = ReadText(path, SIZE_MAX);
    if (read != kConverted)
        return read == kNotThisFormat ? kNotConverted : read;
    qx::CTextCursor in(m_text, m_line_end);
    m_vamas_file = std::make_unique<CVamasFile>();
    CVamasExp& exp = m_vamas_file->GetExperiment();

    // Why the file is refused, with the line where that was found.
    const auto at = [&](std::string_view l) { return static_cast<std::size_t>(l.data() - m_text.data()); };
    const auto refuse = [&](int code, std::size_t offset, const std::string& why) {
        // An offset of m_text.size() is used where the text has run out, so the message then
        // points at the end of the file.
        m_error_text = "line " + std::to_string(LineNumberAt(offset)) + ": " + why;
        return DropVamas(code);
    };
    // A key line whose value does not read: the key not at the start of
    // the line, no number, or one out of range.
    const auto bad_value = [&](std::string_view l, std::string_view key) {
        std::string why;
        if (!qx::StartsWith(l, key))
            why = "does not begin with \"" + std::string(key) + "\"";
        else
            why = qx::BeginsAsNumber(l.substr(key.size())) ? "holds a number out of range" : "does not hold a number";
        return refuse(kNotConverted, at(l), "\"" + qx::Trim(l) + "\" " + why);
    };
    std::string_view line, second;
    int regions = 0;
    if (!in.SkipLines(1) || !in.Line(second))
        return refuse(kNotConverted, m_text.size(), "the file ends before its \"Number of Regions=\" line");
    if (!KeyInteger(second, "Number of Regions=", regions))
        return qx::StartsWith(second, "Number of Regions=")
                   ? bad_value(second, "Number of Regions=")
                   : refuse(kNotConverted, at(second), "the second line is not \"Number of Regions=\"");
    if (variant == 0) {
        std::string_view third;
        int a = 0, b = 0, c = 0;
        // This is the one check of this method that answers kNotThisFormat; its other checks treat
        // the file as this format but damaged. "Version=1.2.20" fails because the third number
        // reads as 20.
        if (!in.Line(third) || qx::Scan(std::string(third).c_str(), "Version=%d.%d.%d", &a, &b, &c) != 3 || a != 1 ||
            b != 2 || c != 2)
        {
            m_error_text = "its third line is not \"Version=1.2.2\"";
            return DropVamas(kNotThisFormat);
        }
        exp.AddCommentLine(std::string(third));
    } else {
        exp.AddCommentLine(std::string(second));
    }
    // Zero regions pass; the loop below then does nothing.
    if (regions < 0 || regions > kMaxRegionBlocks)
        return refuse(kBadValue, at(second), "\"" + qx::Trim(second) + "\" holds a number out of range");
    exp.SetExperimentalVariable("Data Set", kUnitsDimensionless);
    if (!m_vamas_file->SetNumberOfBlocks(regions))
        return NoVamasBlocks(regions);

    const bool detector = variant != 0, v131 = variant == 2;
    // These are declared outside the loop, so a region that leaves out a key takes the value of
    // the region before it, or the default here if none gave one. The name, sample, comments, date
    // and binding flag start afresh for each region.
    double excitation = 0.0, low = 0.0, step = 1.0, step_time = 1.0, pass = 0.0;
    int sweeps = 1, points = 0, variables = v131 ? 0 : 1;
    for (int i = 0; i < regions; ++i) {
        std::string name, sample, comments, date;
        bool binding = false;
        // In this layout each region must give its own "Dimension 1" line; otherwise the check for
        // points below refuses it. In the other two the earlier count carries over.
        if (v131)
            points = 0;
        bool data = false;
        // `data` is tested first so that no line is read after "[Data": the cursor must stay at
        // the first row of values.
        while (!data && in.Line(line)) {
            if (qx::StartsWith(line, "[Data")) {
                data = true;
            } else if (Has(line, "Region Name=")) {
                name = AfterEquals(line);
            } else if (IsInertKey(line)) {
            } else if (Has(line, "Sample=")) {
                sample = AfterEquals(line);
            } else if (Has(line, "Comments=")) {
                // The free text keys are tested ahead of the numeric ones, since Has finds a key
                // anywhere in the line: "Comments=Pass Energy=50" must be kept as a comment and
                // not refused as a bad pass energy.
                comments = AfterEquals(line);
            } else if (Has(line, "Date=")) {
                date = AfterEquals(line);
            } else if (Has(line, "Lens Mode=")) {
            } else if (Has(line, "Excitation Energy=")) {
                if (!KeyNumber(line, "Excitation Energy=", excitation))
                    return bad_value(line, "Excitation Energy=");
            } else if (detector && Has(line, "Energy Scale=Binding")) {
                // If a region has more than one scale line, the last one decides, as the kinetic
                // branch below clears the flag again for variant 2.
                binding = true;
            } else if (v131 && Has(line, "Energy Unit=Kinetic")) {
                binding = false;
            } else if (Has(line, "Low Energy=")) {
                if (!KeyNumber(line, "Low Energy=", low))
                    return bad_value(line, "Low Energy=");
            } else if (Has(line, "High Energy=")) {
                // The high energy must read as a number but isn't kept; the abscissa comes from
                // the low energy and the step.
                double high = 0.0;
                if (!KeyNumber(line, "High Energy=", high))
                    return bad_value(line, "High Energy=");
            } else if (Has(line, "Energy Step=")) {
                if (!KeyNumber(line, "Energy Step=", step))
                    return bad_value(line, "Energy Step=");
            } else if (Has(line, "Step Time=")) {
                // This branch must stay above the one for "Time=", which is part of "Step Time="
                // and would swallow the line.
                if (!KeyNumber(line, "Step Time=", step_time))
                    return bad_value(line, "Step Time=");
                // Divided here and not after the header, because the value carries over: a region
                // without this key would otherwise have it divided a second time.
                step_time /= 1000.0;
            } else if (Has(line, "Time=")) {
            } else if (Has(line, "Number of Sweeps=")) {
                if (!KeyInteger(line, "Number of Sweeps=", sweeps))
                    return bad_value(line, "Number of Sweeps=");
            } else if (Has(line, "Pass Energy=")) {
                if (!KeyNumber(line, "Pass Energy=", pass))
                    return bad_value(line, "Pass Energy=");
            } else if (Has(line, "Dimension") && Has(line, "size=")) {
                int dimension = 0, size = 0;
                if (qx::Scan(std::string(line).c_str(), "Dimension %d size= %d ", &dimension, &size) != 2 || size < 0 ||
                    !qx::ParseIntPrefix(AfterEquals(line), size))
                    return refuse(kNotConverted, at(line),
                                  "\"" + qx::Trim(line) + "\" is not \"Dimension\", a number, \"size=\" and a number");
                if (!v131) {
                    points = size;
                } else if (dimension == 1) {
                    // Dimension 1 sets the columns back to 1, so a count from the region before
                    // doesn't linger. A "Dimension 2" line must therefore come after it to take
                    // effect.
                    points = size;
                    variables = 1;
                } else if (dimension == 2) {
                    variables = size;
                }
                // The scale line: the text up to its '=', then `size` numbers.
                const std::size_t eq = m_text.find('=', in.Position());
                if (eq == std::string::npos)
                    return refuse(kNotConverted, m_text.size(),
                                  "the file ends before the scale of dimension " + std::to_string(dimension));
                in.Seek(eq + 1);
                // The scale's numbers are read only to check that there are as many as the size
                // gives; they aren't stored.
                for (int k = 0; k < size; ++k) {
                    double v = 0.0;
                    if (!in.Number(v))
                        return refuse(kNotConverted, in.Position(),
                                      "the scale of dimension " + std::to_string(dimension) + " holds " +
                                          std::to_string(k) + " of the " + std::to_string(size) +
                                          " numbers its size gives (\"" + qx::Trim(line) + "\")");
                }
                in.SkipRest();
            }
        }
        const std::string region = "region " + std::to_string(i + 1) + (name.empty() ? "" : " (" + name + ")");
        if (!data)
            return refuse(kNotConverted, m_text.size(),
                          "the file ends before the [Data] section of " + region + " of the " +
                              std::to_string(regions) + " its \"Number of Regions=\" gives");
        // Bounded before the label list and arrays are built, as both have an entry for each
        // column.
        if (variables < 0 || variables > kMaxRegionBlocks)
            return refuse(kBadValue, in.Position(), region + " gives " + std::to_string(variables) + " columns");
        // A region without points or variables has nothing to hold; rows
        // the rest of the text cannot hold mean the input ends early.
        if (points < 1 || variables < 1)
            return refuse(kBadValue, in.Position(), region + " gives no points (\"Dimension 1 size=\")");
        // Each row starts with its energy, hence one column more than the variables. The 1LL makes
        // the sum 64-bit.
        if (!Fits(in, points, variables + 1LL))
            return refuse(kNotConverted, in.Position(),
                          region + " gives " + std::to_string(points) + " rows of " + std::to_string(variables) +
                              " values, more than the rest of the file holds");

        m_ordinate_label = "Intensity";
        m_abscissa_label = "Kinetic Energy";
        m_num_points = points;
        m_abscissa_start = low;
        m_abscissa_step = step;
        CVamasBlock* block = m_vamas_file->GetBlock(i);
        std::vector<double*> arrays;
        // All columns of a region go into one block as variables that share a label, unlike the
        // summary file, where each channel has its own block.
        if (block == nullptr ||
            !SetUpVariables(*block, std::vector<std::string>(static_cast<std::size_t>(variables), m_ordinate_label),
                            points, arrays))
            return NoVamasBlocks(regions);
        CBlockFields fields;
        fields.source_energy = excitation;
        fields.collection_time = step_time;
        fields.scans = sweeps;
        fields.set_pass_energy = true;
        fields.pass_energy = pass;
        fields.block_id = fields.species = name;
        fields.sample_id = sample;
        fields.abscissa_start = low;
        fields.abscissa_step = step;
        fields.Apply(*block);
        if (detector) {
            if (!comments.empty())
                block->AddCommentLine(comments);
            if (!date.empty())
                block->AddCommentLine(date);
        }
        double first_row = 0.0;
        // A value that does not read: where the text ends, or what stands there.
        const auto bad_row = [&](int p) {
            // Finds the text to quote in the message: blanks are passed over, then up to 40
            // characters are taken, stopping at a blank or line end.
            std::size_t pos = in.Position();
            while (pos < m_text.size() && (m_text[pos] == ' ' || m_text[pos] == '\t'))
                ++pos;
            std::size_t stop = pos;
            while (stop < m_text.size() && stop - pos < 40 && m_text[stop] != '\n' && m_text[stop] != '\r' &&
                   m_text[stop] != ' ' && m_text[stop] != '\t')
                ++stop;
            const std::string rows = "row " + std::to_string(p + 1) + " of the " + std::to_string(points) + " of " + region;
            if (qx::TrimView(std::string_view(m_text).substr(pos)).empty())
                return refuse(kNotConverted, m_text.size(), "the file ends in " + rows);
            return refuse(kNotConverted, pos, "\"" + m_text.substr(pos, stop - pos) + "\" in " + rows + " is not a number");
        };
        for (int p = 0; p < points; ++p) {
            double x = 0.0;
            if (!in.Number(x))
                return bad_row(p);
            // Of the energy column only this first value is used, for a binding scale in variant
            // 1.
            if (p == 0)
                first_row = x;
            for (int v = 0; v < variables; ++v)
                if (!in.Number(arrays[static_cast<std::size_t>(v)][p]))
                    return bad_row(p);
            if (InUnendedLastLine(in.Position()) && i + 1 == regions && p + 1 == points)
                m_warning_text = UnendedLastLineWarning();
            in.SkipRest();
        }
        if (binding) {
            // Done after the rows because variant 1 needs the first row's energy; it replaces the
            // start that Apply has already set. With an excitation of 1486.6 and a first energy of
            // 285.0 the block starts at 1201.6.
            m_abscissa_start = v131 ? excitation - low : excitation - first_row;
            block->SetAbscissaStart(m_abscissa_start);
        }
    }
    return WriteMemberFile(path);
}

// Converts a file with one header and a "[DATA" section for each block. A nonzero `threeColumns`
// means sections of three columns, one for each sweep; zero means two columns and one section more
// than there are sweeps. The header's fields apply to every block.
int CInputFilter::ConvertSweepFile(std::string& path, int threeColumns)
{
    const int read = ReadText(path, SIZE_MAX);
    if (read != kConverted)
        return read == kNotThisFormat ? kNotConverted : read;
    qx::CTextCursor in(m_text, m_line_end);
    m_vamas_file = std::make_unique<CVamasFile>();
    CVamasExp& exp = m_vamas_file->GetExperiment();
    exp.SetExperimentalVariable(threeColumns ? "No Sweeps" : "Sweep Index", kUnitsDimensionless);

    CBlockFields fields;
    // Defaults from the path, used when the header has no such key. An empty "Region Name=" still
    // replaces them, while an empty sample leaves its default.
    fields.block_id = fields.species = qx::FileNamePart(path);
    fields.sample_id = NameAndFolder(path);
    fields.set_pass_energy = true;
    std::string comments, date;
    int sweeps = 0, points = 0;
    const auto refuse = [this](int code, std::string why) { return Refuse(code, std::move(why)); };
    std::string_view line;
    bool data = false;
    while (!data && in.Line(line)) {
        // Stays true for lines that match no key, so unknown header lines are passed over; only a
        // known key with a bad value ends the conversion.
        bool ok = true;
        if (qx::StartsWith(line, "[DATA")) {
            data = true;
        } else if (Has(line, "Region Name=")) {
            fields.block_id = fields.species = AfterEquals(line);
        } else if (IsInertKey(line)) {
        } else if (Has(line, "Sample=")) {
            const std::string sample = qx::TrimLeft(AfterEquals(line));
            if (!sample.empty())
                fields.sample_id = sample;
        } else if (Has(line, "Comments=")) {
            comments = AfterEquals(line);
        } else if (Has(line, "Date=")) {
            date = AfterEquals(line);
        } else if (Has(line, "Lens Mode=")) {
        } else if (Has(line, "Excitation Energy=")) {
            ok = KeyNumber(line, "Excitation Energy=", fields.source_energy);
        } else if (Has(line, "Low Energy (eV)=")) {
            ok = KeyNumber(line, "Low Energy (eV)=", fields.abscissa_start);
        } else if (Has(line, "High Energy (eV)=")) {
            double high = 0.0;
            ok = KeyNumber(line, "High Energy (eV)=", high);
        } else if (Has(line, "Energy Step (eV)=")) {
            ok = KeyNumber(line, "Energy Step (eV)=", fields.abscissa_step);
        } else if (Has(line, "Dwell Time (ms)")) {
            // The test above leaves out the '=', so a line such as "Dwell Time (ms) = 100" is
            // refused here and not ignored.
            ok = KeyNumber(line, "Dwell Time (ms)=", fields.collection_time);
            fields.collection_time /= 1000.0;
        } else if (Has(line, "Time=")) {
        } else if (Has(line, "Number of Sweeps=")) {
            ok = KeyInteger(line, "Number of Sweeps=", sweeps);
        } else if (Has(line, "Pass Energy (eV)=")) {
            ok = KeyNumber(line, "Pass Energy (eV)=", fields.pass_energy);
        } else if (Has(line, "Number of Data Points=")) {
            ok = KeyInteger(line, "Number of Data Points=", points);
        }
        if (!ok)
            return refuse(kNotConverted,
                          "line " + std::to_string(LineNumberAt(static_cast<std::size_t>(line.data() - m_text.data()))) +
                              ": \"" + qx::Trim(line) + "\" is not its key at the start of the line and a number");
    }
    if (!data)
        return refuse(kNotConverted, "no \"[DATA\" line begins its values");
    // The count starts at 0, so a header without the key is refused here too. The number of points
    // is guarded the same way below.
    if (sweeps < 1 || sweeps > kMaxSweeps)
        return refuse(kNotConverted, "its \"Number of Sweeps=\" gives " + std::to_string(sweeps) + "; 1 to " +
                                         std::to_string(kMaxSweeps) + " convert");
    // With 5 sweeps there are 5 blocks for three columns and 6 for two, the extra one being block
    // 0.
    const int blocks = threeColumns ? sweeps : sweeps + 1;
    const int columns = threeColumns ? 3 : 2;
    if (points < 1)
        return refuse(kBadValue, "its \"Number of Data Points=\" gives " + std::to_string(points));
    // The cast makes the product 64-bit: 1000000 points in 10001 blocks are already beyond an int.
    if (!Fits(in, static_cast<long long>(points) * blocks, columns))
        return refuse(kNotConverted, "its " + std::to_string(blocks) + " blocks of " + std::to_string(points) +
                                         " points are more values than the rest of the file holds");
    if (!m_vamas_file->SetNumberOfBlocks(blocks))
        return NoVamasBlocks(blocks);
    m_ordinate_label = "Intensity";
    m_abscissa_label = fields.abscissa_label;
    m_num_points = points;
    m_abscissa_start = fields.abscissa_start;
    m_abscissa_step = fields.abscissa_step;
    for (int i = 0; i < blocks; ++i) {
        // The header loop has already consumed the first "[DATA" line; searching for it again for
        // block 0 would jump to the second section and lose the first.
        if (i > 0 && !in.FindLineStarting("[DATA", line))
            return refuse(kNotConverted, "the file ends before the \"[DATA\" line of block " + std::to_string(i + 1) +
                                             " of " + std::to_string(blocks));
        CVamasBlock* block = m_vamas_file->GetBlock(i);
        std::vector<double*> arrays;
        if (block == nullptr || !SetUpVariables(*block, {m_ordinate_label}, points, arrays))
            return NoVamasBlocks(blocks);
        block->SetNumberOfExperimentalVariables(1);
        // Three-column blocks are numbered 1 to `sweeps`; two-column ones start at 0.
        block->SetExperimentalVariableValueAt(0, threeColumns ? i + 1 : i);
        // With 5 sweeps, three-column blocks get 1, 2, 3, 4 and 5 scans, while two-column ones get
        // 5 for block 0 and 1 for each of the others.
        fields.scans = threeColumns ? i + 1 : (i == 0 ? sweeps : 1);
        fields.Apply(*block);
        if (!comments.empty())
            block->AddCommentLine(comments);
        if (!date.empty())
            block->AddCommentLine(date);
        for (int p = 0; p < points; ++p) {
            double unused = 0.0;
            // The order of the operands picks the column: the first is dropped, the second too if
            // there are three, and the last one is stored.
            if (!in.Number(unused) || (threeColumns && !in.Number(unused)) || !in.Number(arrays[0][p])) {
                const std::size_t bad = m_text.find_first_not_of(" \t\r\n", in.Position());
                const std::string what = "point " + std::to_string(p + 1) + " of block " + std::to_string(i + 1);
                if (bad == std::string::npos)
                    return refuse(kNotConverted, "the file ends inside the values, at " + what);
                return refuse(kNotConverted, "line " + std::to_string(LineNumberAt(bad)) + ": " + what + " is not " +
                                                 std::to_string(columns) + " numbers");
            }
            if (i + 1 == blocks && p + 1 == points && InUnendedLastLine(in.Position()))
                m_warning_text = UnendedLastLineWarning();
            in.SkipRest();
        }
    }
    return WriteMemberFile(path);
}
