// The binary section of a MultiPak file (directory, trailer, skips, values)
// and its spectrum entries: one block per region and cycle.
#include "formats/phi/PHIBinaryFile.h"
#include "vamas/ConversionOutputs.h"

#include "formats/ByteReader.h"
#include "formats/phi/MultiPakTransmissionCache.h"
#include "formats/phi/MultiPakValues.h"
#include "platform/StringUtil.h"
#include "settings/QuantSettings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Checks the binary section of a MultiPak file and turns its spectrum entries into VAMAS blocks.
// LoadMultiPak reads the header and then has ReadDirectory decode the records, work out the
// skipped bytes and deal with a file that ends early. ReadMultiPak then hands image files to
// ReadImageEntries, or counts the blocks, sizes them once and walks the entries with a single byte
// cursor. That walk relies on the sizes checked by ReadDirectory, so the two must agree on how
// many bytes an entry takes. Abscissa, SetRegionFields, SizeBlocks, Refuse and ReadToTheEnd also
// serve the line-scan reader.
constexpr std::size_t kRecordSize = 96;
constexpr std::size_t kTrailerSize = 16;
// Also keeps the directory size small: at most 96,000,016 bytes with the trailer, so its
// multiplication cannot overflow even in 32 bits.
constexpr std::int32_t kMaxEntries = 1000000;
// A file cut short inside its values is read with the missing ones as 0, up
// to these bounds on what its directory may declare beyond its end: no more
// missing bytes than the binary section holds, or than kMissingBytesOfAnyCut
// whatever it holds, and never more than kMaxMissingBytes. Beyond them an
// image or line scan is refused; a spectrum file keeps the values it holds,
// and nothing is allocated for the others.
constexpr std::int64_t kMissingBytesOfAnyCut = std::int64_t{1} << 20;
constexpr std::int64_t kMaxMissingBytes = std::int64_t{64} << 20;
// Counts values and not bytes, because a one-byte value becomes an eight-byte double: 16,777,216
// values take 128 MiB once decoded.
constexpr std::int64_t kMaxValuesOfACutFile = std::int64_t{16} << 20;

// a × b × c of non-negative counts, saturated well above any file size.
std::int64_t Product(std::int64_t a, std::int64_t b, std::int64_t c = 1)
{
    constexpr std::int64_t kLimit = std::int64_t{1} << 62;
    // Zeros go first because b and c are divisors below. Comparing with the quotient tests for
    // overflow without causing it: for a = 2^40 and b = 2^30 the quotient is 2^32, a is larger,
    // and the limit is returned.
    if (a == 0 || b == 0 || c == 0)
        return 0;
    if (a > kLimit / b)
        return kLimit;
    const std::int64_t ab = a * b;
    return ab > kLimit / c ? kLimit : ab * c;
}

// The experimental-variable value cut to an index of the table, or -1.
long long TableIndex(double value, std::size_t size)
{
    double whole = std::trunc(value);
    // Written as a negation so that NaN is rejected as well. The range is tested before the cast,
    // which is undefined for a double that does not fit. With a size of 10, 2.9 gives 2, -0.4
    // gives 0, and 10.0 gives -1.
    if (!(whole >= 0.0) || whole >= static_cast<double>(size))
        return -1;
    return static_cast<long long>(whole);
}

}  // namespace

// Fills entries and data.data_start, and on return has either padded a cut file to its declared
// size or set data.held_only. Each failure leaves its text in data.error; format_error is set only
// by the refuse helper, and LoadMultiPak uses it to decide whether a general warning may be given.
bool CPHIBinaryFile::ReadDirectory(CMultiPakFileData& data, const CMultiPakHeader& state,
                                   std::vector<CMultiPakEntry>& entries, bool line_scan, bool& format_error)
{
    format_error = false;
    const bool be = state.big_endian;
    const std::size_t start = data.binary_start;
    // Relies on binary_start lying within the bytes: the subtraction is unsigned and would wrap
    // otherwise.
    const std::size_t available = data.bytes.size() - start;
    const unsigned char* base = data.bytes.data() + start;
    const auto refuse = [&](std::string why) {
        data.error = std::move(why);
        format_error = true;
        return false;
    };
    const std::string at = "the directory after the text header (byte " + std::to_string(start) + ")";
    if (available < kRecordSize)
        return refuse("the file ends in " + at + ": its first entry takes " + std::to_string(kRecordSize) +
                      " bytes, " + std::to_string(available) + " are left");
    // The number of entries is stored inside the first record, which is why a full record must be
    // present before anything is read.
    const std::int32_t n = static_cast<std::int32_t>(qx::LoadUInt32(base + 4, be));
    if (n < 1 || n > kMaxEntries) {
        data.error = at + " gives " + std::to_string(n) + " entries; 1 to " + std::to_string(kMaxEntries) + " are read";
        return false;
    }
    // For 3 entries this is 3 * 96 + 16 = 304 bytes. The values start right after it, so
    // data_start is binary_start + 304.
    const std::size_t directory = static_cast<std::size_t>(n) * kRecordSize + kTrailerSize;
    if (directory > available)
        return refuse(at + " lists " + std::to_string(n) + " entries, which take " + std::to_string(directory) +
                      " bytes of the " + std::to_string(available) + " that follow the header");
    entries.assign(static_cast<std::size_t>(n), CMultiPakEntry());
    data.data_start = start + directory;
    for (std::int32_t i = 0; i < n; ++i) {
        const unsigned char* r = base + static_cast<std::size_t>(i) * kRecordSize;
        CMultiPakEntry& e = entries[static_cast<std::size_t>(i)];
        auto word = [&](int offset) { return static_cast<std::int32_t>(qx::LoadUInt32(r + offset, be)); };
        e.p0 = word(0);
        e.p12 = word(12);
        e.region = word(28);
        e.kind = word(32);
        e.a = word(36);
        e.b = word(40);
        e.c = word(44);
        e.type[0] = static_cast<char>(r[88]);
        e.type[1] = static_cast<char>(r[89]);
        e.width = MultiPakValueWidth(e.type);
        // An unknown type in the first entry fails the whole file, while in a later entry it is
        // replaced by u1 and reported through data.retyped, which keeps only the first such entry.
        if (e.width == 0) {
            if (i == 0) {
                data.error = "the first entry of " + at + " has the value type \"" + std::string(e.type, 2) +
                             "\", none of f8, f4, u4 and u1";
                return false;
            }
            if (data.retyped.empty())
                data.retyped = "entry " + std::to_string(i + 1) + " of the directory (byte " +
                               std::to_string(start + static_cast<std::size_t>(i) * kRecordSize) +
                               ") has the value type \"" +
                               std::string(e.type, 2) + "\", none of f8, f4, u4 and u1: its values are read as " +
                               "single bytes";
            // Type and width are changed together, since sizes are computed from the width and the
            // decoder receives the whole entry.
            e.type[0] = 'u';
            e.type[1] = '1';
            e.width = 1;
        }
    }
    // The first word of the trailer stands in for the p0 of a next entry when the skip of the last
    // one is computed.
    const std::int32_t t0 = static_cast<std::int32_t>(qx::LoadUInt32(base + static_cast<std::size_t>(n) * kRecordSize, be));
    // The skip rule, and the bytes every entry's data occupy. A file may end
    // inside its values: those it holds are read and the rest are 0. Skip
    // bytes past its end, or a directory that declares far more than such a
    // file could have held, are refused before anything is allocated.
    std::int64_t needed = static_cast<std::int64_t>(directory);
    std::int64_t declared_values = 0;
    // The value entries.size() means that no entry has run past the end.
    std::size_t cut_entry = entries.size();
    std::int64_t kept = 0;  // bytes of the binary section read as they are
    const bool spectra = !state.IsImageFile() && !line_scan;
    bool beyond_bounds = false;
    // The allowance follows the size of the binary section between two limits: 300 KiB present
    // allow 1 MiB missing, 10 MiB allow 10 MiB, and 200 MiB allow 64 MiB.
    const std::int64_t most_missing =
        std::min(kMaxMissingBytes, std::max(kMissingBytesOfAnyCut, static_cast<std::int64_t>(available)));
    std::int64_t empty_columns = 0;  // line-scan channels of entries without points
    for (std::size_t i = 0; i < entries.size(); ++i) {
        CMultiPakEntry& e = entries[i];
        // The skip is the p0 of the following entry less the p12 of this one: 432 and 400 give 32
        // bytes. The first entry has none, and a negative difference counts as 0. The subtraction
        // is done in 64 bits, so extreme words cannot overflow.
        if (i > 0 && e.p12 > 0) {
            const std::int64_t next = i + 1 < entries.size() ? entries[i + 1].p0 : t0;
            const std::int64_t difference = next - e.p12;
            e.skip = difference > 0 ? difference : 0;
        }
        std::int64_t sets = 1;
        bool line_blocks = false;
        // sets must equal the number of value runs the readers take for each of the e.b blocks. In
        // a spectrum file it stays 1, because ReadMultiPak reads one run of e.a values per cycle;
        // in a line scan a channel count below 1 is read as 1, as fill does.
        if (state.IsImageFile() && !line_scan && (e.kind == 1 || e.kind == 4)) {
            sets = e.c;
        } else if (line_scan && (e.kind == 1 || ((e.kind == 2 || e.kind == 16) && state.two_point_mode &&
                                                 state.file_type == "LINEPRO"))) {
            sets = e.c < 1 ? 1 : e.c;
            line_blocks = true;
        }
        const std::string entry =
            "entry " + std::to_string(i + 1) + " of the directory (byte " + std::to_string(start + i * kRecordSize) + ")";
        // Product accepts only non-negative counts, so this test has to come before its first use.
        if (e.a < 0 || e.b < 0 || sets < 0)
            return refuse(entry + " gives a negative size (" + std::to_string(e.a) + " x " + std::to_string(e.b) + ")");
        if (e.skip > 0 && needed + e.skip > static_cast<std::int64_t>(available))
            return refuse("the file ends in the " + std::to_string(e.skip) + " bytes that precede the values of " +
                          entry + ", at byte " + std::to_string(data.bytes.size()));
        // Each of the b blocks of a line scan has a column per channel, which
        // costs memory even without points: such columns hold nothing, so the
        // directory may give no more of them than the file has bytes.
        if (line_blocks && e.a == 0) {
            // Capped one above the limit: the sum stays small however many entries follow, and the
            // comparison below still sees that it was exceeded.
            empty_columns = std::min(empty_columns + Product(e.b, sets), static_cast<std::int64_t>(available) + 1);
            if (empty_columns > static_cast<std::int64_t>(available))
                return refuse(entry + " gives " + std::to_string(e.b) + " x " + std::to_string(sets) +
                              " channels of no points, more than the " + std::to_string(available) +
                              " bytes after the header");
        }
        const std::int64_t values = Product(e.a, e.b, sets);
        declared_values = std::min(declared_values + values, kMaxValuesOfACutFile + 1);
        const std::int64_t begin = needed + e.skip;
        // Whole values present in the file. With available = 1000, begin = 960 and width 4, 10 of
        // 25 values are held; an entry that begins past the end gives a negative quotient, clamped
        // to 0.
        e.held = std::clamp<std::int64_t>((static_cast<std::int64_t>(available) - begin) / e.width, 0, values);
        // Saturated as Product is, so that a file declaring more than it
        // holds in many entries adds up without overflow.
        needed = std::min(begin + Product(values, e.width), std::int64_t{1} << 62);
        // Only the first entry to cross the end sets the cut, and its begin is still inside the
        // file, because earlier entries fitted and a skip past the end was refused. With 43 bytes
        // left and width 4, kept takes in 40 of them; the last 3 are part of a value.
        if (needed > static_cast<std::int64_t>(available) && cut_entry == entries.size()) {
            cut_entry = i;
            // A value the file holds only part of is not read either.
            kept = begin + (static_cast<std::int64_t>(available) - begin) / e.width * e.width;
        }
        // Two separate limits: the bytes missing beyond the end, and, once an entry is cut, the
        // number of values declared so far. A complete file is not held to the second one.
        if (needed - static_cast<std::int64_t>(available) > most_missing || (cut_entry < entries.size() &&
                                                                               declared_values > kMaxValuesOfACutFile)) {
            if (!spectra)
                return refuse(entry + " gives " + std::to_string(e.a) + " x " + std::to_string(e.b) +
                              " values, beyond the end of the file (it has " + std::to_string(data.bytes.size()) +
                              " bytes)");
            // The loop goes on for a spectrum file so that later entries get their held count too,
            // which ReadMultiPak needs to limit its cycles.
            beyond_bounds = true;
        }
    }
    if (beyond_bounds) {
        // No padding takes place here, so decoding must be limited by e.held: the declared size
        // may lie far beyond the buffer.
        data.held_only = true;
        data.cut = "the file ends at byte " + std::to_string(data.bytes.size()) + ", inside the values of entry " +
                   std::to_string(cut_entry + 1) + " of its directory, which declares more than it holds: " +
                   "its blocks have the values read";
    } else if (cut_entry < entries.size()) {
        // The values the file does not hold read as zero bytes.
        const std::size_t size = data.bytes.size();
        const std::size_t padded = start + static_cast<std::size_t>(needed);
        CMultiPakFileData::CBytes bytes;
        bytes.resize(padded);
        const std::size_t whole = start + static_cast<std::size_t>(kept);
        // Copies only up to the last whole value; the zeros then also cover the bytes of a value
        // cut in two, which would otherwise decode to a wrong number.
        std::memcpy(bytes.data(), data.bytes.data(), whole);
        std::memset(bytes.data() + whole, 0, padded - whole);
        // Pointers into the old buffer, base among them, are invalid from here on. Readers
        // therefore take their own pointer after LoadMultiPak returns.
        data.bytes = std::move(bytes);
        data.cut = "the file ends at byte " + std::to_string(size) + ", inside the values of entry " +
                   std::to_string(cut_entry + 1) + " of its directory: the values from byte " + std::to_string(whole) +
                   " on are 0";
    }
    return true;
}

void CPHIBinaryFile::Abscissa(const CMultiPakHeader& state, int region, double& start, double& increment)
{
    const std::size_t r = static_cast<std::size_t>(region);
    const double first = state.region_first[r];
    const double last = state.region_last[r];
    const double step = state.region_steps[r];
    // For these two techniques the stored energies are subtracted from the source energy, which
    // reverses the direction of the step. With a source energy of 1500, first = 1100, last = 0 and
    // step = -1, the axis starts at 400 and rises by 1. If first and last are stored the other way
    // round with the same negative step, last is used and the start is again 400.
    if (state.technique == 12 || state.technique == 11) {
        start = (last > first && step < 0.0) ? state.source_energy - last : state.source_energy - first;
        increment = -step;
    } else {
        // Other techniques keep the stored energies and begin at the lower end, whichever of the
        // two limits holds it.
        start = std::min(first, last);
        increment = step;
    }
}

// Sets the fields that depend on the region; region must be a valid index into the per-region
// vectors. The identifier counts blocks from 1, so a region named C1s at block_index 4 becomes
// "C1s 5". The abscissa is labelled as kinetic energy, which the line-scan reader replaces for
// profiles after this call.
void CPHIBinaryFile::SetRegionFields(CVamasBlock& block, const CMultiPakHeader& state, int region, int block_index,
                                     double start, double increment)
{
    const std::size_t r = static_cast<std::size_t>(region);
    block.SetBlockIdentifier(state.region_names[r] + qx::Format(" %d", block_index + 1));
    std::string species, transition;
    SplitRegionName(state.region_names[r], species, transition);
    block.SetSpeciesLabel(species);
    block.SetTransitionLabel(transition);
    block.SetTechnique(state.technique);
    block.SetAnalyserMode(state.analyser_mode);
    block.SetAnalyserPassEnergy(state.region_pass_energy[r]);
    block.SetAbscissaLabel("Kinetic Energy");
    block.SetAbscissaUnits(kUnitsEV);
    block.SetAbscissaStart(start);
    block.SetAbscissaIncrement(increment);
    block.SetNumberOfScans(1);
    block.SetSignalCollectionTime(state.region_dwell[r]);
    block.SetAnalysisSourceLabel(state.source_label);
    block.SetSourceEnergy(state.source_energy);
    block.SetSourceStrength(state.source_strength);
    block.m_source_beam_width_x = state.beam_diameter;
    block.m_source_beam_width_y = state.beam_diameter;
}

bool CPHIBinaryFile::LoadMultiPak(const std::string& path, CMultiPakFileData& data, CVamasExp& header,
                                  CMultiPakHeader& state, std::vector<CMultiPakEntry>& entries, bool line_scan)
{
    if (path.empty())
        return false;
    switch (ReadHeader(path, data, header, state, line_scan)) {
    case EHeaderResult::kRead:
        break;
    case EHeaderResult::kFailed:
        CConversionOutputs::TellReason(data.error);
        return false;
    case EHeaderResult::kCannotOpen:
        if (!CConversionOutputs::TellReason("it cannot be opened"))
            m_reporter.Warn("Cannot open file : " + path);
        return false;
    }
    bool format_error = false;
    if (!ReadDirectory(data, state, entries, line_scan, format_error)) {
        // TellReason must stay on the left of the condition so that it runs for each failure; the
        // warning is given only when it returns false and the format itself was at fault.
        if (!CConversionOutputs::TellReason(data.error) && format_error)
            m_reporter.Warn("File : Input format error");
        return false;
    }
    return true;
}

// Returns 0, the failure value of the readers, so that they can pass on the reason and leave in
// one statement.
int CPHIBinaryFile::Refuse(const std::string& why)
{
    CConversionOutputs::TellReason(why);
    return 0;
}

// Called as the last step of a successful read: notes about replaced types or missing values are
// thus given only with blocks that were produced, and 1 reports success.
int CPHIBinaryFile::ReadToTheEnd(const CMultiPakFileData& data)
{
    if (!data.retyped.empty())
        CConversionOutputs::TellNote(data.retyped);
    if (!data.cut.empty())
        CConversionOutputs::TellNote(data.cut);
    return 1;
}

bool CPHIBinaryFile::SizeBlocks(std::int64_t count, std::vector<CVamasBlock>& blocks)
{
    // Refuse returns 0, so this expression is false.
    if (count < 1)
        return Refuse("its directory gives no block") != 0;
    if (count > kMaxBlocks) {
        const std::string why = "its directory gives " + std::to_string(count) + " blocks, more than the " +
                                std::to_string(kMaxBlocks) + " a VAMAS file holds";
        if (!CConversionOutputs::TellReason(why))
            m_reporter.Warn("File : Input format error");
        return false;
    }
    // Clearing first makes every block a newly constructed one; resize alone would keep the
    // contents of blocks already in the vector.
    blocks.clear();
    blocks.resize(static_cast<std::size_t>(count));
    return true;
}

// Reads a spectrum file in two passes over the entries: the first counts the cycles to size the
// blocks, the second decodes them. Both use the cycles function, so the number of blocks made and
// filled cannot drift apart.
int CPHIBinaryFile::ReadMultiPak(const std::string& path, CVamasExp& header, std::vector<CVamasBlock>& blocks)
{
    CMultiPakFileData data;
    CMultiPakHeader state;
    std::vector<CMultiPakEntry> entries;
    if (!LoadMultiPak(path, data, header, state, entries, false))
        return 0;
    if (state.IsImageFile())
        return ReadImageEntries(data, state, entries, header, blocks);

    // The cycles of an entry that give blocks: all, or those the file holds
    // values of when it declares far more than it holds; none when its
    // spectra have no point (a block without values is no VAMAS block).
    const bool held_only = data.held_only;
    const auto cycles = [held_only](const CMultiPakEntry& e) -> std::int64_t {
        // Leaving here for entries without points also keeps the division below from dividing by
        // zero.
        if (e.a == 0)
            return 0;
        if (!held_only)
            return e.b;
        // Rounded up, so that a cycle held only in part still gives a block: with e.held = 250 and
        // e.a = 100 there are 3 cycles, of 100, 100 and 50 points.
        return std::min<std::int64_t>(e.b, (e.held + e.a - 1) / e.a);
    };
    std::int64_t count = 0;
    for (const CMultiPakEntry& e : entries)
        if (e.kind == 1)
            count += cycles(e);
    // Reuses the text that ReadDirectory wrote, up to its clause beginning ", which". The wording
    // there and the search here have to be changed together.
    if (held_only && count < 1)
        return Refuse(data.cut.substr(0, data.cut.find(", which")) + ", before its first value");
    if (!SizeBlocks(count, blocks))
        return 0;

    const CQuantSettings* settings = GetQuantSettings();
    const bool bulk_rsfs = settings != nullptr && settings->m_ulvac_phi_bulk_rsfs;
    const bool be = state.big_endian;
    // A copy, because ParseTFCParameters rewrites or clears it while state stays constant. When
    // the text carries no coefficients of its own, those from the header remain in use.
    std::vector<double> coefficients = state.tfc_coefficients;
    std::vector<double> table;
    // These two flags record whether spectra found their table in time or had to store an index
    // instead, to be resolved when a table entry follows them.
    bool table_used = false;
    bool index_stored = false;
    std::size_t next_block = 0;
    int region = 0;
    CMultiPakTransmissionCache transmission;
    std::size_t pos = data.data_start;
    const unsigned char* bytes = data.bytes.data();
    for (const CMultiPakEntry& e : entries) {
        pos += static_cast<std::size_t>(e.skip);
        if (e.kind == 1) {
            if (region == state.number_of_spectral_regions)
                return Refuse("its directory holds more spectrum entries than the " +
                              std::to_string(state.number_of_spectral_regions) + " regions of its header");
            const std::size_t r = static_cast<std::size_t>(region);
            if (e.a == 0 && e.b > 0)
                CConversionOutputs::TellNote("the spectra of region " + state.region_names[r] +
                                             " hold no point: the region gives no block");
            double start = 0.0, increment = 0.0;
            Abscissa(state, region, start, increment);
            const double pass_energy = state.region_pass_energy[r];
            const double dwell = m_counts_option ? 1.0 : state.region_dwell[r];
            const std::int64_t entry_cycles = cycles(e);
            for (std::int32_t c = 0; c < entry_cycles; ++c) {
                if (next_block >= blocks.size())
                    return 0;
                // Points of this block: A, or those the file holds.
                const std::int32_t points =
                    held_only ? static_cast<std::int32_t>(std::clamp<std::int64_t>(
                                    e.held - static_cast<std::int64_t>(c) * e.a, 0, e.a))
                              : e.a;
                CVamasBlock& block = blocks[next_block];
                if (bulk_rsfs)
                    block.SetEscapeDepthType(0);
                SetFirstPassIdentifier(block, state, c);
                AddHeaderComments(block, state);
                // Numbers the cycles through all regions: with e.b = 4, r = 2 and c = 1 the index
                // is 9. The same number addresses the table and serves as the provisional value
                // without one.
                const std::size_t index = static_cast<std::size_t>(e.b) * r + static_cast<std::size_t>(c);
                if (table.size() == static_cast<std::size_t>(e.b) * static_cast<std::size_t>(state.number_of_spectral_regions)) {
                    block.SetExperimentalVariableValue(table[index]);
                    table_used = true;
                } else {
                    block.SetExperimentalVariableValue(static_cast<double>(index));
                    index_stored = true;
                }
                ApplySpatialAreas(block, state, c, e.b);
                block.SetNumberOfCorrespondingVariables(2);
                block.SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
                block.SetCorrespondingVariable(1, "Transmission", kUnitsDimensionless);
                block.SetTechnique(state.technique);
                block.SetAnalyserMode(state.analyser_mode);
                block.SetWorkFunction(state.work_function);
                block.SetDateTime(state.year, state.month, state.day, 0, 0, 0);
                block.AllocateOrdinatesToFill(points);
                int n0 = 0, n1 = 0;
                double* intensity = nullptr;
                double* trans = nullptr;
                // The decoder and the transmission function write points values through these raw
                // pointers, so both arrays must have exactly that length.
                if (points > 0 && (!block.GetOrdinateArray(0, n0, intensity) || !block.GetOrdinateArray(1, n1, trans) ||
                                   n0 != points || n1 != points))
                    return 0;
                SetRegionFields(block, state, region, static_cast<int>(next_block), start, increment);
                block.SetAdditionalParameter("PHI_AtomicNumber", kUnitsDimensionless,
                                             state.region_atomic_numbers[r]);
                block.AddCommentLine(state.lens_mode_comment);
                int form = 1;
                double scale = 1.0, offset = 0.0, width = 1.0;
                // The text is parsed anew for each block, as its section may depend on the pass
                // energy. On failure the coefficients are emptied, for which EvaluateTransmission
                // gives 1.
                if (state.tfc_enable != 0 &&
                    !ParseTFCParameters(pass_energy, state.tfc_text, coefficients, form, scale, offset, width))
                    coefficients.clear();
                if (points > 0)
                    DecodeMultiPakValues(bytes + pos, e, be, points, dwell, intensity);
                // Moves by the declared e.a, not by points, since the position of the next block
                // follows from the directory even when this one is cut short.
                pos += static_cast<std::size_t>(e.a) * static_cast<std::size_t>(e.width);
                if (points > 0) {
                    const CMultiPakTransmissionKey key{start, increment, pass_energy, points, state.analyser_mode,
                                                       state.tfc_enable, form, scale, offset, width,
                                                       state.calibration_a, state.calibration_b, coefficients};
                    transmission.Fill(key, trans);
                }
                ++next_block;
            }
            ++region;
        } else if (held_only && e.held < e.ValueCount(false)) {
            // Past the end of the file: nothing more to read.
            break;
        } else if (e.kind == 8) {
            pos += ReadMultiPakTable(bytes + pos, e, be, table);
            // The spectra came before their table, so each block holds its index as a value: 9 is
            // replaced by table[9]. An index outside the table leaves the block as it is.
            if (!table_used && index_stored) {
                for (CVamasBlock& block : blocks) {
                    double value = 0.0;
                    block.GetExperimentalVariableValue(header, 0, value);
                    const long long k = TableIndex(value, table.size());
                    if (k >= 0)
                        block.SetExperimentalVariableValue(table[static_cast<std::size_t>(k)]);
                }
            }
        } else {
            pos += MultiPakTableBytes(e);
        }
    }
    return ReadToTheEnd(data);
}
