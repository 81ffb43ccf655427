// CInputFilter: kinetic and binding energy column tables, tab-separated
// region exports and image-stack index files.
#include "convert/InputFilter.h"

#include "convert/BlockFields.h"
#include "convert/ConvertPaths.h"
#include "convert/TextCursor.h"
#include "convert/TextLines.h"
#include "formats/standard/BinaryFile.h"
#include "platform/StringUtil.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

using qx::Has;

namespace {

// Checked before any block is set up, as each region becomes one VAMAS block.
constexpr int kMaxRegions = 10000;

// Numbers at the start of a line (blank-separated): how many of `count` read.
int ReadNumbers(std::string_view line, int count, double* values)
{
    std::size_t pos = 0;
    int n = 0;
    // Stops at the first field that is not a number, so "284.5 12 x 7" with a count of 4 gives 2.
    // The values are complete only when the result equals `count`.
    while (n < count && qx::ScanNumber(line, pos, values[n]))
        ++n;
    return n;
}

}  // namespace

// The dataset form has four heading lines, then rows of four numbers; dwell time and sweeps come
// from the heading.
int CInputFilter::ConvertDatasetTable(std::string& path)
{
    return ConvertEnergyColumns(path, true);
}

// This form has two heading lines, then rows of five numbers; the collection time is worked out
// from the first row.
int CInputFilter::ConvertFiveColumnTable(std::string& path)
{
    return ConvertEnergyColumns(path, false);
}

// Goes over the rows twice: the first pass counts them and takes the energy scale, the second
// fills the arrays once the single block has been sized to that count. Both passes need the same
// column count, or they would disagree on where the table ends.
int CInputFilter::ConvertEnergyColumns(std::string& path, bool dataset)
{
    const int read = ReadText(path, SIZE_MAX);
    if (read != kConverted)
        return read;
    qx::CTextCursor in(m_text, m_line_end);
    // The file name serves as both identifiers until the heading supplies better ones.
    m_block_id = m_sample_id = qx::FileNamePart(path);
    const auto refuse = [this](int code, std::string why) { return Refuse(code, std::move(why)); };
    std::string_view line;
    if (dataset) {
        // The heading is read by position: each of these three reads uses up its line whether or
        // not the expected words are on it, so a missing title does not shift the lines after it.
        if (in.Line(line) && Has(line, "Dataset")) {
            // Eight characters are "Dataset" and the one separator after it, which assumes that
            // the word begins the line.
            m_block_id = line.size() > 8 ? qx::Trim(line.substr(8)) : std::string();
            const std::size_t colon = line.rfind(':');
            if (colon != std::string_view::npos) {
                const std::string after(line.substr(colon + 1));
                double a = 0.0, b = 0.0;
                const int got = qx::Scan(after.c_str(), " %lg ( %lg )", &a, &b);
                if (got < 1)
                    return refuse(kBadValue, "line 1: \"Dataset\" gives no number after its last colon");
                const std::size_t open = line.find('('), close = line.rfind(')');
                // Two numbers after the colon, as in "Dataset x: 12 (3)", leave the sample
                // identifier alone. Only text in the brackets gives a count of 1 and is taken as
                // the sample: "Dataset x: 12 (foil)" yields "foil".
                if (got == 1 && open != std::string_view::npos && open > 0 && close != std::string_view::npos &&
                    close > open) {
                    const std::string sample = qx::TrimLeft(line.substr(open + 1, close - open - 1));
                    if (!sample.empty())
                        m_sample_id = sample;
                }
            }
        }
        if (in.Line(line) && Has(line, "Dwell Time (s)") &&
            qx::Scan(std::string(line).c_str(), "Dwell Time (s) %lg", &m_collection_time) != 1)
            return refuse(kBadValue, "line 2: \"Dwell Time (s)\" does not read as a number");
        if (in.Line(line) && Has(line, "Number of sweeps")) {
            double sweeps = 0.0;
            if (qx::Scan(std::string(line).c_str(), "Number of sweeps %lg", &sweeps) != 1)
                return refuse(kBadValue, "line 3: \"Number of sweeps\" does not read as a number");
            // Clamped first because converting a double beyond the range of int is undefined; 2e9
            // still fits in 32 bits.
            m_num_scans = static_cast<int>(std::clamp(sweeps, -2e9, 2e9));
        }
        in.SkipLines(1);
    } else {
        in.SkipLines(2);
    }
    const int columns = dataset ? 4 : 5;
    double values[5] = {};
    std::size_t first = 0;
    // Passes over further heading lines until one holds a full row. `first` is taken before each
    // read, so it ends up at the start of that row and both passes can begin there.
    for (;;) {
        first = in.Position();
        if (!in.Line(line))
            return refuse(kNotConverted, "no line of it holds " + std::to_string(columns) + " numbers");
        if (ReadNumbers(line, columns, values) == columns)
            break;
    }
    // Kinetic plus binding energy gives the excitation energy, from the first row alone: 1000.0 +
    // 486.6 = 1486.6.
    m_settings.FilterExcitationEnergy = values[0] + values[1];
    // The third column over the fourth, again from the first row: 500 / 50 gives 10. The threshold
    // avoids dividing by zero and falls back to 1.
    if (!dataset)
        m_collection_time = values[3] > 1e-200 ? values[2] / values[3] : 1.0;
    m_abscissa_start = values[0];
    m_abscissa_step = 0.0;
    int points = 0;
    in.Seek(first);
    // The table ends at the first line without a full row; whatever follows is ignored. The step
    // is the difference of the first two energies, so 1000.0 and 1000.5 give 0.5, and a single row
    // leaves it at 0. Later rows are not compared with it.
    while (in.Line(line) && ReadNumbers(line, columns, values) == columns) {
        if (points == 1)
            m_abscissa_step = values[0] - m_abscissa_start;
        ++points;
    }
    m_num_points = points;
    // Back to the first row, since the counting pass has moved beyond the table.
    in.Seek(first);

    m_vamas_file = std::make_unique<CVamasFile>();
    m_vamas_file->GetExperiment().SetExperimentalVariable("Data Set", kUnitsDimensionless);
    if (m_ordinate_label.empty())
        m_ordinate_label = "Intensity";
    std::vector<double*> arrays;
    CVamasBlock* block = m_vamas_file->SetNumberOfBlocks(1) ? m_vamas_file->GetBlock(0) : nullptr;
    if (block == nullptr || !SetUpVariables(*block, {m_ordinate_label, "Transmission"}, points, arrays))
        return NoVamasBlocks(1);
    if (dataset) {
        block->SetNumberOfExperimentalVariables(1);
        block->SetExperimentalVariableValueAt(0, 0.0);
    }
    CBlockFields fields;
    fields.source_label = m_settings.FilterSourceLabel;
    fields.source_energy = m_settings.FilterExcitationEnergy;
    fields.abscissa_label = m_abscissa_label;
    fields.abscissa_units = kUnitsDimensionless;
    fields.collection_time = m_collection_time;
    fields.scans = dataset ? m_num_scans : 1;
    fields.block_id = fields.species = m_block_id;
    fields.sample_id = m_sample_id;
    fields.abscissa_start = m_abscissa_start;
    fields.abscissa_step = m_abscissa_step;
    fields.Apply(*block);
    // Dataset intensities are multiplied by dwell time and sweeps: a value of 200 with 0.5 s and 4
    // sweeps is stored as 400. The five-column form is stored as read.
    const double factor = dataset ? m_collection_time * m_num_scans : 1.0;
    for (int p = 0; p < points && in.Line(line); ++p) {
        // The count needs no check here, because the first pass accepted these same lines.
        ReadNumbers(line, columns, values);
        arrays[0][p] = values[2] * factor;
        arrays[1][p] = dataset ? values[3] : values[4];
        // `line` is a view into m_text, so the pointer difference is its offset there. Only the
        // last row can be the unended line.
        if (p + 1 == points && InUnendedLastLine(static_cast<std::size_t>(line.data() - m_text.data())))
            m_warning_text = UnendedLastLineWarning();
    }
    return WriteMemberFile(path);
}

// Goes through the text twice: the first pass finds how many data lines each region has, as a
// block must be sized before it is filled and the reversed order needs the length too; the second
// reads headers and values.
int CInputFilter::ConvertRegionTable(std::string& path)
{
    const int read = ReadText(path, SIZE_MAX);
    if (read != kConverted)
        return read;
    qx::CTextCursor in(m_text, m_line_end);
    auto is_title = [](std::string_view l) { return Has(l, "Region") && Has(l, "CAE") && Has(l, "CRR"); };

    // First pass: the regions and the number of data lines of each.
    std::vector<int> lengths;
    int regions = 0, current = 0;
    std::string_view line;
    while (in.Line(line)) {
        // A title is followed by four more header lines, which must not be counted as data. The
        // second pass takes the same four as one line of values and three skipped.
        if (is_title(line)) {
            ++regions;
            // A region without data adds no length, while lines before the first title add one too
            // many; comparing the two counts below catches either case.
            if (current > 0)
                lengths.push_back(current);
            current = 0;
            if (!in.SkipLines(4))
                break;
        } else {
            ++current;
        }
    }
    if (current > 0)
        lengths.push_back(current);
    const auto refuse = [this](int code, std::string why) { return Refuse(code, std::move(why)); };
    if (regions < 1)
        return refuse(kNotConverted, "no line names its columns (\"Region\", \"CAE\" and \"CRR\")");
    if (regions > kMaxRegions)
        return refuse(kNotConverted, "it holds " + std::to_string(regions) + " regions, more than the " +
                                         std::to_string(kMaxRegions) + " it can convert");
    if (regions != static_cast<int>(lengths.size()))
        return refuse(kNotConverted, "it names " + std::to_string(regions) + " regions, but " +
                                         std::to_string(lengths.size()) +
                                         " runs of data lines (a region without data, or lines before the first)");
    in.Seek(0);

    m_vamas_file = std::make_unique<CVamasFile>();
    m_vamas_file->GetExperiment().SetExperimentalVariable("Data Set", kUnitsDimensionless);
    if (!m_vamas_file->SetNumberOfBlocks(regions))
        return NoVamasBlocks(regions);
    // The anode is looked for in the whole path, folders included, ignoring case and spaces, so
    // "Anode Mg" also selects 1253.6 eV. Otherwise the Al energy of 1486.6 eV is used.
    std::string lower = qx::ToLower(path);
    lower.erase(std::remove(lower.begin(), lower.end(), ' '), lower.end());
    const double e = Has(lower, "anodemg") ? 1253.6 : 1486.6;
    m_settings.FilterExcitationEnergy = e;

    // These live outside the loop, so a field that a region's line does not reach keeps the value
    // of the region before.
    double start = 0.0, end = 0.0, step = 1.0, dwell = 1.0, pass = 1.0;
    int mode = 0, scans = 1;
    bool divide = false;
    CBlockFields fields;
    fields.source_energy = e;
    fields.source_label = std::fabs(e - 1486.6) < 2.0 ? "Al" : "Mg";
    fields.abscissa_units = kUnitsDimensionless;
    fields.set_pass_energy = true;
    fields.sample_id = qx::FileNamePart(path);
    for (int k = 0; k < regions; ++k) {
        std::string_view values;
        // One line that is not a title may stand before it, such as a blank line left by the
        // previous region's data loop.
        if (!in.Line(line) || (!Has(line, "Region") && !in.Line(line)) || !in.Line(values) || !in.SkipLines(3))
            return refuse(kNotConverted, "the file ends inside the header of region " + std::to_string(k + 1) + " of " +
                                             std::to_string(regions));
        const std::string where = "line " +
                                  std::to_string(LineNumberAt(static_cast<std::size_t>(values.data() - m_text.data()))) +
                                  ": ";
        // Fields 1..16: each taken while the line begins with a non-empty field and its tab.
        std::string rest(values);
        // Each field is cut off the front of `rest`, so that what remains afterwards begins with
        // the number of scans. When all sixteen are present, that is field 17.
        for (int f = 1; f <= 16; ++f) {
            const std::size_t tab = rest.find('\t');
            if (tab == std::string::npos || tab == 0)
                break;
            const std::string field = rest.substr(0, tab);
            rest.erase(0, tab + 1);
            double v = 0.0;
            const bool numeric = f == 4 || f == 5 || f == 6 || f == 8 || f == 10;
            // Only the fields used as numbers are checked; a text in one of them refuses the file
            // instead of leaving a zero behind.
            if (numeric && qx::Scan(field.c_str(), " %lg ", &v) != 1)
                return refuse(kNotConverted, where + "field " + std::to_string(f) + " of region " +
                                                 std::to_string(k + 1) + " (\"" + field + "\") is not a number");
            switch (f) {
            case 4: start = v; break;
            case 5: end = v; break;
            case 6: step = v; break;
            case 8: dwell = v; break;
            case 9: mode = Has(field, "CRR") || Has(field, "crr") ? 1 : 0; break;
            case 10: pass = v; break;
            case 11: m_comment = "Mag: " + qx::Trim(field); break;
            case 12: divide = Has(qx::ToLower(field), "true"); break;
            case 13: m_block_id = qx::Trim(field); break;
            default: break;
            }
        }
        (void)end;
        if (qx::Scan(rest.c_str(), " %d ", &scans) != 1)
            return refuse(kNotConverted,
                          where + "region " + std::to_string(k + 1) + " gives no number of scans after its fields");
        m_collection_time = dwell;
        m_num_scans = scans;

        const int n = lengths[static_cast<std::size_t>(k)];
        // The start is subtracted from the source energy, and the block is kept in rising kinetic
        // energy. With e = 1486.6, start 280, step 0.1 and 101 lines, the abscissa starts at
        // 1486.6 - 290 = 1196.6, and the first line goes to index 100, which is 1206.6 = 1486.6 -
        // 280. A negative step already rises in kinetic energy, so its order is kept and only its
        // sign changes.
        const bool reversed = step >= 0.0;
        fields.abscissa_start = reversed ? e - (start + (n - 1) * step) : e - start;
        fields.abscissa_step = reversed ? step : -step;
        m_ordinate_label = "Intensity";
        m_abscissa_label = "Kinetic Energy";
        CVamasBlock* block = m_vamas_file->GetBlock(k);
        std::vector<double*> arrays;
        if (block == nullptr || !SetUpVariables(*block, {"Intensity", "Transmission"}, n, arrays))
            return NoVamasBlocks(regions);
        fields.abscissa_label = m_abscissa_label;
        fields.collection_time = dwell;
        fields.scans = scans;
        fields.pass_energy = pass;
        fields.block_id = fields.species = m_block_id;
        fields.Apply(*block);
        block->SetAnalyserMode(mode);
        block->AddCommentLine(m_comment);
        // The export gives no transmission here, so a neutral 1 is stored for each point.
        std::fill(arrays[1], arrays[1] + n, 1.0);
        for (int i = 0; i < n; ++i) {
            const std::size_t at = in.Position();
            double xy[2] = {};
            if (!in.Line(line) || ReadNumbers(line, 2, xy) < 2) {
                // Returns to the start of the unreadable line, so that the header read of the next
                // region sees it instead of losing a title.
                in.Seek(at);
                break;
            }
            // The index must mirror the choice of abscissa start above, or the spectrum would be
            // stored back to front.
            arrays[0][reversed ? n - 1 - i : i] = divide ? xy[1] / 10.0 : xy[1];
            if (InUnendedLastLine(static_cast<std::size_t>(line.data() - m_text.data())))
                m_warning_text = UnendedLastLineWarning();
        }
    }
    return WriteMemberFile(path);
}

// Turns a list of image numbers and energies into one VAMAS mapping file, with one block per image
// and the energy as its experimental variable. The whole list is read before the first image is
// opened, so a bad line is reported without loading any.
int CInputFilter::ConvertImageStackList(std::string& path)
{
    const int read = ReadText(path, SIZE_MAX);
    if (read != kConverted)
        return read;
    qx::CTextCursor in(m_text, m_line_end);
    std::string_view line;
    std::size_t first = 0;
    // Skips heading lines until one begins with two numbers; `first` keeps the start of that line
    // for the two passes below.
    for (;;) {
        first = in.Position();
        if (!in.Line(line)) {
            m_error_text = "no line of it reads as an image number and an energy";
            return kNotConverted;
        }
        double a = 0.0, b = 0.0;
        if (qx::ScanPair(line, 0, a, b) == 2)
            break;
    }
    in.Seek(first);
    int images = 0;
    // One leading number is enough to be counted. A line that lacks its energy is therefore
    // refused by number in the next pass instead of quietly ending the list.
    while (in.Line(line)) {
        std::size_t pos = 0;
        double v = 0.0;
        if (!qx::ScanNumber(line, pos, v))
            break;
        ++images;
    }
    in.Seek(first);
    // The images are named after the path up to its last "_", which may
    // stand in a folder's name.
    const std::size_t underscore = path.rfind('_');
    // An underscore at position 0 would leave an empty prefix, so it is refused like a missing
    // one.
    if (images < 1 || underscore == std::string::npos || underscore == 0) {
        m_error_text = "its path has no \"_\" before which the images are named";
        return kBadValue;
    }
    const std::string prefix = path.substr(0, underscore);
    const std::string sample = qx::FileNamePart(prefix);

    std::vector<std::string> files;
    std::vector<double> energies;
    for (int j = 0; j < images; ++j) {
        int number = 0;
        double energy = 0.0;
        if (!in.Line(line) || qx::Scan(std::string(line).c_str(), " %d %lg ", &number, &energy) != 2 || number < 0) {
            m_error_text = "line " + std::to_string(LineNumberAt(static_cast<std::size_t>(line.data() - m_text.data()))) +
                           " is not an image number and an energy";
            return kNotConverted;
        }
        // At least three digits, padded with zeros: for "stack/C1s_list.txt" number 7 gives
        // "stack/C1s_007.tif", and 1234 gives "_1234".
        files.push_back(prefix + qx::Format("_%.3d", number) + ".tif");
        energies.push_back(energy);
        if (j + 1 == images && InUnendedLastLine(static_cast<std::size_t>(line.data() - m_text.data())))
            m_warning_text = UnendedLastLineWarning();
    }
    CVamasExp header;
    header.SetExperimentMode(kModeMAPSV);
    header.SetScanMode(kScanMapping);
    header.SetExperimentalVariable("Energy", kUnitsEV);
    header.AddCommentLine("Conversion string = " + path);
    std::vector<CVamasBlock> blocks(static_cast<std::size_t>(images));
    CBinaryFile reader(m_reporter);
    for (int j = 0; j < images; ++j) {
        std::error_code ec;
        // With an error code the test does not throw on a file system error; it returns false, and
        // the image is reported as not there.
        if (!std::filesystem::is_regular_file(files[static_cast<std::size_t>(j)], ec)) {
            m_error_text = "the image " + files[static_cast<std::size_t>(j)] + ", number " + std::to_string(j + 1) +
                           " of its list, is not there";
            return kNotConverted;
        }
        if (!reader.AddImageBlocks(header, blocks, j, files, 1)) {
            m_error_text = "the image " + files[static_cast<std::size_t>(j)] + " could not be read";
            return kNotConverted;
        }
        CVamasBlock& block = blocks[static_cast<std::size_t>(j)];
        block.SetNumberOfExperimentalVariables(1);
        block.SetExperimentalVariableValueAt(0, energies[static_cast<std::size_t>(j)]);
        block.SetSampleIdentifier(sample);
    }
    std::string output = path;
    const std::size_t txt = qx::ToLower(output).rfind(".txt");
    // Cuts only inside the file name, not at a ".txt" in a folder's name, and the strict
    // comparison keeps a file called just ".txt" from losing its whole name. "C1s_list.TXT"
    // becomes "C1s_list.vms".
    if (txt != std::string::npos && txt > qx::NameStart(output))
        output.resize(txt);
    output = qx::TrimRight(output) + ".vms";
    if (!CVamasExp::WriteFile(output, header, images, blocks, -1)) {
        m_error_text = "its VAMAS file " + output + " could not be written";
        return kNotConverted;
    }
    // The caller's path changes to the output only after the file has been written.
    path = output;
    return kConverted;
}
