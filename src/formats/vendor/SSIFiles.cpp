/*
 * Turns SSI line tables into element library text, and SSI spectra into VAMAS files. A folder
 * conversion reads a ".mrs" header beside the input and then numbered region files with binary
 * values; a single-file conversion takes header, region sections and text values from one stream,
 * with etch cycles around the sections for a depth profile. Both end in ParseRegion, which fills
 * one block from the stream's current position, so sections must be read in file order. The
 * parsers return 0 with the reason in m_failure, and the converters tell it. The header parsers
 * must run before the regions, because they leave the block comments and, in some forms, the data
 * name in members that the region stage uses.
 */
#include "formats/vendor/SSIFiles.h"

#include "formats/ByteReader.h"
#include "formats/lab/LabStream.h"
#include "convert/ConvertPaths.h"
#include "convert/ConversionFailure.h"
#include "formats/vendor/VendorText.h"
#include "platform/AtomicFileWriter.h"
#include "platform/StringUtil.h"
#include "settings/ImportSettings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace {

// One format-0 entry of ten lines.
void AppendSsiEntry(std::string& out, const std::string& element, const std::string& transition, bool auger,
                    double energy, double factor, const char* shape, const char* source)
{
    // Seven of the ten lines do not depend on the energy scale; the fifth line, the energy after
    // it and the source at the end do, and they have to agree with each other.
    out += element + "\n" + transition + "\n" + element + " " + transition + "\n1\n";
    out += auger ? "KE\n" : "BE\n";
    // An Auger energy is turned from the binding scale of an Al source into a kinetic energy: a
    // table value of 1000 is written as 486.6. Other lines keep the table's value.
    out += qx::Format("%g\n1\n%s\n%g\n%s\n", auger ? 1486.6 - energy : energy, shape, factor, source);
}

// The kinetic energy of an Auger line does not depend on the source, so one entry for "Any" is
// enough. Other lines are written twice, once for Mg and once for Al, with the same binding
// energy; a table line thus adds ten or twenty lines to the library.
void AppendSsiLine(std::string& out, const std::string& element, const std::string& transition, bool auger,
                   double energy, double factor, const char* shape)
{
    if (auger) {
        AppendSsiEntry(out, element, transition, true, energy, factor, shape, "Any");
        return;
    }
    AppendSsiEntry(out, element, transition, false, energy, factor, shape, "Mg");
    AppendSsiEntry(out, element, transition, false, energy, factor, shape, "Al");
}

}  // namespace

// Reads the fixed-column table: five heading lines, then one line per entry. A heading that is too
// short or an entry that does not read gives false, and the caller then drops `library`, which may
// be half filled. An input that ends before the announced count still gives true with the entries
// read so far.
bool CSSIFiles::ConvertLineTableType1(CVendorText& in, std::string& library)
{
    std::string line;
    int count = 0;
    for (int n = 1; n <= 5; ++n) {
        if (!in.Line(line))
            return false;
        // The count must stand on the fourth line; the other four heading lines are passed over
        // whatever they hold.
        if (n == 4 && qx::Scan(line.c_str(), "line_count= %d ", &count) != 1)
            return false;
    }
    // The limit is tested before the loop, so a huge count is refused as a whole rather than cut
    // to the limit.
    if (count > kMaxTableLines)
        return false;
    library = "0\n";
    for (int k = 0; k < count && in.Line(line); ++k) {
        // Columns 0-1 hold the element, 2-5 the transition, and the numbers start at column 6.
        // "Si2p   3 99.3 0.82" gives "Si", "2p", index 3, energy 99.3 and factor 0.82; a
        // one-letter element is padded with a blank, which Trim removes.
        const std::string element = qx::Trim(std::string_view(line).substr(0, std::min<std::size_t>(2, line.size())));
        const std::string transition =
            line.size() > 2 ? qx::Trim(std::string_view(line).substr(2, 4)) : std::string();
        int index = 0;
        double energy = 0.0, factor = 0.0;
        // The length test comes first because the scan starts six characters in, which must lie
        // inside the line. A blank line among the entries therefore fails the whole table.
        if (line.size() < 7 || qx::Scan(line.c_str() + 6, " %d %lg %lg ", &index, &energy, &factor) != 3)
            return false;
        // This table marks an Auger line by the transition "a"; the other table type spells it
        // "Auger" and gets a different line shape.
        AppendSsiLine(library, element, transition, transition == "a", energy, factor, "GL(30)");
    }
    return true;
}

// Reads the table whose columns are separated by white space. The heading has no fixed length:
// lines are skipped until a count is found, and an input without one gives false. As in the other
// table type, fewer entries than announced is not a failure.
bool CSSIFiles::ConvertLineTableType2(CVendorText& in, std::string& library)
{
    std::string line;
    int count = 0;
    for (;;) {
        if (!in.Line(line))
            return false;
        // A count of 0 does not end the search, so the loop goes on to a later line or to the end
        // of the input.
        if (qx::Scan(line.c_str(), " %d line_count ", &count) >= 1 && count != 0)
            break;
    }
    if (count > kMaxTableLines)
        return false;
    library = "0\n";
    for (int k = 0; k < count && in.Line(line); ++k) {
        int index = 0;
        double energy = 0.0, factor = 0.0, unused1 = 0.0, unused2 = 0.0;
        char element[2048] = {}, transition[2048] = {};
        // The width 2047 leaves room for the terminator in the 2048-character arrays; change the
        // two together. The two numbers before the names are read just to get past them, and a
        // line must yield all seven fields.
        if (qx::Scan(line.c_str(), " %d %lg %lg %lg %lg %2047s %2047s", &index, &energy, &factor, &unused1, &unused2,
                     element, transition) != 7)
            return false;
        AppendSsiLine(library, element, transition, std::string(transition) == "Auger", energy, factor, "GL(15)");
    }
    return true;
}

// Mode 0 reads the fixed-column table and mode 1 the white-space one; another mode returns 1 with
// nothing read or written. Otherwise 1 means the library was committed, and 0 means a warning has
// been shown.
int CSSIFiles::ExportLibrary(int mode, const std::string& path, const std::string& output)
{
    if (mode != 0 && mode != 1)
        return 1;
    CVendorText in;
    std::string library;
    // An empty path skips the open and ends in the same warning as a file that cannot be read.
    bool read = !path.empty() && in.Open(path);
    if (read)
        read = mode == 0 ? ConvertLineTableType1(in, library) : ConvertLineTableType2(in, library);
    if (!read) {
        m_reporter.Warn("Failed to load file:\n\n" + path);
        return 0;
    }
    // The writer is made only after the whole table has been converted, so a bad table never
    // touches the output. A failed Open and a failed Commit share the warning below.
    qx::CAtomicFileWriter writer(output);
    if (writer.Open()) {
        writer.Write(library);
        if (writer.Commit())
            return 1;
    }
    m_reporter.Warn("Failed to write library file");
    return 0;
}

// ---------------------------------------------------------------------------
// Spectra

// The bytes of an SSI file read as lines (ended by a line feed, at most
// 2047 characters), then as binary or text values after the "!" line.
class CSsiStream {
public:
    // Takes the whole file into the stream, which then owns it; the position moves forward only.
    explicit CSsiStream(std::string bytes) : m_bytes(std::move(bytes)) {}

    // End and too-long are kept apart because the header parsers mostly take an early end as a
    // finished header, while a line that is too long is a failure.
    enum class Status { kLine, kEnd, kTooLong };
    // Gives the text without its line feed; a carriage return stays in, which is one reason the
    // callers trim. A last line without a line feed still counts. On kTooLong the position does
    // not move, so the next call would meet the same line again and callers have to stop reading.
    Status Line(std::string& line)
    {
        if (m_pos >= m_bytes.size())
            return Status::kEnd;
        std::size_t end = m_bytes.find('\n', m_pos);
        if (end == std::string::npos)
            end = m_bytes.size();
        // Counted before the length test, so that Where() names the long line itself.
        ++m_line;
        if (end - m_pos > CVendorText::kMaxLine)
            return Status::kTooLong;
        line.assign(m_bytes, m_pos, end - m_pos);
        // The position must not pass the end, because Bytes() subtracts it from the size as
        // unsigned numbers and a larger position would wrap round.
        m_pos = std::min(end + 1, m_bytes.size());
        return Status::kLine;
    }
    // "line N: " with the number of the line read last.
    std::string Where() const { return "line " + std::to_string(m_line) + ": "; }
    // The next white-space separated number; false (nothing consumed past
    // the token) when none reads.
    bool Number(double& value)
    {
        // Line feeds count as white space here, so values may stand one per line or several to a
        // line. The cast is needed because isspace is undefined for negative char values.
        while (m_pos < m_bytes.size() && std::isspace(static_cast<unsigned char>(m_bytes[m_pos])))
            ++m_pos;
        std::size_t used = 0;
        // The parser is offered at most 64 characters, which bounds the work per value however
        // long the rest of the file is.
        const std::size_t end = std::min(m_bytes.size(), m_pos + 64);
        if (!qx::ParseDoublePrefix(std::string_view(m_bytes).substr(m_pos, end - m_pos), value, &used) || used == 0)
            return false;
        m_pos += used;
        return true;
    }
    std::size_t Size() const { return m_bytes.size(); }
    // `count` raw bytes, or null when fewer remain.
    const unsigned char* Bytes(std::size_t count)
    {
        // Comparing with what remains, rather than adding `count` to the position, cannot overflow
        // for a large count.
        if (m_bytes.size() - m_pos < count)
            return nullptr;
        // The pointer goes into the stream's own bytes and is valid only while the stream lives.
        const auto* at = reinterpret_cast<const unsigned char*>(m_bytes.data() + m_pos);
        m_pos += count;
        return at;
    }

private:
    std::string m_bytes;
    std::size_t m_pos = 0;
    // Counts calls that took a line; Number() and Bytes() leave it unchanged.
    long long m_line = 0;
};

namespace {

bool SsiKey(const std::string& trimmed, const char* key)
{
    return qx::StartsWith(trimmed, key);
}

// Call it only after SsiKey matched the same key: it cuts by the key's length without looking at
// the text. "desc=Gold" with "desc=" gives "Gold".
std::string SsiValue(const std::string& trimmed, const char* key)
{
    return trimmed.substr(std::char_traits<char>::length(key));
}

// "start=": the first month name of the list found in the trimmed line; the
// date follows four characters on in the raw line.
bool SsiDate(const std::string& raw, const std::string& trimmed, CVamasBlock& block)
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Months are tried in calendar order, not by place in the line. For "start=Mon Jan 12 10:20:30
    // 2004" the month is found at 10, so the scan starts at 14 and reads day 12, the time and the
    // year 2004.
    for (int m = 0; m < 12; ++m) {
        const std::size_t at = trimmed.find(kMonths[m]);
        if (at == std::string::npos)
            continue;
        // Keeps the scan's start inside the raw line; at + 4 equal to its size is allowed because
        // it points at the terminator.
        if (at >= 2044 || at + 4 > raw.size())
            return false;
        int day = 0, hours = 0, minutes = 0, seconds = 0, year = 0;
        if (qx::Scan(raw.c_str() + at + 4, " %d %d:%d:%d %d ", &day, &hours, &minutes, &seconds, &year) != 5)
            return false;
        block.SetDateTime(year, m + 1, day, hours, minutes, seconds);
        return true;
    }
    return false;
}

// The binary value of a region file's data type at `bytes`.
double SsiBinaryValue(int type, const unsigned char* b)
{
    // Codes 1 to 3 are signed integers of 1, 2 and 4 bytes, 4 and 5 are float and double, and 6 to
    // 8 are the unsigned integers. The caller must have that many bytes at `b`.
    switch (type) {
    case 1:
        return static_cast<signed char>(b[0]);
    case 2:
        // The loader gives an unsigned number, and the cast to the signed type of the same width
        // restores the sign: 0xFFFF becomes -1.
        return static_cast<std::int16_t>(qx::LoadUInt16(b, false));
    case 3:
        return static_cast<std::int32_t>(qx::LoadUInt32(b, false));
    case 4: {
        const std::uint32_t bits = qx::LoadUInt32(b, false);
        float v = 0.0f;
        // Copying the bits reads them as a float without breaking the aliasing rules; a plain cast
        // would convert the integer's value instead.
        std::memcpy(&v, &bits, 4);
        return v;
    }
    case 5: {
        const std::uint64_t bits = qx::LoadUInt64(b, false);
        double v = 0.0;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    case 6:
        return b[0];
    case 7:
        return qx::LoadUInt16(b, false);
    default:
        // Code 8 ends here. ParseRegion lets only codes 1 to 8 through, so the default has no
        // other case to serve.
        return qx::LoadUInt32(b, false);
    }
}

// The index is not tested here, so callers must pass 0 to 8. The sizes have to match the widths
// read in SsiBinaryValue, since ParseRegion uses them both to claim the bytes and to step through
// them.
std::size_t SsiValueSize(int type)
{
    static const std::size_t kSizes[] = {0, 1, 2, 4, 4, 8, 1, 2, 4};
    return kSizes[type];
}

// The instrument: the setting's text, "SSI" without an application, and
// the header's default when the setting is empty.
void SsiSetInstrument(CVamasExp& header)
{
    const CImportSettings* settings = GetImportSettings();
    if (settings == nullptr)
        header.SetInstrumentModelIdentifier("SSI");
    else if (!settings->m_ssi_instrument.empty())
        header.SetInstrumentModelIdentifier(settings->m_ssi_instrument);
}

bool SsiReadFile(const std::string& path, std::string& bytes)
{
    return CLabStream::ReadFileBytes(path, bytes);
}

// The ".vms" path of an input: its three-character extension replaced,
// else ".vms" appended.
std::string SsiOutputPath(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    // Exactly three characters must follow the dot, and the dot must lie in the file name.
    // "data.x/y" has three characters after its dot, but the slash comes later, so the result is
    // "data.x/y.vms".
    if (dot != std::string::npos && dot + 4 == path.size() && (slash == std::string::npos || slash < dot))
        return path.substr(0, dot) + ".vms";
    return path + ".vms";
}

}  // namespace

// The line number comes from the line read last, so call it before reading further.
void CSSIFiles::Fail(const CSsiStream& in, const std::string& what)
{
    m_failure = in.Where() + what;
}

// Reads the header of either form. With single_file a "type=" line of 0 must follow the version
// and the keys end at "!"; without it they end at "desc2=" or "!". An input that ends early
// returns 1 with what was set so far, and the texts of ApplyHeaderTexts are then not added.
int CSSIFiles::ParseHeader(CSsiStream& in, CVamasExp& header, std::vector<CVamasBlock>& blocks, bool single_file)
{
    std::string raw;
    auto status = in.Line(raw);
    if (status == CSsiStream::Status::kEnd)
        return 1;
    int number = 0;
    // The version only has to read as a number; its value is not compared with anything.
    if (status == CSsiStream::Status::kTooLong || qx::Scan(raw.c_str(), " file_version= %d", &number) != 1) {
        Fail(in, "SSI File Error: file_version");
        return 0;
    }
    if (single_file) {
        status = in.Line(raw);
        if (status == CSsiStream::Status::kEnd)
            return 1;
        if (status == CSsiStream::Status::kTooLong || qx::Scan(raw.c_str(), " type= %d", &number) != 1) {
            Fail(in, "SSI File Error: type");
            return 0;
        }
        if (number != 0) {
            Fail(in, "SSI File: Unexpected Node Type");
            return 0;
        }
    }
    std::string description, batch, file_text;
    // A single file gives up looking for "!" after 1000 lines and goes on with what it found; the
    // separate header file is read without such a limit.
    for (int n = 0; !single_file || n < 1000; ++n) {
        status = in.Line(raw);
        if (status == CSsiStream::Status::kEnd)
            return 1;
        if (status == CSsiStream::Status::kTooLong) {
            Fail(in, "a line is longer than 2047 characters");
            return 0;
        }
        const std::string t = qx::Trim(raw);
        if (SsiKey(t, "desc=")) {
            if (t.size() > 5)
                description = SsiValue(t, "desc=");
        } else if (SsiKey(t, "desc2=")) {
            if (t.size() > 6)
                batch = SsiValue(t, "desc2=");
            // Closes the separate header even when its text is empty, so "regions=" has to come
            // before it to have an effect.
            if (!single_file)
                break;
        } else if (SsiKey(t, "oper=")) {
            if (t.size() > 5)
                header.SetOperatorIdentifier(SsiValue(t, "oper="));
        } else if (SsiKey(t, "file_path=")) {
            file_text = SsiValue(t, "file_path=");
        } else if (!single_file && SsiKey(t, "file_name=")) {
            // Also kept as the data name, which ParseRegion puts in front of the region's name in
            // the species label. Of "file_path=" and "file_name=" the later one supplies the
            // header text.
            m_data_name = file_text = SsiValue(t, "file_name=");
        } else if (single_file && SsiKey(t, "time_stamp=")) {
            continue;
        } else if (SsiKey(t, "regions=")) {
            if (qx::Scan(raw.c_str(), " regions= %d", &number) != 1) {
                Fail(in, "SSI File Error: regions");
                return 0;
            }
            // Tested before the resize, so the number in the file cannot claim more than
            // kMaxRegions blocks.
            if (number < 1 || number > kMaxRegions) {
                Fail(in, "SSI File: Unexpected Number of Regions.");
                return 0;
            }
            // Clearing first makes the resize build fresh blocks, so a second "regions=" line
            // starts over.
            blocks.clear();
            blocks.resize(static_cast<std::size_t>(number));
        } else if (t == "!") {
            break;
        }
    }
    ApplyHeaderTexts(header, file_text, description, batch, single_file);
    // The blocks exist by now if "regions=" was read. ConvertSsi replaces each with a new one
    // before use and adds the same comments again, while ConvertMrs keeps these.
    for (auto& block : blocks) {
        for (const auto& line : m_block_comments)
            block.AddCommentLine(line);
    }
    return 1;
}

// Spreads the header's texts over three places: the experiment identifier, the header comments and
// m_block_comments for the regions. Empty parts are left out; file "a.mrs" with description "Gold"
// and no batch gives "FILE: a.mrs;DESC: Gold;".
void CSSIFiles::ApplyHeaderTexts(CVamasExp& header, const std::string& file_text, const std::string& description,
                                 const std::string& batch, bool single_file)
{
    std::string identifier;
    if (!file_text.empty())
        identifier += "FILE: " + file_text + ";";
    if (!description.empty())
        identifier += "DESC: " + description + ";";
    if (!batch.empty())
        identifier += "BATCH: " + batch + ";";
    header.SetExperimentIdentifier(identifier);
    std::string text;
    // Each part that is present brings its own tab and the batch comes last without one, so the
    // text is empty only when the three parts are.
    for (const std::string* part : {&file_text, &description}) {
        if (!part->empty())
            text += *part + "\t";
    }
    text += batch;
    if (!text.empty()) {
        header.AddCommentLine("SSI File Description follows");
        header.AddCommentLine("FileDesc:" + text);
    }
    // Cleared so that texts from an earlier conversion by the same object do not reach the new
    // blocks.
    m_block_comments.clear();
    for (const std::string* part : {&description, &batch}) {
        if (!part->empty())
            m_block_comments.push_back(*part);
    }
    if (single_file && !file_text.empty())
        m_block_comments.push_back(file_text);
}

// Reads five lines in fixed order, then keyed lines up to "!". If the input ends early it returns
// 1 with `cycles` still -1, which the caller treats as no cycles at all.
int CSSIFiles::ParseDepthProfileHeader(CSsiStream& in, CVamasExp& header, int& regions, int& cycles)
{
    cycles = -1;
    static const struct {
        const char* pattern;
        const char* message;
    } kLines[] = {{" file_version= %d", "SSI File Error: file_version"},
                  {" type= %d", "SSI File Error: type"},
                  {" head_count= %d", "SSI File Error: head_count"},
                  {nullptr, nullptr},
                  {" max_regions= %d", "SSI File Error: regions"}};
    std::string raw;
    for (int n = 0; n < 5; ++n) {
        const auto status = in.Line(raw);
        if (status == CSsiStream::Status::kEnd)
            return 1;
        // The fourth line has to be there but is skipped whatever it says.
        if (kLines[n].pattern == nullptr)
            continue;
        int number = 0;
        if (status == CSsiStream::Status::kTooLong || qx::Scan(raw.c_str(), kLines[n].pattern, &number) != 1) {
            Fail(in, kLines[n].message);
            return 0;
        }
        if (n == 1 && number != 0) {
            Fail(in, "SSI File: Unexpected Node Type");
            return 0;
        }
        if (n == 4) {
            if (number < 1 || number > kMaxRegions) {
                Fail(in, "SSI File: Unexpected Number of Regions.");
                return 0;
            }
            regions = number;
        }
    }
    std::string description, batch, file_text;
    // Stays -1 until "etch_cycles=" is read. Values below 1 are refused there, so a negative count
    // after the loop can only mean that the key was absent.
    int count = -1;
    for (int n = 0; n < 1000; ++n) {
        const auto status = in.Line(raw);
        if (status == CSsiStream::Status::kEnd)
            return 1;
        if (status == CSsiStream::Status::kTooLong) {
            Fail(in, "a line is longer than 2047 characters");
            return 0;
        }
        const std::string t = qx::Trim(raw);
        if (SsiKey(t, "desc=")) {
            if (t.size() > 5)
                description = SsiValue(t, "desc=");
        } else if (SsiKey(t, "desc2=")) {
            if (t.size() > 6)
                batch = SsiValue(t, "desc2=");
        } else if (SsiKey(t, "etch_cycles=")) {
            if (qx::Scan(raw.c_str(), " etch_cycles= %d", &count) != 1) {
                Fail(in, "SSI File Error: etch_cycles");
                return 0;
            }
            if (count < 1 || count > kMaxRegions) {
                Fail(in, "SSI File: Unexpected Number of Etch cycles.");
                return 0;
            }
        } else if (SsiKey(t, "file_path=")) {
            file_text = SsiValue(t, "file_path=");
        } else if (SsiKey(t, "oper=")) {
            if (t.size() > 5)
                header.SetOperatorIdentifier(SsiValue(t, "oper="));
        } else if (t == "!") {
            break;
        }
    }
    if (count < 0) {
        Fail(in, "SSI File: Undefined Number of Etch cycles.");
        return 0;
    }
    cycles = count;
    // Passing true makes the file text one of the block comments, as for a plain single file.
    ApplyHeaderTexts(header, file_text, description, batch, true);
    return 1;
}

// Skips to the next form-feed line and reads that cycle's keys up to "!". `regions` and
// `etch_time` are changed only when their keys occur, so a cycle without them carries on with the
// values of the one before.
int CSSIFiles::ParseEtchCycleHeader(CSsiStream& in, int& regions, double& etch_time)
{
    std::string raw;
    for (;;) {
        const auto status = in.Line(raw);
        // Here the end of the file is a failure, unlike further down, because the header announced
        // another cycle. Skipping forward also passes over whatever a failed region of the last
        // cycle left unread.
        if (status != CSsiStream::Status::kLine) {
            Fail(in, status == CSsiStream::Status::kEnd ? "the file ends before the form-feed line of an etch cycle"
                                                         : "a line is longer than 2047 characters");
            return 0;
        }
        if (!raw.empty() && raw[0] == '\f')
            break;
    }
    // This line is used up even when it names no data file; the version is expected on the one
    // after it.
    if (in.Line(raw) != CSsiStream::Status::kLine)
        return 1;
    if (qx::StartsWith(raw, "sub_data_file="))
        m_data_name = SsiValue(qx::Trim(raw), "sub_data_file=");
    int number = 0;
    if (in.Line(raw) != CSsiStream::Status::kLine)
        return 1;
    if (qx::Scan(raw.c_str(), " file_version= %d", &number) != 1) {
        Fail(in, "SSI File Error: file_version");
        return 0;
    }
    for (int n = 0; n < 1000; ++n) {
        const auto status = in.Line(raw);
        if (status == CSsiStream::Status::kEnd)
            return 1;
        if (status == CSsiStream::Status::kTooLong) {
            Fail(in, "a line is longer than 2047 characters");
            return 0;
        }
        const std::string t = qx::Trim(raw);
        if (SsiKey(t, "etch_cycle=")) {
            // The cycle's number must read but is not compared with the caller's count.
            if (qx::Scan(raw.c_str(), " etch_cycle= %d", &number) != 1) {
                Fail(in, "SSI File Error: etch_cycle");
                return 0;
            }
        } else if (SsiKey(t, "etch_timer=")) {
            if (qx::Scan(raw.c_str(), " etch_timer= %lg", &etch_time) != 1) {
                Fail(in, "SSI File Error: etch_timer");
                return 0;
            }
        } else if (SsiKey(t, "regions=")) {
            if (qx::Scan(raw.c_str(), " regions= %d", &number) != 1) {
                Fail(in, "SSI File Error: regions");
                return 0;
            }
            if (number < 1 || number > kMaxRegions) {
                Fail(in, "SSI File: Unexpected Number of Regions.");
                return 0;
            }
            regions = number;
        } else if (t == "!") {
            break;
        }
    }
    return 1;
}

// Reads cycle after cycle and appends each region that parses to `read`. A region that fails is
// dropped and the first reason is kept for the case that nothing is read; a failed cycle header
// ends the conversion.
int CSSIFiles::ReadDepthProfile(CSsiStream& in, CVamasExp& header, std::vector<CVamasBlock>& read)
{
    int regions = 0, cycles = -1;
    if (ParseDepthProfileHeader(in, header, regions, cycles) == 0)
        return 0;
    // Blocks are made as sections are read: the header's counts allow up to
    // four million of them.
    const long long total = static_cast<long long>(regions) * std::max(cycles, 0);
    // Counts the regions tried, failed ones included, over all cycles. With 3 regions and 2 cycles
    // the total is 6, so if each cycle claims 4 regions the second one stops after 2.
    long long index = 0;
    double etch_time = 0.0;
    int cycle_regions = regions;  // a first cycle without "regions=" reads the profile's count
    for (int c = 0; c < cycles; ++c) {
        if (ParseEtchCycleHeader(in, cycle_regions, etch_time) == 0)
            return 0;
        for (int r = 0; r < cycle_regions && index < total; ++r, ++index) {
            CVamasBlock block;
            for (const auto& line : m_block_comments)
                block.AddCommentLine(line);
            block.SetNumberOfExperimentalVariables(1);
            block.SetExperimentalVariableValueAt(0, etch_time);
            if (ParseRegion(in, block, true) != 0)
                read.push_back(std::move(block));
            else if (m_first_failure.empty())
                m_first_failure = m_failure;
            // The stream cannot get past a line that is too long, so each further region would
            // fail on it too. The reason is already in m_failure.
            if (m_line_too_long)
                return 0;
        }
    }
    return 1;
}

// Collects keyed lines until a "!" that can start data, then sets the energy axis and reads the
// values. With `section` the values are text in the shared stream, otherwise binary in a file of
// their own. On 0 the block may be partly filled and must not be used.
int CSSIFiles::ParseRegion(CSsiStream& in, CVamasBlock& block, bool section)
{
    // A section counts as one scan unless told otherwise; a region file starts at 0, which leaves
    // scans and collection time unset until "scan_total=" is read.
    int type = -1, points = 0, scans = section ? 1 : 0;
    // The negative energy marks that no "ref_ev=" was read, and 0.7 is the exponent of the
    // transmission curve when the file gives none.
    double energy = -1.0, exponent = 0.7, dwell = 0.0, limit = 0.0, lower = 0.0, upper = 0.0;
    bool version = false, unscanned = false, data_flag = false;
    // A line whose number does not read is kept as a block comment, so its text is not lost from
    // the output.
    const auto comment_unless = [&block](bool read, const std::string& line) {
        if (!read)
            block.AddCommentLine(line);
    };
    std::string raw;
    for (;;) {
        const auto status = in.Line(raw);
        if (status == CSsiStream::Status::kTooLong) {
            // Set for sections only, since they share one stream; a region file has its own, and
            // the next file can still be read.
            m_line_too_long = section;
            Fail(in, "a line is longer than 2047 characters");
            return 0;
        }
        if (status == CSsiStream::Status::kEnd) {
            m_failure = "the file ends before the data of a region";
            return 0;
        }
        const std::string t = qx::Trim(raw);
        double v = 0.0;
        if (SsiKey(t, "file_version=")) {
            int number = 0;
            if (qx::Scan(raw.c_str(), "file_version= %d ", &number) != 1 || number != 2) {
                Fail(in, "a region's \"file_version=\" is not 2, at the start of the line");
                return 0;
            }
            version = true;
        } else if (SsiKey(t, "type=")) {
            if (qx::Scan(raw.c_str(), "type= %d ", &type) != 1) {
                Fail(in, "a region's \"type=\" does not read");
                return 0;
            }
        } else if (section && SsiKey(t, "tech=unscanned")) {
            unscanned = true;
        } else if (section && SsiKey(t, "tech=scanned")) {
            unscanned = false;
        } else if (SsiKey(t, "start=")) {
            // A region file keeps the date text as a comment in each case; a section keeps the
            // line only when the date does not read.
            if (!section)
                block.AddCommentLine(SsiValue(t, "start="));
            if (!SsiDate(raw, t, block) && section)
                block.AddCommentLine(t);
        } else if (SsiKey(t, "region=")) {
            // At most seven characters of the name are used. A section puts the data name in the
            // block identifier; for a region file ConvertSsi has already put the file name there,
            // so the data name goes into the label instead.
            const std::string name = qx::Trim(SsiValue(t, "region=").substr(0, 7));
            if (section) {
                block.SetSpeciesLabel("Region " + name);
                block.SetBlockIdentifier(m_data_name);
            } else {
                block.SetSpeciesLabel(m_data_name + " " + name);
            }
            block.SetTransitionLabel(" ");
        } else if (SsiKey(t, "pass_ev=")) {
            // The technique and analyser mode are set together with the pass energy, so a region
            // without a readable "pass_ev=" keeps the block's defaults for all three.
            const bool read = qx::Scan(t.c_str(), " pass_ev= %lg ", &v) == 1;
            if (read) {
                block.SetTechnique(kTechniqueXPS);
                block.SetAnalyserMode(0);
                block.SetAnalyserPassEnergy(v);
            }
            comment_unless(read, t);
        } else if (section && SsiKey(t, "res=")) {
            continue;
        } else if (SsiKey(t, "lo_be=")) {
            if (qx::Scan(t.c_str(), " lo_be= %lg", &lower) != 1) {
                Fail(in, "\"lo_be=\" does not read");
                return 0;
            }
        } else if (SsiKey(t, "up_be=")) {
            if (qx::Scan(t.c_str(), " up_be= %lg", &upper) != 1) {
                Fail(in, "\"up_be=\" does not read");
                return 0;
            }
        } else if (SsiKey(t, "array_size=")) {
            if (qx::Scan(t.c_str(), " array_size= %d", &points) != 1) {
                Fail(in, "\"array_size=\" does not read");
                return 0;
            }
        } else if (SsiKey(t, "scan_total=")) {
            if (qx::Scan(t.c_str(), " scan_total= %d", &scans) != 1) {
                Fail(in, "\"scan_total=\" does not read");
                return 0;
            }
            // Keeps a section at one scan or more, because the collection time is set only when
            // the number of scans is above 0.
            if (section && scans < 1)
                scans = 1;
        } else if (SsiKey(t, "time_total=")) {
            comment_unless(qx::Scan(t.c_str(), " time_total= %lg", &v) == 1, t);
        } else if (SsiKey(t, "fgeV=")) {
            if (qx::Scan(t.c_str(), " fgeV= %lg", &v) == 1)
                block.AddCommentLine(qx::Format("Flood Gun %g eV", v));
        } else if (SsiKey(t, "aperture=")) {
            if (qx::Scan(t.c_str(), " aperture= %lg", &v) == 1 && v != 0.0)
                block.AddCommentLine(qx::Format("Aperture %g", v));
        } else if (SsiKey(t, "det_ms=")) {
            comment_unless(qx::Scan(t.c_str(), " det_ms= %lg", &dwell) == 1, t);
        } else if (SsiKey(t, "time_limit=")) {
            const bool read = qx::Scan(t.c_str(), " time_limit= %lg", &v) == 1;
            if (read && section)
                limit = v;
            comment_unless(read, t);
        } else if (SsiKey(t, "ref_ev=")) {
            const bool read = qx::Scan(t.c_str(), " ref_ev= %lg ", &v) == 1;
            comment_unless(read, t);
            // The energy does double duty: it names the source now and later turns the binding
            // limits into the kinetic axis.
            if (read) {
                energy = v;
                SetSource(block, energy, section);
            }
        } else if (section && SsiKey(t, "data=Data Array")) {
            // Must be tested before the plain "data=" below, which is a prefix of it. A later
            // "data=" line with other content takes the flag back.
            data_flag = true;
        } else if (section && SsiKey(t, "data=")) {
            data_flag = false;
        } else if (SsiKey(t, "sensitivity_exponent=")) {
            // A line that does not read leaves the exponent as it was.
            qx::Scan(t.c_str(), " sensitivity_exponent= %lg", &exponent);
        } else if (section && SsiKey(t, "sub_data_file=")) {
            m_data_name = SsiValue(t, "sub_data_file=");
        } else if (SsiKey(t, "!")) {
            // A "!" met before the count and type fit is only a divider, and reading goes on. More
            // than one point is required because the step is divided by points - 1. The type range
            // keeps the code at 1 to 8, with 10 added in sections.
            const bool starts = points > 1 && (section ? type >= 11 && type <= 18 && data_flag : type >= 1 && type <= 8);
            if (starts)
                break;
        }
    }
    if (!version) {
        Fail(in, "the region's data start without its \"file_version=\" line");
        return 0;
    }

    block.SetAbscissaUnits(kUnitsEV);
    block.SetNumberOfCorrespondingVariables(2);
    block.SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
    block.SetCorrespondingVariable(1, "Transmission", kUnitsDimensionless);
    block.SetAbscissaLabel("Kinetic Energy");
    // Without a reference energy the region is taken as Al; the axis and transmission below use
    // the same value.
    if (energy < 0.0) {
        energy = 1486.6;
        block.SetSourceEnergy(1486.6);
        block.SetAnalysisSourceLabel(!section && m_source_label_setting ? "SSI_1486" : "Al");
    }
    // Kinetic energy is source energy minus binding energy, so the upper limit gives the start and
    // the axis rises. With energy 1486.6, limits 0 and 1100 and 1101 points, the step is 1, the
    // start 386.6 and the last point 1486.6.
    const double step = std::fabs(upper - lower) / (points - 1);
    block.SetAbscissaStart(energy - upper);
    block.SetAbscissaIncrement(step);
    // An unscanned section spreads its time limit over the points: 60 over 120 points gives 0.5
    // each. Otherwise "det_ms=" is turned from milliseconds into seconds, 100 giving 0.1.
    if (section && unscanned && limit > 0.0) {
        block.SetNumberOfScans(1);
        block.SetSignalCollectionTime(limit / points);
    } else if (dwell > 0.0 && scans > 0) {
        block.SetNumberOfScans(scans);
        block.SetSignalCollectionTime(dwell / 1000.0);
    }
    // Binary values must all be there before anything is allocated.
    const int kind = section ? type - 10 : type;
    // Stays null for a section, whose values come as text.
    const unsigned char* binary = nullptr;
    // The values begin right after the line feed of the "!" line; 100 points of code 2 need 200
    // bytes. Bytes() also moves the stream past them.
    if (!section && (binary = in.Bytes(SsiValueSize(kind) * static_cast<std::size_t>(points))) == nullptr) {
        m_failure = "the region file holds fewer values than its " + std::to_string(points) + " points";
        return 0;
    }
    // Text values are read before anything is allocated, so a count beyond
    // the file claims no memory; the points that do not read stay 0.
    std::vector<double> text_values;
    // A value takes at least one character, so a count above the file's size cannot be met.
    if (section && static_cast<std::size_t>(points) > in.Size()) {
        Fail(in, "the region's " + std::to_string(points) + " points are more than the file has characters");
        return 0;
    }
    if (section) {
        double value = 0.0;
        // Stops at the first thing that is not a number and leaves it in the stream, where the
        // next section's lines are read from.
        while (static_cast<int>(text_values.size()) < points && in.Number(value))
            text_values.push_back(value);
        if (static_cast<int>(text_values.size()) < points)
            m_notes.push_back(in.Where() + "the values that follow end after " +
                              std::to_string(text_values.size()) + " of the region's " + std::to_string(points) +
                              " points: the rest are 0");
    }
    block.AllocateOrdinates(points);
    int n0 = 0, n1 = 0;
    double* intensity = nullptr;
    double* transmission = nullptr;
    // The loop writes `points` values through both pointers, so both lengths are compared first.
    if (block.GetOrdinateArray(0, n0, intensity) == 0 || block.GetOrdinateArray(1, n1, transmission) == 0 ||
        n0 != points || n1 != points) {
        m_failure = "the region's " + std::to_string(points) + " points cannot be held";
        return 0;
    }
    // Transmission is scaled to 1 at a binding energy of 285. With energy 1486.6 the reference is
    // 1201.6; a point at kinetic energy 386.6 has a ratio of about 0.322 and, with exponent 0.7, a
    // transmission of about 0.45. For a source below 285 the reference is negative and the curve
    // is flat at 1.
    const double reference = energy - 285.0;
    for (int j = 0; j < points; ++j) {
        if (section) {
            if (j >= static_cast<int>(text_values.size()))
                break;  // the rest stays 0
            intensity[j] = text_values[static_cast<std::size_t>(j)];
        } else {
            intensity[j] = SsiBinaryValue(kind, binary + SsiValueSize(kind) * static_cast<std::size_t>(j));
        }
        // A power of a negative or zero ratio has no meaning: 1.
        const double ratio = reference > 1e-20 ? (energy - upper + step * j) / reference : 1.0;
        const double t = ratio > 0.0 ? std::pow(ratio, exponent) : 1.0;
        // An extreme exponent from the file can make the power overflow; such a point gets 1 so
        // that no infinity or NaN is stored.
        transmission[j] = std::isfinite(t) ? t : 1.0;
    }
    return 1;
}

// Names the source from its energy. Al and Mg keep the file's exact energy, while the other rows
// write the table's: 1486.7 stays 1486.7, but 21.5 becomes 21.21. An energy that fits no row is
// labelled "Unknown" in a section and changes nothing in a region file's block.
void CSSIFiles::SetSource(CVamasBlock& block, double energy, bool section) const
{
    static const struct {
        double energy;
        const char* label;
        const char* ssi_label;
        bool keeps_energy;
    } kRows[] = {{1486.6, "Al", "SSI_1486", true},
                 {1253.6, "Mg", "SSI_1253", true},
                 {21.21, "He I", "SSI_21", false},
                 {40.8, "He II", "SSI_40", false},
                 {2984.2, "Ag", "SSI_2984", false}};
    for (const auto& row : kRows) {
        // The rows lie much more than 4 apart, so at most one can match and their order does not
        // matter.
        if (std::fabs(energy - row.energy) < 2.0) {
            block.SetAnalysisSourceLabel(!section && m_source_label_setting ? row.ssi_label : row.label);
            block.SetSourceEnergy(row.keeps_energy ? energy : row.energy);
            return;
        }
    }
    if (section) {
        block.SetAnalysisSourceLabel("Unknown");
        block.SetSourceEnergy(energy);
    }
}

// Converts the folder form: for an input "gold" with a three-character extension it reads
// "gold.mrs" and then "gold/1.reg", "gold/2.reg" and so on. Region files that fail are told one by
// one and left out. `path` becomes the output path only on success; a path without such an
// extension returns 0 with no message.
int CSSIFiles::ConvertSsi(std::string& path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || dot + 4 != path.size() || (slash != std::string::npos && slash > dot))
        return 0;
    const std::string stem = path.substr(0, dot);
    CVamasExp header;
    SsiSetInstrument(header);
    header.SetExperimentalVariable("Etch Time", kUnitsSecond);
    const CImportSettings* settings = GetImportSettings();
    // Read before the regions, because ParseRegion and SetSource choose between the plain and the
    // "SSI_" source labels by it.
    m_source_label_setting = settings != nullptr && settings->m_ssi_source_label;

    const std::string header_name = qx::FileNamePart(stem) + ".mrs";
    std::string bytes;
    if (!SsiReadFile(stem + ".mrs", bytes)) {
        TellConversionFailure(m_reporter, path, "its header " + header_name + " cannot be opened");
        return 0;
    }
    std::vector<CVamasBlock> blocks;
    {
        CSsiStream in(std::move(bytes));
        if (ParseHeader(in, header, blocks, false) == 0) {
            TellConversionFailure(m_reporter, path, header_name + ": " + m_failure);
            return 0;
        }
    }
    // Region files are found by position alone: three announced regions mean 1.reg, 2.reg and
    // 3.reg.
    for (std::size_t i = 1; i <= blocks.size(); ++i)
        m_region_files.push_back(qx::Format("%zu.reg", i));
    int read = 0;
    for (const auto& name : m_region_files) {
        // `read` moves on only after a success, so good blocks stay packed at the front. If the
        // second of three files fails, the third goes into slot 1 and the count passed to
        // WriteFile is 2.
        CVamasBlock& block = blocks[static_cast<std::size_t>(read)];
        // A region that failed leaves nothing in the block the next one uses.
        block = CVamasBlock();
        for (const auto& line : m_block_comments)
            block.AddCommentLine(line);
        block.SetNumberOfExperimentalVariables(1);
        block.SetExperimentalVariableValueAt(0, 0.0);
        block.SetBlockIdentifier(name);
        const std::string file = stem + "/" + name;
        std::string region;
        // Preset for a file that does not open; if ParseRegion runs and fails, it puts its own
        // reason here.
        m_failure = "it cannot be opened";
        bool parsed = SsiReadFile(file, region);
        if (parsed) {
            CSsiStream in(std::move(region));
            parsed = ParseRegion(in, block, false) != 0;
        }
        if (!parsed) {
            m_reporter.Warn("Failed to load file:\n\n" + file + "\n\n" + m_failure);
            continue;
        }
        ++read;
    }
    // The message tells apart a header without regions and regions that all failed to read.
    if (read == 0) {
        TellConversionFailure(m_reporter, path,
                              blocks.empty()
                                  ? header_name + " announces no region"
                                  : "no region file of its folder " + qx::FileNamePart(stem) + " could be read");
        return 0;
    }
    const std::string output = SsiOutputPath(path);
    if (CVamasExp::WriteFile(output, header, read, blocks, -1) == 0) {
        m_reporter.Warn("Failed to write VAMAS file");
        return 0;
    }
    path = output;
    return 1;
}

// Converts one file that holds header and text values together; a nonzero depth_profile selects
// the etch-cycle form. Regions that fail are left out as long as at least one reads. `path` is
// replaced by the output path only after the write succeeded.
int CSSIFiles::ConvertMrs(std::string& path, int depth_profile)
{
    if (path.empty())
        return 0;
    CVamasExp header;
    SsiSetInstrument(header);
    if (depth_profile != 0)
        header.SetExperimentalVariable("Etch Time", kUnitsSecond);
    std::string bytes;
    if (!SsiReadFile(path, bytes)) {
        TellConversionFailure(m_reporter, path, "it cannot be opened");
        return 0;
    }
    CSsiStream in(std::move(bytes));
    std::vector<CVamasBlock> read;
    // Both are appended to or filled once during reading, so they are emptied here to keep an
    // earlier conversion's reasons out of this one's messages.
    m_first_failure.clear();
    m_notes.clear();
    if (depth_profile != 0) {
        if (ReadDepthProfile(in, header, read) == 0) {
            TellConversionFailure(m_reporter, path, m_failure);
            return 0;
        }
    } else {
        std::vector<CVamasBlock> blocks;
        if (ParseHeader(in, header, blocks, true) == 0) {
            TellConversionFailure(m_reporter, path, m_failure);
            return 0;
        }
        // Sections that fail keep no block; the next section reads on from
        // where the failed one stopped.
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            // The block is moved out only when its section parsed, so `read` holds good blocks in
            // file order.
            if (ParseRegion(in, blocks[k], true) != 0) {
                read.push_back(std::move(blocks[k]));
                continue;
            }
            if (m_first_failure.empty())
                m_first_failure = m_failure;
            // Regions are counted from 1 in the note, and the note is shown only if the file gets
            // written.
            m_notes.push_back("region " + std::to_string(k + 1) + " was not converted: " + m_failure);
            // The stream stays in front of the long line, so later sections could not be read; the
            // conversion ends even if earlier regions were good.
            if (m_line_too_long) {
                TellConversionFailure(m_reporter, path, m_failure);
                return 0;
            }
        }
    }
    if (read.empty()) {
        TellConversionFailure(m_reporter, path,
                              m_first_failure.empty()
                                  ? std::string("it holds no region")
                                  : "no region holds data it can read; the first: " + m_first_failure);
        return 0;
    }
    const std::string output = SsiOutputPath(path);
    if (CVamasExp::WriteFile(output, header, static_cast<int>(read.size()), read, -1) == 0) {
        m_reporter.Warn("Failed to write VAMAS file");
        return 0;
    }
    // Told after the write, so the notes describe a file that exists, and before `path` changes,
    // so they name the input.
    if (!m_notes.empty()) {
        std::string told;
        for (const std::string& note : m_notes)
            told += (told.empty() ? "" : "; ") + note;
        TellConversionNote(m_reporter, path, told);
    }
    path = output;
    return 1;
}
