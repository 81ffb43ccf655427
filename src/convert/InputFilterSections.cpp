// CInputFilter: sectioned KEY/VALUE spectra, EasyView mass-scan tables and
// Eclipse standard data transfer text.
#include "convert/InputFilter.h"

#include "convert/BlockFields.h"
#include "convert/ConvertPaths.h"
#include "convert/TextCursor.h"
#include "convert/TextLines.h"
#include "elements/ElementLib.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using qx::Has;

namespace {

constexpr int kMaxSectionRegions = 30000;
constexpr int kMaxScanRows = 30000;
constexpr int kMaxDataSets = 5000;
// Limits the channel count an EasyView header may give before the list of masses is allocated.
constexpr std::size_t kMaxEasyViewLine = 65535;

// The value of a keyword line: the text after its first comma, trimmed.
std::string CommaValue(std::string_view line)
{
    // Later commas stay in the value: "Element,C1s," gives "C1s,". A line without a comma gives an
    // empty string, from which no number reads.
    const std::size_t comma = line.find(',');
    return comma == std::string_view::npos ? std::string() : qx::Trim(line.substr(comma + 1));
}

// The text after the line's first colon, untrimmed.
std::string ColonValue(std::string_view line)
{
    const std::size_t colon = line.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(line.substr(colon + 1));
}

// "dd/mm/yyyy hh:mm:ss" in double quotes at the start of the text.
bool ReadTimeStamp(std::string_view text, double& minutes)
{
    int day = 0, month = 0, year = 0, h = 0, m = 0, s = 0;
    // All six numbers have to read, or minutes is left untouched. The closing quote does not count
    // towards the six, so its absence goes unnoticed.
    if (qx::Scan(std::string(text).c_str(), "\"%d/%d/%d %d:%d:%d\"", &day, &month, &year, &h, &m, &s) != 6)
        return false;
    minutes = CInputFilter::TimeStampToMinutes(h, m, s, day, month, year);
    return true;
}

// Splits a line at its tabs and keeps empty fields, so a field's index is its column: "a", two
// tabs and "b" give "a", "" and "b". There is at least one field, even for an empty line. The
// fields are views into the line's text and hold no copy.
std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> out;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return out;
        start = tab + 1;
    }
}

}  // namespace

// Reads the whole header first and collects the settings of the regions in parallel lists, where
// index k stands for region k. The lists are checked against the number of regions before a block
// is made. Then the "Intensity," lines are matched to the regions by their order, and each becomes
// one block.
int CInputFilter::ConvertSectionFile(std::string& path)
{
    const int read = ReadText(path, SIZE_MAX);
    if (read != kConverted)
        return read;
    // These hold unless an "XraySource," line that reads replaces them both.
    m_settings.FilterExcitationEnergy = 1486.6;
    m_settings.FilterSourceLabel = "Al";
    qx::CTextCursor in(m_text, m_line_end);

    std::vector<std::string> header, elements;
    std::vector<double> passes, times, steps, lowers, uppers;
    std::vector<int> counts;
    int regions = 0;
    std::string_view line;
    // The values lines follow the "SECTION, Data" line: a header line that
    // names "Intensity," is no region's values.
    std::size_t data_start = 0;
    while (in.Line(line)) {
        // Kept for the experiment's comment. The line that ends the header is stored too and left
        // out again when the comments are written.
        header.emplace_back(line);
        const std::string value = CommaValue(line);
        double v = 0.0;
        int n = 0;
        if (Has(line, "SECTION, Data")) {
            data_start = in.Position();
            break;
        }
        if (Has(line, "SECTION, SpectralRegion Scalars")) {
            // The line counts as a region if something follows "Scalars"; the 7 is the length of
            // that word.
            if (!qx::Trim(line.substr(line.find("Scalars") + 7)).empty())
                ++regions;
        } else if (Has(line, "XraySource,")) {
            char a = 0, b = 0;
            // Two letters and a number: from "XraySource, Al 1486.6" come 'A', 'l' and 1486.6.
            // Unless all three read, the label and the energy both keep their earlier values, so
            // they cannot come from different sources.
            if (qx::Scan(value.c_str(), "%c%c %lg ", &a, &b, &v) == 3) {
                m_settings.FilterSourceLabel = std::string{a, b};
                m_settings.FilterExcitationEnergy = v;
            }
        } else if (Has(line, "Element,")) {
            std::string text = value;
            qx::ReplaceAll(text, ",", "");
            elements.push_back(qx::Trim(text));
        } else if (Has(line, "PassEnergy,")) {
            // A value that does not read is not added. The list then comes out short and the
            // counts below refuse the file, instead of later regions silently taking their
            // neighbour's value. The other number lists work the same way.
            if (qx::Scan(value.c_str(), " %lg ", &v) == 1)
                passes.push_back(v);
        } else if (Has(line, "AcqTime,")) {
            if (qx::Scan(value.c_str(), " %lg ", &v) == 1)
                times.push_back(v);
        } else if (Has(line, "EVPerStep,")) {
            if (qx::Scan(value.c_str(), " %lg ", &v) == 1)
                steps.push_back(v);
        } else if (Has(line, "AcqLower,")) {
            if (qx::Scan(value.c_str(), " %lg ", &v) == 1)
                lowers.push_back(v);
        } else if (Has(line, "AcqUpper,")) {
            if (qx::Scan(value.c_str(), " %lg ", &v) == 1)
                uppers.push_back(v);
        } else if (Has(line, "NoDataPts,")) {
            if (qx::Scan(value.c_str(), " %d ", &n) == 1)
                counts.push_back(n);
        }
    }
    const std::size_t r = static_cast<std::size_t>(regions);
    const auto refuse = [this](std::string why) { return Refuse(kNotConverted, std::move(why)); };
    if (regions < 1)
        return refuse("no \"SECTION, SpectralRegion Scalars\" line names a region");
    if (regions > kMaxSectionRegions)
        return refuse("it holds " + std::to_string(regions) + " regions, more than the " +
                      std::to_string(kMaxSectionRegions) + " it can convert");
    const struct {
        const char* key;
        std::size_t given;
    } lists[] = {{"NoDataPts,", counts.size()}, {"AcqUpper,", uppers.size()}, {"AcqLower,", lowers.size()},
                 {"EVPerStep,", steps.size()},  {"Element,", elements.size()}, {"AcqTime,", times.size()}};
    // These lists must match the number of regions exactly, as they are indexed by region further
    // down and one value too many or too few would shift the rest.
    for (const auto& list : lists) {
        if (list.given != r)
            return refuse("its header names " + std::to_string(regions) + " regions but gives " +
                          std::to_string(list.given) + " \"" + list.key + "\" values that read");
    }
    // Pass energies may be more than the regions; the first r of them are used.
    if (passes.size() < r)
        return refuse("its header names " + std::to_string(regions) + " regions but gives " +
                      std::to_string(passes.size()) + " \"PassEnergy,\" values that read");
    long long total = 0;
    for (std::size_t k = 0; k < r; ++k) {
        // With no count below 1, the sum can serve as an upper limit and no block is set up with
        // zero points.
        if (counts[k] < 1)
            return refuse("region " + std::to_string(k + 1) + " gives " + std::to_string(counts[k]) +
                          " points (\"NoDataPts,\")");
        total += counts[k];
    }
    // Each value takes at least two characters of the text.
    if (total > static_cast<long long>(m_text.size() / 2) + 1)
        return refuse("its regions give " + std::to_string(total) + " points, more than the file holds");

    m_vamas_file = std::make_unique<CVamasFile>();
    CVamasExp& exp = m_vamas_file->GetExperiment();
    exp.SetExperimentalVariable("Channel", kUnitsDimensionless);
    exp.AddExperimentalVariable("Scan", kUnitsDimensionless);
    // Leaves out the last stored line, the one at which the header loop stopped.
    for (std::size_t i = 0; i + 1 < header.size(); ++i)
        exp.AddCommentLine(header[i]);
    if (!m_vamas_file->SetNumberOfBlocks(regions))
        return NoVamasBlocks(regions);
    m_collection_time = 1.0;
    m_num_scans = 1;
    m_comment.clear();

    const double e = m_settings.FilterExcitationEnergy;
    // Starts at the first line after the "SECTION, Data" line.
    in.Seek(data_start);
    for (int j = 0; j < regions; ++j) {
        const std::size_t k = static_cast<std::size_t>(j);
        // Lines between two values lines are passed over, so the j-th "Intensity," line belongs to
        // the j-th region of the header.
        bool found = false;
        while (!found && in.Line(line))
            found = Has(line, "Intensity,");
        // Every region needs its values line.
        if (!found) {
            m_error_text = "the file ends before the values line (\"Intensity,\") of region " + std::to_string(j + 1) +
                           " of " + std::to_string(regions);
            return DropVamas(kNotConverted);
        }
        const int points = counts[k];
        CVamasBlock* block = m_vamas_file->GetBlock(j);
        std::vector<double*> arrays;
        m_ordinate_label = "Intensity";
        // Two variables per block: the intensities go to arrays[0], and arrays[1] holds a
        // transmission of 1 throughout.
        if (block == nullptr || !SetUpVariables(*block, {m_ordinate_label, "Transmission"}, points, arrays))
            return NoVamasBlocks(regions);
        block->SetNumberOfExperimentalVariables(2);
        block->SetExperimentalVariableValueAt(0, 1.0);
        block->SetExperimentalVariableValueAt(1, 2.0);
        const std::string& element = elements[k];
        // An element text with "XRF" in it changes three things for the region: its acquisition
        // time is taken as 1, its axis starts from the lower limit, and its step is negative.
        const bool xrf = Has(element, "XRF");
        double dwell = xrf ? 1.0 : times[k];
        int scans = 1;
        double factor = dwell * scans;
        // A time of zero or below would wipe out or negate the intensities. Time, scans and factor
        // then all become 1, and the values pass through unscaled.
        if (factor < 1e-200)
            factor = dwell = scans = 1;
        // Index 9 is the comma of "Intensity," when the line begins with that word. The increment
        // before each scan steps over one separator: in "Intensity,12,7" the first value is read
        // at 10, which leaves pos on the comma at 12, and the second is read at 13.
        std::size_t pos = 9;
        for (int p = 0; p < points; ++p) {
            double v = 0.0;
            if (pos >= line.size() || !qx::ScanNumber(line, ++pos, v)) {
                m_error_text = "the values line of region " + std::to_string(j + 1) + " holds " + std::to_string(p) +
                               " values that read, fewer than its " + std::to_string(points) + " points";
                return DropVamas(kNotConverted);
            }
            // The value is multiplied by the acquisition time, so 500 with a time of 0.2 is stored
            // as 100. The block gets the same time as its collection time, which allows the
            // division to be undone or repeated later.
            arrays[0][p] = v * factor;
            arrays[1][p] = 1.0;
        }
        CBlockFields fields;
        fields.collection_time = dwell;
        fields.scans = scans;
        fields.source_label = m_settings.FilterSourceLabel;
        fields.source_energy = e;
        fields.set_pass_energy = true;
        fields.pass_energy = passes[k];
        std::string symbol, transition;
        // If the element text splits into a symbol and a transition, say "C" and "1s", region 1 is
        // identified as "C 1s 1". Otherwise the whole text serves as the species. The region
        // number keeps identifiers apart when an element occurs twice.
        if (CElementLib::SplitLineName(element, symbol, transition) >= 1) {
            fields.species = symbol;
            fields.transition = transition;
            fields.block_id = symbol + " " + transition + " " + std::to_string(j + 1);
        } else {
            fields.species = element;
            fields.block_id = element + " " + std::to_string(j + 1);
        }
        fields.sample_id = m_sample_id;
        // The limits are subtracted from the source energy to give a kinetic energy. With 1486.6
        // and an upper limit of 300 the axis starts at 1186.6 and rises. An XRF region starts from
        // its lower limit, the high end of the kinetic scale, and falls. The sign written in the
        // file does not matter, as fabs removes it.
        m_abscissa_start = xrf ? e - lowers[k] : e - uppers[k];
        m_abscissa_step = xrf ? -std::fabs(steps[k]) : std::fabs(steps[k]);
        m_abscissa_label = "Kinetic Energy";
        fields.abscissa_label = m_abscissa_label;
        fields.abscissa_units = kUnitsDimensionless;
        fields.abscissa_start = m_abscissa_start;
        fields.abscissa_step = m_abscissa_step;
        fields.Apply(*block);
        block->SetAnalyserMode(0);
        block->AddCommentLine("");
    }
    // After the loop, line is still the values line of the last region, the one whose final value
    // may be cut if the text stops without a line end.
    if (InUnendedLastLine(static_cast<std::size_t>(line.data() - m_text.data())))
        m_warning_text = UnendedLastLineWarning();
    return WriteMemberFile(path, StemVmsPath(path));
}

// Gives a time stamp as minutes on a scale where 1 January 1968 is day 1. The result matters
// through differences, such as the elapsed time of a scan row. For 2 March 1972, 00:30, the four
// years give 4 * 365 + 1 = 1461 days, January and the leap February 60, and the day 2: 1523 * 1440
// + 30 = 2193150.
double CInputFilter::TimeStampToMinutes(int hours, int minutes, int seconds, int day, int month, int year)
{
    // A day of 0 means there is no date, and the hours, minutes and seconds are then ignored as
    // well.
    if (day == 0)
        return 0.0;
    // Whole years from 1968 on, every fourth a leap year.
    const long long years = year > 1968 ? static_cast<long long>(year) - 1968 : 0;
    // The year 1968 is itself a leap year, so its extra day is due from 1969 on: one year gives (1
    // + 3) / 4 = 1, four years still 1, five years 2.
    double days = static_cast<double>(years * 365 + (years + 3) / 4);
    static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (static_cast<long long>(year) - 1968) % 4 == 0;
    // Adds the months before the given one. Stopping at 12 keeps the index inside kMonthDays for a
    // month number that is too large.
    for (int m = 1; m < month && m <= 12; ++m)
        days += m == 2 && leap ? 29 : kMonthDays[m - 1];
    days += day;
    return days * 1440.0 + hours * 60.0 + minutes + seconds / 60.0;
}

// Goes through the scan rows twice. The first walk counts the rows that begin with a time stamp
// and collects their labels, because the number of blocks must be known beforehand. The second
// starts again behind the "[Scan Data" line, reads the mass titles and makes one block per row.
// Both walks use the same test for a row, which keeps row l and labels[l] together.
int CInputFilter::ConvertEasyViewFile(std::string& path)
{
    const int read = ReadText(path, SIZE_MAX);
    if (read != kConverted)
        return read;
    m_settings.FilterExcitationEnergy = 0.0;
    m_settings.FilterSourceLabel = "Ion Gun";
    qx::CTextCursor in(m_text, m_line_end);

    std::vector<std::string> header, labels;
    int channels = 0, rows = 0;
    bool scan_data = false, have_channels = false;
    double start_minutes = 0.0;
    std::size_t data_at = 0;
    std::size_t untabbed = std::string::npos;  // the first scan row without a tab
    std::string_view line;
    while (in.Line(line)) {
        if (!scan_data) {
            std::string text(line);
            const std::size_t at = text.find("EasyView");
            // A line that begins with the word is kept unchanged; where it comes later in the
            // line, all its occurrences are replaced.
            if (at != std::string::npos && at > 0)
                qx::ReplaceAll(text, "EasyView", "Nantes_Easy_View");
            header.push_back(text);
            if (Has(line, "[Scan Data")) {
                scan_data = true;
                data_at = in.Position();
            } else if (!have_channels && Has(line, "Channel count")) {
                // If the count does not read, have_channels stays false and a later "Channel
                // count" line gets its chance.
                have_channels = qx::Scan(std::string(line).c_str(), "\"Channel count\" %d ", &channels) == 1;
            }
            continue;
        }
        double minutes = 0.0;
        // The line of titles and other text among the rows carry no time stamp and are passed
        // over.
        if (!ReadTimeStamp(line, minutes))
            continue;
        // The first row's time is the zero point for the elapsed times.
        if (rows++ == 0)
            start_minutes = minutes;
        const std::size_t tab = line.find('\t');
        // Remembered here and refused further down, once the checks of the header have passed.
        // Such a row adds no label, so the labels of the rows after it would be off by one.
        if (tab == std::string_view::npos && untabbed == std::string::npos)
            untabbed = static_cast<std::size_t>(line.data() - m_text.data());
        if (tab != std::string_view::npos) {
            std::string label(line.substr(0, tab));
            qx::ReplaceAll(label, "\"", "");
            labels.push_back(qx::Trim(label));
        }
    }
    const auto refuse = [this](std::string why) { return Refuse(kNotConverted, std::move(why)); };
    if (!scan_data)
        return refuse("no \"[Scan Data\" line ends its header");
    if (!have_channels)
        return refuse("its header has no \"Channel count\" line that reads");
    if (channels < 1)
        return refuse("its header gives " + std::to_string(channels) + " channels (\"Channel count\")");
    if (rows < 1)
        return refuse("no line after its \"[Scan Data\" line begins with a time stamp");
    // Goes back to the first line after "[Scan Data", which is taken as the line of titles.
    in.Seek(data_at);
    std::string_view titles;
    if (!in.Line(titles))
        return refuse("the file ends after its \"[Scan Data\" line");
    const std::vector<std::string_view> title_fields = Fields(titles);
    // Checked before masses is sized, so that a wild channel count cannot allocate a huge list.
    if (static_cast<std::size_t>(channels) > kMaxEasyViewLine)
        return refuse("its header gives " + std::to_string(channels) + " channels (\"Channel count\"), more than a line of " +
                      std::to_string(kMaxEasyViewLine) + " characters holds");
    std::vector<double> masses(static_cast<std::size_t>(channels), 0.0);
    for (int m = 0; m < channels; ++m) {
        // The masses start in the third field, so channel 0 takes its mass from field 2: "Mass 28"
        // in double quotes gives 28. A missing or different title leaves the mass at 0 and does
        // not stop the conversion.
        const std::size_t f = static_cast<std::size_t>(m) + 2;
        if (f < title_fields.size() && qx::Scan(std::string(title_fields[f]).c_str(), "\"Mass %lg\"", &masses[f - 2]) != 1)
            masses[f - 2] = 0.0;
    }
    if (rows > kMaxScanRows)
        return refuse("it holds " + std::to_string(rows) + " scan rows, more than the " + std::to_string(kMaxScanRows) +
                      " it can convert");
    if (untabbed != std::string::npos)
        return refuse("line " + std::to_string(LineNumberAt(untabbed)) + ": a scan row holds no tab after its time stamp");

    m_vamas_file = std::make_unique<CVamasFile>();
    CVamasExp& exp = m_vamas_file->GetExperiment();
    // The masses come from the titles and need not be evenly spaced, so they are stored point by
    // point as a variable of the block.
    exp.SetScanMode(kScanIrregular);
    exp.SetExperimentMode(kModeNORM);
    exp.SetExperimentalVariable("Scan", kUnitsDimensionless);
    exp.AddExperimentalVariable("Time (min)", kUnitsDimensionless);
    for (std::size_t i = 0; i + 1 < header.size(); ++i)
        exp.AddCommentLine(header[i]);
    if (!m_vamas_file->SetNumberOfBlocks(rows))
        return NoVamasBlocks(rows);
    m_collection_time = 1.0;
    m_num_scans = 1;
    m_comment.clear();
    double elapsed = 0.0;
    // The row number goes up at the end of the body, after a row has been stored. Lines without a
    // time stamp use continue and leave it alone.
    for (int l = 0; l < rows;) {
        if (!in.Line(line))
            return refuse("the file ends before scan row " + std::to_string(l + 1) + " of " + std::to_string(rows));
        double minutes = 0.0;
        if (!ReadTimeStamp(line, minutes))
            continue;
        const std::string where = "line " + std::to_string(LineNumberAt(static_cast<std::size_t>(line.data() - m_text.data())));
        // The elapsed time is the time stamp field's (up to the first tab);
        // one that does not read keeps the previous row's.
        const std::vector<std::string_view> fields = Fields(line);
        // Row 0 keeps an elapsed time of 0. If it was stamped 10:00:00, a row stamped 10:02:30 on
        // the same day gets 2.5 minutes.
        if (l > 0 && ReadTimeStamp(fields[0], minutes))
            elapsed = minutes - start_minutes;
        // A row holds a number for every channel.
        if (fields.size() < static_cast<std::size_t>(channels) + 2)
            return refuse(where + ": scan row " + std::to_string(l + 1) + " has values for " +
                          std::to_string(fields.size() < 2 ? 0 : fields.size() - 2) + " of its " +
                          std::to_string(channels) + " channels");
        CVamasBlock* block = m_vamas_file->GetBlock(l);
        std::vector<double*> arrays;
        if (block == nullptr || !SetUpVariables(*block, {"Mass (Daltons)", "Intensity"}, channels, arrays))
            return NoVamasBlocks(rows);
        block->SetAbscissaFromVariable(1);
        block->SetNumberOfExperimentalVariables(2);
        block->SetExperimentalVariableValueAt(0, l + 1);
        block->SetExperimentalVariableValueAt(1, elapsed);
        for (int m = 0; m < channels; ++m) {
            double v = 0.0;
            // Reads a number at the start of the field. An empty field counts as a missing value
            // and refuses the file, instead of being stored as 0.
            if (!qx::ParseDoublePrefix(fields[static_cast<std::size_t>(m) + 2], v))
                return refuse(where + ": the value of channel " + std::to_string(m + 1) + " in scan row " +
                              std::to_string(l + 1) + " does not read as a number");
            arrays[0][m] = masses[static_cast<std::size_t>(m)];
            arrays[1][m] = v;
        }
        m_block_id = qx::Format("RGA %d", l + 1);
        // Within range because a row without a tab was refused above, so there is one label for
        // each counted row.
        m_sample_id = labels[static_cast<std::size_t>(l)];
        block->SetSignalCollectionTime(1.0);
        block->SetNumberOfScans(1);
        block->SetAnalysisSourceLabel(m_settings.FilterSourceLabel);
        block->SetSourceEnergy(m_settings.FilterExcitationEnergy);
        block->SetTechnique(kTechniqueSIMS);
        block->SetBlockIdentifier(m_block_id);
        block->SetSampleIdentifier(m_sample_id);
        block->SetSpeciesLabel("Spectrum");
        block->SetTransitionLabel(" ");
        block->SetAbscissaStart(0.0);
        block->SetAbscissaIncrement(1.0);
        block->AddCommentLine("");
        ++l;
    }
    // A last row without its line end converts, with a word that its last value may be cut.
    if (in.AtEnd() && LastLineUnended())
        m_warning_text = UnendedLastLineWarning();
    return WriteMemberFile(path, StemVmsPath(path));
}

int CInputFilter::ConvertEclipseTextFile(std::string& path)
{
    const int read = ReadText(path, SIZE_MAX);
    if (read != kConverted)
        return read;
    qx::CTextCursor in(m_text, m_line_end);
    std::string_view line;
    const auto refuse = [this](std::string why) { return Refuse(kNotConverted, std::move(why)); };
    if (!in.SkipLines(1) || !in.Line(line))
        return refuse("the file ends before its second line, which names the number of data sets");
    const std::size_t q1 = line.find('\'');
    // A failed search is handed on as npos, so one test below covers a missing quote and a missing
    // "contains". The word is looked for behind the closing quote, as the quoted name might
    // contain it too. From "'run' contains 4" the scan reads 4.
    const std::size_t q2 = q1 == std::string_view::npos ? q1 : line.find('\'', q1 + 1);
    const std::size_t contains = q2 == std::string_view::npos ? q2 : line.find("contains", q2 + 1);
    int sets = 0;
    if (contains == std::string_view::npos ||
        qx::Scan(std::string(line.substr(contains + 8)).c_str(), " %d ", &sets) != 1)
        return refuse("line 2 names no number of data sets (a name in single quotes, \"contains\" and a number)");
    // The upper limit is checked before the blocks are made.
    if (sets < 1 || sets > kMaxDataSets)
        return refuse("line 2 names " + std::to_string(sets) + " data sets; 1 to " + std::to_string(kMaxDataSets) +
                      " convert");

    m_vamas_file = std::make_unique<CVamasFile>();
    m_vamas_file->GetExperiment().SetExperimentalVariable("Data Set", kUnitsDimensionless);
    if (!m_vamas_file->SetNumberOfBlocks(sets))
        return NoVamasBlocks(sets);
    m_sample_id = qx::FileNamePart(path);
    // Declared outside the loop: a data set without a readable source energy takes over that of
    // the set before it, and the first falls back on the setting.
    double energy = m_settings.FilterExcitationEnergy;
    for (int i = 0; i < sets; ++i) {
        m_abscissa_label = "Kinetic Energy";
        // Starts at 0 for each data set, so a set whose count does not read is refused below and
        // does not inherit the previous count.
        int points = 0;
        std::vector<std::string> labels;
        auto points_from = [&](std::string_view l) {
            int n = 0;
            if (qx::Scan(ColonValue(l).c_str(), " %d ", &n) == 1)
                points = n;
        };
        const auto ends_before = [&](const char* keyword) {
            return refuse("the file ends inside the header of data set " + std::to_string(i + 1) + " of " +
                          std::to_string(sets) + ", before its " + keyword + " line");
        };
        // Stage A: the name and labels, up to the analyser section.
        for (;;) {
            if (!in.Line(line))
                return ends_before("\"ANALYSER:\"");
            if (Has(line, "Name (Spectrum):"))
                m_block_id = ColonValue(line);
            else if (Has(line, "Label:"))
                labels.push_back(ColonValue(line));
            else if (Has(line, "ANALYSER:"))
                break;
            else if (Has(line, "Ordinate  data:")) {
                // The count of values can already turn up in this stage. It is noted and the stage
                // ends, as it does at its own keyword.
                points_from(line);
                break;
            }
        }
        // Stage B: up to the source section.
        for (;;) {
            if (!in.Line(line))
                return ends_before("\"SOURCE:\"");
            if (Has(line, "SOURCE:"))
                break;
            if (Has(line, "Ordinate  data:")) {
                points_from(line);
                break;
            }
        }
        // Stage C: the source energy, up to the signal section.
        for (;;) {
            if (!in.Line(line))
                return ends_before("\"SIGNAL:\"");
            if (Has(line, "SIGNAL:"))
                break;
            if (Has(line, "Ordinate  data:")) {
                points_from(line);
                break;
            }
            double v = 0.0;
            // Energy lines are looked at between "SOURCE:" and "SIGNAL:", so one in the analyser
            // section does not pass for the source energy.
            if (Has(line, "Energy:") && qx::Scan(ColonValue(line).c_str(), " %lg ", &v) == 1)
                energy = v;
        }
        // Stage D: abscissa, time and scans, up to the ordinate data line.
        for (;;) {
            if (!in.Line(line))
                return ends_before("\"Ordinate  data:\"");
            if (Has(line, "Ordinate  data:")) {
                points_from(line);
                break;
            }
            const std::string value = ColonValue(line);
            // These scans write straight into the members. A line that is absent or does not read
            // therefore leaves the value of the previous data set in force.
            if (Has(line, "Abscissa start:"))
                qx::Scan(value.c_str(), " %lg ", &m_abscissa_start);
            else if (Has(line, "Abscissa increment:"))
                qx::Scan(value.c_str(), " %lg ", &m_abscissa_step);
            else if (Has(line, "Time:"))
                qx::Scan(value.c_str(), " %lg ", &m_collection_time);
            else if (Has(line, "Scans:"))
                qx::Scan(value.c_str(), " %d ", &m_num_scans);
        }
        // Stage E: up to the line before the values.
        for (;;) {
            // The line that ends this stage is consumed, so the next line read is the first value.
            if (!in.Line(line))
                return ends_before("\"Ordinate minimum, maximum:\"");
            if (Has(line, "SOURCE:") || Has(line, "Ordinate minimum, maximum:"))
                break;
        }
        if (points < 1) {
            m_error_text = "data set " + std::to_string(i + 1) + " gives " + std::to_string(points) +
                           " values (\"Ordinate  data:\"), which is no count of values";
            return DropVamas(kNotConverted);
        }
        std::string held_note;
        // The count comes from the file and decides the size of the arrays, so it is tested
        // against the text that is left before anything is allocated.
        if (!RowsFitCutText(points, in.Remaining())) {
            // Far more values than the rest of the text holds: the data set
            // takes the value lines that follow, as many as there are.
            // A text cut short: only values, or blanks, up to its end.
            const std::size_t values_start = in.Position();
            int held = 0;
            std::size_t held_end = values_start;
            std::string_view value_line;
            // A trial read that counts the value lines without storing them. It stops at the first
            // line that does not begin with a number, and held_end marks the place behind the last
            // good one.
            while (held < points && in.Line(value_line)) {
                std::size_t pos = 0;
                double v = 0.0;
                if (!qx::ScanNumber(value_line, pos, v))
                    break;
                ++held;
                held_end = in.Position();
            }
            // Back to the first value, as the loop that stores the values reads the same lines
            // again.
            in.Seek(values_start);
            // The smaller count is accepted only if nothing but blanks follows. With 1000 values
            // announced and 12 present before the end, points becomes 12; with other text after
            // the 12, the file is refused.
            if (held < 1 || !OnlyBlanksFrom(held_end)) {
                m_error_text = "data set " + std::to_string(i + 1) + " gives " + std::to_string(points) +
                               " values (\"Ordinate  data:\"), more than the rest of the file can hold";
                return DropVamas(kNotConverted);
            }
            held_note = "data set " + std::to_string(i + 1) + " gives " + std::to_string(points) +
                        " values (\"Ordinate  data:\"); it has the " + std::to_string(held) + " the file holds";
            points = held;
        }
        if (m_ordinate_label.empty())
            m_ordinate_label = "Intensity";
        CVamasBlock* block = m_vamas_file->GetBlock(i);
        std::vector<double*> arrays;
        if (block == nullptr || !SetUpVariables(*block, {m_ordinate_label, "Transmission"}, points, arrays))
            return NoVamasBlocks(sets);
        m_settings.FilterExcitationEnergy = energy;
        // The source label is derived from the energy: 1254 lies within 2 of 1253.6 and gives
        // "Mg", and anything further away gives "Al".
        m_settings.FilterSourceLabel = std::fabs(energy - 1253.6) < 2.0 ? "Mg" : "Al";
        CBlockFields fields;
        fields.source_label = m_settings.FilterSourceLabel;
        fields.source_energy = energy;
        fields.abscissa_label = m_abscissa_label;
        fields.abscissa_units = kUnitsDimensionless;
        fields.collection_time = m_collection_time;
        fields.scans = m_num_scans;
        fields.block_id = fields.species = m_block_id;
        fields.sample_id = m_sample_id;
        fields.abscissa_start = m_abscissa_start;
        fields.abscissa_step = m_abscissa_step;
        fields.Apply(*block);
        for (const std::string& label : labels)
            block->AddCommentLine(label);
        std::fill(arrays[1], arrays[1] + points, 1.0);
        int got = 0;
        bool unended = false;
        // The count is tested before a line is read. The other way round, the line after the last
        // value would be consumed, and it belongs to the header of the next data set.
        for (; got < points && in.Line(line); ++got) {
            const std::size_t offset = static_cast<std::size_t>(line.data() - m_text.data());
            std::size_t pos = 0;
            if (!qx::ScanNumber(line, pos, arrays[0][got])) {
                // Only the end of the text cuts the values short: a part
                // line or blank lines there.
                if (OnlyBlanksFrom(offset + line.size()))
                    break;
                m_error_text = "line " + std::to_string(LineNumberAt(offset)) + " is not a value of data set " +
                               std::to_string(i + 1);
                return DropVamas(kNotConverted);
            }
            // Overwritten at each value, so after the loop it tells whether the last one read
            // stands in a line without an end.
            unended = InUnendedLastLine(offset);
        }
        // Just the last data set may come up short. An earlier one means that the later sets are
        // missing altogether, and the file is refused.
        if (got < points) {
            // The text has ended: a later data set has no sections.
            if (i + 1 < sets) {
                m_error_text = "the file ends inside the values of data set " + std::to_string(i + 1) + " of " +
                               std::to_string(sets);
                return DropVamas(kNotConverted);
            }
            // This assignment replaces the warning text, so it has to come before the two
            // AddWarning calls, or their notes would be lost.
            m_warning_text = "the file ends inside the values of data set " + std::to_string(i + 1) + ", after " +
                             std::to_string(got) + " of its " + std::to_string(points) + " values; the rest are 0";
        }
        if (!held_note.empty())
            AddWarning(held_note);
        if (unended)
            AddWarning(UnendedLastLineWarning());
    }
    return WriteMemberFile(path);
}
