/*
 * Converts text exports of depth profiles and single spectra into VAMAS blocks by three routes.
 * ConvertTxt (one file) and ConvertClipboard (text in memory) share ParseExport, which sizes the
 * block list from the first record line and places records by cycle and region, or hands a dynamic
 * SIMS table to ReadDynamicSIMSCycles. ConvertRbd instead gathers the ".txt" files of a folder and
 * appends their records one by one through ReadRecord. Photon energy and anode are members that
 * each route resets first; options and then record lines may replace them, and they carry over to
 * later records, so the reading order matters.
 */
#include "formats/vendor/RBDFile.h"

#include "convert/ConvertPaths.h"
#include "convert/ConversionFailure.h"
#include "formats/vendor/VendorText.h"
#include "platform/FolderListing.h"
#include "platform/StringUtil.h"

#include <algorithm>
#include <stdexcept>

namespace {

// A number of a dynamic SIMS table that does not read, from a file.
struct RbdFormatError : std::runtime_error {
    // A type of its own lets ConvertTxt tell a broken table from other exceptions, name the line
    // and still write the rows read before it.
    explicit RbdFormatError(long long line)
        : std::runtime_error("line " + std::to_string(line) + ": a number of the dynamic SIMS table does not read")
    {
    }
};

// Text in memory yields empty lines without end, so a search for the next record line needs this
// limit to stop.
constexpr int kMaxEmptyLines = 100;

// Auger is the fallback for a record line that names neither XPS nor SIMS.
enum class RbdKind { XPS, SIMS, Auger };

// Lines of an export: from a file a line that cannot be read ends the
// input; text in memory yields empty lines past its end.
struct RbdLines {
    CVendorText& in;
    bool memory;
    bool Read(std::string& line)
    {
        if (in.Line(line))
            return true;
        // Clearing matters for files too: ReadRecord looks at `line` after a failed read and must
        // not find the previous line there.
        line.clear();
        return memory;
    }
};

bool RbdPair(const std::string& line, double& x, double& y)
{
    // A line that fails this test ends a record's data, so both numbers are required.
    return qx::Scan(line.c_str(), " %lg %lg ", &x, &y) == 2;
}

// The species: the text after "Element" up to the next ';', trimmed.
std::string RbdSpecies(const std::string& line)
{
    // The line must contain "Element"; the callers test that first. "Element C1s ; Region 1 of 2"
    // gives "C1s", and an empty name becomes "Wide".
    const std::size_t at = line.find("Element");
    std::string rest = line.substr(at + 7);
    const std::size_t semicolon = rest.find(';');
    if (semicolon != std::string::npos)
        rest.resize(semicolon);
    rest = qx::Trim(rest);
    return rest.empty() ? "Wide" : rest;
}

void RbdSetKind(CVamasBlock& block, RbdKind kind, double photon_energy, const std::string& anode)
{
    // Call this after the general abscissa settings: the SIMS case replaces the kinetic energy
    // label and its unit with mass. The photon energy and the anode reach the block only for XPS.
    switch (kind) {
    case RbdKind::XPS:
        block.SetTechnique(kTechniqueXPS);
        block.SetAnalyserMode(0);  // "FAT"
        block.SetSourceEnergy(photon_energy);
        block.SetAnalysisSourceLabel(anode);
        break;
    case RbdKind::SIMS:
        block.SetTechnique(kTechniqueSIMS);
        block.SetAnalyserMode(2);  // "constant delta m"
        block.SetSourceEnergy(0.0);
        block.SetAnalysisSourceLabel("Ion Gun");
        block.SetAbscissaLabel("Mass");
        block.SetAbscissaUnits(kUnitsU);
        break;
    case RbdKind::Auger:
        block.SetTechnique(kTechniqueAESDir);
        block.SetAnalyserMode(1);  // "FRR"
        block.SetSourceEnergy(3000.0);
        block.SetAnalysisSourceLabel("Electron Gun");
        break;
    }
}

// A derivative-like Auger spectrum: mean small against the range, values
// below the mean not rare.
bool RbdLooksDifferentiated(const std::vector<double>& y)
{
    if (y.empty())
        return false;
    double sum = 0.0;
    for (double v : y)
        sum += v;
    // The mean covers the whole spectrum, while the counts and the range below leave out the first
    // two values.
    const double mean = sum / static_cast<double>(y.size());
    double maximum = -1e-200, minimum = 1e-200;
    int above = 0, below = 0;
    for (std::size_t i = 2; i < y.size(); ++i) {
        maximum = std::max(maximum, y[i]);
        minimum = std::min(minimum, y[i]);
        above += y[i] > mean ? 1 : 0;
        below += y[i] < mean ? 1 : 0;
    }
    // A counted spectrum with mean 500 and maximum 2000 fails, as 5% of its range is about 100. A
    // mean of 1 with a range of 200, 40 values below the mean and 60 above passes: 40 > 15 and 10
    // > 1.
    return below > above / 4 && (maximum - minimum) * 0.05 > mean;
}

// Where `option` starts at or after `from`; npos when absent or at the
// very start.
std::size_t RbdFindOption(const std::string& path, const char* option, std::size_t from)
{
    const std::size_t at = path.find(option, from);
    return at == 0 ? std::string::npos : at;
}

}  // namespace

double CRBDFile::GetPhotonEnergy(const std::string& line)
{
    const std::size_t at = line.find("Photon Energy");
    double energy = 0.0;
    // A missing or unreadable energy gives the Al value, the same default the conversions start
    // from.
    if (at == std::string::npos || qx::Scan(line.c_str() + at, "Photon Energy %lg ", &energy) != 1)
        return 1486.6;
    return energy;
}

std::string CRBDFile::GetAnode(const std::string& line)
{
    const std::size_t at = line.find("Anode");
    if (at == std::string::npos || at == 0)
        return "Al";
    // Takes the text up to the next ';', trimmed: "Photon Energy 1253.6 ; Anode Mg ;" gives "Mg".
    // An empty name falls back to "Al".
    std::string rest = line.substr(at + 5);
    const std::size_t semicolon = rest.find(';');
    if (semicolon != std::string::npos)
        rest.resize(semicolon);
    rest = qx::Trim(rest);
    return rest.empty() ? "Al" : rest;
}

std::string CRBDFile::NextTabField(std::string& line)
{
    // Only text closed by a tab counts as a field, and it is removed from `line` together with the
    // tab. "Cycle \tC\tO" yields "Cycle", then "C"; after that the result is empty and "O" stays
    // in `line`.
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos)
        return {};
    std::string field = line.substr(0, tab);
    while (!field.empty() && field.back() == ' ')
        field.pop_back();
    line.erase(0, tab + 1);
    return field;
}

void CRBDFile::SetOrdinates(CVamasBlock& block, const std::vector<double>& counts, int technique)
{
    // XPS blocks carry a second variable, a transmission of 1.0 at each point; the other
    // techniques have counts alone.
    const bool xps = technique == kTechniqueXPS;
    block.SetNumberOfCorrespondingVariables(xps ? 2 : 1);
    block.SetCorrespondingVariable(0, "Counts", kUnitsDimensionless);
    if (xps)
        block.SetCorrespondingVariable(1, "Transmission", kUnitsDimensionless);
    // The variables are declared before this call, which is told only the number of points.
    block.AllocateOrdinates(static_cast<int>(counts.size()));
    int n = 0;
    double* values = nullptr;
    // The copy is limited to the smaller of the two sizes, so neither array is overrun.
    if (block.GetOrdinateArray(0, n, values) != 0)
        std::copy_n(counts.begin(), std::min<std::size_t>(counts.size(), static_cast<std::size_t>(n)), values);
    if (xps && block.GetOrdinateArray(1, n, values) != 0)
        std::fill_n(values, n, 1.0);
}

int CRBDFile::ReadHeaderLine(const std::string& line, int& cycles, int& regions)
{
    double value = 0.0;
    // In this form the header gives the time per step and the total follows: 10 cycles, 2 regions
    // and 30 make 600.
    if (qx::Scan(line.c_str(), "Depth Cycles %d ; Regions %d ; SputterTime Interval %lg ; ", &cycles, &regions, &value) ==
        3) {
        m_sputter_interval = value;
        m_total_sputter_time = static_cast<double>(cycles) * regions * value;
        return 1;
    }
    // In this form the header gives the total, and the interval is its share of the gaps between
    // cycles: 600 over 11 cycles gives 60. With one cycle or fewer the total is taken whole, which
    // avoids a division by zero.
    if (qx::Scan(line.c_str(), "Depth Cycles %d ; Regions %d ; SputterTime Continuous %lg ; ", &cycles, &regions,
                 &value) == 3) {
        m_total_sputter_time = value;
        m_sputter_interval = cycles > 1 ? value / (cycles - 1) : value;
        return 1;
    }
    // Neither form matched, so the members keep their earlier values.
    return 0;
}

void CRBDFile::ApplyOptions(const std::string& path, std::size_t name_end)
{
    // Options follow the file name: a folder named "x-anode" is no option.
    const std::size_t anode = RbdFindOption(path, "-anode", name_end);
    // Blanks after the option and the case of its value do not matter. A value that does not begin
    // with "Mg" leaves the anode and the energy as they were.
    if (anode != std::string::npos &&
        qx::ToUpper(qx::TrimLeft(std::string_view(path).substr(anode + 6))).rfind("MG", 0) == 0) {
        m_anode_name = "Mg";
        m_photon_energy = 1253.6;
    }
    const std::size_t energy = RbdFindOption(path, "-energy", name_end);
    if (energy != std::string::npos) {
        const std::string rest = qx::TrimLeft(std::string_view(path).substr(energy + 7));
        if (rest.rfind("KE", 0) == 0 || rest.rfind("ke", 0) == 0)
            m_abscissa_label = "Kinetic Energy";
    }
}

namespace {

// The stem before the extension, or before the first option; the name ends
// where options may start.
std::string RbdStem(const std::string& path, const char* extension, std::size_t& name_end)
{
    // The lower-case copy serves only the search; the stem is cut from the original, so its case
    // survives. For "/d/run.TXT-anode Mg" the extension is found at 6, the stem is "/d/run" and
    // options are looked for from 10 on. The fixed 4 fits the two extensions the callers pass.
    const std::string lower = qx::ToLower(path);
    const std::size_t at = lower.rfind(extension);
    if (at != std::string::npos && at > 0) {
        name_end = at + 4;
        return path.substr(0, at);
    }
    // Without the extension the search for options starts at the last slash: "/x-anode/run-energy
    // KE" gives the stem "/x-anode/run", because the folder's "-anode" lies before it.
    const std::size_t slash = path.rfind('/');
    name_end = slash == std::string::npos ? 0 : slash;
    std::size_t end = path.size();
    for (const char* option : {"-anode", "-energy"}) {
        const std::size_t o = RbdFindOption(path, option, name_end);
        if (o != std::string::npos)
            end = std::min(end, o);
    }
    return end > 0 && end < path.size() ? path.substr(0, end) : path;
}

}  // namespace

int CRBDFile::ConvertTxt(std::string& path)
{
    m_anode_name = "Al";
    m_photon_energy = 1486.6;
    CVamasExp header;
    header.SetExperimentalVariable("Etch Time", kUnitsSecond);
    // Recorded before `path` is changed, so the options as given stay on file.
    header.AddCommentLine("Conversion string = " + path);
    std::size_t name_end = 0;
    const std::string stem = RbdStem(path, ".txt", name_end);
    ApplyOptions(path, name_end);
    // From here on `path` names the output, also when the conversion goes on to return 0.
    path = stem + ".vms";
    std::vector<CVamasBlock> blocks;
    CVendorText in;
    // The value 2 means the input ended or reading was broken off by an exception; only a 0 from
    // the parser leads to the note about an unreadable record below.
    int parsed = 2;
    m_counts_cut = false;
    if (in.Open(stem + ".txt")) {
        // The handlers keep the blocks filled so far. A failure part way therefore still leads to
        // a written file, together with a warning.
        try {
            parsed = ParseTxtExport(in, header, blocks);
        } catch (const RbdFormatError& failure) {
            m_reporter.Warn(qx::FileNamePart(stem + ".txt") + ": " + failure.what() +
                            "; the table is written as far as it was read");
        } catch (const std::exception&) {
            m_reporter.Warn("System : Standard library error");
        } catch (...) {
            m_reporter.Warn("System : Unknown error");
        }
    }
    if (blocks.empty())
        return 0;
    // What the written file lacks, told with it.
    std::vector<std::string> notes;
    // LineNumber gives the line of the next read, so the one that failed is the line before it.
    if (parsed == 0)
        notes.push_back("line " + std::to_string(in.LineNumber() - 1) +
                        ": a record does not read there, and the export is not read on");
    if (in.LongLine() > 0)
        notes.push_back("line " + std::to_string(in.LongLine()) +
                        " is longer than 2047 characters: the rest of the export is not read");
    if (m_counts_cut)
        notes.push_back("a record holds more than " + std::to_string(kMaxCounts) +
                        " counts: those after them were not converted");
    // Positions no record filled stay default blocks; VAMAS needs at least
    // one value per block, so each gets a single zero.
    int missing = 0;
    for (CVamasBlock& block : blocks) {
        if (block.GetPointsPerOrdinate() > 0)
            continue;
        block.SetNumberOfCorrespondingVariables(1);
        block.AllocateOrdinates(1);
        ++missing;
    }
    if (missing > 0)
        notes.push_back(std::to_string(missing) + " of the " + std::to_string(blocks.size()) +
                        " spectra its record lines announce are not in it: their blocks hold one value 0");
    // The notes describe gaps in the written file, so they are told only once the file exists.
    const int written = CVamasExp::WriteFile(path, header, static_cast<int>(blocks.size()), blocks, -1);
    if (written != 0 && !notes.empty()) {
        std::string told;
        for (const std::string& note : notes)
            told += (told.empty() ? "" : "; ") + note;
        TellConversionNote(m_reporter, stem + ".txt", told);
    }
    return written;
}

int CRBDFile::ConvertClipboard(const char* text, const std::string& anode, CVamasExp& header,
                               std::vector<CVamasBlock>& blocks)
{
    // A null text is turned away before it can reach SetText.
    if (text == nullptr)
        return 0;
    m_anode_name = "Al";
    m_photon_energy = 1486.6;
    header.SetExperimentalVariable("Etch Time", kUnitsSecond);
    header.AddCommentLine("RBD data from Clipboard");
    const std::string a = qx::TrimLeft(anode);
    if (a.rfind("Mg", 0) == 0 || a.rfind("MG", 0) == 0) {
        m_anode_name = "Mg";
        m_photon_energy = 1253.6;
    }
    CVendorText in;
    in.SetText(text);
    try {
        // This route is all or nothing: a record that does not read, or an exception, empties the
        // blocks, whereas ConvertTxt keeps what it has. The comment line and the variable already
        // added to `header` stay in it.
        if (ParseClipboardExport(in, header, blocks) == 0) {
            blocks.clear();
            return 0;
        }
    } catch (...) {  // a table number that does not read
        blocks.clear();
        return 0;
    }
    return 1;
}

int CRBDFile::ConvertRbd(std::string& path)
{
    m_anode_name = "Al";
    m_photon_energy = 1486.6;
    CVamasExp header;
    header.SetExperimentalVariable("Etch Time", kUnitsSecond);
    header.AddCommentLine("Conversion string = " + path);
    std::size_t name_end = 0;
    const std::string stem = RbdStem(path, ".rbd", name_end);
    ApplyOptions(path, name_end);
    const std::size_t slash = stem.rfind('/');
    // The path must have a folder in front of the name, other than the root itself, and a dot
    // somewhere, or there is nothing to list.
    if (slash == std::string::npos || slash == 0 || path.find('.') == std::string::npos)
        return 0;
    const std::string folder = stem.substr(0, slash);
    m_file_list.clear();
    // The exports beside the given file are what is read; the file named by `path` is not opened
    // here.
    for (const qx::CFolderEntry& entry : qx::ListFolder(folder)) {
        const std::string lower = qx::ToLower(entry.name);
        if (entry.directory || entry.hidden || lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".txt") != 0)
            continue;
        // Real-case paths, so that they open on case-sensitive systems.
        m_file_list.push_back(folder + "/" + entry.name);
    }
    // The order of the files decides the order of the blocks, so it must not depend on how the
    // system lists a folder. Sorting also comes before the cut below, which makes the choice of
    // files kept repeatable.
    std::sort(m_file_list.begin(), m_file_list.end(),
              [](const std::string& a, const std::string& b) { return qx::ToLower(a) < qx::ToLower(b); });
    if (m_file_list.size() > static_cast<std::size_t>(kMaxFolderFiles))
        m_file_list.resize(kMaxFolderFiles);
    std::vector<CVamasBlock> blocks;
    // Index of the last block that holds a complete record, or -1 for none. ReadFolderFile moves
    // it on from file to file.
    int last = -1;
    m_counts_cut = false;
    for (std::size_t i = 0; i < m_file_list.size(); ++i) {
        // Cleared per file, so that a reason left from elsewhere is not told. It stays empty when
        // an exception was already reported as a warning.
        m_failure.clear();
        if (ReadFolderFile(header, blocks, static_cast<int>(i), last) == 0) {
            if (!m_failure.empty())
                TellConversionFailure(m_reporter, path, qx::FileNamePart(m_file_list[i]) + ": " + m_failure);
            return 0;
        }
    }
    if (last < 0) {
        TellConversionFailure(m_reporter, path, "no export (\".txt\") beside it holds a record");
        return 0;
    }
    const std::string output = stem + ".vms";
    // The count is last + 1 and not blocks.size(), because the list can end in an unused default
    // block left by the last attempt to read.
    const int result = CVamasExp::WriteFile(output, header, last + 1, blocks, -1);
    if (result != 0 && m_counts_cut)
        TellConversionNote(m_reporter, stem + ".rbd",
                           "a record holds more than " + std::to_string(kMaxCounts) +
                               " counts: those after them were not converted");
    if (result != 0)
        path = output;
    return result;
}

int CRBDFile::ReadFolderFile(CVamasExp& header, std::vector<CVamasBlock>& blocks, int index, int& last)
{
    // The sputter times belong to one export: a file without a "Depth Cycles" header gets etch
    // times of 0 rather than those of the file before it. Photon energy and anode are not reset
    // here.
    m_sputter_interval = 0.0;
    m_total_sputter_time = 0.0;
    if (index < 0 || static_cast<std::size_t>(index) >= m_file_list.size())
        return 0;
    const std::string& path = m_file_list[static_cast<std::size_t>(index)];
    const std::string label = qx::ToLower(path);
    CVendorText in;
    // A file that does not open is passed over, and the folder is read on.
    if (!in.Open(path))
        return 1;
    try {
        // The array grows: every record of every file is kept.
        for (;;) {
            // With the list full, one more record is read into a throwaway block. Only if the file
            // turns out to be at its end (2) is the folder within the limit.
            if (last + 1 >= kMaxBlocks) {
                CVamasBlock more;
                if (ReadRecord(in, header, more) == 2)
                    break;
                m_failure = "the folder holds more than " + std::to_string(kMaxBlocks) + " records";
                return 0;
            }
            // The block at last + 1 may already exist, left empty by the previous file, and is
            // then used again instead of adding another.
            if (static_cast<std::size_t>(last + 1) >= blocks.size())
                blocks.emplace_back();
            CVamasBlock& block = blocks[static_cast<std::size_t>(last + 1)];
            const int result = ReadRecord(in, header, block);
            if (result == 0) {
                // ReadRecord may have set part of the block before it gave up, so it goes back to
                // its default state.
                block = CVamasBlock();
                return 0;
            }
            if (result == 2) {
                // The same clean-up for input that ended: this block is the one the next file will
                // fill.
                block = CVamasBlock();
                break;
            }
            block.AddCommentLine(label);
            ++last;
        }
    } catch (const std::exception&) {
        m_reporter.Warn("System : Standard library error");
        return 0;
    } catch (...) {
        m_reporter.Warn("System : Unknown error");
        return 0;
    }
    // The label is the lower-case path that the file's blocks carry as a comment, so the header
    // line can be matched to them.
    header.AddCommentLine("QuorRowLabel:" + label);
    return 1;
}

int CRBDFile::ReadRecord(CVendorText& in, CVamasExp& header, CVamasBlock& block)
{
    // Returns 1 for a record, 2 when the input ends before one is complete, and 0 when something
    // does not read, with the reason in m_failure.
    RbdLines lines{in, false};
    std::string line;
    // The line just read, for the reasons of failures.
    const auto fail = [this, &in](const std::string& why) {
        m_failure = "line " + std::to_string(in.LineNumber() - 1) + ": " + why;
        return 0;
    };
    if (!lines.Read(line))
        return 2;
    // "Depth Cycles" has to be tested before "Cycles", which it contains. A line with neither must
    // itself be the record line.
    if (qx::Contains(qx::Trim(line), "Depth Cycles")) {
        int cycles = 0, regions = 0;
        if (ReadHeaderLine(line, cycles, regions) == 0)
            return fail("the \"Depth Cycles\" header does not read");
        if (qx::Contains(line, "SIMS;"))
            return fail("a dynamic SIMS table, which a folder of exports cannot hold");
        // The header line itself is tested first. If the input ends, `line` comes back empty and
        // the test after the loop returns 2.
        do {
            if (qx::Contains(line, "Element"))
                break;
        } while (lines.Read(line));
        if (!qx::Contains(line, "Element"))
            return 2;
    } else if (qx::Contains(qx::Trim(line), "Cycles")) {
        int cycles = 0, regions = 0;
        if (qx::Scan(line.c_str(), "Cycles %d ; Regions %d ; ", &cycles, &regions) != 2)
            return fail("the \"Cycles\" header does not read");
        for (;;) {
            if (qx::Contains(line, "Element"))
                break;
            if (qx::Contains(line, "Sample Properties V1:")) {
                if (!lines.Read(line))
                    return 2;
                header.AddCommentLine(qx::Trim(line));
            }
            if (!lines.Read(line))
                return 2;
        }
    } else if (!qx::Contains(line, "Element")) {
        return fail("a record line (\"Element\") belongs here: one line, and one only, ends the data before it");
    }
    const std::string species = RbdSpecies(line);
    // The search begins at "Element", so that a "Region" earlier in the line is not taken for the
    // start of the numbers.
    const std::size_t at = line.find("Region", line.find("Element"));
    if (at == std::string::npos)
        return fail("the record line has no \"Region\"");
    const std::string text = line.substr(at);
    int r = 0, rcount = 0, c = 0, ccount = 0, sweeps = 0;
    double step = 0.0;
    if (qx::Scan(text.c_str(), " Region %d of %d ; Depth Cycle %d of %d ; Time Per Step %lg; Sweeps %d ; ", &r, &rcount,
                 &c, &ccount, &step, &sweeps) != 6)
        return fail("the record line does not read as "
                    "\"Region r of R ; Depth Cycle c of C ; Time Per Step t; Sweeps n ;\"");
    // A record line that gives no photon energy keeps the values of the record before it, or the
    // defaults and options. One that does replaces the anode as well, with "Al" if it names none.
    const std::size_t photon = text.find("Photon Energy");
    if (photon != std::string::npos && photon > 0) {
        m_photon_energy = GetPhotonEnergy(text);
        m_anode_name = GetAnode(text);
    }
    RbdKind kind = RbdKind::Auger;
    if (qx::Contains(text, "XPS")) {
        kind = RbdKind::XPS;
    } else if (qx::Contains(text, "SIMS")) {
        kind = RbdKind::SIMS;
        // A SIMS record has one extra line between the record line and the data; it is kept as a
        // comment and must be read here, or it would be taken for data.
        std::string sims;
        if (!lines.Read(sims))
            return 2;
        block.AddCommentLine(qx::Trim(sims));
    }
    block.SetSpeciesLabel(species);
    block.SetTransitionLabel("");
    block.SetNumberOfExperimentalVariables(1);
    // Cycles 1 and 2 are both put at etch time 0, the first by its own case so that it does not
    // turn negative. With an interval of 30, cycle 5 is at 90.
    block.SetExperimentalVariableValueAt(0, c == 1 ? 0.0 : (c - 2) * m_sputter_interval);
    // In a profile the number in brackets is the cycle, otherwise the region: "C1s[4]".
    block.SetBlockIdentifier(species + qx::Format("[%d]", ccount > 1 ? c : r));
    std::string first, second;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!lines.Read(first) || !lines.Read(second) || !RbdPair(first, x0, y0) || !RbdPair(second, x1, y1))
        return fail("the record's first two data lines do not hold two numbers each");
    // Falling energies are read as binding energies and turned into kinetic ones. With a photon
    // energy of 1486.6, data from 1100 down to 1099 start at 386.6 and rise by 1. Rising energies
    // are taken as they are.
    if (x0 > x1) {
        block.SetAbscissaStart(m_photon_energy - x0);
        block.SetAbscissaIncrement(x0 - x1);
    } else {
        block.SetAbscissaStart(x0);
        block.SetAbscissaIncrement(x1 - x0);
    }
    block.SetAbscissaUnits(kUnitsEV);
    block.SetAbscissaLabel("Kinetic Energy");
    // The time per step is divided by 1000: 50 becomes 0.05.
    block.SetSignalCollectionTime(step / 1000.0);
    block.SetNumberOfScans(sweeps);
    RbdSetKind(block, kind, m_photon_energy, m_anode_name);
    std::vector<double> counts{y0, y1};
    // The line that ends the data is used up here, so the next call begins on the line after it.
    while (lines.Read(line)) {
        double x = 0, y = 0;
        if (!RbdPair(line, x, y))
            break;
        // Values past the limit are still read, which brings the input to the end of the record,
        // but only the flag remembers them.
        if (static_cast<int>(counts.size()) < kMaxCounts)
            counts.push_back(y);
        else
            m_counts_cut = true;
    }
    SetOrdinates(block, counts, kind == RbdKind::XPS ? kTechniqueXPS : kind == RbdKind::SIMS ? kTechniqueSIMS
                                                                                                 : kTechniqueAESDir);
    return 1;
}

int CRBDFile::ParseTxtExport(CVendorText& in, CVamasExp& header, std::vector<CVamasBlock>& blocks)
{
    return ParseExport(in, header, blocks, false);
}

int CRBDFile::ParseClipboardExport(CVendorText& in, CVamasExp& header, std::vector<CVamasBlock>& blocks)
{
    return ParseExport(in, header, blocks, true);
}

int CRBDFile::ParseExport(CVendorText& in, CVamasExp& header, std::vector<CVamasBlock>& blocks, bool clipboard)
{
    // Returns 1 when the announced number of records was gone through, 0 when something does not
    // read, and 2 when the input ends. What was placed in `blocks` stays there in each case.
    RbdLines lines{in, clipboard};
    std::string line, sample;
    if (!lines.Read(line))
        return 2;
    // Lines up to one containing "Element", stopping after 100 empty ones;
    // false when the input ends.
    auto find_element = [&](bool heed_sample) {
        // Counts the empty lines met during one search, not only consecutive ones.
        int empty = 0;
        for (;;) {
            if (qx::Contains(line, "Element"))
                return true;
            if (heed_sample && qx::Contains(line, "Sample Properties V1:")) {
                if (!lines.Read(line))
                    return false;
                sample = qx::Trim(line);
                header.AddCommentLine(sample);
            }
            if (!lines.Read(line))
                return false;
            // Giving up also returns true, so the caller has to test again whether `line` holds
            // "Element".
            if (line.empty() && ++empty >= kMaxEmptyLines)
                return true;
        }
    };
    const std::string trimmed = qx::Trim(line);
    if (qx::Contains(trimmed, "Depth Cycles")) {
        int cycles = 0, regions = 0;
        if (ReadHeaderLine(line, cycles, regions) == 0)
            return 0;
        // A dynamic SIMS table has its own layout and is read to its end by the other method, with
        // the cycles and regions of this header.
        if (qx::Contains(trimmed, "SIMS;"))
            return ReadDynamicSIMSCycles(in, header, blocks, cycles, regions);
        if (!find_element(false))
            return 2;
    } else if (qx::Contains(trimmed, "Cycles")) {
        int cycles = 0, regions = 0;
        if (qx::Scan(line.c_str(), "Cycles %d ; Regions %d ; ", &cycles, &regions) != 2)
            return 0;
        if (!find_element(true))
            return 2;
    } else if (!qx::Contains(trimmed, "Element")) {
        return 0;
    }
    // Sizing from the first record line.
    const std::size_t semicolon = line.find(';');
    const std::string after = semicolon == std::string::npos ? line : line.substr(semicolon + 1);
    const std::size_t region_at = after.find("Region");
    if (region_at == std::string::npos)
        return 0;
    int r = 0, rcount = 0, c = 0, ccount = 0;
    if (qx::Scan(after.c_str() + region_at, " Region %d of %d ; Depth Cycle %d of %d ; ", &r, &rcount, &c, &ccount) !=
        4)
        return 0;
    // Multiplied as long long, since the product of two ints from the text could overflow. 3
    // regions and 10 cycles announce 30 blocks.
    const long long positions = static_cast<long long>(rcount) * ccount;
    if (rcount < 1 || ccount < 1 || positions > kMaxBlocks)
        return 0;
    // Kept apart because the loop reads `rcount` anew from each record line, while the layout must
    // keep the width it was sized with.
    const long long R = rcount;
    blocks.clear();
    blocks.resize(static_cast<std::size_t>(positions));
    for (long long record = 0; record < positions; ++record) {
        if (!qx::Contains(line, "Element"))
            return 0;
        const std::string species = RbdSpecies(line);
        const std::size_t at = line.find("Region", line.find("Element"));
        if (at == std::string::npos)
            return 0;
        const std::string text = line.substr(at);
        int sweeps = 0;
        double step = 0.0;
        if (qx::Scan(text.c_str(), " Region %d of %d ; Depth Cycle %d of %d ; Time Per Step %lg; Sweeps %d ; ", &r,
                     &rcount, &c, &ccount, &step, &sweeps) != 6)
            return 0;
        const std::size_t photon = text.find("Photon Energy");
        if (photon != std::string::npos && photon > 0) {
            m_photon_energy = GetPhotonEnergy(text);
            m_anode_name = GetAnode(text);
        }
        RbdKind kind = RbdKind::Auger;
        std::string sims;
        if (qx::Contains(text, "XPS")) {
            kind = RbdKind::XPS;
        } else if (qx::Contains(text, "SIMS")) {
            kind = RbdKind::SIMS;
            if (!lines.Read(sims))
                return 2;
            sims = qx::Trim(sims);
        }
        // Regions vary fastest: region 2 of 3 in cycle 4 goes to (4 - 1) * 3 + 2 - 1 = 10. Records
        // may thus come in any order, and a repeated position sets the same block again.
        const long long position = (static_cast<long long>(c) - 1) * R + r - 1;
        // A record outside the announced range is not stored; its data lines are passed over by
        // the search for the next record line.
        if (position >= 0 && position < positions) {
            CVamasBlock& block = blocks[static_cast<std::size_t>(position)];
            if (kind == RbdKind::SIMS)
                block.AddCommentLine(sims);
            block.SetSpeciesLabel(species);
            block.SetTransitionLabel("");
            block.SetNumberOfExperimentalVariables(1);
            block.SetExperimentalVariableValueAt(0, c == 1 ? 0.0 : (c - 2) * m_sputter_interval);
            block.SetBlockIdentifier(species + qx::Format("[%d]", ccount > 1 ? c : r));
            // Metadata records, then the first data line.
            for (;;) {
                if (!lines.Read(line))
                    return 0;
                if (qx::Contains(line, "Sample Properties V1:")) {
                    if (!lines.Read(line))
                        return 0;
                    sample = qx::Trim(line);
                    header.AddCommentLine(sample);
                } else if (qx::Contains(line, "System Information V1:")) {
                    if (!lines.Read(line))
                        return 0;
                    header.AddCommentLine(qx::Trim(line));
                } else if (qx::Contains(line, "Gun Properties V1:")) {
                    // The gun properties take up five lines, none of which is kept.
                    for (int skip = 0; skip < 5; ++skip) {
                        if (!lines.Read(line))
                            return 0;
                    }
                } else {
                    break;
                }
            }
            std::string second;
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            // The metadata loop stopped on the first data line, which is still in `line`; only the
            // second one has to be read.
            if (!RbdPair(line, x0, y0) || !lines.Read(second) || !RbdPair(second, x1, y1))
                return 0;
            block.SetAbscissaStart(x0 > x1 ? m_photon_energy - x0 : x0);
            block.SetAbscissaIncrement(x0 > x1 ? x0 - x1 : x1 - x0);
            block.SetAbscissaUnits(kUnitsEV);
            block.SetAbscissaLabel("Kinetic Energy");
            block.SetSignalCollectionTime(step / 1000.0);
            block.SetNumberOfScans(sweeps);
            // `sample` outlives the record, so a sample named once is applied to the records after
            // it until another is named.
            if (!sample.empty()) {
                block.SetSampleIdentifier(sample);
                block.AddCommentLine(sample);
            }
            RbdSetKind(block, kind, m_photon_energy, m_anode_name);
            std::vector<double> counts{y0, y1};
            // The data end at the first line without two numbers (consumed).
            while (in.Line(line)) {
                double x = 0, y = 0;
                if (!RbdPair(line, x, y))
                    break;
                if (static_cast<int>(counts.size()) < kMaxCounts)
                    counts.push_back(y);
                else
                    m_counts_cut = true;
            }
            int technique = kind == RbdKind::XPS ? kTechniqueXPS : kind == RbdKind::SIMS ? kTechniqueSIMS : kTechniqueAESDir;
            // Runs after RbdSetKind, whose technique it replaces. Text from the clipboard keeps
            // the direct Auger technique whatever its shape.
            if (!clipboard && kind == RbdKind::Auger && RbdLooksDifferentiated(counts)) {
                technique = kTechniqueAESDiff;
                block.SetTechnique(kTechniqueAESDiff);
            }
            SetOrdinates(block, counts, technique);
        }
        // The next record line.
        if (!lines.Read(line))
            return 2;
        // This also runs after the last record, where a file usually ends, so a 2 from here does
        // not by itself mean that data are missing. ConvertTxt finds gaps by looking for blocks
        // without points.
        if (!find_element(false))
            return 2;
    }
    return 1;
}

int CRBDFile::ReadDynamicSIMSCycles(CVendorText& in, CVamasExp& header, std::vector<CVamasBlock>& blocks, int cycles,
                                    int regions)
{
    // Memory text is read like a file here, so the end of the clipboard ends the table instead of
    // yielding empty lines.
    RbdLines lines{in, false};
    std::string line;
    if (!lines.Read(line))
        return 2;
    std::vector<std::string> comments;
    // The comment lines are copied out before the reset and put back after it, so they are kept
    // whatever the reset does to them.
    header.GetCommentLines(comments);
    header.ResetForProfile(header);
    header.SetCommentLines(comments);
    header.AddCommentLine(qx::Trim(line));
    // Both limits are checked before anything is allocated from these numbers of the header line.
    if (regions < 1 || regions > 1000)
        return 0;
    // Each cycle needs at least one number per mass in the remaining text.
    if (cycles < 0 || static_cast<long long>(cycles) * regions > kMaxBlocks * 100)
        return 0;
    // Passes over the metadata; the first line that is none of these must be the title line of the
    // table, which starts with "Cycle".
    for (;;) {
        if (!lines.Read(line))
            return 2;
        if (qx::Contains(line, "Sample Properties V1:") || qx::Contains(line, "System Information V1:")) {
            if (!lines.Read(line))
                return 0;
            header.AddCommentLine(qx::Trim(line));
        } else if (qx::Contains(line, "Gun Properties V1:")) {
            for (int skip = 0; skip < 5; ++skip) {
                if (!lines.Read(line))
                    return 0;
            }
        } else {
            break;
        }
    }
    if (NextTabField(line) != "Cycle")
        return 0;
    static const struct {
        const char* label;
        e_units units;
    } kVariables[] = {{"Cycles", kUnitsDimensionless},
                      {"Counts", kUnitsDimensionless},
                      {"Etch Time", kUnitsSecond},
                      {"RSF (atoms/cc)", kUnitsDimensionless},
                      {"Cycle Etch-time (Sec)", kUnitsDimensionless},
                      {"Sputter Rate cm/Sec", kUnitsDimensionless},
                      {"Matrix Index", kUnitsDimensionless},
                      {"Interface Index", kUnitsDimensionless},
                      {"Cycle Collection-time (Sec)", kUnitsDimensionless}};
    blocks.clear();
    blocks.resize(static_cast<std::size_t>(regions));
    // A flat table of pointers into the blocks' own arrays, at mass * 9 + variable: variable 4 of
    // mass 2 is entry 22. `blocks` must not be resized after this, or the pointers could dangle.
    std::vector<double*> columns(static_cast<std::size_t>(regions) * 9, nullptr);
    for (int i = 0; i < regions; ++i) {
        CVamasBlock& block = blocks[static_cast<std::size_t>(i)];
        block.SetNumberOfCorrespondingVariables(9);
        for (int v = 0; v < 9; ++v)
            block.SetCorrespondingVariable(v, kVariables[v].label, kVariables[v].units);
        block.AllocateOrdinates(cycles);
        for (int v = 0; v < 9; ++v) {
            int n = 0;
            block.GetOrdinateArray(v, n, columns[static_cast<std::size_t>(i) * 9 + static_cast<std::size_t>(v)]);
        }
        // The indexes follow kVariables: counts are shown against the cycle number.
        block.SetActiveVariableIndex(1);
        block.SetAbscissaVariableIndex(0);
        // The title line gives up one name per mass, in column order. A mass without a name is
        // numbered from 1, such as "Mass 3".
        std::string name = NextTabField(line);
        if (name.empty())
            name = qx::Format("Mass %d", i + 1);
        block.SetSpeciesLabel(name);
        block.SetTransitionLabel(" ");
        block.SetBlockIdentifier(name);
        block.SetTechnique(kTechniqueSIMS);
        block.SetAnalysisSourceLabel("Ion Gun");
        block.SetSignalCollectionTime(1.0);
        block.SetNumberOfScans(1);
        block.SetAbscissaStart(0.0);
        block.SetAbscissaIncrement(1.0);
        block.SetAbscissaUnits(kUnitsDimensionless);
        block.SetAbscissaLabel("Dynamic SIMS Cycles");
    }
    auto at = [&](int mass, int variable) { return columns[static_cast<std::size_t>(mass) * 9 + static_cast<std::size_t>(variable)]; };
    for (int j = 0; j < cycles; ++j) {
        // A row holds one leading number and then one count per mass. A number that does not read
        // throws, and the rows before it remain in the blocks.
        double x = 0.0;
        if (!in.Number(x))
            throw RbdFormatError(in.LineNumber());
        for (int k = 0; k < regions; ++k) {
            double count = 0.0;
            if (!in.Number(count))
                throw RbdFormatError(in.LineNumber());
            at(k, 0)[j] = j;
            at(k, 7)[j] = 0.0;
            // The leading number serves as the etch time for now. The last loop replaces it, but
            // it stays if the lines after the table cannot be read.
            at(k, 2)[j] = x;
            at(k, 1)[j] = count;
            // RSF and sputter rate start at 1 and the matrix and interface indexes at 0, as the
            // table supplies none of them.
            at(k, 3)[j] = 1.0;
            at(k, 5)[j] = 1.0;
            at(k, 6)[j] = 0.0;
        }
    }
    std::vector<double> collection(static_cast<std::size_t>(regions), 0.0);
    double sum = 0.0;
    for (int l = 0; l < regions; ++l) {
        // Two lines are taken per mass: the first is dropped and the second must hold "Time Per
        // Step".
        if (!lines.Read(line) || !lines.Read(line))
            return 2;
        line = qx::Trim(line);
        const std::size_t t = line.find("Time Per Step");
        double step = 0.0, sweeps = 0.0;
        if (t == std::string::npos || qx::Scan(line.c_str() + t, "Time Per Step %lg; Sweeps %lg", &step, &sweeps) != 2)
            return 0;
        // Collection time of this mass in one cycle: 50 per step and 20 sweeps give 0.05 * 20 = 1.
        collection[static_cast<std::size_t>(l)] = step / 1000.0 * sweeps;
        sum += collection[static_cast<std::size_t>(l)];
        if (cycles > 0)
            at(l, 8)[0] = collection[static_cast<std::size_t>(l)];
        if (!lines.Read(line))
            return 2;
        double unused = 0.0;
        // The two numbers are read only to move past them; one that does not read still breaks off
        // the table.
        if (!in.Number(unused) || !in.Number(unused))
            throw RbdFormatError(in.LineNumber());
        if (!lines.Read(line))
            return 2;
    }
    // Time spent collecting over the whole profile, needed to find what is left of the sputter
    // time.
    const double profile_time = sum * cycles;
    for (int k = 0; k < regions; ++k) {
        for (int j = 0; j < cycles; ++j)
            at(k, 8)[j] = collection[static_cast<std::size_t>(k)];
    }
    const double positions = static_cast<double>(cycles) * regions;
    if (positions > 0) {
        // The time not spent collecting is spread evenly over the measurements. With a total of
        // 600, 10 cycles and two masses taking 1 and 2, collecting takes 30 and the share is 570 /
        // 20 = 28.5.
        const double share = (m_total_sputter_time - profile_time) / positions;
        double etch = 0.0;
        for (int j = 0; j < cycles; ++j) {
            for (int k = 0; k < regions; ++k) {
                // The time runs on through the masses of a cycle, so they get different etch
                // times. In that example the first cycle gives 29.5 and 60, and the last value
                // after 10 cycles is the total of 600.
                etch += collection[static_cast<std::size_t>(k)] + share;
                at(k, 2)[j] = etch;
                at(k, 4)[j] = collection[static_cast<std::size_t>(k)] + share;
            }
        }
    }
    return 1;
}
