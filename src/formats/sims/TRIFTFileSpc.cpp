// SPC spectra: Galactic SPC files (512-byte header, optional X array,
// subfiles of a 32-byte header and Y values), read as a map of subfiles or
// as one spectrum, and ToF time-spectrum files (time resolution, channel
// count, 16-bit counts). No magic number: each reader's checks decide.
#include "convert/ConversionFailure.h"
#include "formats/ByteReader.h"
#include "formats/sims/ListFileBlocks.h"
#include "formats/sims/SeriesFolder.h"
#include "formats/sims/TRIFTFile.h"

#include "convert/ConvertPaths.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace {

// Reads SPC bytes into VAMAS blocks by two routes. RunSpcEntry loads one file and runs the reader
// its caller chose, which writes the output itself; ConvertKgc lists a folder, fills one block per
// file through LoadSpcBlock and ReadSpcBlock, then writes once. Readers of the Galactic layout
// share an SpcHeader and a byte reader whose position carries the state. ReadSpcHeader moves it
// past the header and X array, the caller skips the subfile header, and ReadSpcY takes the values,
// so these steps must keep their order.
constexpr int kSpcMaxPoints = 20000000;
constexpr int kSpcMaxSubfiles = 4194304;
constexpr std::size_t kSpcHeader = 512;
constexpr std::size_t kSpcSubHeader = 32;
constexpr std::size_t kKgcMaxFiles = 2000;

struct SpcHeader {
    std::uint8_t flags = 0;
    int exponent = 0;
    int points = 0;
    double first_x = 0.0, last_x = 0.0;
    int subfiles = 0;
    std::uint32_t date_stamp = 0;
    int x_type = 0, y_type = 0;
    std::string memo, resolution, x_label, y_label;
    std::string memo_text;  // the memo as stored, line ends included
    std::vector<double> x;
    bool HasX() const { return (flags & 0x80) != 0; }
    bool Infrared() const { return y_type == 2 || x_type == 1 || x_type == 13; }
    // N points span N - 1 steps: 400 to 4000 in 1801 points gives 3600 / 1800 = 2. A single point
    // has no step, and the 1.0 avoids a division by zero.
    double Increment() const { return points > 1 ? (last_x - first_x) / (points - 1) : 1.0; }
};

std::string SpcText(const unsigned char* p, std::size_t max)
{
    std::size_t n = 0;
    while (n < max && p[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// The header, its texts and the X array; false when the file is too short
// or the point count is out of range, with the reason in `why`.
bool ReadSpcHeader(qx::CByteReader& in, SpcHeader& h, std::string& why)
{
    // This one test covers the fixed offsets used below, the furthest of which ends at byte 248,
    // so they are read without further checks.
    if (in.Remaining() < kSpcHeader) {
        why = qx::Format("it is %zu bytes long, shorter than its 512-byte header", in.Remaining());
        return false;
    }
    const unsigned char* b = in.Current();
    h.flags = b[0];
    // The signed cast turns the byte 0x80 into -128, the value ReadSpcY tests for; unsigned it
    // would be 128 and the floats would be read as integers.
    h.exponent = static_cast<std::int8_t>(b[3]);
    h.points = static_cast<std::int32_t>(qx::LoadUInt32(b + 4, false));
    std::uint64_t bits = qx::LoadUInt64(b + 8, false);
    std::memcpy(&h.first_x, &bits, 8);
    bits = qx::LoadUInt64(b + 16, false);
    std::memcpy(&h.last_x, &bits, 8);
    h.subfiles = static_cast<std::int32_t>(qx::LoadUInt32(b + 24, false));
    h.date_stamp = qx::LoadUInt32(b + 32, false);
    h.x_type = b[28];
    h.y_type = b[29];
    h.resolution = SpcText(b + 36, 8);
    h.memo = SpcText(b + 88, 129);
    h.memo_text = h.memo;
    // Searching from the start each time still ends, since the replacement holds no "\r\n":
    // "a\r\nb" becomes "a : b". memo_text is copied before this and keeps the line ends.
    for (std::size_t at; (at = h.memo.find("\r\n")) != std::string::npos;)
        h.memo.replace(at, 2, " : ");
    // Both labels share 30 bytes, the second starting after the first one's NUL. For "Hz", NUL,
    // "Counts", nul is 2, so the Y label starts 3 bytes in and may use the 27 left. With no NUL at
    // all, both labels become the full 30 characters.
    const std::string label(reinterpret_cast<const char*>(b + 218), 30);
    const std::size_t nul = label.find('\0');
    h.x_label = label.substr(0, nul);
    h.y_label = nul == std::string::npos ? h.x_label : SpcText(b + 218 + nul + 1, 30 - nul - 1);
    in.Skip(kSpcHeader);
    if (h.points < 1 || h.points > kSpcMaxPoints) {
        why = qx::Format("its point count at byte 4, %d, is not 1 to %d", h.points, kSpcMaxPoints);
        return false;
    }
    if (h.HasX()) {
        // Checked before the resize, so a short file with a large point count does not cause a
        // large allocation.
        if (in.Remaining() / 4 < static_cast<std::size_t>(h.points)) {
            why = qx::Format("it ends inside its X array of %d values", h.points);
            return false;
        }
        h.x.resize(static_cast<std::size_t>(h.points));
        for (double& x : h.x) {
            float f = 0.0f;
            in.ReadFloat32(f);
            x = f;
        }
    }
    return true;
}

// N Y values: floats for exponent -128, else int32 v as 2^e v / 2^32.
bool ReadSpcY(qx::CByteReader& in, const SpcHeader& h, double* out, std::string& why)
{
    // `out` must have room for h.points values. The exponent comes from the file header for each
    // subfile; the subfile headers are not consulted for it.
    if (in.Remaining() / 4 < static_cast<std::size_t>(h.points)) {
        why = qx::Format("it ends inside its %d Y values", h.points);
        return false;
    }
    for (int i = 0; i < h.points; ++i) {
        if (h.exponent == -128) {
            float f = 0.0f;
            in.ReadFloat32(f);
            out[i] = f;
        } else {
            std::int32_t v = 0;
            in.ReadInt32(v);
            // With exponent 10 the power is 10 - 32 = -22, so a stored 4194304 (2^22) becomes 1.0.
            out[i] = std::ldexp(static_cast<double>(v), h.exponent - 32);
        }
    }
    return true;
}

void SetSpcInfraredAxis(CVamasBlock& block, const SpcHeader& h)
{
    const bool raman = h.x_type == 13;
    block.SetTechnique(kTechniqueXPS);
    // Start and step are both negated, so the axis stays consistent: 4000 down to 400 in 1801
    // points has a step of -2 and is stored as start -4000, step +2.
    block.SetAbscissaStart(-h.first_x);
    block.SetAbscissaIncrement(-h.Increment());
    block.SetAbscissaLabel(raman ? "Raman Shift 1/CM" : "Wave Number 1/CM");
    block.SetAbscissaUnits(kUnitsDimensionless);
    block.SetAnalysisSourceLabel(raman ? "Raman" : "FTIR");
    block.SetSourceEnergy(0.0);
    block.SetSpeciesLabel("Wide");
    block.SetTransitionLabel(" ");
    block.SetSignalCollectionTime(1.0);
}

// The variables of an infrared block: the X values first when the file has
// them; the Y values go into the last. Null when they cannot be had.
double* SetSpcInfraredData(CVamasBlock& block, const SpcHeader& h, const std::string& y_label)
{
    // SetSpcInfraredAxis has to run before this function, because the X variable takes its label
    // from the block's abscissa label. Without an X array the Y values are variable 0, with one
    // they are variable 1.
    const int variables = h.HasX() ? 2 : 1;
    block.SetNumberOfCorrespondingVariables(variables);
    if (h.HasX()) {
        block.SetCorrespondingVariable(0, block.GetAbscissaLabel(), kUnitsDimensionless);
        block.SetAbscissaFromVariable(1);
        block.SetAbscissaVariableIndex(0);
    }
    block.SetCorrespondingVariable(variables - 1, y_label, kUnitsDimensionless);
    // The returned pointer serves just as a test for success. Where an X array exists the Y values
    // are not in the first variable, so each array is fetched by its index below.
    if (sims::ZeroedData(block, h.points) == nullptr)
        return nullptr;
    int count = 0;
    double* values = nullptr;
    if (h.HasX()) {
        block.GetOrdinateArray(0, count, values);
        std::copy(h.x.begin(), h.x.begin() + std::min<std::size_t>(h.x.size(), static_cast<std::size_t>(count)),
                  values);
    }
    block.GetOrdinateArray(variables - 1, count, values);
    return values;
}

}  // namespace

// `path` is input and output: it becomes the output path on success and keeps its value on
// failure, so a caller can try another reader on the same file. `report` silences the messages for
// an unreadable file and a refusal, but an exception is told either way.
int CTRIFTFile::RunSpcEntry(std::string& path, bool report, int (CTRIFTFile::*reader)(const unsigned char*, std::size_t,
                                                                                       const std::string&))
{
    if (path.empty())
        return 0;
    std::string bytes;
    if (!sims::ReadWholeFile(path, bytes)) {
        if (report)
            m_reporter.Warn("Cannot open file : " + path);
        return 0;
    }
    const std::string output = ReplaceExtension(path, "_SPC.vms");
    int result = 0;
    m_refusal.clear();
    try {
        result = (this->*reader)(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), output);
    } catch (const std::exception&) {
        m_reporter.Warn("System : Standard library error");
        return 0;
    }
    // A 0 with an empty m_refusal means the reader gave no reason, as when WriteFile fails, and
    // gets the general message. Clearing m_refusal before the call keeps an earlier file's reason
    // out.
    if (!result) {
        if (report && !m_refusal.empty())
            TellConversionFailure(m_reporter, path, m_refusal);
        else if (report)
            m_reporter.Warn("Failed to write VAMAS file");
        return 0;
    }
    path = output;
    return 1;
}

int CTRIFTFile::ConvertSpcMap(std::string& path)
{
    return RunSpcEntry(path, false, &CTRIFTFile::ReadSpcMap);
}

int CTRIFTFile::ConvertSpcSpectrum(std::string& path)
{
    return RunSpcEntry(path, false, &CTRIFTFile::ReadSpcSpectrum);
}

int CTRIFTFile::ConvertSpcTimeSpectrum(std::string& path)
{
    return RunSpcEntry(path, true, &CTRIFTFile::ReadSpcTimeSpectrum);
}

// Converts the first subfile and ignores the subfile count. Failures return 0 without a reason,
// which suits its entry point, since that runs with reporting off. The type bytes choose among an
// infrared block, an NMR block with the header's own labels, and a plain wide block.
int CTRIFTFile::ReadSpcSpectrum(const unsigned char* data, std::size_t size, const std::string& output)
{
    qx::CByteReader in(data, size);
    SpcHeader h;
    std::string why;
    if (!ReadSpcHeader(in, h, why) || !in.Skip(kSpcSubHeader))
        return 0;
    std::string stem = qx::FileNamePart(output);
    stem = stem.substr(0, stem.rfind('.'));
    CVamasExp header;
    std::vector<CVamasBlock> blocks(1);
    CVamasBlock& block = blocks[0];
    double* y = nullptr;
    if (h.Infrared()) {
        block.SetBlockIdentifier(h.memo);
        block.SetSampleIdentifier(stem.empty() ? h.memo : h.memo + " " + stem);
        SetSpcInfraredAxis(block, h);
        y = SetSpcInfraredData(block, h, h.y_type == 2 ? "Absorbance" : "Counts");
        if (h.HasX()) {
            header.SetScanMode(1);        // IRREGULAR
            header.SetExperimentMode(4);  // NORM
        }
        if (!stem.empty())
            block.AddCommentLine(stem);
    } else if (h.x_type == 15 && h.y_type == 15) {
        block.SetBlockIdentifier(h.memo);
        block.SetSampleIdentifier(h.memo);
        block.SetTechnique(kTechniqueAESDir);
        block.SetAbscissaStart(h.first_x);
        block.SetAbscissaIncrement(h.Increment());
        block.SetAbscissaLabel(h.x_label);
        block.SetAbscissaUnits(kUnitsDimensionless);
        block.SetAnalysisSourceLabel("NMR");
        block.SetSourceEnergy(0.0);
        block.SetSpeciesLabel("Wide");
        block.SetTransitionLabel(" ");
        block.SetSignalCollectionTime(1.0);
        block.SetNumberOfCorrespondingVariables(1);
        block.SetCorrespondingVariable(0, h.y_label, kUnitsDimensionless);
        y = sims::ZeroedData(block, h.points);
    } else {
        // The header's X range, labels and X array are not used in this case; the axis is what
        // InitWideBlock sets.
        InitWideBlock(block);
        y = sims::ZeroedData(block, h.points);
    }
    if (y == nullptr || !ReadSpcY(in, h, y, why))
        return 0;
    block.AddCommentLine(h.memo);
    block.AddCommentLine(h.resolution);
    return CVamasExp::WriteFile(output, header, 1, blocks, -1);
}

int CTRIFTFile::ReadSpcMap(const unsigned char* data, std::size_t size, const std::string& output)
{
    qx::CByteReader in(data, size);
    SpcHeader h;
    std::string why;
    if (!ReadSpcHeader(in, h, why))
        return 0;
    CVamasExp header;
    // Irregular only with an X array: its values are the first variable,
    // which an irregular scan takes as the abscissa.
    header.SetScanMode(h.HasX() ? kScanIrregular : kScanRegular);
    header.SetExperimentMode(0);  // MAP
    header.SetExperimentalVariable("Y Coord", kUnitsDimensionless);
    // A file that is not infrared is turned down here, before any block is built.
    if (h.subfiles < 1 || h.subfiles > kSpcMaxSubfiles || !h.Infrared())
        return 0;
    int line = -1, position = -1, line_length = -1, last_line = -1;
    float first_z = 0.0f;
    double fov_x = CVamasBlock::kUnset, fov_y = CVamasBlock::kUnset;
    const std::string y_name = h.y_type == 2 ? "Absorbance" : "Counts";
    std::vector<CVamasBlock> blocks;
    for (int k = 0; k < h.subfiles; ++k) {
        if (in.Remaining() < kSpcSubHeader)
            return 0;
        const unsigned char* sub = in.Current();
        float z = 0.0f, next_z = 0.0f;
        std::uint32_t bits = qx::LoadUInt32(sub + 4, false);
        std::memcpy(&z, &bits, 4);
        bits = qx::LoadUInt32(sub + 8, false);
        std::memcpy(&next_z, &bits, 4);
        const std::int32_t sub_points = static_cast<std::int32_t>(qx::LoadUInt32(sub + 16, false));
        in.Skip(kSpcSubHeader);
        ++position;
        if (k == 0) {
            first_z = z;
            line = 0;
        } else {
            if (z == first_z) {
                line_length = position;
                ++line;
                position = 0;
            }
            // A next z equal to the first marks the last subfile of a line, so the distance from
            // first_z to this z is the extent of that line: |0 - 2| = 2 in the example above. The
            // kUnset test keeps the first extent found.
            if (next_z == first_z && fov_x == CVamasBlock::kUnset)
                fov_x = fov_y = std::fabs(static_cast<double>(first_z) - z);
        }
        last_line = line;
        // Blocks have to agree in point count, and the Y values must be present before a block is
        // added. Growing the vector one subfile at a time means a large subfile count in a short
        // file does not reserve memory for them all.
        if (sub_points != h.points || in.Remaining() / 4 < static_cast<std::size_t>(h.points))
            return 0;
        blocks.emplace_back();
        CVamasBlock& block = blocks.back();
        block.SetBlockIdentifier(qx::Format("%d , %d", line, position));
        block.SetSampleIdentifier(h.memo);
        SetSpcInfraredAxis(block, h);
        // Replaces the "Wide" that SetSpcInfraredAxis has just set, so it must follow that call.
        block.SetSpeciesLabel(qx::Format("X: %d", line));
        block.SetNumberOfExperimentalVariables(1);
        block.SetExperimentalVariableValueAt(0, z);
        double* y = SetSpcInfraredData(block, h, h.HasX() ? qx::Format(" %d , %d ", line, position) + y_name : y_name);
        if (y == nullptr || !ReadSpcY(in, h, y, why))
            return 0;
        block.AddCommentLine(h.memo);
        block.AddCommentLine(h.resolution);
    }
    // Scales the extent along a line by the last line index over the line length: 2 * 1 / 3, about
    // 0.67, for two lines of three. The product is a double, so the division keeps its fraction.
    // The blocks get the result afterwards because last_line is known only once the loop ends.
    if (line_length > 0)
        fov_x = fov_y * last_line / line_length;
    for (CVamasBlock& block : blocks)
        block.SetFieldOfView(fov_x, fov_y);
    return CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1);
}

int CTRIFTFile::ReadSpcTimeSpectrum(const unsigned char* data, std::size_t size, const std::string& output)
{
    // The last layout a ".spc" is tried as: its reasons say so.
    constexpr const char* kAs = "read as a ToF time spectrum, the last form of SPC file tried, ";
    qx::CByteReader in(data, size);
    double resolution = 0.0;
    std::int32_t channels = 0;
    if (!in.ReadFloat64(resolution) || !in.ReadInt32(channels))
        return Refuse(qx::Format("%sit is %zu bytes long, shorter than its 12-byte header", kAs, size));
    if (channels < 1 || channels > kSpcMaxPoints)
        return Refuse(qx::Format("%sits channel count at byte 8, %d, is not 1 to %d", kAs, channels, kSpcMaxPoints));
    // With this passed, the loop below can load 2 * channels bytes from the bare pointer. An odd
    // byte at the end is ignored.
    if (in.Remaining() / 2 < static_cast<std::size_t>(channels))
        return Refuse(qx::Format("%sit ends inside its %d counts of 2 bytes", kAs, channels));
    CVamasExp header;
    std::vector<CVamasBlock> blocks(1);
    CVamasBlock& block = blocks[0];
    InitWideBlock(block);
    double* y = sims::ZeroedData(block, channels);
    if (y == nullptr)
        return Refuse(qx::Format("there is not enough memory for its %d channels", channels));
    const unsigned char* p = in.Current();
    for (int i = 0; i < channels; ++i)
        y[i] = qx::LoadUInt16(p + 2 * i, false);
    block.AddCommentLine(qx::Format("Time resolution %lg", resolution));
    return CVamasExp::WriteFile(output, header, 1, blocks, -1);
}

int CTRIFTFile::ConvertKgc(std::string& path)
{
    CVamasExp header;
    header.SetExperimentalVariable("Data Set", kUnitsDimensionless);
    header.AddExperimentalVariable("Date Stamp", kUnitsDimensionless);
    header.AddCommentLine("Conversion string = " + path);
    std::vector<sims::SeriesFile> files;
    if (!sims::ListSeriesFiles(path, ".SPC", kKgcMaxFiles, files) || files.empty())
        return 0;
    std::vector<CVamasBlock> blocks(files.size());
    for (std::size_t l = 0; l < files.size(); ++l) {
        // One failing file ends the whole set before anything is written. LoadSpcBlock has by then
        // told that file's own reason.
        if (!LoadSpcBlock(files[l].path, header, blocks, static_cast<int>(l))) {
            TellConversionFailure(m_reporter, path,
                                  "its SPC file " + qx::FileNamePart(files[l].path) +
                                      " could not be read, so no VAMAS file was written");
            return 0;
        }
    }
    // A folder of more files than a set converts: the cut is said.
    std::size_t listed = files.size();
    // A list as long as the limit may have been cut, so the folder is listed again without one:
    // 2500 files give 2000 converted and 2500 listed. The maximum keeps the total from falling
    // below the number converted if the second listing returns fewer.
    if (listed >= kKgcMaxFiles) {
        std::vector<sims::SeriesFile> all;
        sims::ListSeriesFiles(path, ".SPC", SIZE_MAX, all);
        listed = std::max(listed, all.size());
    }
    // The note has to name the file the user chose, and the next line overwrites `path` with the
    // output name, which stays there whatever WriteFile returns.
    const std::string chosen = path;
    path = sims::ProfileOutputPath(path, ".kgc");
    const int written = CVamasExp::WriteFile(path, header, static_cast<int>(blocks.size()), blocks, -1);
    if (written != 0 && listed > files.size())
        TellConversionNote(m_reporter, chosen,
                           qx::Format("only %zu of the %zu \".SPC\" files of its folder were converted (the "
                                      "first %zu the folder lists, in name order): a set converts at most %zu",
                                      files.size(), listed, files.size(), kKgcMaxFiles));
    return written;
}

int CTRIFTFile::LoadSpcBlock(const std::string& path, CVamasExp&, std::vector<CVamasBlock>& blocks, int index)
{
    std::string bytes;
    if (path.empty() || !sims::ReadWholeFile(path, bytes)) {
        m_reporter.Warn("Cannot open file : " + path);
        return 0;
    }
    int result = 0;
    m_refusal.clear();
    try {
        result = ReadSpcBlock(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), blocks, index);
    } catch (const std::exception&) {
        m_reporter.Warn("System : Standard library error");
        return 0;
    }
    // One file of a set: its reason is told at once, the set's own after it.
    if (!result)
        m_reporter.Warn(m_refusal.empty() ? std::string("Failed to write VAMAS file")
                                          : qx::FileNamePart(path) + ": " + m_refusal);
    return result;
}

int CTRIFTFile::ReadSpcBlock(const unsigned char* data, std::size_t size, std::vector<CVamasBlock>& blocks, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= blocks.size())
        return 0;
    qx::CByteReader in(data, size);
    SpcHeader h;
    std::string why;
    if (!ReadSpcHeader(in, h, why))
        return Refuse(why);
    if (!in.Skip(kSpcSubHeader))
        return Refuse("it ends inside its 32-byte subfile header");
    CVamasBlock& block = blocks[static_cast<std::size_t>(index)];
    InitWideBlock(block);
    block.SetNumberOfExperimentalVariables(2);
    // The two values follow the order in which ConvertKgc declares "Data Set" and "Date Stamp".
    // The index counts from 0, so the third file listed has data set 2.
    block.SetExperimentalVariableValueAt(0, index);
    block.SetExperimentalVariableValueAt(1, h.date_stamp);
    double* y = sims::ZeroedData(block, h.points);
    if (y == nullptr)
        return Refuse(qx::Format("there is not enough memory for its %d points", h.points));
    if (!ReadSpcY(in, h, y, why))
        return Refuse(why);
    // The memo as stored: the " : " for line ends is the single-spectrum readers'.
    block.AddCommentLine(h.memo_text);
    block.AddCommentLine(h.resolution);
    return 1;
}
