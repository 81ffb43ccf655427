// ".cea": a tab-separated table of acquisition regions, eleven header rows
// (a label cell, a spare cell, then a value and a spare cell per region)
// and the regions' (energy, intensity) pairs side by side below them.
#include "formats/standard/ASCIIColumnsFile.h"

#include "formats/standard/ConversionFailure.h"
#include "formats/standard/TextScan.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cmath>

namespace cea_table {

// The table as a text stream reads it: cells ended by tabs, numbers after
// white space, the rest of a line. Every header read that runs out of text
// fails; the data may end without a line end.
class CCursor {
public:
    explicit CCursor(std::string_view text) : m_text(text) {}

    // One cell up to its tab (the tab consumed); false at the end of the
    // text or for a cell of the line-buffer size or more.
    bool Cell(std::string_view& cell)
    {
        const std::size_t tab = m_text.find('\t', m_pos);
        m_long = tab != std::string_view::npos && tab - m_pos > CASCIIColumnsFile::kMaxLine;
        if (tab == std::string_view::npos || m_long)
            return false;
        cell = m_text.substr(m_pos, tab - m_pos);
        m_pos = tab + 1;
        return true;
    }
    bool Pair(std::string_view& first)
    {
        std::string_view spare;
        return Cell(first) && Cell(spare);
    }
    // The rest of the current line (its line feed consumed).
    bool RestOfLine(std::string_view& rest)
    {
        const std::size_t lf = m_text.find('\n', m_pos);
        if (lf == std::string_view::npos || lf - m_pos > CASCIIColumnsFile::kMaxLine)
            return false;
        rest = m_text.substr(m_pos, lf - m_pos);
        m_pos = lf + 1;
        return true;
    }
    // A number after white space; one that reaches the end of the text
    // fails, as the stream then meets its end while reading it.
    bool Number(double& value)
    {
        return qx::ScanNumber(m_text, m_pos, value) && m_pos < m_text.size();
    }
    // A data value: the table's last one may end the text.
    bool Value(double& value) { return qx::ScanNumber(m_text, m_pos, value); }
    bool Integer(int& value)
    {
        return standard_formats::ScanInteger(m_text, m_pos, value) && m_pos < m_text.size();
    }
    std::size_t Remaining() const { return m_text.size() - m_pos; }
    // The line that holds the next read, from 1.
    int Line() const { return standard_formats::LineNumberAt(m_text, m_pos, '\n') + (AtLineStart() ? 1 : 0); }
    // The last cell read failed for its length, not for the end of the text.
    bool TooLong() const { return m_long; }

private:
    bool AtLineStart() const { return m_pos == 0 || m_text[m_pos - 1] == '\n'; }

    std::string_view m_text;
    std::size_t m_pos = 0;
    bool m_long = false;
};

struct Region {
    std::string name;
    std::string spectrum;
    std::string kind;
    double first = 0.0;
    double last = 0.0;
    double step = 0.0;
    double dwell = 0.0;
    int points = 0;
    int scans = 0;
    double excitation = 0.0;
};

}  // namespace cea_table

bool CASCIIColumnsFile::ReadCeaBlocks(std::string_view input, const std::string& conversion, CVamasExp& header,
                                      std::vector<CVamasBlock>& blocks)
{
    (void)conversion;
    using cea_table::Region;
    header.SetScanMode(kScanRegular);
    header.SetExperimentMode(kModeNORM);
    header.SetExperimentalVariable(m_variable_label, m_variable_units);

    // Read as text: CR LF is one line feed.
    std::string normalised;
    if (input.find("\r\n") != std::string_view::npos) {
        normalised.assign(input);
        qx::ReplaceAll(normalised, "\r\n", "\n");
        input = normalised;
    }
    cea_table::CCursor in(input);
    // Why the table does not read, and on which line.
    const auto fail = [this, &in](const std::string& why) {
        m_failure = "line " + std::to_string(in.Line()) + ": " +
                    (in.TooLong() ? "a cell holds more than " + std::to_string(kMaxLine) + " characters" : why);
        return false;
    };

    // Row 1: pairs up to the one that holds the line end and row 2's label.
    std::vector<Region> regions;
    for (;;) {
        std::string_view cell;
        if (!in.Pair(cell))
            return fail("the region names of row 1 end without row 2 (\"Spectrum Name:\") after them");
        const std::size_t end = cell.find("\nSpectrum Name:");
        if (end != std::string_view::npos) {
            regions.emplace_back().name = qx::Trim(cell.substr(0, end));
            break;
        }
        const std::string name = qx::Trim(cell);
        if (name != "Acquisition Name:")
            regions.emplace_back().name = name;
    }
    const std::size_t n = regions.size();
    // Rows 2 and 3: n - 1 pairs and the rest of the line (row 3 after its label pair).
    const auto short_row = [n](int row) {
        return "row " + std::to_string(row) + " does not give the " + std::to_string(n) +
               (n == 1 ? " region" : " regions") + " of row 1 their cells";
    };
    for (int row = 2; row <= 3; ++row) {
        std::string_view cell;
        if (row == 3 && !in.Pair(cell))
            return fail(short_row(row));
        for (std::size_t r = 0; r + 1 < n; ++r) {
            if (!in.Pair(cell))
                return fail(short_row(row));
            (row == 2 ? regions[r].spectrum : regions[r].kind) = qx::Trim(cell);
        }
        if (!in.RestOfLine(cell))
            return fail(short_row(row));
        (row == 2 ? regions[n - 1].spectrum : regions[n - 1].kind) = qx::Trim(cell);
    }
    // Rows 4 to 11: a label pair, one number per region, the rest of the line.
    for (int row = 4; row <= 11; ++row) {
        std::string_view cell;
        if (!in.Pair(cell))
            return fail(short_row(row));
        for (std::size_t r = 0; r < n; ++r) {
            Region& region = regions[r];
            if (row == 9 || row == 10) {
                if (!in.Integer(row == 9 ? region.points : region.scans))
                    return fail("row " + std::to_string(row) + ": the " + (row == 9 ? "number of points" : "number of scans") +
                                " of region " + std::to_string(r + 1) + " is not a whole number");
                continue;
            }
            double value = 0.0;
            if (!in.Number(value))
                return fail("row " + std::to_string(row) + ": the value of region " + std::to_string(r + 1) +
                            " is not a number");
            switch (row) {
            case 4: region.first = value; break;
            case 5: region.last = value; break;
            case 6: region.step = value; break;
            case 7: region.dwell = value / 1000.0; break;
            case 11: region.excitation = value; break;
            default: break;
            }
        }
        if (!in.RestOfLine(cell))
            return fail("row " + std::to_string(row) + " ends without a line end");
    }
    // Every point takes at least two numbers with white space after each.
    long long total = 0;
    int most = 0;
    for (std::size_t r = 0; r < n; ++r) {
        if (regions[r].points < 0)
            return fail("row 9: region " + std::to_string(r + 1) + " gives " + std::to_string(regions[r].points) +
                        " points");
        total += regions[r].points;
        most = std::max(most, regions[r].points);
    }
    if (total * 4 > static_cast<long long>(in.Remaining()))
        return fail("the regions' " + std::to_string(total) + " points (row 9) are more than the rest of the file holds");

    blocks = std::vector<CVamasBlock>(n);
    std::vector<double*> values(n, nullptr);
    for (std::size_t r = 0; r < n; ++r) {
        Region& region = regions[r];
        CVamasBlock& block = blocks[r];
        const bool auger = qx::Contains(region.kind, "Auger");
        if (region.name.empty())
            region.name = qx::Format("Region %d", static_cast<int>(r + 1));
        if (region.spectrum.empty())
            region.spectrum = qx::Format("Spectrum %d", static_cast<int>(r + 1));
        block.SetBlockIdentifier(region.name);
        block.SetSpeciesLabel(region.name);
        block.SetTransitionLabel("");
        block.SetSampleIdentifier(region.spectrum);
        block.SetTechnique(auger ? kTechniqueAESDir : kTechniqueXPS);
        block.SetAnalyserMode(auger ? 1 : 0);
        block.SetAbscissaLabel("Kinetic Energy");
        block.SetAbscissaUnits(kUnitsEV);
        block.SetAbscissaStart(auger ? region.first : region.excitation - region.last);
        block.SetAbscissaIncrement(region.step);
        block.SetSignalCollectionTime(region.dwell);
        block.SetNumberOfScans(region.scans);
        block.SetSourceEnergy(region.excitation);
        block.SetAnalysisSourceLabel(std::fabs(region.excitation - 1253.6) < 1.0 ? "Mg" : "Al");
        block.SetNumberOfCorrespondingVariables(1);
        block.SetCorrespondingVariable(0, "Counts", kUnitsDimensionless);
        block.AllocateOrdinates(region.points);
        int count = 0;
        block.GetOrdinateArray(0, count, values[r]);
    }
    for (int k = 0; k < most; ++k)
        for (std::size_t r = 0; r < n; ++r) {
            const Region& region = regions[r];
            if (region.points <= k)
                continue;
            double energy = 0.0, intensity = 0.0;
            if (!in.Value(energy) || !in.Value(intensity))
                return fail("the data end before point " + std::to_string(k + 1) + " of region " +
                            std::to_string(r + 1) + " (an energy and an intensity)");
            const bool auger = qx::Contains(region.kind, "Auger");
            values[r][auger ? k : region.points - 1 - k] = intensity * region.scans * region.dwell;
        }
    return true;
}

int CASCIIColumnsFile::ReadCeaFile(std::string_view text, std::string& conversion)
{
    return WriteBlocksBeside(text, conversion, &CASCIIColumnsFile::ReadCeaBlocks);
}

int CASCIIColumnsFile::OpenCeaFile(std::string& conversion)
{
    return OpenFileOrTxtTwin(conversion, &CASCIIColumnsFile::ReadCeaFile);
}

int CASCIIColumnsFile::ConvertCea(std::string& conversion)
{
    m_variable_label = "Data Set";
    m_variable_units = kUnitsDimensionless;
    return OpenTellingWhy(conversion, &CASCIIColumnsFile::OpenCeaFile);
}
