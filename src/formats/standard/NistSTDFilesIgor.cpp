// IGOR text waves: a parameter file ("<stem>_allx" or "<stem>_allx.dat",
// one section per experimental variable, one value per spectrum) and its
// wave file ("<stem>" or "<stem>.itx", one column per spectrum followed by
// one "X SetScale/I x" line per wave). The files are only parsed: their
// command lines are read for the energy range and never run.
#include "formats/standard/NistSTDFiles.h"

#include "convert/ConvertPaths.h"
#include "formats/standard/ConversionFailure.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <cctype>
#include <cstdint>
#include <exception>
#include <limits>

namespace {

// Reads lines up to and including one that holds `needle`; false when the
// text ends first.
bool PassTo(CColumnStream& in, std::string_view needle, std::string_view* found = nullptr)
{
    std::string_view line;
    while (in.Line(line)) {
        if (qx::Has(line, needle)) {
            if (found)
                *found = line;
            return true;
        }
    }
    return false;
}

// Counts the numbers from the current position up to the first text that is
// not one, then goes back to where the count began.
std::int64_t CountNumbers(CColumnStream& in, std::int64_t limit)
{
    std::int64_t count = 0;
    double value = 0.0;
    while (count < limit && in.Number(value))
        ++count;
    return count;
}

// The variable name of a "WAVES" line: behind its first blank (or tab), up
// to the first "_", trimmed and lower-cased (empty without a "_").
std::string SectionName(std::string_view line)
{
    const std::string text = qx::TrimLeft(line);
    const std::size_t blank = text.find_first_of(" \t");
    if (blank == std::string::npos)
        return {};
    const std::string behind = text.substr(blank + 1);
    const std::size_t underscore = behind.find('_');
    if (underscore == std::string::npos)
        return {};
    return qx::ToLower(qx::Trim(behind.substr(0, underscore)));
}

// "X SetScale/I x %lg , %lg ": a blank of the pattern matches any white space.
bool ReadSetScale(std::string_view line, double& first, double& last)
{
    static constexpr std::string_view kPattern = "X SetScale/I x ";
    std::size_t pos = 0;
    for (const char c : kPattern) {
        if (c == ' ') {
            while (pos < line.size() && std::isspace(static_cast<unsigned char>(line[pos])))
                ++pos;
        } else if (pos < line.size() && line[pos] == c) {
            ++pos;
        } else {
            return false;
        }
    }
    return qx::ScanNumber(line, pos, first) && qx::SkipChar(line, pos, ',') && qx::ScanNumber(line, pos, last);
}

// The wave's name: the line without trailing white space, from its last
// blank on, the blank included.
std::string WaveName(std::string_view line)
{
    const std::string text = qx::TrimRight(line);
    const std::size_t blank = text.rfind(' ');
    return blank == std::string::npos ? text : text.substr(blank);
}

}  // namespace

int CNistSTDFiles::ReadIgorParameterCounts(std::string_view text, int& spectra, int& sections)
{
    spectra = 0;
    sections = 0;
    const char delimiter = ChooseLineDelimiter(text);
    CColumnStream in(text, delimiter, kMaxLine);
    std::string_view line;
    if (!in.Line(line) || !qx::Has(line, "IGOR") || !in.Line(line) || !qx::Has(line, "WAVES") || !in.Line(line) ||
        !qx::Has(line, "BEGIN"))
        return 0;
    const std::int64_t n = CountNumbers(in, kMaxIgorSpectra + 1);
    if (n < 1 || n > kMaxIgorSpectra)
        return 0;
    spectra = static_cast<int>(n);
    // The first section, then one more for every "WAVES" line behind its end.
    int s = 1;
    if (PassTo(in, "END")) {
        while (s < kMaxBlocks && PassTo(in, "WAVES")) {
            ++s;
            if (!in.Line(line) || !PassTo(in, "END"))
                break;
        }
    }
    sections = s;
    return 1;
}

int CNistSTDFiles::ReadIgorSet(std::string_view parameters, std::string_view waves, CVamasExp& header,
                               std::vector<CVamasBlock>& blocks)
{
    int n = 0, s = 0;
    if (!ReadIgorParameterCounts(parameters, n, s))
        return kNoBlock;
    m_line_delimiter = ChooseLineDelimiter(parameters);
    blocks.clear();
    blocks.resize(static_cast<std::size_t>(n));
    header.ClearExperimentalVariables();

    // Wave file headers: the number of points from the numbers of the data
    // section, then one energy range per wave.
    CColumnStream wave(waves, m_line_delimiter, kMaxLine);
    std::string_view line;
    m_failure = "its wave file has no \"BEGIN\" line";
    if (!wave.Line(line) || !PassTo(wave, "BEGIN"))
        return kFailed;
    const std::size_t data_at = wave.Position();
    const std::int64_t total = CountNumbers(wave, static_cast<std::int64_t>(waves.size()));
    const std::int64_t points = total / n;
    m_failure = qx::Format("its wave file holds fewer than two points for each of its %d spectra", n);
    if (points < 2 || points > std::numeric_limits<int>::max())
        return kNoBlock;
    m_failure = "its wave file has no \"END\" line (and the line after it) behind its data";
    if (!PassTo(wave, "END") || !wave.Line(line))
        return kFailed;
    for (int w = 0; w < n; ++w) {
        double first = 0.0, last = 0.0;
        m_failure = qx::Format("its wave file gives no energy range (\"X SetScale/I x\" line) for spectrum %d", w + 1);
        if (!wave.Line(line) || !ReadSetScale(line, first, last))
            return kNoBlock;
        const std::string name = WaveName(line);
        const std::size_t underscore = name.rfind('_');
        CVamasBlock& block = blocks[static_cast<std::size_t>(w)];
        block.SetNumberOfExperimentalVariables(s);
        block.SetBlockIdentifier(name);
        block.SetSpeciesLabel(underscore == std::string::npos ? std::string() : name.substr(0, underscore));
        block.SetTransitionLabel(" ");
        block.SetAbscissaStart(first);
        block.SetAbscissaIncrement((last - first) / static_cast<double>(points - 1));
        block.SetAbscissaLabel("Binding Energy");
        block.SetAbscissaUnits(kUnitsEV);
        block.SetSignalCollectionTime(1.0);
        block.SetNumberOfScans(1);
        block.SetSourceEnergy(0.0);
        block.SetNumberOfCorrespondingVariables(1);
        block.SetCorrespondingVariable(0, "Counts", kUnitsDimensionless);
        block.AllocateOrdinates(static_cast<int>(points));
    }

    // Parameter values: section i gives experimental variable i of every block.
    CColumnStream in(parameters, m_line_delimiter, kMaxLine);
    for (int i = 0; i < s; ++i) {
        std::string_view waves_line;
        m_failure = qx::Format("its section %d has no \"WAVES\" and \"BEGIN\" lines", i + 1);
        if (!PassTo(in, "WAVES", &waves_line) || !PassTo(in, "BEGIN"))
            return kFailed;
        const std::string name = SectionName(waves_line);
        header.AddExperimentalVariable(name, kUnitsDimensionless);
        double energy = 0.0;
        for (int w = 0; w < n; ++w) {
            double value = 0.0;
            m_failure = qx::Format("its section %d (%s) holds fewer than %d values", i + 1, name.c_str(), n);
            if (!in.Number(value))
                return kFailed;
            CVamasBlock& block = blocks[static_cast<std::size_t>(w)];
            block.SetExperimentalVariableValueAt(i, value);
            if (name == "energy") {
                // A spectrum without its energy keeps the last one given.
                if (value != 0.0)
                    energy = value;
                block.SetSourceEnergy(energy);
                block.SetAnalysisSourceLabel("Sync");
            }
        }
    }

    // Wave data: row r holds point r of every wave.
    std::vector<double*> columns(static_cast<std::size_t>(n), nullptr);
    for (int w = 0; w < n; ++w) {
        int count = 0;
        if (blocks[static_cast<std::size_t>(w)].GetOrdinateArray(0, count, columns[static_cast<std::size_t>(w)]) ==
                0 ||
            count != points)
            return kFailed;
    }
    wave.Seek(data_at);
    m_failure = "its wave file holds fewer numbers than its spectra need";
    for (std::int64_t r = 0; r < points; ++r)
        for (int w = 0; w < n; ++w)
            if (!wave.Number(columns[static_cast<std::size_t>(w)][r]))
                return kFailed;
    return kFileEnded;
}

int CNistSTDFiles::ConvertIgorText(std::string& path)
{
    // The wave file shares the stem before the file name's last "_allx".
    const std::string folder = qx::FolderPart(path);
    const std::string name = qx::FileNamePart(path);
    const std::size_t allx = qx::ToLower(name).rfind("_allx");
    if (allx == std::string::npos || allx == 0)
        return 0;
    const bool dat = qx::ToLower(name).find("_allx.dat") != std::string::npos;
    m_file_list.assign(1, path);

    std::string parameters, waves;
    if (!ReadWholeFile(path, parameters))
        return 0;
    const std::string wave_name = name.substr(0, allx) + (dat ? ".itx" : "");
    const std::string wave_path = qx::ResolveNameInFolder(folder.empty() ? std::string(".") : folder, wave_name);
    if (wave_path.empty() || !ReadWholeFile(wave_path, waves)) {
        CConversionOutputs::TellReason("its wave file " + wave_name + " cannot be read, so no VAMAS file was written");
        return 0;
    }

    CVamasExp header;
    std::vector<CVamasBlock> blocks;
    try {
        m_failure = "it is no IGOR text parameter file (\"IGOR\", \"WAVES\" and \"BEGIN\" on its first lines, "
                    "fewer than 2000 spectra)";
        const int result = ReadIgorSet(parameters, waves, header, blocks);
        if (result == kFailed)
            return standard_formats::TellFailure(m_reporter, path, m_failure + ", so no VAMAS file was written");
        if (result != kFileEnded) {
            // These fail without a box of their own: the running conversion is told.
            CConversionOutputs::TellReason(m_failure + ", so no VAMAS file was written");
            return 0;
        }
    } catch (const std::exception&) {
        m_reporter.Warn("System : Standard library error");
        return 0;
    } catch (...) {
        m_reporter.Warn("System : Unknown error");
        return 0;
    }
    path = OutputName(path, "_allx", path.size());
    return CVamasExp::WriteFile(path, header, static_cast<int>(blocks.size()), blocks, -1);
}
