// ".agt" spectrum files (keyword lines up to "}}", then energy and count
// pairs) and ".stb" region files (24 header lines, a table of regions side
// by side and a free text), every file of the selected file's folder.
#include "formats/standard/NistSTDFiles.h"

#include "convert/ConvertPaths.h"
#include "formats/standard/ASCIIColumnsFile.h"
#include "formats/standard/BlockLists.h"
#include "formats/standard/ConversionFailure.h"
#include "convert/TextLines.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cmath>

namespace agt_file {

// The functions below write agt_file::kMaxFiles, because the bare name inside CNistSTDFiles means
// the class's own 65536.
constexpr int kMaxFiles = 2000;
constexpr double kMaxPoints = 10000000.0;
constexpr std::size_t kMaxFreeText = 4095;

// Lines, the last one with or without its delimiter, leading white space removed.
class CLines {
public:
    CLines(std::string_view text, char delimiter) : m_lines(text, delimiter, CNistSTDFiles::kMaxLine) {}
    bool Next(std::string& line)
    {
        std::string_view raw;
        if (!m_lines.Next(raw))
            return false;
        line = qx::TrimLeft(raw);
        return true;
    }
    std::size_t Position() const { return m_lines.Position(); }

private:
    qx::CTextLines m_lines;
};

// A truncated integer of a double, clamped in floating point first.
int Truncated(double value)
{
    // A cast of a double outside the range of int is undefined, so 3e9 is cut to 2000000000 first.
    // fmin returns its other operand for a NaN, which gives 2000000000 too.
    return static_cast<int>(std::fmax(-2e9, std::fmin(value, 2e9)));
}

}  // namespace agt_file

// Sets start values, then lets the options change them. The order of the tests decides, not the
// order in the string: -energy KE overrides the label of -xps, and -iss, the last technique
// tested, wins over the others. Has to run before ListAgtFolder, which uses m_path_end.
void CNistSTDFiles::ReadAgtOptions(const std::string& conversion, CVamasExp& header)
{
    header.SetExperimentalVariable("Data Set", kUnitsDimensionless);
    header.AddCommentLine("Conversion string = " + conversion);
    m_source_label = "Electron Gun";
    m_source_energy = 1486.6;
    m_abscissa_label = "Kinetic Energy";
    m_technique = kTechniqueAESDir;
    m_number_of_scans = 1;
    m_dwell_time = 1.0;
    m_counts_per_second = 0;
    // Has to stand before the first GivenOption, which moves it down to the smallest position of a
    // given option.
    m_path_end = conversion.size();
    std::string value;
    int number = 0;
    // True for a positive number, which it leaves in number; after "-dwell 0" or "-dwell x" the
    // start value stays.
    auto integer = [&](const char* option) {
        return GivenOption(conversion, option, &value) && qx::Scan(value.c_str(), " %d ", &number) == 1 && number > 0;
    };
    if (GivenOption(conversion, "-anode", &value))
        ApplyAnode(value);
    if (GivenOption(conversion, "-xps", nullptr)) {
        m_abscissa_label = "Binding Energy";
        m_technique = kTechniqueXPS;
    }
    if (GivenOption(conversion, "-energy", &value) && (qx::StartsWith(value, "KE") || qx::StartsWith(value, "ke")))
        m_abscissa_label = "Kinetic Energy";
    if (GivenOption(conversion, "-cps", nullptr))
        m_counts_per_second = 1;
    if (GivenOption(conversion, "-sims", nullptr))
        m_technique = kTechniqueSIMS;
    if (GivenOption(conversion, "-nexafs", nullptr)) {
        m_abscissa_label = "Photon Energy";
        m_technique = kTechniqueAESDir;
    }
    if (GivenOption(conversion, "-dsims", nullptr)) {
        header.ResetForProfile(header);
        header.SetExperimentalVariable("Data Set", kUnitsDimensionless);
        m_technique = kTechniqueSIMS;
        m_dsims = 1;
    }
    if (GivenOption(conversion, "-iss", nullptr))
        m_technique = kTechniqueISS;
    if (integer("-dwell"))
        m_dwell_time = number / 1000.0;
    if (integer("-sweeps"))
        m_number_of_scans = number;
}

bool CNistSTDFiles::ListAgtFolder(const std::string& conversion, std::string_view extension)
{
    std::string mask, folder;
    if (!qx::GetFolderSearchMask(conversion, mask, folder))
        return false;
    m_file_list = ListFolderFiles(folder, extension, agt_file::kMaxFiles, false, &m_files_matched);
    if (m_file_list.empty()) {
        standard_formats::TellFailure(m_reporter, qx::TrimRight(conversion.substr(0, m_path_end)),
                                      "its folder holds no " + std::string(extension) +
                                          " file, so no VAMAS file was written");
        return false;
    }
    return true;
}

// Gives the block start values from the members, lets the keyword lines up to "}}" replace them,
// then fills the ordinates from the number pairs. m_failure is set ahead of each test, so a return
// of 0 leaves the matching reason. A return of 1 can also leave a block without ordinates, which
// ConvertAgt drops.
int CNistSTDFiles::ReadAgtSpectrum(std::string_view text, CVamasExp& /*header*/, CVamasBlock& block)
{
    block.SetNumberOfCorrespondingVariables(1);
    block.SetCorrespondingVariable(0, "Counts", kUnitsDimensionless);
    const bool iss = m_technique == kTechniqueISS;
    block.SetTechnique(m_technique);
    block.SetAnalyserMode(0);
    block.SetSignalCollectionTime(m_dwell_time);
    block.SetNumberOfScans(m_number_of_scans);
    block.SetAbscissaLabel(iss ? "Kinetic Energy" : m_abscissa_label);
    block.SetAbscissaUnits(kUnitsEV);
    block.SetSourceEnergy(iss ? 0.0 : m_source_energy);
    block.SetAnalysisSourceLabel(iss ? "Angle" : m_source_label);

    double start = 0.0, end = 1.0, step = 1.0, dwell = 1.0, resolution = 1.0, value = 0.0;
    int scans = 1;
    int version[3] = {-1, -1, -1};
    std::string comment;
    agt_file::CLines lines(text, ChooseLineDelimiter(text));
    std::string line;
    m_failure = "it ends before its \"}}\" line";
    for (;;) {
        if (!lines.Next(line))
            return 0;
        if (line == "}}")
            break;
        const char* c = line.c_str();
        const bool source = qx::Contains(line, "Source");
        // Sets the member as well as the block, because the Source line and the energy conversion
        // below test m_technique.
        if (qx::Contains(line, "Experiment") && qx::Contains(line, "XPS")) {
            m_technique = kTechniqueXPS;
            block.SetTechnique(kTechniqueXPS);
        } else if (qx::Contains(line, "StartEnergy")) {
            qx::Scan(c, "StartEnergy %lg", &start);
        } else if (qx::Contains(line, "EndEnergy")) {
            qx::Scan(c, "EndEnergy %lg", &end);
        } else if (qx::Contains(line, "StepInterval")) {
            qx::Scan(c, "StepInterval %lg", &step);
        } else if (qx::Contains(line, "DwellTime")) {
            if (qx::Scan(c, "DwellTime %lg", &value) == 1)
                dwell = value / 1000.0;
        } else if (qx::Contains(line, "Resolution")) {
            qx::Scan(c, "Resolution %lg", &resolution);
        } else if (source) {
            // The anode counts only when the technique is XPS by now, so the Experiment line, or
            // -xps, has to come first. A line naming both Al and Mg is taken as Al.
            if (m_technique == kTechniqueXPS && (qx::Contains(line, "Al") || qx::Contains(line, "Mg"))) {
                const bool al = qx::Contains(line, "Al");
                m_source_energy = al ? 1486.6 : 1253.6;
                block.SetSourceEnergy(m_source_energy);
                block.SetAnalysisSourceLabel(al ? "Al" : "Mg");
            }
        } else if (qx::Contains(line, "Filename")) {
            // Nine characters are the keyword and one separator: "Filename a1.agt" gives a1.agt.
            // The name replaces the path that ConvertAgt set as block identifier and species
            // label; the sample identifier stays the path.
            const std::string name = line.size() > 9 ? qx::Trim(line.substr(9)) : std::string();
            block.SetBlockIdentifier(name);
            block.SetSpeciesLabel(name);
            block.SetTransitionLabel(" ");
        } else if (qx::Contains(line, "TotalScans")) {
            if (qx::Scan(c, "TotalScans %lg", &value) == 1)
                scans = agt_file::Truncated(value);
        } else if (qx::Contains(line, "Comments")) {
            const std::size_t at = line.find("Comments") + 9;
            comment = at < line.size() ? line.substr(at) : std::string();
        } else if (qx::Contains(line, "SUBSUBVERSION")) {
            // The longest keyword is tested first, because SUBSUBVERSION also contains SUBVERSION
            // and VERSION and would otherwise end in the wrong branch.
            qx::Scan(c, "SUBSUBVERSION %d", &version[2]);
        } else if (qx::Contains(line, "SUBVERSION")) {
            qx::Scan(c, "SUBVERSION %d", &version[1]);
        } else if (qx::Contains(line, "VERSION")) {
            qx::Scan(c, "VERSION %d", &version[0]);
        }
    }
    // Written as a negation, so that a NaN step ends here as well as 0. The file is not refused:
    // its block has no ordinates yet and is dropped before writing.
    if (!(std::fabs(step) > 1e-20))
        return 1;
    // XPS energies that run downwards are taken as binding energies and subtracted from the source
    // energy: with 1486.6, a range from 1000 to 0 in steps of -1 becomes 486.6 to 1486.6 in steps
    // of 1.
    if (m_technique == kTechniqueXPS && start > end) {
        start = m_source_energy - start;
        end = m_source_energy - end;
        step = std::fabs(step);
    }
    // From 100 to 200 in steps of 0.5 gives 200 - 1 = 199 points. A step pointing away from the
    // end gives a negative count, which is refused.
    const double n = std::trunc((end - start) / step) - 1.0;
    m_failure = qx::Format("its energies from %g to %g in steps of %g give %g points, not 0 to %g", start, end, step,
                           n, agt_file::kMaxPoints);
    // The negation refuses NaN too. The range has to be checked before the cast to int, which
    // could overflow.
    if (!(n >= 0.0 && n <= agt_file::kMaxPoints))
        return 0;
    const int points = static_cast<int>(n);
    // This reason serves the three returns of 0 below. The size test stands before the allocation,
    // so a header that claims 1000000 points with fewer than 4000000 characters left fails without
    // reserving memory for them.
    m_failure = qx::Format("it holds fewer than %d energy and count pairs after its \"}}\" line and the line after it",
                           points);
    // Every pair takes two numbers and two separators.
    if (static_cast<std::size_t>(points) * 4 > text.size() - std::min(text.size(), lines.Position()))
        return 0;
    block.SetSignalCollectionTime(dwell);
    block.SetNumberOfScans(scans);
    block.SetAbscissaStart(start);
    block.SetAbscissaIncrement(step);
    block.SetAnalyserPassEnergy(resolution);
    comment = qx::Trim(comment);
    if (!comment.empty())
        block.AddCommentLine(comment);
    block.AllocateOrdinatesToFill(points);
    if (!lines.Next(line))
        return 0;
    // True from version 3.6.6 on. A part the file does not give stays -1, so a file without
    // version lines counts as older.
    const bool newer = version[0] > 3 || (version[0] == 3 && version[1] > 6) ||
                       (version[0] == 3 && version[1] == 6 && version[2] >= 6);
    // Counts of older files are multiplied by the number of scans: 250 with 4 scans is stored as
    // 1000.
    const double factor = newer ? 1.0 : scans;
    int count = 0;
    double* values = nullptr;
    block.GetOrdinateArray(0, count, values);
    std::size_t pos = lines.Position();
    for (int i = 0; i < count; ++i) {
        // The energy is read only to get past it; the abscissa comes from start and step.
        double energy = 0.0, counts = 0.0;
        if (!qx::ScanNumber(text, pos, energy) || !qx::ScanNumber(text, pos, counts))
            return 0;
        values[i] = counts * factor;
    }
    return 1;
}

// Gives each listed file the slot with its own index. A file whose reading fails ends the
// conversion before anything is written, while one that cannot be opened or has a step of 0 leaves
// its slot without values.
int CNistSTDFiles::ConvertAgt(std::string& conversion)
{
    CVamasExp header;
    ReadAgtOptions(conversion, header);
    if (!ListAgtFolder(conversion, ".agt"))
        return 0;
    std::vector<CVamasBlock> blocks(m_file_list.size());
    for (std::size_t i = 0; i < m_file_list.size(); ++i) {
        std::string text;
        // A file that cannot be read is passed over.
        if (!ReadWholeFile(m_file_list[i], text))
            continue;
        const std::string path = qx::ToLower(m_file_list[i]);
        CVamasBlock& block = blocks[i];
        block.SetExperimentalVariableValue(0.0);
        block.SetBlockIdentifier(path);
        block.SetSampleIdentifier(path);
        block.SetSpeciesLabel(path);
        block.SetTransitionLabel(" ");
        m_failure = "it could not be read";
        if (CASCIIColumnsFile::Guarded(m_reporter, [&] { return ReadAgtSpectrum(text, header, block); }) == 0)
            return TellFileFailure(qx::TrimRight(conversion.substr(0, m_path_end)), static_cast<int>(i));
    }
    standard_formats::DropBlocksWithoutValues(blocks);
    if (blocks.empty())
        return standard_formats::TellFailure(m_reporter, qx::TrimRight(conversion.substr(0, m_path_end)),
                                             "no .agt file of its folder holds a spectrum (a step other than 0), so "
                                             "no VAMAS file was written");
    // Copied before conversion becomes the output name, because m_path_end is an offset into the
    // old string.
    const std::string selected = qx::TrimRight(conversion.substr(0, m_path_end));
    conversion = OutputName(conversion, ".agt", m_path_end);
    const int written = CVamasExp::WriteFile(conversion, header, static_cast<int>(blocks.size()), blocks, -1);
    if (written != 0)
        standard_formats::TellLeftOut(m_reporter, selected, m_file_list.size(), m_files_matched, "\".agt\" files");
    return written;
}

// Reads the header by line number, then table rows of one leading number and one value per region,
// then the free text. Technique, source and times come from the header lines, not from the members
// ReadAgtOptions sets. After a failure in the table the new blocks remain, so the caller has to
// give up the list.
int CNistSTDFiles::ReadStbRegions(std::string_view text, int index, CVamasExp& /*header*/,
                                  std::vector<CVamasBlock>& blocks)
{
    agt_file::CLines lines(text, ChooseLineDelimiter(text));
    // Index 0 stays empty, so that the index is the line number.
    std::string values[25];
    for (int n = 1; n <= 24; ++n) {
        std::string line;
        m_failure = "it has fewer than 24 header lines";
        if (!lines.Next(line))
            return 0;
        const bool value_line = n <= 7 || n == 9 || n == 10 || n == 11 || (n >= 14 && n <= 16) || n == 18 || n == 19;
        if (!value_line)
            continue;
        const std::size_t colon = line.find(':');
        m_failure = qx::Format("line %d has no colon before its value", n);
        if (colon == std::string::npos)
            return 0;
        values[n] = line.substr(colon + 1);
    }
    double real[25] = {};
    int whole[25] = {};
    for (int n : {1, 5, 9, 10, 11, 16}) {
        m_failure = qx::Format("line %d holds no number after its colon", n);
        if (qx::Scan(values[n].c_str(), " %lg ", &real[n]) != 1)
            return 0;
    }
    for (int n : {7, 14, 15, 18}) {
        m_failure = qx::Format("line %d holds no whole number after its colon", n);
        if (qx::Scan(values[n].c_str(), " %d ", &whole[n]) != 1)
            return 0;
    }
    const std::string kind = qx::ToLower(qx::Trim(values[3]));
    int technique = kind == "xps" ? kTechniqueXPS : kind == "iss" ? kTechniqueISS : kTechniqueAESDir;
    bool analogue = false;
    if (technique == kTechniqueAESDir && qx::Contains(qx::ToLower(values[6]), "lockin")) {
        technique = kTechniqueAESDiff;
        analogue = true;
    }
    const int regions = whole[7], points = whole[14], free_length = whole[18];
    const int scans = whole[15] == 0 ? 1 : whole[15];
    // No region, no point or a negative text length is no region file;
    // every point of every region takes a number and a separator.
    const std::size_t rest = text.size() - std::min(text.size(), lines.Position());
    m_failure = qx::Format("it holds fewer numbers than %d rows of %d regions need, or a count of lines 7, 14 or 18 is "
                           "out of range",
                           points, regions);
    // Computed in double, so large counts cannot overflow. 100 rows of 2 regions need 100 * 3 * 2
    // = 600 characters, less one because nothing has to follow the last number: 599 pass. It
    // stands before the allocations, which the counts control.
    if (regions < 1 || points < 1 || free_length < 0 ||
        static_cast<double>(points) * (regions + 1.0) * 2.0 > static_cast<double>(rest) + 1.0)
        return 0;

    const std::string path = qx::ToLower(m_file_list[static_cast<std::size_t>(index)]);
    const std::size_t first = blocks.size();
    std::vector<double*> columns;
    for (int r = 1; r <= regions; ++r) {
        CVamasBlock& block = blocks.emplace_back();
        block.SetExperimentalVariableValue(0.0);
        block.SetBlockIdentifier(path);
        block.SetSampleIdentifier(path);
        block.SetSpeciesLabel(qx::Format("Region%d", r));
        block.SetTransitionLabel(" ");
        block.SetNumberOfCorrespondingVariables(1);
        block.SetCorrespondingVariable(0, analogue ? "Signal" : "Counts", kUnitsDimensionless);
        block.SetTechnique(technique);
        block.SetSignalMode(analogue ? 0 : 1);
        block.SetAnalyserMode(0);
        block.SetAbscissaStart(real[9]);
        block.SetAbscissaIncrement(real[11]);
        block.SetSignalCollectionTime(real[16] / 1000.0);
        block.SetNumberOfScans(scans);
        block.SetAbscissaLabel("Kinetic Energy");
        block.SetAbscissaUnits(kUnitsEV);
        block.SetSourceEnergy(real[5]);
        block.SetAnalysisSourceLabel(qx::ToLower(qx::Trim(values[4])));
        block.AllocateOrdinatesToFill(points);
        int count = 0;
        double* column = nullptr;
        block.GetOrdinateArray(0, count, column);
        columns.push_back(column);
    }
    std::size_t pos = lines.Position();
    for (int row = 0; row < points; ++row) {
        double value = 0.0;
        if (!qx::ScanNumber(text, pos, value))
            return 0;
        for (double* column : columns)
            if (!qx::ScanNumber(text, pos, column[row]))
                return 0;
    }
    // The free text stands right behind the last number, its line end included.
    const std::size_t length = static_cast<std::size_t>(free_length) < 4096 ? static_cast<std::size_t>(free_length) : 4096;
    const bool has_text = text.size() - pos >= length;
    const std::string free = has_text ? qx::Trim(text.substr(pos, std::min(length, agt_file::kMaxFreeText))) : "";
    const std::string note = qx::Trim(values[19]);
    for (std::size_t b = first; b < blocks.size(); ++b) {
        if (has_text)
            blocks[b].AddCommentLine(free);
        blocks[b].AddCommentLine(note);
    }
    return 1;
}

// Lets the list grow file by file, because the number of regions is known only after reading.
// Three files share 6 blocks, so one may hold 4 if the others hold one each. A file that fails
// ends the conversion before anything is written.
int CNistSTDFiles::ConvertStb(std::string& conversion)
{
    CVamasExp header;
    ReadAgtOptions(conversion, header);
    if (!ListAgtFolder(conversion, ".stb"))
        return 0;
    // Room for two regions a file, over all files.
    const std::size_t capacity = 2 * m_file_list.size();
    std::vector<CVamasBlock> blocks;
    for (std::size_t i = 0; i < m_file_list.size(); ++i) {
        std::string text;
        // A file that cannot be read is passed over.
        if (!ReadWholeFile(m_file_list[i], text))
            continue;
        m_failure = "it could not be read";
        // Two blocks a file, over all files: a file that finds none free, or
        // whose regions go beyond them, fails the conversion.
        const bool full = blocks.size() >= capacity;
        const int read = full ? 0 : CASCIIColumnsFile::Guarded(m_reporter, [&] {
            return ReadStbRegions(text, static_cast<int>(i), header, blocks);
        });
        // ReadStbRegions does not know the limit, so the count is checked after it; this reason
        // then replaces the one it left.
        if (full || blocks.size() > capacity)
            m_failure = qx::Format("its regions need more blocks than the %d (two a file) the folder is given",
                                   static_cast<int>(capacity));
        if (read == 0 || blocks.size() > capacity)
            return TellFileFailure(qx::TrimRight(conversion.substr(0, m_path_end)), static_cast<int>(i));
    }
    // Reached only when no file could be opened, since a file that is read adds at least one
    // block.
    if (blocks.empty())
        return standard_formats::TellFailure(m_reporter, qx::TrimRight(conversion.substr(0, m_path_end)),
                                             "no .stb file of its folder can be read, so no VAMAS file was written");
    const std::string selected = qx::TrimRight(conversion.substr(0, m_path_end));
    conversion = OutputName(conversion, ".stb", m_path_end);
    const int written = CVamasExp::WriteFile(conversion, header, static_cast<int>(blocks.size()), blocks, -1);
    if (written != 0)
        standard_formats::TellLeftOut(m_reporter, selected, m_file_list.size(), m_files_matched, "\".stb\" files");
    return written;
}
