// ToF spectra exported as text: one row per time bin (bin, counts, or bin,
// mass, counts), or one row per mass (mass, counts).
#include "formats/sims/ListFileBlocks.h"
#include "formats/sims/TRIFTFile.h"

#include "settings/ImportSettings.h"
#include "formats/vendor/VendorText.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cmath>

namespace {

enum class TofTextLayout { kBinMassCounts, kBinCommaCounts, kBinSpaceCounts, kMassCounts };

std::string TofTextLine(const std::string& raw)
{
    std::string line = raw;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// One row after the first, from the stream: false at the first value that
// does not read (the end of the data).
bool ReadTofRow(CVendorText& in, TofTextLayout layout, bool separator, double& bin, double& mass, double& counts)
{
    char c = 0;
    switch (layout) {
    case TofTextLayout::kBinMassCounts:
        return in.Number(bin) && in.Char(c) && in.Number(mass) && in.Char(c) && in.Number(counts);
    case TofTextLayout::kBinCommaCounts:
        return in.Number(bin) && (!separator || in.Char(c)) && in.Number(counts);
    case TofTextLayout::kBinSpaceCounts:
        return in.Number(bin) && in.Number(counts);
    case TofTextLayout::kMassCounts:
        return in.Number(mass) && in.Char(c) && in.Number(counts);
    }
    return false;
}

}  // namespace

int CTRIFTFile::ConvertTrf(const std::string& path, int mode, double sample_index)
{
    const CImportSettings* settings = GetImportSettings();
    const bool mass_bins = settings != nullptr && settings->m_trf_use_mass_bins;
    return RunTextEntry(path, [&](const std::string& text, const std::string& output) {
        CVendorText in;
        in.SetText(text);
        return mass_bins ? ReadMassText(in, output, mode) : ReadTimeBinText(in, output, mode, sample_index);
    });
}

int CTRIFTFile::ConvertSniffedText(std::string& path, int time_bin)
{
    const int result = RunTextEntry(path, [&](const std::string& text, const std::string& output) {
        CVendorText in;
        in.SetText(text);
        return time_bin ? ReadTimeBinText(in, output, 0, 0.0) : ReadMassText(in, output, 0);
    });
    if (result)
        path += ".vms";
    return result;
}

int CTRIFTFile::ReadTimeBinText(CVendorText& in, const std::string& output, int mode, double sample_index)
{
    CVamasExp header;
    std::vector<CVamasBlock> blocks(1);
    CVamasBlock& block = blocks[0];
    InitWideBlock(block);
    std::vector<double> counts;  // grows with the highest bin read
    int spectra = 0;
    int largest = 0;
    long long line_number = 0;
    std::string raw;
    while (in.Line(raw)) {
        ++line_number;
        const std::string line = TofTextLine(raw);
        const std::string trimmed = qx::Trim(line);
        if (trimmed.find(',') == std::string::npos && trimmed.find(' ') == std::string::npos)
            continue;
        int bin = 0;
        double mass = 0.0, value = 0.0;
        TofTextLayout layout;
        if (qx::Scan(line.c_str(), " %d , %lg , %lg ", &bin, &mass, &value) == 3)
            layout = TofTextLayout::kBinMassCounts;
        else if (qx::Scan(line.c_str(), " %d , %lg ", &bin, &value) == 2)
            layout = TofTextLayout::kBinCommaCounts;
        else if (qx::Scan(line.c_str(), " %d %lg ", &bin, &value) == 2)
            layout = TofTextLayout::kBinSpaceCounts;
        else
            return Refuse("line " + std::to_string(line_number) + ": " + sims::Quoted(line) +
                          " is not a row of bin and counts, or of bin, mass and counts");
        const bool separator = trimmed.find(' ') == std::string::npos;
        spectra = 1;
        std::vector<double> pair_masses, pair_bins;
        auto count = [&](int b, double c) {
            if (b < 0 || b >= GetTimeBinLimit())
                return;
            if (static_cast<std::size_t>(b) >= counts.size())
                counts.resize(std::min<std::size_t>(kTimeBins, std::max<std::size_t>(2 * counts.size(), b + 1)), 0.0);
            counts[static_cast<std::size_t>(b)] += c;
            largest = std::max(largest, b);
        };
        count(bin, value);
        double b = 0.0;
        while (ReadTofRow(in, layout, separator, b, mass, value)) {
            const int row_bin = sims::TruncToInt(b);
            count(row_bin, value);
            if (layout == TofTextLayout::kBinMassCounts && row_bin % 100 == 0 && mass > 10.0) {
                pair_masses.push_back(mass);
                pair_bins.push_back(row_bin);
            }
        }
        if (largest > 0) {
            double* data = sims::ZeroedData(block, static_cast<long long>(largest) + 1);
            if (data == nullptr)
                return Refuse("there is not enough memory for its " + std::to_string(largest + 1) + " time bins");
            std::copy(counts.begin(), counts.begin() + largest + 1, data);
        }
        sims::CalibrateFromPairs(block, pair_masses, pair_bins);
        break;
    }
    // Nothing to write is no success: the file says what it lacks.
    if (spectra == 0)
        return Refuse("no line holds a row of bin and counts, or of bin, mass and counts");
    if (largest == 0)
        return Refuse("its rows count nothing in a time bin above 0");
    if (mode == 2 || mode == 3 || mode == 4)
        return SplitIntoUnitMassBlocks(output, header, spectra, blocks, mode, sample_index);
    return CVamasExp::WriteFile(output, header, spectra, blocks, -1);
}

int CTRIFTFile::ReadMassText(CVendorText& in, const std::string& output, int)
{
    CVamasExp header;
    std::vector<CVamasBlock> blocks(1);
    CVamasBlock& block = blocks[0];
    InitWideBlock(block);
    block.SetAbscissaLabel("Mass");
    block.SetAbscissaUnits(kUnitsU);
    int spectra = 0;
    std::size_t count = 0;
    long long line_number = 0;
    std::string raw;
    while (in.Line(raw)) {
        ++line_number;
        const std::string line = TofTextLine(raw);
        if (line.find(',') == std::string::npos)
            continue;
        int bin = 0;
        double first_mass = 0.0, value = 0.0;
        TofTextLayout layout;
        if (qx::Scan(line.c_str(), " %d , %lg , %lg ", &bin, &first_mass, &value) == 3)
            layout = TofTextLayout::kBinMassCounts;
        else if (qx::Scan(line.c_str(), " %lg , %lg ", &first_mass, &value) == 2)
            layout = TofTextLayout::kMassCounts;
        else
            return Refuse("line " + std::to_string(line_number) + ": " + sims::Quoted(line) +
                          " is not a row of mass and counts, or of bin, mass and counts");
        spectra = 1;
        std::vector<double> points{value};
        double increment = 0.0, b = 0.0, mass = 0.0;
        while (ReadTofRow(in, layout, true, b, mass, value)) {
            if (points.size() < static_cast<std::size_t>(kTimeBins))
                points.push_back(value);
            if (increment == 0.0)
                increment = mass - first_mass;
        }
        count = points.size();
        if (points.size() > 1) {
            double* data = sims::ZeroedData(block, static_cast<long long>(points.size()));
            if (data == nullptr)
                return Refuse("there is not enough memory for its " + std::to_string(points.size()) + " points");
            std::copy(points.begin(), points.end(), data);
            block.SetAbscissaStart(first_mass);
            block.SetAbscissaIncrement(increment);
        }
        break;
    }
    if (spectra == 0)
        return Refuse("no line holds a row of mass and counts separated by a comma");
    if (count < 2)
        return Refuse("its spectrum has one point, and a mass axis needs two");
    return CVamasExp::WriteFile(output, header, spectra, blocks, -1);
}
