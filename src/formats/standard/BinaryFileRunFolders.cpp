// Run folders: a parameter file of "$AP_" keyword lines, a data file of
// big-endian 32-bit counts and, for depth profiles, an etch-time file of
// 28-byte records; one spectrum, region spectra or a depth profile of
// regions over etch cycles.
#include "formats/standard/BinaryFile.h"

#include "convert/ConversionFailure.h"
#include "convert/ConvertPaths.h"
#include "formats/standard/BlockLists.h"
#include "platform/FolderListing.h"
#include "platform/StringUtil.h"
#include "vamas/ConversionOutputs.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace run_folder {

// Counts the lines that Run takes itself; those that ReadRegion takes from the same text are not
// counted.
constexpr int kMaxKeywordLines = 10000;
// Limits regions times cycles for a depth profile and regions alone for region spectra.
constexpr int kMaxRegionBlocks = 10000;
constexpr std::size_t kMaxLine = 4095;
constexpr std::size_t kEtchRecord = 28;
constexpr int kMaxFolders = 2000;
// Values the blocks of one call may hold beyond what the data file gives
// (missing values read as 0): a bound on memory, not on the file.
constexpr long long kSlackValues = 1000000;

// Lines as the reader splits them: at the delimiter, at most kMaxLine
// characters (a longer line is cut and ends the text), and a text that
// ends in a delimiter yields one more, empty, line.
class CApLines {
public:
    CApLines(std::string_view text, char delimiter) : m_text(text), m_delimiter(delimiter) {}

    bool Next(std::string& line)
    {
        // The position cannot mark the end by itself: after a final delimiter it equals the text
        // size, and one empty line is still due.
        if (m_done)
            return false;
        const std::size_t end = m_text.find(m_delimiter, m_pos);
        const std::size_t stop = end == std::string_view::npos ? m_text.size() : end;
        if (stop - m_pos > kMaxLine) {
            line.assign(m_text.substr(m_pos, kMaxLine));
            m_done = true;
            return true;
        }
        line.assign(m_text.substr(m_pos, stop - m_pos));
        // A carriage return before a line feed would end up inside names
        // and comment lines of the written file.
        if (m_delimiter == '\n' && !line.empty() && line.back() == '\r')
            line.pop_back();
        if (end == std::string_view::npos)
            m_done = true;
        else
            m_pos = end + 1;
        return true;
    }

private:
    std::string_view m_text;
    char m_delimiter;
    std::size_t m_pos = 0;
    bool m_done = false;
};

// The leading digits of up to `width` characters from `at`; 0 when none.
int LeadingDigits(const std::string& text, std::size_t at, std::size_t width)
{
    // Stops at the first character that is no digit: "0712" at 0 with width 2 gives 7, and "5:30"
    // at 0 with width 2 gives 5.
    int value = 0;
    for (std::size_t i = at; i < text.size() && i < at + width && std::isdigit(static_cast<unsigned char>(text[i]));
         ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// Cuts the text before the first blank but keeps the blank, so callers trim before the next cut.
// "NAME 1 Si" gives " 1 Si".
std::string RemoveThroughFirstBlank(const std::string& text)
{
    const std::size_t blank = text.find(' ');
    return blank == std::string::npos ? text : text.substr(blank);
}

// The state of one parameter pass.
struct CApState {
    // Run acts on 3 (one spectrum), 4 (region spectra) and 6 (depth profile); with another value
    // no blocks are made.
    int data_type = -1;
    int cycles = 0;
    double pass_energy = 1e37;
    double primary_energy = 0.0;
    // These acquisition values carry over: a region line whose value cannot be scanned leaves what
    // the previous region or an earlier keyword set.
    double start = 0.0;
    double increment = 1.0;
    int points = 0;
    double collection_time = 1.0;
    int scans = 1;
    std::string date;
    int date_fields[6] = {0, 0, 0, 0, 0, 0};
    std::string comment;
    bool in_comment = false;
};

// Reads the data file's counts into blocks in turn (missing bytes give 0).
class CCounts {
public:
    // One position serves all blocks of a call, so the order of the Fill calls decides which
    // counts a block gets. The data is not copied and has to outlive this object.
    CCounts(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) {}

    // False when the block has no values to read.
    bool Fill(CVamasBlock& block)
    {
        int count = 0;
        double* values = nullptr;
        if (block.GetOrdinateArray(0, count, values) == 0 || values == nullptr || count <= 0)
            return false;
        for (int i = 0; i < count; ++i) {
            // Four whole bytes are needed for a count; a remainder of one to three bytes is
            // dropped and the value reads as 0.
            if (m_pos + 4 <= m_size) {
                values[i] = CBinaryFile::GetSwappedInt32(m_data + m_pos);
                m_pos += 4;
            } else {
                values[i] = 0.0;
                m_pos = m_size;
            }
        }
        return true;
    }

private:
    const unsigned char* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

class CApReader {
public:
    // Keeps references and pointers to its arguments, which have to outlive it. m_first is the
    // number of blocks already there, so blocks of folders read earlier stay in front and are not
    // changed.
    CApReader(qx::IReporter& reporter, std::string_view parameters, const unsigned char* data, std::size_t data_size,
              const unsigned char* etch, std::size_t etch_size, std::vector<CVamasBlock>& blocks, double& primary)
        : m_reporter(reporter), m_lines(parameters, CBinaryFile::ProbeTextDelimiter(parameters)),
          m_counts(data, data_size), m_etch(etch), m_etch_size(etch_size), m_blocks(blocks), m_primary(primary),
          m_first(static_cast<int>(blocks.size())), m_data_values(static_cast<long long>(data_size / 4)),
          m_value_budget(static_cast<long long>(data_size / 4) + kSlackValues)
    {
    }

    int Run();

private:
    // 1 region read, 2 the text ended (the list stops), 0 a line without its keyword.
    int ReadRegion(bool depth, std::string& name);
    void MakeBlock(CVamasBlock& block, const std::string& name, double value);
    bool Resize(std::size_t size);

    qx::IReporter& m_reporter;
    CApLines m_lines;
    CCounts m_counts;
    const unsigned char* m_etch;
    std::size_t m_etch_size;
    std::vector<CVamasBlock>& m_blocks;
    double& m_primary;
    const int m_first;
    const long long m_data_values;  // values the data file holds
    long long m_allocated = 0;      // values given to the blocks so far
    long long m_value_budget;
    CApState m_s;
    // MakeBlock returns nothing, so it reports a refused allocation here; Run tests this after the
    // line and gives up.
    bool m_over_budget = false;
};

bool CApReader::Resize(std::size_t size)
{
    // Blocks of an earlier list in this call go; those before the call stay.
    if (size < static_cast<std::size_t>(m_first))
        return false;
    // Growing can move the blocks in memory, so references to them have to be taken after this
    // call.
    m_blocks.resize(size);
    return m_blocks.size() == size;
}

// Describes one block from the current state and allocates its values. It has to come before
// CCounts::Fill, which writes into those values. ConvertApFolders later replaces the source label,
// source energy and technique.
void CApReader::MakeBlock(CVamasBlock& block, const std::string& name, double value)
{
    if (!m_s.date.empty())
        block.SetDateTime(m_s.date_fields[0], m_s.date_fields[1], m_s.date_fields[2], m_s.date_fields[3],
                          m_s.date_fields[4], m_s.date_fields[5]);
    block.SetExperimentalVariableValue(value);
    block.SetBlockIdentifier(name);
    block.SetSpeciesLabel(name);
    block.SetTransitionLabel(" ");
    block.SetTechnique(kTechniqueXPS);
    block.SetAnalyserMode(0);
    block.SetAnalyserPassEnergy(m_s.pass_energy);
    block.SetAbscissaLabel("Kinetic Energy");
    block.SetAbscissaUnits(kUnitsEV);
    block.SetAbscissaStart(m_s.start);
    block.SetAbscissaIncrement(m_s.increment);
    block.SetNumberOfScans(m_s.scans);
    block.SetSignalCollectionTime(m_s.collection_time);
    block.SetAnalysisSourceLabel("electron gun");
    block.SetSourceEnergy(m_s.primary_energy);
    block.SetNumberOfCorrespondingVariables(1);
    block.SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
    // Counts beyond what the data file could ever supply are not allocated:
    // such a block keeps the values the file still holds.
    if (m_s.points > 0 && m_s.points <= m_value_budget) {
        // With 4000 data bytes the file holds 1000 values and the budget starts at 1001000. A
        // block of 600 points fits and leaves a budget of 1000400, with 600 values allocated.
        m_value_budget -= m_s.points;
        m_allocated += m_s.points;
        block.AllocateOrdinates(m_s.points);
    } else if (m_s.points > 0 && m_allocated < m_data_values) {
        // Continuing that example, a block that declares 2000000 points exceeds the budget and
        // gets the 1000 - 600 = 400 values left. The limit to INT_MAX is for the int that
        // AllocateOrdinates is given.
        const long long held = std::min<long long>(m_data_values - m_allocated, INT_MAX);
        // With the budget at 0 and the data used up, a further block with points ends in the last
        // branch below and stops the reading.
        m_value_budget = 0;
        m_allocated = m_data_values;
        block.AllocateOrdinates(static_cast<int>(held));
        TellConversionNote(m_reporter, "",
                           qx::Format("block %s declares %d points, but the data file holds only %lld more "
                                      "values: the block keeps those",
                                      name.c_str(), m_s.points, held));
    } else if (m_s.points > 0) {
        m_over_budget = true;
    }
}

// Takes nine lines from the text Run is reading, in the fixed order of kFields, and stores their
// values in m_s for the MakeBlock call that follows. `name` comes in with a default, which stays
// when the name line gives none.
int CApReader::ReadRegion(bool depth, std::string& name)
{
    static const char* const kFields[9] = {"EXEMOD", "NAME", "START", "STOP", "STEP", "POINTS", "DWELL", "SWEEPS",
                                           "ACQRSF"};
    for (int i = 0; i < 9; ++i) {
        const std::string keyword = std::string(depth ? "$AP_DEP_ROI_" : "$AP_SPC_ROI_") + kFields[i];
        std::string line;
        // A text that ends inside a region only stops the list, while a line with another keyword
        // makes the whole pass fail.
        if (!m_lines.Next(line))
            return 2;
        if (!qx::Contains(line, keyword))
            return 0;
        int number = 0, whole = 0;
        double value = 0.0;
        const std::string int_format = keyword + " %d %d";
        const std::string real_format = keyword + " %d %lg";
        switch (i) {
        case 1:
            // One number has to follow the keyword, and the text after it must not scan as a
            // second number. "$AP_SPC_ROI_NAME 1 Si" loses the keyword, then the 1, and leaves
            // "Si"; a purely numeric name keeps the default.
            if (qx::Scan(line.c_str(), (keyword + " %d").c_str(), &number) == 1 &&
                qx::Scan(line.c_str(), int_format.c_str(), &number, &whole) != 2) {
                std::string rest = RemoveThroughFirstBlank(qx::TrimLeft(line));
                rest = RemoveThroughFirstBlank(qx::TrimLeft(rest));
                name = qx::TrimLeft(rest);
            }
            break;
        case 2:
            if (qx::Scan(line.c_str(), real_format.c_str(), &number, &value) == 2)
                m_s.start = value;
            break;
        case 4:
            if (qx::Scan(line.c_str(), real_format.c_str(), &number, &value) == 2)
                m_s.increment = value;
            break;
        case 5:
            if (qx::Scan(line.c_str(), int_format.c_str(), &number, &whole) == 2)
                m_s.points = whole;
            break;
        case 6:
            // Scaled by a thousandth, as in Run: a dwell of 50 gives a collection time of 0.05.
            if (qx::Scan(line.c_str(), real_format.c_str(), &number, &value) == 2)
                m_s.collection_time = value / 1000.0;
            break;
        case 7:
            if (qx::Scan(line.c_str(), int_format.c_str(), &number, &whole) == 2)
                m_s.scans = whole;
            break;
        // EXEMOD, STOP and ACQRSF lines give no value, but they still have to stand in their
        // places.
        default: break;
        }
    }
    return 1;
}

// One pass over the parameter lines. Plain keywords fill m_s, and three others build blocks from
// what m_s holds at that point, so the values they use have to come earlier in the text. A 0 can
// leave some blocks already made.
int CApReader::Run()
{
    // Stays 0 for the caller when the text has no $AP_PENERGY line.
    m_primary = 0.0;
    std::string line;
    for (int handled = 0; handled < kMaxKeywordLines && m_lines.Next(line); ++handled) {
        const char* text = line.c_str();
        int number = 0;
        double value = 0.0;
        // Tested before the running comment, which could not end otherwise. The other keywords are
        // tested after it, so keywords inside a comment are plain text. What stands before the end
        // mark still belongs to the comment.
        if (qx::Contains(line, "$AP_END_COMMENT")) {
            m_s.comment += " " + line.substr(0, line.find("$AP_END_COMMENT"));
            m_s.in_comment = false;
        } else if (m_s.in_comment) {
            m_s.comment += m_s.comment.empty() ? line : " " + line;
        } else if (qx::Contains(line, "$AP_ACQDATE")) {
            // 11 is the length of "$AP_ACQDATE", and also of "$AP_COMMENT" below.
            m_s.date = line.size() > 11 ? qx::TrimLeft(line.substr(11)) : std::string();
            const std::size_t widths[6] = {4, 2, 2, 2, 2, 2};
            std::size_t at = 0;
            // The digits are taken at fixed places, four for the first field and two for the
            // others. The place moves on by the full width even when fewer digits were found.
            for (int f = 0; f < 6; ++f) {
                m_s.date_fields[f] = LeadingDigits(m_s.date, at, widths[f]);
                at += widths[f];
            }
        } else if (qx::Contains(line, "$AP_COMMENT")) {
            m_s.comment = line.size() > 11 ? line.substr(11) : std::string();
            m_s.in_comment = true;
        } else if (qx::Contains(line, "$AP_DATATYPE")) {
            qx::Scan(text, "$AP_DATATYPE %d", &m_s.data_type);
        } else if (qx::Contains(line, "$AP_DEP_CYCLES")) {
            qx::Scan(text, "$AP_DEP_CYCLES %d", &m_s.cycles);
        } else if (qx::Contains(line, "$AP_DEP_IGN_ONTIME")) {
        } else if (qx::Contains(line, "$AP_SPC_ES")) {
            qx::Scan(text, "$AP_SPC_ES %lg", &m_s.pass_energy);
        } else if (qx::Contains(line, "$AP_PENERGY")) {
            if (qx::Scan(text, "$AP_PENERGY %lg", &value) == 1) {
                // The energy is scaled by 1000, so 3 in the file gives 3000. The caller gets the
                // same value through m_primary.
                m_s.primary_energy = value * 1000.0;
                m_primary = m_s.primary_energy;
            }
        } else if (qx::Contains(line, "$AP_IGN_E_BEAM_ENERGY")) {
        } else if (qx::Contains(line, "$AP_SPC_WSTART")) {
            qx::Scan(text, "$AP_SPC_WSTART %lg", &m_s.start);
        } else if (qx::Contains(line, "$AP_SPC_WSTEP")) {
            qx::Scan(text, "$AP_SPC_WSTEP %lg", &m_s.increment);
        } else if (qx::Contains(line, "$AP_SPC_WPOINTS")) {
            qx::Scan(text, "$AP_SPC_WPOINTS %d", &m_s.points);
        } else if (qx::Contains(line, "$AP_SPC_WDWELL")) {
            if (qx::Scan(text, "$AP_SPC_WDWELL %lg", &value) == 1)
                m_s.collection_time = value / 1000.0;
        } else if (qx::Contains(line, "$AP_SPC_WSWEEPS")) {
            if (qx::Scan(text, "$AP_SPC_WSWEEPS %d", &number) == 1) {
                m_s.scans = number;
                // For data type 3 the sweeps line triggers the spectrum: start, step, points and
                // dwell have to be known by now.
                if (m_s.data_type == 3) {
                    if (!Resize(static_cast<std::size_t>(m_first) + 1))
                        return 0;
                    CVamasBlock& block = m_blocks[static_cast<std::size_t>(m_first)];
                    // The number goes on from the blocks of earlier folders: with two blocks
                    // already there, this one is "Region 3".
                    MakeBlock(block, qx::Format("Region %d", m_first + 1), 0.0);
                    if (!m_counts.Fill(block))
                        return 0;
                }
            }
        } else if (qx::Contains(line, "$AP_DEP_ROI_NOFEXE") && m_s.data_type == 6) {
            // A long long factor makes the product below 64-bit, so a large region count times the
            // cycles cannot overflow an int.
            const long long cycles = m_s.cycles;
            if (qx::Scan(text, "$AP_DEP_ROI_NOFEXE %d", &number) != 1 || number < 1 || number * cycles > kMaxRegionBlocks)
                continue;
            const int regions = number;
            // A negative cycle count is taken as none, as it would turn into a huge size in the
            // sum below.
            const int c_count = m_s.cycles > 0 ? m_s.cycles : 0;
            if (!Resize(static_cast<std::size_t>(m_first) + static_cast<std::size_t>(regions) * c_count))
                return 0;
            for (int r = 0; r < regions; ++r) {
                std::string name = qx::Format("Region %d", r + 1);
                const int region = ReadRegion(true, name);
                if (region == 0)
                    return 0;
                if (region == 2)
                    break;
                // Restarts for each region and is raised after the block is made, so a block gets
                // the time before its own increment: increments of 30 and 40 give 0, 30 and 70.
                double etch_time = 0.0;
                for (int c = 0; c < c_count; ++c) {
                    double increment = 0.0;
                    const std::size_t record = static_cast<std::size_t>(c) * kEtchRecord;
                    // A record that is not wholly in the etch file adds nothing, so the time
                    // stands still. For c = 2 the record starts at byte 56 and the value at byte
                    // 60.
                    if (m_etch != nullptr && record + kEtchRecord <= m_etch_size)
                        increment = CBinaryFile::GetSwappedInt32(m_etch + record + 4);
                    // Regions are read one by one, but blocks are ordered by cycle first. With 3
                    // regions, cycle 2 and region 1 give m_first + 2 * 3 + 1 = m_first + 7.
                    const std::size_t position = static_cast<std::size_t>(m_first) +
                                                 static_cast<std::size_t>(c) * regions + static_cast<std::size_t>(r);
                    if (position >= m_blocks.size())
                        return 0;
                    MakeBlock(m_blocks[position], name, etch_time);
                    etch_time += increment;
                }
            }
            // The counts are read in block order, cycle by cycle, so filling has to wait until the
            // regions have been placed. Filling inside the region loop would hand out the counts
            // in the wrong order.
            for (std::size_t b = static_cast<std::size_t>(m_first); b < m_blocks.size(); ++b)
                if (!m_counts.Fill(m_blocks[b]))
                    return 0;
        } else if (qx::Contains(line, "$AP_SPC_ROI_NOFEXE") && m_s.data_type == 4) {
            if (qx::Scan(text, "$AP_SPC_ROI_NOFEXE %d", &number) != 1 || number < 1 || number > kMaxRegionBlocks)
                continue;
            if (!Resize(static_cast<std::size_t>(m_first) + static_cast<std::size_t>(number)))
                return 0;
            for (int r = 1; r <= number; ++r) {
                std::string name = qx::Format("Region %d", r);
                const int region = ReadRegion(false, name);
                if (region == 0)
                    return 0;
                if (region == 2)
                    break;
                // Here the blocks stand in the order of the regions, so each can be filled as soon
                // as it is made.
                CVamasBlock& block = m_blocks[static_cast<std::size_t>(m_first + r - 1)];
                MakeBlock(block, name, 0.0);
                if (!m_counts.Fill(block))
                    return 0;
            }
        }
        if (m_over_budget)
            return 0;
    }
    // Added at the end because the comment may come after the lines that build blocks. Passes that
    // returned 0 earlier do not get here.
    const std::string comment = qx::Trim(m_s.comment);
    if (!comment.empty())
        for (std::size_t b = static_cast<std::size_t>(m_first); b < m_blocks.size(); ++b)
            m_blocks[b].AddCommentLine(comment);
    return 1;
}

// The folder's path with every separator removed.
std::string WithoutSeparators(const std::string& path)
{
    // Turns a folder path into one name part: "/d/r1/" gives "dr1", which keeps folders with the
    // same last name but different parents apart.
    std::string out;
    for (char c : path)
        if (c != '/' && c != '\\')
            out += c;
    return out;
}

// A file that cannot be loaded, is empty or holds nothing but white space counts as holding
// nothing, so ConvertApFolders may write over it.
bool HoldsText(const std::string& path)
{
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t size = 0;
    if (!CBinaryFile::LoadFile(path, bytes, size))
        return false;
    for (std::size_t i = 0; i < size; ++i)
        if (!std::isspace(bytes[i]))
            return true;
    return false;
}

}  // namespace run_folder

// Big-endian and signed: bytes FF FF FF FE give -2. Four bytes have to be readable; a double holds
// any 32-bit integer exactly.
double CBinaryFile::GetSwappedInt32(const unsigned char* bytes)
{
    const std::uint32_t u = static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
                            static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
    return static_cast<std::int32_t>(u);
}

int CBinaryFile::ReadApParameters(qx::IReporter& reporter, std::string_view parameters, const unsigned char* data,
                                  std::size_t data_size, const unsigned char* etch, std::size_t etch_size,
                                  std::vector<CVamasBlock>& blocks, double& primary_energy)
{
    // A new reader for each call takes the present number of blocks as its start, so calls on the
    // same vector append.
    return run_folder::CApReader(reporter, parameters, data, data_size, etch, etch_size, blocks, primary_energy).Run();
}

// `folder` has to end in a separator, as the file names are appended directly. Mode 1 reads the
// depth-profile files; another mode reads "data" and "para" without an etch file.
int CBinaryFile::ReadApFolder(const std::string& folder, std::vector<CVamasBlock>& blocks, int mode,
                              double& primary_energy)
{
    const bool depth = mode == 1;
    std::unique_ptr<unsigned char[]> data, etch, parameters;
    std::size_t data_size = 0, etch_size = 0, parameters_size = 0;
    if (!LoadFile(folder + (depth ? "data.peak" : "data"), data, data_size))
        return 0;
    // The etch times may be under either name; the second is tried only when the first cannot be
    // loaded.
    if (depth && !LoadFile(folder + "sput.dat", etch, etch_size) &&
        !LoadFile(folder + "sput", etch, etch_size))
        return 0;
    if (!LoadFile(folder + (depth ? "para.peak" : "para"), parameters, parameters_size) ||
        parameters_size < 1)
        return 0;
    try {
        return ReadApParameters(m_reporter,
                                std::string_view(reinterpret_cast<const char*>(parameters.get()), parameters_size),
                                data.get(), data_size, depth ? etch.get() : nullptr, etch_size, blocks, primary_energy);
    } catch (...) {
        return 0;
    }
}

// Sorts the run folders beside the selected file into spectra and depth profiles. The spectra go
// together into one VAMAS file and a profile into a file of its own. `conversion` ends up naming a
// file to open, or stays as it was when there is none.
int CBinaryFile::ConvertApFolders(std::string& conversion)
{
    using namespace run_folder;
    std::string mask, folder;
    if (!qx::GetFolderSearchMask(conversion, mask, folder))
        return 0;
    std::vector<std::string> folders;
    for (const qx::CFolderEntry& entry : qx::ListFolder(folder))
        if (entry.directory && !entry.hidden && entry.name != "." && entry.name != "..")
            folders.push_back(folder + "/" + entry.name);
    if (folders.empty()) {
        CConversionOutputs::TellReason("its folder holds no run folder, so no VAMAS file was written");
        return 0;
    }
    // The listing comes in no particular order: byte order, then the cap.
    std::sort(folders.begin(), folders.end());
    if (folders.size() > static_cast<std::size_t>(kMaxFolders))
        folders.resize(static_cast<std::size_t>(kMaxFolders));

    // Compared with `conversion` at the end to tell whether a file to open was found.
    const std::string selected = conversion;
    std::vector<std::string> spectra, profiles;
    for (const std::string& run : folders) {
        if (spectra.size() >= static_cast<std::size_t>(kMaxFolders))
            break;
        std::vector<std::string> names;
        for (const qx::CFolderEntry& entry : qx::ListFolder(run))
            if (!entry.directory)
                names.push_back(entry.name);
        // The names are compared exactly. A folder that holds both files goes into both lists.
        if (std::find(names.begin(), names.end(), "data") != names.end())
            spectra.push_back(run + "/");
        if (std::find(names.begin(), names.end(), "data.peak") != names.end())
            profiles.push_back(run + "/");
    }

    const std::size_t dot = conversion.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : qx::ToLower(conversion.substr(dot + 1));
    std::string source = "Al";
    double source_energy = 1486.6;
    int technique = kTechniqueXPS;
    if (extension == "jmg") {
        source = "Mg";
        source_energy = 1253.6;
    } else if (extension == "jeg") {
        // The source energy is left alone, because with this technique `finish` takes the primary
        // energy from the parameter file.
        source = "electron gun";
        technique = kTechniqueAESDir;
    }
    // Sets the source by the selected file's extension over what MakeBlock put in. It can leave
    // the list empty, so both users test for that before writing.
    auto finish = [&](std::vector<CVamasBlock>& blocks, const std::string& sample, double primary) {
        for (CVamasBlock& block : blocks) {
            block.SetSampleIdentifier(sample);
            block.SetAnalysisSourceLabel(source);
            block.SetSourceEnergy(technique == kTechniqueXPS ? source_energy : primary);
            block.SetTechnique(technique);
        }
        standard_formats::DropBlocksWithoutValues(blocks);
    };
    auto header = [] {
        CVamasExp h;
        h.SetExperimentalVariable("Etch Time", kUnitsSecond);
        return h;
    };

    if (!spectra.empty()) {
        std::vector<CVamasBlock> blocks;
        double primary = 0.0;
        // The result is not tested: a folder that fails does not stop the others, and its blocks
        // without values are dropped by `finish`.
        for (const std::string& run : spectra)
            ReadApFolder(run, blocks, 0, primary);
        finish(blocks, "", primary);
        const std::string output = conversion + ".vms";
        if (!blocks.empty() && CVamasExp::WriteFile(output, header(), static_cast<int>(blocks.size()), blocks, -1) != 0)
            conversion = output;
    }

    // When the spectra were written, this is already their file name; with a separator in it only
    // the folder part is used below.
    const std::string base = conversion;
    const std::size_t sep = qx::LastSeparator(base);
    int written = 0;
    for (const std::string& run : profiles) {
        // A new list per profile, so its blocks start at index 0 and do not mix with those of
        // another run.
        std::vector<CVamasBlock> blocks;
        double primary = 0.0;
        ReadApFolder(run, blocks, 1, primary);
        finish(blocks, run, primary);
        if (blocks.empty())
            continue;
        // For a base of "/d/x.jal" and the run "/d/r1/" this gives "/d/dr1.vms".
        const std::string output =
            sep == std::string::npos ? base + ".vms" : base.substr(0, sep + 1) + WithoutSeparators(run) + ".vms";
        // A depth-profile file that holds something is never replaced.
        if (HoldsText(output)) {
            // The existing file becomes the one to open while no profile has been written in this
            // call. It does not count as written, so the warning below is given.
            if (written == 0)
                conversion = output;
            continue;
        }
        if (CVamasExp::WriteFile(output, header(), static_cast<int>(blocks.size()), blocks, -1) != 0) {
            ++written;
            conversion = output;
        }
    }
    // Differs when a profile gave no blocks, had a file already or could not be written.
    if (written != static_cast<int>(profiles.size()))
        m_reporter.Warn(qx::Format("WARNING\n%d VAMAS Files Created from %d Directories", written,
                                   static_cast<int>(profiles.size())));
    // Success only where there is a VAMAS file to open: the selected file
    // itself is no VAMAS file.
    if (conversion == selected)
        CConversionOutputs::TellReason("no run folder of its folder gives a spectrum (a \"data\" or \"data.peak\" "
                                       "file read through its \"para\" file), so no VAMAS file was written");
    return conversion != selected ? 1 : 0;
}
