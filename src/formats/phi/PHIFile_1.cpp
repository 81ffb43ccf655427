/*
 * Turns PHI ASCII spectra into VAMAS blocks and has them written as one file. Convert resets the
 * source and label members, takes the options off the path, then either reads one energy-resolved
 * file and writes it, or gives ConvertPHIAsciiFiles a callback that reads one region file per
 * call. Both readers go strictly forward through a CPHITextReader: the header up to its region
 * table heading, the table, the arrays to pass over, then the counts. Each step must consume its
 * part in full, or the next one starts at the wrong line. A failed read leaves its reason in
 * m_failure for Convert to pass on.
 */
#include "formats/phi/PHIFile_1.h"

#include "convert/ConversionFailure.h"
#include "formats/phi/PHIFileNames.h"
#include "formats/phi/PHITextReader.h"
#include "convert/ConvertPaths.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Upper limit for the points of one count array, checked before memory is allocated for them.
constexpr int kMaxPoints = 299999;
// Limit on the block index in ReadAsciiFile; regions beyond it are not read.
constexpr int kMaxBlocks = 100000;

// The two integers of an array heading " [ n ] [ m ] " from its first "[".
bool Heading(const std::string& line, int& n, int& m)
{
    // Scanning starts at the first bracket, so a keyword before it does not matter: "RegionName[ 5
    // ][ 1 ]" gives n = 5 and m = 1.
    const std::size_t bracket = line.find('[');
    return bracket != std::string::npos && qx::Scan(line.c_str() + bracket, " [ %d ] [ %d ] ", &n, &m) == 2;
}

// The next line as an array heading "[ n ][ m ]"; false, with the failure
// kept, when the line cannot be read or is no heading. `what` names the
// array in the failure.
bool ReadHeading(CPHITextReader& in, std::string& line, int& n, int& m, const std::string& what)
{
    if (!in.ReadLine(line))
        return false;
    if (Heading(line, n, m))
        return true;
    // Only the first 40 characters are quoted, so a long data line cannot flood the message.
    in.Fail(what + " needs a heading \"[ n ][ m ]\", not \"" + qx::Trim(line).substr(0, 40) + "\"",
            in.LastLineStart());
    return false;
}

// The heading of a data array or count table: 1 to 299999 points.
bool CountsHeading(CPHITextReader& in, std::string& line, int& n, int& m)
{
    if (!ReadHeading(in, line, n, m, "the counts"))
        return false;
    // Only n is limited here. ReadCycleCounts checks m itself, and ReadRegionCounts has no use for
    // it.
    if (n < 1 || n > kMaxPoints) {
        in.Fail("the heading \"" + qx::Trim(line) + "\" gives " + std::to_string(n) + " points; 1 to " +
                    std::to_string(kMaxPoints) + " are read",
                in.LastLineStart());
        return false;
    }
    return true;
}

// The "RegionName" or "RegionTable" heading, which must give `rows` and
// `columns` for a positive number of regions; false with the failure kept.
bool RegionHeading(CPHITextReader& in, const std::string& line, const char* keyword, const char* unknown, int rows,
                   int columns, int regions)
{
    if (line.find('[') == std::string::npos) {
        in.Fail(std::string("Error reading Region Table: the \"") + keyword + "\" line has no \"[\"",
                in.LastLineStart());
        return false;
    }
    // With five regions, "RegionName" must give [ 5 ][ 1 ] and "RegionTable" [ 14 ][ 5 ]. Before a
    // "NoRegions =" line has been read the count is 0, so either heading is refused.
    int n = 0, m = 0;
    if (Heading(line, n, m) && n == rows && m == columns && regions > 0)
        return true;
    // The sizes asked for are raised to at least 1, so a count of 0 does not make the message ask
    // for an empty array.
    in.Fail(std::string(unknown) + ": the heading \"" + qx::Trim(line) + "\" must give [ " +
                std::to_string(std::max(rows, 1)) + " ][ " + std::to_string(std::max(columns, 1)) + " ] for the " +
                std::to_string(regions) + " regions of \"NoRegions =\"",
            in.LastLineStart());
    return false;
}

// Drops the fraction and clamps to plus or minus 2147483647, since casting a double outside the
// range of int is undefined: 3.9 gives 3, -3.9 gives -3 and 1e12 gives 2147483647.
int TruncatedInt(double value)
{
    // NaN is the one value unequal to itself; it becomes 0 because the clamp below would turn it
    // into the upper limit.
    if (!(value == value))
        return 0;
    return static_cast<int>(std::trunc(std::fmax(-2147483647.0, std::fmin(2147483647.0, value))));
}

}  // namespace

// What is known of one input file while it is read. ReadHeader fills the names, counts and photon
// energies, ReadRegionTable the five vectors at the end, which then hold one value per region.
// ReadErsFile later replaces start and end from the energy tables.
struct CPHIFile_1::CHeader {
    std::string file_name;
    std::string analysis_type;
    // Stays at the XPS value when the header names no technique that ReadHeader knows.
    int technique = 12;
    int regions = 0;
    int cycles = 0;
    // -1 until an "AnodeEnum[" table is read, so a missing table can never match a valid cycle
    // count.
    int anode_rows = -1;
    // One energy per cycle, taken from the first column of the "AnodeEnum[" table.
    std::vector<double> photon_energies;
    std::vector<std::string> names;
    // Rows of the region table used: scans, step, start, end, collection time.
    std::vector<double> scans, step, start, end, time;
};

CPHIFile_1::CPHIFile_1(qx::IReporter& reporter) : m_reporter(reporter) {}
CPHIFile_1::~CPHIFile_1() = default;

// Goes through the header line by line until the "RegionTable" heading, leaving the reader at the
// table's first row. Lines with no known keyword are passed over. Order matters in the input:
// "NoRegions =" must precede both region headings, and the names must precede the table.
bool CPHIFile_1::ReadHeader(CPHITextReader& in, CVamasExp& header, CHeader& state, int mode)
{
    std::string line;
    for (;;) {
        if (in.AtEnd())
            in.Fail("the file ends without the \"RegionTable\" line that ends its header");
        if (!in.ReadLine(line))
            return false;
        // Positions count from the start of the line, not from where the keyword was found:
        // "FileName = " is 11 characters long, so its value begins at 11. A shorter line gives an
        // empty text.
        auto value = [&](std::size_t position) {
            return position < line.size() ? qx::Trim(std::string_view(line).substr(position)) : std::string();
        };
        auto number = [&](std::size_t position) {
            double v = 0.0;
            qx::Scan(value(position).c_str(), " %lg ", &v);
            return v;
        };
        // The order of these tests matters: a comment that mentions "RegionTable" is taken by the
        // "Comment =" test and does not end the header.
        if (line.find("FileName =") != std::string::npos) {
            state.file_name = value(11);
        } else if (line.find("Comment =") != std::string::npos) {
            const std::string text = value(10);
            if (!text.empty())
                header.AddCommentLine("FileDesc:" + text);
        } else if (line.find("AnalTech =") != std::string::npos) {
            if (line.find("XPS") != std::string::npos)
                state.technique = 12;
            else if (line.find("AES") != std::string::npos)
                state.technique = 1;
            else if (line.find("ISS") != std::string::npos)
                state.technique = 6;
        } else if (line.find("AnalType =") != std::string::npos) {
            state.analysis_type = value(11);
        } else if (line.find("AnodeE =") != std::string::npos) {
            // Replaces the energy set by Convert. It is a member, so it also stays in force for
            // later files that have no such line.
            m_source_energy = number(9);
        } else if (mode == 1 && line.find("AnodeEnum[") != std::string::npos) {
            int r = 0, k = 0;
            // The limits keep the table to at most 10000 x 1000 values; the product is formed as
            // long long before the read.
            if (line.rfind("AnodeEnum[", 0) != 0 || qx::Scan(line.c_str(), "AnodeEnum[ %d ][ %d ] ", &r, &k) != 2 ||
                r < 1 || r > 10000 || k < 1 || k > 1000) {
                in.Fail("the \"AnodeEnum[ rows ][ columns ]\" heading must begin its line and give 1 to 10000 rows "
                        "and 1 to 1000 columns",
                        in.LastLineStart());
                return false;
            }
            std::vector<double> values;
            if (!in.ReadSequence(static_cast<long long>(r) * k, &values))
                return false;
            state.anode_rows = r;
            state.photon_energies.clear();
            // Values come row by row, so row i starts at i * k: with 3 columns, the energy of row
            // 2 is values[6]. The other columns are dropped.
            for (int i = 0; i < r; ++i)
                state.photon_energies.push_back(values[static_cast<std::size_t>(i) * static_cast<std::size_t>(k)]);
        } else if (mode == 1 && line.find("NoCycles =") != std::string::npos) {
            state.cycles = TruncatedInt(number(11));
        } else if (line.find("NoRegions =") != std::string::npos) {
            state.regions = TruncatedInt(number(12));
        } else if (line.find("RegionName") != std::string::npos) {
            if (!RegionHeading(in, line, "RegionName", "Unknown Region Name", state.regions, 1, state.regions))
                return false;
            state.names.clear();
            for (int r = 0; r < state.regions; ++r) {
                std::string name;
                if (!in.ReadLine(name))
                    return false;
                name = qx::Trim(name);
                // A blank name still needs a label: "SURVEY" if the analysis type read so far is
                // exactly that, otherwise a number counted from 1, so the third region becomes
                // "Region 3".
                if (name.empty())
                    name = state.analysis_type == "SURVEY" ? std::string("SURVEY") : qx::Format("Region %d", r + 1);
                state.names.push_back(name);
            }
        } else if (line.find("RegionTable") != std::string::npos) {
            if (!RegionHeading(in, line, "RegionTable", "Unknown Region Table", 14, state.regions, state.regions))
                return false;
            if (state.names.empty()) {
                in.Fail("Unknown Region Table: the region names (\"RegionName\") must come before it",
                        in.LastLineStart());
                return false;
            }
            return true;
        }
    }
}

// Copies the settings shared by both kinds of file into a block. The region table must have been
// read, as `region` indexes its vectors. The energy is a parameter because an energy-resolved file
// has a different one for each cycle.
void CPHIFile_1::SetRegionFields(CVamasBlock& block, const CHeader& state, std::size_t region, double source_energy) const
{
    block.SetTechnique(state.technique);
    block.SetAnalyserMode(1);
    block.SetSourceEnergy(source_energy);
    block.SetAnalysisSourceLabel(m_source_label);
    const double start = state.start[region];
    // A falling range is on the binding-energy scale.
    block.SetAbscissaStart(start > state.end[region] ? source_energy - start : start);
    block.SetAbscissaIncrement(state.step[region]);
    block.SetAbscissaUnits(kUnitsEV);
    block.SetAbscissaLabel(m_abscissa_label);
    // Time and scans are used only as a pair. If either is zero, negative or NaN, both become 1,
    // so one bad value does not leave the other standing alone.
    if (state.scans[region] > 0 && state.time[region] > 1e-200) {
        block.SetSignalCollectionTime(state.time[region]);
        block.SetNumberOfScans(TruncatedInt(state.scans[region]));
    } else {
        block.SetSignalCollectionTime(1.0);
        block.SetNumberOfScans(1);
    }
}

bool CPHIFile_1::ReadRegionTable(CPHITextReader& in, CHeader& state)
{
    // One entry per table row, in file order. Rows with a null pointer are still read, as the
    // reader has to get past them to reach the arrays that follow; the sixth, seventh, ninth,
    // tenth and thirteenth rows are kept.
    std::vector<double>* rows[14] = {nullptr, nullptr, nullptr, nullptr, nullptr, &state.scans, &state.step,
                                     nullptr, &state.start, &state.end, nullptr, nullptr, &state.time, nullptr};
    for (std::vector<double>* row : rows)
        if (!in.ReadSequence(state.regions, row))
            return false;
    return true;
}

// Moves past `count` arrays, each a heading and n value lines: "[ 3 ][ 1 ]" takes four lines in
// all. The second size is not used, and an n of 0 or less means no value lines.
bool CPHIFile_1::SkipArrays(CPHITextReader& in, int count)
{
    for (int a = 0; a < count; ++a) {
        std::string line;
        int n = 0, m = 0;
        if (!ReadHeading(in, line, n, m, "an array"))
            return false;
        for (int i = 0; i < n; ++i) {
            double value = 0.0;
            if (!in.ReadValueLine(value))
                return false;
        }
    }
    return true;
}

// Reads one region's counts straight into the block's own ordinate array, which therefore has to
// be allocated first. On failure the block keeps the values read so far.
bool CPHIFile_1::ReadRegionCounts(CPHITextReader& in, CVamasBlock& block)
{
    block.SetNumberOfCorrespondingVariables(1);
    block.SetCorrespondingVariable(0, "Counts", kUnitsDimensionless);
    std::string line;
    int n = 0, m = 0;
    if (!CountsHeading(in, line, n, m))
        return false;
    block.AllocateOrdinatesToFill(n);
    int count = 0;
    double* values = nullptr;
    // No reason is kept for this case, so Failed falls back on its general text.
    if (!block.GetOrdinateArray(0, count, values) || count != n)
        return false;
    for (int i = 0; i < n; ++i) {
        if (!in.ReadValueLine(values[i])) {
            // The file ending inside a value line is a broken file.
            if (in.AtEnd())
                in.SetFormatError();
            return false;
        }
    }
    return true;
}

// Reads one region file and appends a block for each region, moving `last_block` on as it goes. It
// returns true for a file that cannot be opened, so that the conversion continues.
bool CPHIFile_1::ReadAsciiFile(CVamasExp& header, std::vector<CVamasBlock>& blocks, int position, int& last_block)
{
    m_failure.clear();
    const std::string& path = m_file_names[static_cast<std::size_t>(position)];
    if (path.empty())
        return false;
    // A listed file that cannot be opened is said and left out; the others convert.
    CPHITextReader in;
    if (!in.Open(path)) {
        TellPHILeftOut(m_reporter, "cannot open " + path + ", which is left out");
        return true;
    }
    CHeader state;
    // The region files hold one array per region between the table and the counts; it is passed
    // over.
    if (!ReadHeader(in, header, state, 0) || !ReadRegionTable(in, state) || !SkipArrays(in, state.regions))
        return Failed(in, path);
    header.AddCommentLine("QuorRowLabel:" + path);
    bool result = true;
    for (int r = 0; r < state.regions && last_block + 1 < kMaxBlocks; ++r) {
        ++last_block;
        // The vector grows before the reference below is taken, because growing can move the
        // blocks and leave an older reference dangling.
        if (last_block >= static_cast<int>(blocks.size()))
            blocks.resize(static_cast<std::size_t>(last_block) + 1);
        CVamasBlock& block = blocks[static_cast<std::size_t>(last_block)];
        const std::size_t i = static_cast<std::size_t>(r);
        block.AddCommentLine(path);
        // Data sets are numbered from 1, while `position` counts from 0.
        block.SetExperimentalVariableValue(position + 1);
        block.SetBlockIdentifier(state.file_name.empty() ? path : state.file_name);
        if (!state.file_name.empty())
            block.SetSampleIdentifier(state.file_name);
        block.SetSpeciesLabel(state.names[i]);
        block.SetTransitionLabel("");
        m_source_label = PHISourceLabel(state.technique, m_source_energy);
        SetRegionFields(block, state, i, m_source_energy);
        // The file's result is that of its last region read.
        in.ClearFailure();
        result = ReadRegionCounts(in, block);
        // A format error ends the file at once. Another failure only sets `result`, which the next
        // region overwrites: if the second of three regions fails this way and the third reads
        // well, the file counts as read.
        if (in.FormatError())
            return Failed(in, path);
    }
    if (!result)
        return Failed(in, path);
    TellUnendedLastLine(in, path);
    return true;
}

bool CPHIFile_1::IsInput(const std::string& path) const
{
    std::error_code error;
    // Equal text settles it without asking the file system. The error_code overload does not throw
    // on a missing file but gives false, so such a path counts as a different file.
    return path == m_input || std::filesystem::equivalent(path, m_input, error);
}

// Called after a successful read; it adds a note and leaves the result alone. The file is named
// only when it is not the input that the note is already about.
void CPHIFile_1::TellUnendedLastLine(const CPHITextReader& in, const std::string& path) const
{
    if (in.ReadUnendedLastLine())
        TellConversionNote(m_reporter, m_input,
                           (IsInput(path) ? std::string() : qx::FileNamePart(path) + ", ") + "line " +
                               std::to_string(in.LastLineNumber()) +
                               ", the last, has no line end: the file may be cut inside its last value");
}

// Builds m_failure from the file name if needed, the format error prefix if set, and the reader's
// reason. It returns false so that callers can end with it in one statement.
bool CPHIFile_1::Failed(const CPHITextReader& in, const std::string& path)
{
    // A file of a folder is named; the input itself (however its path is
    // written) is named by the conversion.
    const std::string where = IsInput(path) ? std::string() : qx::FileNamePart(path);
    // The conditional yields a temporary string, whose life the const reference extends to the end
    // of the function.
    const std::string& failure = in.Failure().empty() ? std::string("it is not a PHI ASCII file") : in.Failure();
    m_failure = (where.empty() ? std::string() : where + ", ") + (in.FormatError() ? "File : Input format error: " : "") +
                failure;
    return false;
}

// Reads one region's table of n rows by m columns, where column j holds the counts of block
// first_block + j. With fewer columns than cycles, the remaining blocks get no values from it.
bool CPHIFile_1::ReadCycleCounts(CPHITextReader& in, std::vector<CVamasBlock>& blocks, int first_block, int cycles)
{
    std::string line;
    int n = 0, m = 0;
    if (!CountsHeading(in, line, n, m))
        return false;
    if (m < 0) {
        in.Fail("the count table's heading gives " + std::to_string(m) + " columns", in.LastLineStart());
        return false;
    }
    // Columns beyond the region's cycles are read and dropped.
    const int kept = std::min(m, cycles);
    // Pointers into the ordinate arrays of the blocks, so `blocks` must not be resized while they
    // are in use. An entry stays null when its block does not exist.
    std::vector<double*> columns(static_cast<std::size_t>(std::max(kept, 0)), nullptr);
    for (int j = 0; j < kept; ++j) {
        const std::size_t b = static_cast<std::size_t>(first_block + j);
        if (b >= blocks.size())
            break;
        CVamasBlock& block = blocks[b];
        block.SetNumberOfCorrespondingVariables(1);
        block.SetCorrespondingVariable(0, "Counts", kUnitsDimensionless);
        block.AllocateOrdinatesToFill(n);
        int count = 0;
        if (!block.GetOrdinateArray(0, count, columns[static_cast<std::size_t>(j)]) || count != n)
            return false;
    }
    // The numbers run along the rows, so each row gives one point to every column. With m = 5 and
    // 3 cycles, columns 3 and 4 are read but not stored, which keeps the rows aligned.
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < m; ++j) {
            double value = 0.0;
            if (!in.ReadNumber(value))
                return false;
            if (j < kept && columns[static_cast<std::size_t>(j)] != nullptr)
                columns[static_cast<std::size_t>(j)][k] = value;
        }
    return in.ReadLine(line);
}

// Reads the single energy-resolved file in its order: header, region table, two arrays, an energy
// table per region, then a count table per region. The blocks are created between the last two,
// once the sizes have been checked.
bool CPHIFile_1::ReadErsFile(CVamasExp& header, std::vector<CVamasBlock>& blocks)
{
    m_failure.clear();
    CPHITextReader in;
    if (m_file_names.size() != 1 || m_file_names[0].empty())
        return false;
    if (!in.Open(m_file_names[0])) {
        m_failure = "it cannot be opened";
        return false;
    }
    CHeader state;
    if (!ReadHeader(in, header, state, 1) || !ReadRegionTable(in, state) || !SkipArrays(in, 2))
        return Failed(in, m_file_names[0]);
    for (int r = 0; r < state.regions; ++r) {
        std::string line;
        int n = 0, p = 0;
        if (!ReadHeading(in, line, n, p, "the energy table of region " + std::to_string(r + 1)))
            return Failed(in, m_file_names[0]);
        for (int row = 0; row < n; ++row) {
            std::vector<double> values;
            if (!in.ReadSequence(p, &values))
                return Failed(in, m_file_names[0]);
            const std::size_t i = static_cast<std::size_t>(r);
            // The first value of the first and last rows replaces the range from the region table:
            // rows starting 100, 101, 102 give start 100 and end 102. A one-row table leaves the
            // end unchanged.
            if (row == 0 && !values.empty())
                state.start[i] = values[0];
            if (n > 1 && row == n - 1 && !values.empty())
                state.end[i] = values[0];
        }
    }
    // Multiplied as long long, since the two counts together can exceed an int. There is at least
    // one region here, so a total of 1 or more also means at least one cycle.
    const long long total = static_cast<long long>(state.cycles) * state.regions;
    if (total < 1 || total > 10000) {
        m_failure = "\"NoCycles =\" " + std::to_string(state.cycles) + " and \"NoRegions =\" " +
                    std::to_string(state.regions) + " give " + std::to_string(total) + " blocks; 1 to 10000 are read";
        return false;
    }
    // The loop below takes photon_energies[c] for each cycle, so the two counts have to agree.
    if (state.anode_rows != state.cycles) {
        m_failure = "the \"AnodeEnum[\" table gives " + std::to_string(std::max(state.anode_rows, 0)) +
                    " photon energies for the " + std::to_string(state.cycles) + " cycles of \"NoCycles =\"";
        return false;
    }
    blocks.clear();
    blocks.resize(static_cast<std::size_t>(total));
    const int c_count = state.cycles;
    for (int r = 0; r < state.regions; ++r) {
        const std::size_t i = static_cast<std::size_t>(r);
        for (int c = 0; c < c_count; ++c) {
            // Cycles of one region lie side by side: with 3 cycles, region 1, cycle 2 is block 5.
            // ReadCycleCounts relies on this when it is given r * c_count as its first block.
            CVamasBlock& block = blocks[static_cast<std::size_t>(r * c_count + c)];
            const double photon = state.photon_energies[static_cast<std::size_t>(c)];
            block.AddCommentLine(state.analysis_type);
            block.SetExperimentalVariableValue(photon);
            block.SetBlockIdentifier(state.names[i]);
            block.SetSpeciesLabel(state.names[i]);
            block.SetTransitionLabel("");
            m_source_label = "Sync";
            SetRegionFields(block, state, i, photon);
        }
    }
    for (int r = 0; r < state.regions; ++r) {
        // Only a format error ends the file here; after another failure the loop goes on with the
        // next region.
        ReadCycleCounts(in, blocks, r * c_count, c_count);
        if (in.FormatError())
            return Failed(in, m_file_names[0]);
    }
    TellUnendedLastLine(in, m_file_names[0]);
    return true;
}

int CPHIFile_1::Convert(std::string& path, int mode)
{
    // These are set on each call, so nothing from an earlier conversion carries over. The
    // aluminium values are the defaults.
    m_source_label = "Al";
    m_source_energy = 1486.6;
    m_abscissa_label = "Kinetic Energy";
    m_file_names.clear();
    CVamasExp header;
    header.SetExperimentalVariable("Data Set", kUnitsDimensionless);
    std::vector<CVamasBlock> blocks;
    const CPHIPathOptions options = ParsePHIPathOptions(path);
    m_input = options.file;
    // In region files an "AnodeE =" line still overrides this energy; energy-resolved blocks use
    // their photon energies instead.
    if (options.magnesium) {
        m_source_label = "Mg";
        m_source_energy = 1253.6;
    }
    if (mode == 1) {
        m_file_names.push_back(options.file);
        if (!ReadErsFile(header, blocks)) {
            TellConversionFailure(m_reporter, options.file,
                                  m_failure.empty() ? std::string("it is not a PHI ASCII file") : m_failure);
            return 0;
        }
        const std::string output = PHIOutputName(path, ".ers", options);
        std::string reason;
        if (!WritePHIVamasFile(m_reporter, output, header, static_cast<int>(blocks.size()), blocks, reason)) {
            // An empty reason means the file could not be written, and nothing is told from here.
            if (!reason.empty())
                TellConversionFailure(m_reporter, options.file, reason);
            return 0;
        }
        // The caller's path changes only now, once the output exists.
        path = output;
        return 1;
    }
    m_file_names = FindPHIAsciiFiles(options.file);
    return ConvertPHIAsciiFiles(
        m_reporter, path, PHIOutputName(path, ".phi", options), static_cast<int>(m_file_names.size()),
        [&](int u, int& last_block, std::string& reason) {
            const bool read = ReadAsciiFile(header, blocks, u, last_block);
            // Copied after each file because ReadAsciiFile clears m_failure when it starts the
            // next one.
            reason = m_failure;
            return read;
        },
        header, blocks, "EOFH");
}
