/*
 * Turns a text table into VAMAS blocks. A fixed header of date, model and scan lines is read
 * first, and one scan with equal start and end makes the whole table a depth profile, otherwise it
 * is a series of spectra. A profile gets one block per scan and reads its numbers straight from
 * the stream; spectra get one block each and are read line by line. Both fill arrays owned by the
 * blocks, which are written at the end. Each header step consumes its line, so the order of reads
 * is the file's layout.
 */
#include "formats/sims/HiddenCSVFile.h"

#include "app/AppLibraries.h"
#include "elements/ElementLib.h"
#include "formats/sims/DepthProfileBlocks.h"
#include "formats/sims/ListFileBlocks.h"
#include "formats/vendor/VendorText.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cmath>

namespace {

struct HidenScan {
    double start = 0.0, end = 0.0, step = 0.0, dwell = 0.0;
};

// Next and Stream share one reader, so number reads through Stream go on where the last line
// ended. They do not advance m_number, which counts only lines taken by Next.
class HidenLines {
public:
    HidenLines(const std::string& text, bool semicolons) : m_semicolons(semicolons) { m_in.SetText(text); }
    // The next line, decimal commas and semicolon separators converted in
    // the semicolon form.
    bool Next(std::string& line)
    {
        if (!m_in.Line(line))
            return false;
        ++m_number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (m_semicolons) {
            // Commas must become points before semicolons become commas; the other way round, the
            // new separators would turn into points too. "1,5;2,0" becomes "1.5,2.0".
            std::replace(line.begin(), line.end(), ',', '.');
            std::replace(line.begin(), line.end(), ';', ',');
        }
        return true;
    }
    CVendorText& Stream() { return m_in; }
    // The number of the line read last, from 1.
    long long Number() const { return m_number; }
    // "line N: "<line>" " for a reason.
    std::string At(const std::string& line) const { return "line " + std::to_string(m_number) + ": " + sims::Quoted(line); }

private:
    CVendorText m_in;
    bool m_semicolons;
    long long m_number = 0;
};

// Cells may come with or without quotes; removing them lets one scan pattern match both.
std::string HidenNoQuotes(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
    return text;
}

struct HidenDate {
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
};

}  // namespace

int CHiddenCSVFile::Convert(const std::string& path)
{
    return dsims::RunProfileConversion(
        path,
        [&](const std::string& text, const std::string& output, std::string* why) {
            return ReadCSV(text, output, why);
        },
        m_reporter);
}

int CHiddenCSVFile::ReadCSV(const std::string& text, const std::string& output, std::string* why)
{
    const auto refuse = [why](std::string reason) { return dsims::Refuse(why, std::move(reason)); };
    CVendorText first_lines;
    first_lines.SetText(text);
    std::string line;
    int rows = 0;
    if (!first_lines.Line(line) || qx::Scan(line.c_str(), " %d", &rows) != 1)
        return refuse("line 1: " + sims::Quoted(line) +
                      " does not begin with the number of data rows, as a Hiden gas-analyser table does");
    HidenLines lines(text, line.find(';') != std::string::npos);
    lines.Next(line);
    // A failed Next does not count, so the line that could not be read is the last number plus
    // one.
    const auto ended = [&] { return refuse("it ends at line " + std::to_string(lines.Number() + 1) + ", in its header"); };
    if (!lines.Next(line))  // line 2
        return ended();
    HidenDate date;
    if (!lines.Next(line))
        return ended();
    line = HidenNoQuotes(line);
    // The day comes first, with slashes or points between the parts. The second pattern scans the
    // line from its start, so anything a partial first match stored is overwritten.
    if (qx::Scan(line.c_str(), "Date, %d / %d / %d , Time, %d : %d : %d ", &date.day, &date.month, &date.year,
                 &date.hour, &date.minute, &date.second) != 6 &&
        qx::Scan(line.c_str(), "Date, %d . %d . %d , Time, %d : %d : %d ", &date.day, &date.month, &date.year,
                 &date.hour, &date.minute, &date.second) != 6)
        return refuse(lines.At(line) + " is not a line \"Date, dd/mm/yy , Time, hh:mm:ss\"");
    // Two-digit years below 70 fall in the 2000s and 70 to 99 in the 1900s: 5 gives 2005, 98 gives
    // 1998, and 2012 stays as it is.
    date.year += date.year < 70 ? 2000 : date.year < 100 ? 1900 : 0;
    if (!lines.Next(line))
        return ended();
    if (line.find(',') == std::string::npos)
        return refuse(lines.At(line) + " holds no comma before the instrument's name");
    // The model is the text between the first and second commas, and stays empty when there is no
    // second comma.
    std::string model;
    {
        const std::size_t a = line.find(','), b = line.find(',', a + 1);
        if (b != std::string::npos)
            model = line.substr(a + 1, b - a - 1);
    }
    int scans = 0;
    if (!lines.Next(line))
        return ended();
    // The count is limited here because it sizes the scan list, and later the blocks and the row
    // length.
    if (qx::Scan(HidenNoQuotes(line).c_str(), "Scans, %d ", &scans) != 1 || scans < 1 || scans > kMaxScans)
        return refuse(lines.At(line) + " is not \"Scans, n\" with n from 1 to 1000");
    if (!lines.Next(line))  // line 6
        return ended();
    std::vector<HidenScan> scan(static_cast<std::size_t>(scans));
    bool profile = false;
    for (HidenScan& s : scan) {
        if (!lines.Next(line))
            return ended();
        // Steps past four commas, leaving `at` on the fifth cell; npos means the line has fewer
        // than four.
        std::size_t at = 0;
        for (int c = 0; c < 4 && at != std::string::npos; ++c) {
            at = line.find(',', at);
            if (at != std::string::npos)
                ++at;
        }
        if (at == std::string::npos ||
            qx::Scan(line.c_str() + at, " %lg , %lg , %lg , %lg ", &s.start, &s.end, &s.step, &s.dwell) != 4)
            return refuse(lines.At(line) + " does not give start, end, step and dwell time after its fourth comma");
        // A dwell time of 200 in the file becomes 0.2, the value used as collection time and as
        // the factor from c/s to counts.
        s.dwell /= 1000.0;
        // A single scan with a fixed mass is enough; the other scans are then treated as profile
        // masses by their start value.
        profile = profile || s.start == s.end;
    }
    // Lines between the scan lines and the "Data" line are skipped unread, whatever their number.
    for (;;) {
        if (!lines.Next(line))
            return refuse("no \"Data\" line follows its scan lines");
        if (line.rfind("\"Data\"", 0) == 0 || line.rfind("Data,", 0) == 0)
            break;
    }
    int ignored = 0;
    if (qx::Scan(HidenNoQuotes(line).c_str(), "Data, %d ", &ignored) != 1)
        return refuse(lines.At(line) + " is not \"Data, n\"");

    CVamasExp header;
    std::vector<CVamasBlock> blocks;
    auto set_date = [&](CVamasBlock& block) {
        block.SetDateTime(date.year, date.month, date.day, date.hour, date.minute, date.second);
    };
    if (profile) {
        // Both row checks come before the blocks are allocated, so a wrong count cannot ask for
        // huge arrays. With 100 rows and 2 scans, each row has 6 values of at least 2 bytes, so
        // the text must hold 1200 bytes.
        if (rows < 1 || rows > kMaxProfileRows)
            return refuse(qx::Format("line 1 gives its depth profile %d rows, not 1 to %d", rows, kMaxProfileRows));
        // Every row holds 4 + S values, each with its separator.
        if (static_cast<long long>(rows) * (4 + scans) * 2 > static_cast<long long>(text.size()))
            return refuse(qx::Format("line 1 gives %d rows of %d values, more than its %zu bytes can hold", rows,
                                     4 + scans, text.size()));
        dsims::InitProfileHeader(header, model);
        // The blocks get their final number here, since the array pointers collected below must
        // stay valid until the file is written.
        blocks.resize(static_cast<std::size_t>(scans));
        std::vector<std::string> names(blocks.size(), "NotSpecified");
        if (!lines.Next(line))
            return refuse("it ends before the column-header line after its \"Data\" line");
        std::string rest = line;
        // Drops up to two leading cells of the column header, so the names start at the third. An
        // empty cell at the front is not dropped.
        for (int k = 0; k < 2; ++k) {
            const std::size_t c = rest.find(',');
            if (c != std::string::npos && c != 0)
                rest = rest.substr(c + 1);
        }
        // Names are taken in scan order, each up to its comma. Where no comma is left or the cell
        // is empty, the name stays "NotSpecified" and the block loop below uses the mass label
        // instead.
        for (std::string& name : names) {
            const std::size_t c = rest.find(',');
            if (c == std::string::npos || c == 0)
                continue;
            const std::string field = qx::TrimLeft(HidenNoQuotes(rest.substr(0, c)));
            if (!field.empty())
                name = field;
            rest = rest.substr(c + 1);
        }
        std::vector<std::vector<double*>> data;
        for (std::size_t m = 0; m < blocks.size(); ++m) {
            CVamasBlock& block = blocks[m];
            data.push_back(dsims::SetupProfileBlock(block, rows, scan[m].dwell));
            if (data.back().empty())
                return refuse(qx::Format("there is not enough memory for its %d rows", rows));
            const std::string species = qx::Format("Mass %lg", scan[m].start);
            block.SetSpeciesLabel(species);
            block.SetTransitionLabel(" ");
            // The identifier is also the text looked up for the formula and average masses, so a
            // column without a name is looked up as "Mass n".
            const std::string name = names[m] == "NotSpecified" ? species : names[m];
            block.SetBlockIdentifier(name);
            set_date(block);
            const double formula = GetAppFormulaMass(name, nullptr);
            const double average = CElementLib::GetAverageAtomicMass(name);
            // A lookup without a positive result falls back to the scan's fixed mass, here and for
            // the mass per mole.
            block.SetAdditionalParameter("SNMS Signal Mass", kUnitsU, formula > 0.0 ? formula : scan[m].start);
            block.SetAdditionalParameter("SNMS % Weight", kUnitsDimensionless, 0.0);
            block.SetAdditionalParameter("SNMS Mass per Mole", kUnitsU, average > 0.0 ? average : scan[m].start);
        }
        CVendorText& in = lines.Stream();
        double previous = 0.0;
        const auto bad_row = [&](int l) {
            return refuse(qx::Format("data row %d of %d (after line %lld) ends early or holds text where a number "
                                     "should be",
                                     l + 1, rows, lines.Number()));
        };
        for (int l = 0; l < rows; ++l) {
            double v = 0.0, time = 0.0;
            char separator = 0;
            // Each row opens with four values, of which only the last, the time, is kept.
            for (int k = 0; k < 4; ++k) {
                if (!in.Number(v) || !in.Char(separator))
                    return bad_row(l);
                time = v;
            }
            time /= 1e6;
            // The time since the previous row is shared equally among the scans. With 3 scans and
            // fourth values of 6000000 and 12000000, the times are 6 and 12 and d is 2 in both
            // rows; the second row's etch times are 6, 8 and 10.
            const double d = (time - previous) / scans;
            for (std::size_t m = 0; m < blocks.size(); ++m) {
                if (!in.Number(v))
                    return bad_row(l);
                in.Char(separator);  // may meet the end of the file
                const std::vector<double*>& a = data[m];
                // A rate times its share of the time gives counts: 50 over 2 is 100. When the time
                // does not advance, the value is kept unscaled instead of becoming 0.
                a[dsims::kCounts][l] = d > 1e-200 ? v * d : v;
                a[dsims::kEtchTime][l] = previous + static_cast<double>(m) * d;
                a[dsims::kCycleEtchTime][l] = d;
                a[dsims::kCycleCollectionTime][l] = d;
            }
            previous = time;
        }
        return CVamasExp::WriteFile(output, header, scans, blocks, -1);
    }

    // Spectra of one scan.
    const HidenScan& s = scan[0];
    if (scans != 1)
        return refuse(qx::Format("no scan has a fixed mass (start equal to end), so it holds spectra, and spectra come "
                                 "from one scan where line 5 gives %d",
                                 scans));
    // Written as a negated comparison so that a step that is not a number is refused as well.
    if (!(std::fabs(s.step) >= 1e-200))
        return refuse("its scan's step is 0");
    // Rounds the number of steps to the nearest whole and adds the starting point: 1 to 50 by 0.5
    // is 98 steps and 99 points. A point needs at least one byte of text, so the text size bounds
    // the result before it is cast and used for allocation.
    const double span = std::floor(std::fabs(s.end - s.start) / s.step + 0.5) + 1.0;
    if (!(span >= 1.0) || span > static_cast<double>(text.size()))
        return refuse(qx::Format("its scan from %lg to %lg by %lg gives %.0f points a spectrum, more than the file "
                                 "can hold",
                                 s.start, s.end, s.step, span));
    const int points = static_cast<int>(span);
    // Only whole spectra count: 250 rows of 99 points give 2, and the last 52 rows are not read.
    // Fewer rows than one spectrum still give 1, whose missing points stay 0.
    int spectra = rows / points;
    if (spectra == 0)
        spectra = 1;
    if (spectra < 0 || static_cast<long long>(spectra) * points > static_cast<long long>(text.size()))
        return refuse(qx::Format("line 1 gives %d rows, %d spectra of %d points, more than the file can hold", rows,
                                 spectra, points));
    header = CVamasExp();
    header.SetInstrumentModelIdentifier(model);
    header.SetExperimentalVariable("Scan Number", kUnitsDimensionless);
    const auto no_units = [&] { return refuse("it ends before the units line after its \"Data\" line"); };
    if (!lines.Next(line))
        return no_units();
    std::string abscissa, ordinate;
    bool seven = false;
    // Two layouts are told apart here. After a line naming "Scan", the second line on holds the
    // units and data rows start with two numbers; otherwise this line itself holds the units and
    // rows have seven numbers.
    if (line.find("Scan") != std::string::npos) {
        if (!lines.Next(line) || !lines.Next(line))
            return no_units();
        const std::size_t c = line.find(',');
        if (c == std::string::npos || c == 0)
            return refuse(lines.At(line) + " is no units line: it holds no comma after its first character");
        abscissa = HidenNoQuotes(qx::Trim(line.substr(0, c)));
        ordinate = HidenNoQuotes(qx::Trim(line.substr(c + 1)));
    } else {
        const std::size_t amu = line.find("amu"), volt = line.find('V'), cps = line.find("c/s");
        if (amu != std::string::npos && amu > 0)
            abscissa = "amu";
        else if (volt != std::string::npos && volt > 0)
            abscissa = "V";
        else
            return refuse(lines.At(line) + " is no units line: it names neither \"amu\" nor \"V\" after its first "
                                           "character");
        if (cps == std::string::npos || cps == 0)
            return refuse(lines.At(line) + " is no units line: it names no \"c/s\" after its first character");
        ordinate = "c/s";
        seven = true;
    }
    if (ordinate != "c/s")
        return refuse(lines.At(line) + " gives the intensity in \"" + ordinate + "\", not \"c/s\"");
    blocks.resize(static_cast<std::size_t>(spectra));
    std::vector<double*> values;
    for (int n = 0; n < spectra; ++n) {
        CVamasBlock& block = blocks[static_cast<std::size_t>(n)];
        // Any abscissa unit other than "V" is treated as mass.
        const bool energy = abscissa == "V";
        block.SetAbscissaLabel(energy ? "Kinetic Energy" : "Mass");
        block.SetAbscissaUnits(energy ? kUnitsEV : kUnitsU);
        block.SetTechnique(kTechniqueSIMS);
        block.SetAnalysisSourceLabel("Ion Gun");
        set_date(block);
        block.SetNumberOfCorrespondingVariables(1);
        block.SetCorrespondingVariable(0, "Counts", kUnitsDimensionless);
        block.SetSignalCollectionTime(s.dwell);
        block.SetNumberOfScans(1);
        block.SetAbscissaStart(s.start);
        block.SetAbscissaIncrement(s.step);
        block.SetNumberOfExperimentalVariables(1);
        block.SetExperimentalVariableValueAt(0, n + 1.0);
        block.SetBlockIdentifier(qx::Format("Spectrum %d", n + 1));
        block.SetSpeciesLabel("Survey");
        block.SetTransitionLabel(" ");
        double* data = sims::ZeroedData(block, points);
        if (data == nullptr)
            return refuse(qx::Format("there is not enough memory for its %d spectra", spectra));
        values.push_back(data);
    }
    // Where the file ends early: the spectrum and the points of it read.
    int cut_spectrum = -1, cut_points = 0;
    // Each line takes one point's place. A line that does not match the layout leaves its point at
    // 0, and later points keep their positions on the axis.
    for (int n = 0; n < spectra && cut_spectrum < 0; ++n) {
        for (int p = 0; p < points; ++p) {
            if (!lines.Next(line)) {
                cut_spectrum = n;
                cut_points = p;
                break;
            }
            double a = 0.0, b = 0.0, c = 0.0, d = 0.0, e = 0.0, f = 0.0, g = 0.0;
            if (!seven && qx::Scan(line.c_str(), " %lg , %lg ", &a, &b) == 2)
                values[static_cast<std::size_t>(n)][p] = b * s.dwell;
            else if (seven &&
                     qx::Scan(line.c_str(), " %lg , %lg:%lg:%lg , %lg , %lg , %lg ", &a, &b, &c, &d, &e, &f, &g) == 7)
                values[static_cast<std::size_t>(n)][p] = g * s.dwell;
        }
    }
    // A table that ends early is still written, with zeros for the rest. The note on what is
    // missing is set only after a successful write, so it cannot stand in for the reason of a
    // failure.
    const int written = CVamasExp::WriteFile(output, header, spectra, blocks, -1);
    // Written, the reason's place carries what the file lacks.
    if (written != 0 && cut_spectrum >= 0 && why != nullptr)
        *why = qx::Format("it ends after %d of the %d points of spectrum %d of %d; the points not read are 0",
                          cut_points, points, cut_spectrum + 1, spectra);
    return written;
}
