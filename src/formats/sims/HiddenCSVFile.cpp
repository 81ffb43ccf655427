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

class HidenLines {
public:
    HidenLines(const std::string& text, bool semicolons) : m_semicolons(semicolons) { m_in.SetText(text); }
    // The next line, decimal commas and semicolon separators converted in
    // the semicolon form.
    bool Next(std::string& line)
    {
        if (!m_in.Line(line))
            return false;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (m_semicolons) {
            std::replace(line.begin(), line.end(), ',', '.');
            std::replace(line.begin(), line.end(), ';', ',');
        }
        return true;
    }
    CVendorText& Stream() { return m_in; }

private:
    CVendorText m_in;
    bool m_semicolons;
};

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
    return dsims::RunProfileConversion(path, [&](const std::string& text, const std::string& output) {
        return ReadCSV(text, output);
    });
}

int CHiddenCSVFile::ReadCSV(const std::string& text, const std::string& output)
{
    CVendorText first_lines;
    first_lines.SetText(text);
    std::string line;
    int rows = 0;
    if (!first_lines.Line(line) || qx::Scan(line.c_str(), " %d", &rows) != 1)
        return 0;
    HidenLines lines(text, line.find(';') != std::string::npos);
    lines.Next(line);
    if (!lines.Next(line))  // line 2
        return 0;
    HidenDate date;
    if (!lines.Next(line))
        return 0;
    line = HidenNoQuotes(line);
    if (qx::Scan(line.c_str(), "Date, %d / %d / %d , Time, %d : %d : %d ", &date.day, &date.month, &date.year,
                 &date.hour, &date.minute, &date.second) != 6 &&
        qx::Scan(line.c_str(), "Date, %d . %d . %d , Time, %d : %d : %d ", &date.day, &date.month, &date.year,
                 &date.hour, &date.minute, &date.second) != 6)
        return 0;
    date.year += date.year < 70 ? 2000 : date.year < 100 ? 1900 : 0;
    if (!lines.Next(line) || line.find(',') == std::string::npos)
        return 0;
    std::string model;
    {
        const std::size_t a = line.find(','), b = line.find(',', a + 1);
        if (b != std::string::npos)
            model = line.substr(a + 1, b - a - 1);
    }
    int scans = 0;
    if (!lines.Next(line) || qx::Scan(HidenNoQuotes(line).c_str(), "Scans, %d ", &scans) != 1 || scans < 1 ||
        scans > kMaxScans)
        return 0;
    if (!lines.Next(line))  // line 6
        return 0;
    std::vector<HidenScan> scan(static_cast<std::size_t>(scans));
    bool profile = false;
    for (HidenScan& s : scan) {
        if (!lines.Next(line))
            return 0;
        std::size_t at = 0;
        for (int c = 0; c < 4 && at != std::string::npos; ++c) {
            at = line.find(',', at);
            if (at != std::string::npos)
                ++at;
        }
        if (at == std::string::npos ||
            qx::Scan(line.c_str() + at, " %lg , %lg , %lg , %lg ", &s.start, &s.end, &s.step, &s.dwell) != 4)
            return 0;
        s.dwell /= 1000.0;
        profile = profile || s.start == s.end;
    }
    for (;;) {
        if (!lines.Next(line))
            return 0;
        if (line.rfind("\"Data\"", 0) == 0 || line.rfind("Data,", 0) == 0)
            break;
    }
    int ignored = 0;
    if (qx::Scan(HidenNoQuotes(line).c_str(), "Data, %d ", &ignored) != 1)
        return 0;

    CVamasExp header;
    std::vector<CVamasBlock> blocks;
    auto set_date = [&](CVamasBlock& block) {
        block.SetDateTime(date.year, date.month, date.day, date.hour, date.minute, date.second);
    };
    if (profile) {
        if (rows < 1 || rows > kMaxProfileRows)
            return 0;
        // Every row holds 4 + S values, each with its separator.
        if (static_cast<long long>(rows) * (4 + scans) * 2 > static_cast<long long>(text.size()))
            return 0;
        dsims::InitProfileHeader(header, model);
        blocks.resize(static_cast<std::size_t>(scans));
        std::vector<std::string> names(blocks.size(), "NotSpecified");
        if (!lines.Next(line))
            return 0;
        std::string rest = line;
        for (int k = 0; k < 2; ++k) {
            const std::size_t c = rest.find(',');
            if (c != std::string::npos && c != 0)
                rest = rest.substr(c + 1);
        }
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
                return 0;
            const std::string species = qx::Format("Mass %lg", scan[m].start);
            block.SetSpeciesLabel(species);
            block.SetTransitionLabel(" ");
            const std::string name = names[m] == "NotSpecified" ? species : names[m];
            block.SetBlockIdentifier(name);
            set_date(block);
            const double formula = GetAppFormulaMass(name, false);
            const double average = CElementLib::GetAverageAtomicMass(name);
            block.SetAdditionalParameter("SNMS Signal Mass", kUnitsU, formula > 0.0 ? formula : scan[m].start);
            block.SetAdditionalParameter("SNMS % Weight", kUnitsDimensionless, 0.0);
            block.SetAdditionalParameter("SNMS Mass per Mole", kUnitsU, average > 0.0 ? average : scan[m].start);
        }
        CVendorText& in = lines.Stream();
        double previous = 0.0;
        for (int l = 0; l < rows; ++l) {
            double v = 0.0, time = 0.0;
            char separator = 0;
            for (int k = 0; k < 4; ++k) {
                if (!in.Number(v) || !in.Char(separator))
                    return 0;
                time = v;
            }
            time /= 1e6;
            const double d = (time - previous) / scans;
            for (std::size_t m = 0; m < blocks.size(); ++m) {
                if (!in.Number(v))
                    return 0;
                in.Char(separator);  // may meet the end of the file
                const std::vector<double*>& a = data[m];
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
    if (scans != 1 || !(std::fabs(s.step) >= 1e-200))
        return 0;
    const double span = std::floor(std::fabs(s.end - s.start) / s.step + 0.5) + 1.0;
    if (!(span >= 1.0) || span > static_cast<double>(text.size()))
        return 0;
    const int points = static_cast<int>(span);
    int spectra = rows / points;
    if (spectra == 0)
        spectra = 1;
    if (spectra < 0 || static_cast<long long>(spectra) * points > static_cast<long long>(text.size()))
        return 0;
    header = CVamasExp();
    header.SetInstrumentModelIdentifier(model);
    header.SetExperimentalVariable("Scan Number", kUnitsDimensionless);
    if (!lines.Next(line))
        return 0;
    std::string abscissa, ordinate;
    bool seven = false;
    if (line.find("Scan") != std::string::npos) {
        if (!lines.Next(line) || !lines.Next(line))
            return 0;
        const std::size_t c = line.find(',');
        if (c == std::string::npos || c == 0)
            return 0;
        abscissa = HidenNoQuotes(qx::Trim(line.substr(0, c)));
        ordinate = HidenNoQuotes(qx::Trim(line.substr(c + 1)));
    } else {
        const std::size_t amu = line.find("amu"), volt = line.find('V'), cps = line.find("c/s");
        if (amu != std::string::npos && amu > 0)
            abscissa = "amu";
        else if (volt != std::string::npos && volt > 0)
            abscissa = "V";
        else
            return 0;
        if (cps == std::string::npos || cps == 0)
            return 0;
        ordinate = "c/s";
        seven = true;
    }
    if (ordinate != "c/s")
        return 0;
    blocks.resize(static_cast<std::size_t>(spectra));
    std::vector<double*> values;
    for (int n = 0; n < spectra; ++n) {
        CVamasBlock& block = blocks[static_cast<std::size_t>(n)];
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
            return 0;
        values.push_back(data);
    }
    bool more = true;
    for (int n = 0; n < spectra && more; ++n) {
        for (int p = 0; p < points; ++p) {
            if (!lines.Next(line)) {
                more = false;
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
    return CVamasExp::WriteFile(output, header, spectra, blocks, -1);
}
