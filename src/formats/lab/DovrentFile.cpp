/*
 * Converts a header file and its region data files into one VAMAS file. Convert picks the header
 * parser by extension: ParseSp0File for ".sp0", ParseRunFile for the rest. The parser sizes the
 * block vector to the number of regions and fills in the settings; Convert then finds a data file
 * for each block in the header's folder, and ParseRegionData adds the axis and the counts. Blocks,
 * m_files and, for a keyed header, the file numbers share one index, so their order must not
 * change between these steps. The parsers leave their reason in m_failure and m_note, which
 * Convert passes on to the person. The output is written last, so a failure in a header or data
 * file leaves no partly filled VAMAS file.
 */
#include "formats/lab/DovrentFile.h"

#include "convert/ConversionFailure.h"
#include "convert/ConvertPaths.h"
#include "formats/lab/LabFolders.h"
#include "formats/lab/LabStream.h"
#include "formats/lab/LabText.h"
#include "platform/FolderListing.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

using Status = CLabStream::Status;

// Returns 0 so that Convert can tell the person and give its failure result in one statement.
int DovrentMessage(qx::IReporter& reporter, const std::string& message)
{
    reporter.Warn(message);
    return 0;
}

// Takes the text behind a key at the start of the line, blanks included, so callers trim where it
// matters. Without a match value keeps its old content, which may come from an earlier line.
bool After(const std::string& line, const char* key, std::string& value)
{
    if (!qx::StartsWith(line, key))
        return false;
    value = line.substr(std::char_traits<char>::length(key));
    return true;
}

// A number read after white space; a number that ends the text is cut
// short (the stream's end of file).
Status DataNumber(CLabStream& in, double& value)
{
    // If the file's last character is the last digit of a number, the result is kEnd although the
    // number was read. In ParseRegionData a final pair with no line end after it is therefore not
    // kept.
    const Status status = in.TryNumber(value);
    return status == Status::kLine && in.Remaining() == 0 ? Status::kEnd : status;
}

// A pair: a number, one separator character, a number.
Status DataPair(CLabStream& in, double& x, double& y)
{
    // The separator may be any character, so "285.0,1200" reads as 285.0 and 1200. On any status
    // but kLine the pair is incomplete, even though x may already have been set.
    Status status = DataNumber(in, x);
    if (status != Status::kLine)
        return status;
    char separator = 0;
    if (!in.NextChar(separator))
        return Status::kEnd;
    return DataNumber(in, y);
}

// What ParseRunFile remembers from line to line. names and headers are indexed by region number
// minus one, while current is the index of the block being filled, counted in the order the
// sections appear, and is -1 before the first. The texts given here hold until the file sets them,
// and a group_scans of 0 means that no group count applies.
struct RunState {
    bool run = false, group = false, regions_started = false;
    int groups = 0;
    std::string group_name = "Not Set Yet", group_header = "Not Set Yet";
    int region_count = 0, entries = 0, current = -1;
    std::string technique = "XPS", source = "Al", mode = "FAT", magnification;
    double pass_energy = 1e37;
    bool profile = false;
    int group_scans = 0;
    std::vector<std::string> names, headers;
};

// Starts the next region section; why the file must fail, or empty.
std::string StartRegion(RunState& s, int region, std::vector<CVamasBlock>& blocks)
{
    // Tested before current moves on, so the index stays within the blocks sized by "No Regions=".
    if (s.current + 1 >= static_cast<int>(blocks.size()))
        return "it starts more region sections than it has regions";
    CVamasBlock& block = blocks[static_cast<std::size_t>(++s.current)];
    block.SetBlockIdentifier(s.names[static_cast<std::size_t>(region)]);
    block.SetTechnique(kTechniqueXPS);
    if (s.technique == "XPS") {
        // The order of the tests decides the energy. "He II" also contains "He I", so it is tested
        // first; the other way round it would get 21.21 instead of 40.8. A text that names both Mg
        // and Al gets the Mg energy, 1253.6.
        const std::string& t = s.source;
        double energy = 0.0;
        if (qx::Contains(t, "Mg") || qx::Contains(t, "MG"))
            energy = 1253.6;
        else if (qx::Contains(t, "Al") || qx::Contains(t, "AL") || qx::Contains(t, "Mono") || qx::Contains(t, "mono"))
            energy = 1486.6;
        else if (qx::Contains(t, "He II") || qx::Contains(t, "HE II"))
            energy = 40.8;
        else if (qx::Contains(t, "He I") || qx::Contains(t, "HE I"))
            energy = 21.21;
        else
            return "the source \"" + t + "\" is none of Mg, Al, Mono, He II and He I";
        block.SetSourceEnergy(energy);
        block.SetAnalysisSourceLabel(s.source);
        block.SetAbscissaLabel("Binding Energy");
        block.SetAbscissaUnits(kUnitsEV);
    } else if (s.technique == "AES") {
        block.SetTechnique(kTechniqueAESDir);
        // This changes the state, not just this block: sections that follow keep "E Gun" until
        // another "Source=" line. An XPS section would fail with it, as it names none of the
        // sources above.
        s.source = "E Gun";
        block.SetAnalysisSourceLabel("E Gun");
        block.SetAbscissaLabel("Kinetic Energy");
        block.SetAbscissaUnits(kUnitsEV);
    }
    // Comes after the technique has set its energy axis, because a profile replaces that axis with
    // etch time.
    if (s.profile) {
        block.SetAbscissaLabel("Etch Time");
        block.SetAbscissaUnits(kUnitsSecond);
    }
    if (qx::Contains(s.mode, "CAE") || qx::Contains(s.mode, "FAT"))
        block.SetAnalyserMode(0);
    else if (qx::Contains(s.mode, "CRR") || qx::Contains(s.mode, "FRR"))
        block.SetAnalyserMode(1);
    else
        return "the mode \"" + s.mode + "\" is none of CAE, FAT, CRR and FRR";
    block.SetAnalyserPassEnergy(s.pass_energy);
    block.AddCommentLine(s.magnification);
    // Gives the region the group's count as a starting value; a "ScansDone=" line in the region's
    // own section replaces it later.
    if (s.group_scans > 0)
        block.SetNumberOfScans(s.group_scans);
    return std::string();
}

}  // namespace

// A file that cannot be opened counts as success here and leaves blocks as they were, which is why
// Convert checks beforehand that the header exists.
int CDovrentFile::ReadRunFile(const char* path, CVamasExp& exp, std::vector<CVamasBlock>& blocks,
                              std::vector<int>& numbers)
{
    m_failure.clear();
    return lab::ReadWith(path, [&](CLabStream& in) { return ParseRunFile(in, exp, blocks, numbers); }, &m_reporter,
                         lab::OpenMissing::kSuccess, false, &m_failure);
}

int CDovrentFile::ReadSp0File(const char* path, CVamasExp& exp, std::vector<CVamasBlock>& blocks)
{
    m_failure.clear();
    return lab::ReadWith(path, [&](CLabStream& in) { return ParseSp0File(in, exp, blocks); }, &m_reporter,
                         lab::OpenMissing::kSuccess, false, &m_failure);
}

int CDovrentFile::ReadRegionDataFile(const char* path, CVamasExp& exp, CVamasBlock& block)
{
    m_failure.clear();
    return lab::ReadWith(path, [&](CLabStream& in) { return ParseRegionData(in, exp, block); }, &m_reporter,
                         lab::OpenMissing::kSuccess, false, &m_failure);
}

int CDovrentFile::ParseRunFile(CLabStream& in, CVamasExp& exp, std::vector<CVamasBlock>& blocks,
                               std::vector<int>& numbers)
{
    // Each line goes to the first branch that fits it, so the order of the branches is part of the
    // format's rules. Lines that fit none are passed over. The end of the file is a success at any
    // point, even if no region was found; Convert then sees an empty block vector.
    RunState s;
    std::string line, value;
    const auto fail = [&](const std::string& what) {
        m_failure = in.Failure(what);
        return 0;
    };
    const auto before_run = [&](const char* key) { return fail(std::string("\"") + key + "\" comes before \"[Run]\""); };
    const auto outside_group = [&](const char* key) {
        return fail(std::string("\"") + key + "\" comes before the group's section");
    };
    for (;;) {
        const Status status = in.TryNext(line);
        if (status == Status::kEnd)
            return 1;
        if (status != Status::kLine) {
            m_failure = in.Failure();
            return 0;
        }
        // Looked up afresh for each line, because "No Regions=" resizes the vector and a pointer
        // kept from an earlier line would dangle.
        CVamasBlock* block = s.current >= 0 ? &blocks[static_cast<std::size_t>(s.current)] : nullptr;
        const bool in_regions = s.regions_started && block != nullptr;
        double number = 0.0;
        int integer = 0;
        if (qx::StartsWith(line, "[Run]")) {
            s.run = true;
        } else if (After(line, "UserID=", value)) {
            if (!s.run)
                return before_run("UserID=");
            exp.SetOperatorIdentifier(value);
        } else if (After(line, "Instrument=", value)) {
            if (!s.run)
                return before_run("Instrument=");
            exp.SetInstrumentModelIdentifier(value);
        } else if (qx::StartsWith(line, "No Groups=")) {
            if (!s.run)
                return before_run("No Groups=");
            if (qx::Scan(line.c_str(), "No Groups= %d ", &s.groups) != 1 || s.groups != 1)
                return fail("a run file has exactly one group");
        } else if (After(line, "Group1=", value)) {
            if (!s.run)
                return before_run("Group1=");
            s.group_name = value;
            // The closing bracket tells the group's section from those of its regions: with
            // "Group1=Survey" the group header is "[Survey]", which the region header "[Survey
            // C1s]" does not contain.
            s.group_header = "[" + value + "]";
        } else if (s.groups > 0 && qx::Contains(line, s.group_header)) {
            if (!s.run)
                return before_run(s.group_header.c_str());
            s.group = true;
        } else if (After(line, "Tech=", value)) {
            if (!s.group)
                return outside_group("Tech=");
            // Trimmed because StartRegion compares the technique for equality: "XPS" with a blank
            // behind it would not count as XPS.
            s.technique = qx::TrimRight(value);
        } else if (qx::StartsWith(line, "AcqMode=")) {
            const std::string rest = line.substr(8);
            if (!s.group)
                return outside_group("AcqMode=");
            if (!qx::Contains(rest, "Spectrum") && !qx::Contains(rest, "Profile"))
                return fail("\"AcqMode=\" names neither \"Spectrum\" nor \"Profile\"");
            s.profile = qx::Contains(rest, "Profile");
        } else if (After(line, "Source=", value)) {
            if (!s.group)
                return outside_group("Source=");
            s.source = qx::TrimRight(value);
        } else if (After(line, "Mode=", value)) {
            if (!s.group)
                return outside_group("Mode=");
            s.mode = qx::TrimRight(value);
        } else if (qx::StartsWith(line, "Pass Energy=")) {
            if (!s.group)
                return outside_group("Pass Energy=");
            // Unlike the counts in this file, a pass energy that does not read is no failure; the
            // value falls back to the one RunState starts with.
            s.pass_energy = qx::Scan(line.c_str(), "Pass Energy= %lg ", &number) == 1 ? number : 1e37;
        } else if (qx::StartsWith(line, "Magn=")) {
            if (!s.group)
                return outside_group("Magn=");
            s.magnification = line;
        } else if (qx::StartsWith(line, "No Regions=")) {
            if (!s.group)
                return outside_group("No Regions=");
            if (qx::Scan(line.c_str(), "No Regions= %d ", &integer) != 1 || integer < 1 || integer > kMaxRegions)
                return fail("the number of regions is not one from 1 to 2000");
            // Region entries are checked against this count, so "No Regions=" has to come before
            // them. A file number of -1 marks a region without "FileExt="; Convert matches numbers
            // from 0 up, so such a region gets no data file.
            s.region_count = integer;
            blocks.clear();
            blocks.resize(static_cast<std::size_t>(integer));
            numbers.assign(static_cast<std::size_t>(integer), -1);
            s.names.assign(static_cast<std::size_t>(integer), std::string());
            s.headers.assign(static_cast<std::size_t>(integer), std::string());
            s.entries = 0;
            s.current = -1;
        } else if (!s.regions_started && qx::StartsWith(line, "Comment=")) {
        } else if (qx::StartsWith(line, "RegionPtr")) {
        } else if (qx::StartsWith(line, "Region-1")) {
            // "Region-1" and "RegionPtr" also begin with "Region" and so are tested before the
            // region entries, where they would make the file fail. This one gives a warning and
            // reading goes on.
            m_reporter.Warn("Warning: Illegal region enter found!");
        } else if (!s.regions_started && qx::StartsWith(line, "Region")) {
            if (!s.group)
                return outside_group("Region");
            // The scan gives the number alone, so the "=" in front of the name is looked for
            // separately.
            const std::size_t eq = line.find('=');
            if (qx::Scan(line.c_str(), "Region %d = ", &integer) != 1 || integer < 1 || integer > s.region_count ||
                eq == std::string::npos)
                return fail("the region entry does not name a region from 1 to the number of regions");
            const std::size_t r = static_cast<std::size_t>(integer - 1);
            s.names[r] = qx::TrimRight(line.substr(eq + 1));
            // This is the text that later opens the region's section. With the group "Survey", the
            // entry "Region2=O1s" gives r = 1, the name "O1s" and the header "[Survey O1s]".
            s.headers[r] = "[" + s.group_name + " " + s.names[r] + "]";
            ++s.entries;
        } else if (in_regions && qx::StartsWith(line, "RegionID=")) {
        } else if (in_regions && (qx::StartsWith(line, "Start=") || qx::StartsWith(line, "Width=") ||
                                  qx::StartsWith(line, "Step="))) {
            // The number is checked and then dropped: ParseRegionData takes the axis start and
            // step from the data file itself.
            const std::size_t eq = line.find('=');
            if (qx::Scan(line.c_str() + eq + 1, " %lg ", &number) != 1)
                return fail("its value is not a number");
        } else if (in_regions && qx::StartsWith(line, "Dwell=")) {
            if (qx::Scan(line.c_str(), "Dwell= %lg ", &number) != 1)
                return fail("its value is not a number");
            block->SetSignalCollectionTime(number);
        } else if (in_regions && qx::StartsWith(line, "ScansDone=")) {
            if (qx::Scan(line.c_str(), "ScansDone= %d ", &integer) != 1 || integer < 1)
                return fail("the number of scans is not a whole number of at least 1");
            block->SetNumberOfScans(integer);
            // Sections that start after this one no longer get the group's count from StartRegion.
            s.group_scans = 0;
        } else if (s.group && !s.regions_started && qx::StartsWith(line, "ScansDone=")) {
            if (qx::Scan(line.c_str(), "ScansDone= %d ", &integer) != 1 || integer < 1)
                return fail("the number of scans is not a whole number of at least 1");
            s.group_scans = integer;
        } else if (in_regions && !s.profile && qx::StartsWith(line, "Scale=")) {
            // Overrides the energy label that StartRegion chose from the technique. A profile does
            // not come here and keeps its etch time axis.
            if (qx::Contains(line, "BE"))
                block->SetAbscissaLabel("Binding Energy");
            else if (qx::Contains(line, "KE"))
                block->SetAbscissaLabel("Kinetic Energy");
            else
                return fail("\"Scale=\" names neither \"BE\" nor \"KE\"");
            block->SetAbscissaUnits(kUnitsEV);
        } else if (in_regions && qx::StartsWith(line, "FileExt=")) {
            if (qx::Scan(line.c_str(), "FileExt= %d ", &integer) != 1)
                return fail("its value is not a number");
            // Stored under the block's index, not the region's number, so that it stays paired
            // with the block. "FileExt=3" makes Convert look for a data file with the extension
            // ".3".
            numbers[static_cast<std::size_t>(s.current)] = integer;
        } else if (in_regions && After(line, "Element=", value)) {
            block->SetSpeciesLabel(qx::Trim(value));
        } else if (in_regions && After(line, "State=", value)) {
            block->SetTransitionLabel(qx::Trim(value));
        } else if (s.entries > 0 && s.entries == s.region_count) {
            // Section headers are looked for once there are as many region entries as regions,
            // since the headers are built from those entries. Blocks are handed out in the order
            // of the sections: if region 2 comes first in the file, its name goes into block 0.
            for (int r = 0; r < s.region_count; ++r) {
                if (!qx::Contains(line, s.headers[static_cast<std::size_t>(r)]))
                    continue;
                s.regions_started = true;
                if (const std::string why = StartRegion(s, r, blocks); !why.empty())
                    return fail(why);
            }
        }
    }
}

int CDovrentFile::ParseSp0File(CLabStream& in, CVamasExp& /*exp*/, std::vector<CVamasBlock>& blocks)
{
    std::string line;
    // Skips `count` lines; false at the end of the file.
    auto skip = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const Status status = in.TryNext(line);
            if (status == Status::kTooLong)
                throw CLabStreamError();
            if (status == Status::kEnd)
                return false;
        }
        return true;
    };
    // A number, then the rest of its line skipped.
    auto number = [&]() {
        // The rest of the line has to go too, or the next text() would return that remainder
        // instead of the following line. The result of skip is ignored, so an end of file shows at
        // the next read.
        const double v = in.Value();
        skip(1);
        return v;
    };
    auto text = [&](std::string& out) { return skip(1) ? (out = line, true) : false; };
    // A file that ends this early leaves blocks empty, which Convert reports as a header without
    // regions.
    if (!skip(4))
        return 1;
    // The number of regions and one further integer, then the rest of that line.
    const double n = in.Value();
    // Taken before number() moves on to the next line, so that the message names the line the
    // count stands on.
    const int regions_line = in.LineNumber();
    number();
    // The count is read as a double and must pass this before the cast below, which is undefined
    // for values out of range. Written with the negation, the test also turns away a NaN; 2.5
    // fails the comparison with floor. Zero passes and gives no blocks.
    if (!(n >= 0 && n <= kMaxSp0Regions) || n != std::floor(n)) {
        m_failure = qx::Format("line %d: the number of regions is not a whole number from 0 to 10000", regions_line);
        return 0;
    }
    blocks.clear();
    blocks.resize(static_cast<std::size_t>(n));
    if (!skip(11))
        return 1;
    for (CVamasBlock& block : blocks) {
        std::string value;
        if (!text(value))
            return 1;
        block.SetSpeciesLabel(value);
        block.SetTransitionLabel(" ");
        if (!text(value))
            return 1;
        block.SetAnalysisSourceLabel(value);
        if (qx::Contains(value, "Mg") || qx::Contains(value, "MG"))
            block.SetSourceEnergy(1253.6);
        else if (qx::Contains(value, "Al") || qx::Contains(value, "AL"))
            block.SetSourceEnergy(1486.6);
        else {
            m_failure = in.Failure("the source \"" + value + "\" names neither Mg nor Al");
            return 0;
        }
        if (!skip(2) || !text(value))
            return 1;
        // Upper case lets "fat" match as well as "FAT"; the comment line stored in the block is in
        // upper case too.
        value = qx::ToUpper(qx::TrimLeft(value));
        if (!value.empty())
            block.AddCommentLine(value);
        // There is no technique field in this layout as read here, so the mode decides it: CAE or
        // FAT gives XPS on a binding energy axis, CRR or FRR gives direct AES on a kinetic energy
        // axis.
        if (qx::Contains(value, "CAE") || qx::Contains(value, "FAT")) {
            block.SetTechnique(kTechniqueXPS);
            block.SetAnalyserMode(0);
            block.SetAbscissaLabel("Binding Energy");
        } else if (qx::Contains(value, "CRR") || qx::Contains(value, "FRR")) {
            block.SetTechnique(kTechniqueAESDir);
            block.SetAnalyserMode(1);
            block.SetAbscissaLabel("Kinetic Energy");
        } else {
            m_failure = in.Failure("the mode \"" + value + "\" is none of CAE, FAT, CRR and FRR");
            return 0;
        }
        block.SetAbscissaUnits(kUnitsEV);
        block.SetAnalyserPassEnergy(number());
        if (!text(value))
            return 1;
        value = qx::TrimLeft(value);
        if (!value.empty())
            block.AddCommentLine(value);
        block.SetWorkFunction(number());
        // These three values are not used; they are read to reach the collection time behind them.
        number();
        number();
        number();
        block.SetSignalCollectionTime(number());
        const double scans = number();
        // Clamped first because converting a double beyond the range of int is undefined: 3e9
        // becomes 2000000000.
        block.SetNumberOfScans(static_cast<int>(std::clamp(scans, -2e9, 2e9)));
        number();
        number();
        if (!skip(6))
            return 1;
    }
    return 1;
}

int CDovrentFile::ParseRegionData(CLabStream& in, CVamasExp& /*exp*/, CVamasBlock& block)
{
    std::string line;
    m_note.clear();
    // The first line is a heading and is dropped whatever it holds; a file without one cannot be
    // read.
    if (in.TryNext(line) != Status::kLine)
        throw CLabStreamError();
    block.SetNumberOfCorrespondingVariables(1);
    block.SetCorrespondingVariable(0, "Counts", kUnitsDimensionless);
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    // Looks for two pairs in a row whose x differ, as their distance becomes the axis step and
    // must not be zero. Pairs with equal x are dropped two at a time: 5,10 then 5,11 are
    // discarded, and 5,12 then 6,13 give the start 5, the step 1 and the first values 12 and 13.
    for (;;) {
        Status status = DataPair(in, x0, y0);
        if (status == Status::kLine)
            status = DataPair(in, x1, y1);
        if (status != Status::kLine) {
            m_failure = in.Failure(status == Status::kNotNumber ? "it is not a number, a separator and a number"
                                                                : "the file ends inside its values");
            return 0;
        }
        if (std::fabs(x1 - x0) > 1e-20)
            break;
        if (in.TryNext(line) == Status::kTooLong)
            throw CLabStreamError();
    }
    block.SetAbscissaStart(x0);
    // The step may be negative, as with x falling from 1200 to 1199, which gives -1. Later x
    // values are read but not used, so the axis rests on these two pairs alone.
    block.SetAbscissaIncrement(x1 - x0);
    std::vector<double> values = {y0, y1};
    while (static_cast<int>(values.size()) < kMaxValues) {
        double x = 0.0, y = 0.0;
        const Status status = DataPair(in, x, y);
        // Past the first two pairs the end of the file is the normal way out. A last pair that is
        // cut short ends the loop in the same way and is left out.
        if (status == Status::kEnd)
            break;
        if (status != Status::kLine) {
            m_failure = in.Failure("it is not a number, a separator and a number");
            return 0;
        }
        values.push_back(y);
    }
    // Values past the most a block holds are left out, and said to be.
    double more = 0.0;
    m_note.clear();
    // Tries for one more number, so a file with exactly kMaxValues values gets no note. TryNumber
    // is called directly because DataNumber would report a number that ends the text as the end of
    // the file, and that value would go unmentioned.
    if (static_cast<int>(values.size()) >= kMaxValues && in.TryNumber(more) != Status::kEnd)
        m_note = qx::Format("only its first %d values were converted, as a block holds at most %d: the values from "
                            "line %d on are left out",
                            kMaxValues, kMaxValues, in.LineNumber());
    block.AllocateOrdinates(static_cast<int>(values.size()));
    int count = 0;
    double* out = nullptr;
    // The copy below writes through this pointer, so the block must really hold as many ordinates
    // as there are values.
    if (block.GetOrdinateArray(0, count, out) == 0 || count != static_cast<int>(values.size()))
        return 0;
    std::copy(values.begin(), values.end(), out);
    return 1;
}

int CDovrentFile::Convert(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t separator = qx::LastSeparator(path);
    // A dot inside a folder name is not an extension: "a.b/run" ends here, with no message.
    if (dot == std::string::npos || dot == 0 || (separator != std::string::npos && dot < separator))
        return 0;
    const bool sp0 = qx::ToLower(path.substr(dot)) == ".sp0";
    const std::size_t stem_at = separator == std::string::npos ? 0 : separator + 1;
    const std::string stem = path.substr(stem_at, dot - stem_at);
    const std::string folder = qx::FolderPart(path);
    CVamasExp exp;
    exp.SetExperimentalVariable("Etch Time", kUnitsSecond);
    std::vector<CVamasBlock> blocks;
    std::vector<int> numbers;
    // Has to come before reading, since the read functions count a file that cannot be opened as
    // success and the person would be told that it holds no regions.
    if (!lab::FileExists(path))
        return DovrentMessage(m_reporter, "Cannot open file : " + path);
    // Compared after the reading: if the number of texts has grown, something was told on the way
    // and the failure is not told here as well.
    const std::size_t told = m_reporter.Texts().size();
    const int read = sp0 ? ReadSp0File(path.c_str(), exp, blocks) : ReadRunFile(path.c_str(), exp, blocks, numbers);
    // A header that does not read, or gives no regions, writes nothing and
    // says why.
    if (read == 0)
        return m_reporter.Texts().size() == told ? lab::TellFailure(m_reporter, path, path, m_failure) : 0;
    if (blocks.empty())
        return lab::NothingWritten(m_reporter, path + " holds no regions");
    // The data files lie beside the header file: "<stem>.<n>" (".S<n>").
    m_files.assign(blocks.size(), std::string());
    int assigned = 0;
    const int total = static_cast<int>(blocks.size());
    for (const qx::CFolderEntry& entry : qx::ListFolder(folder.empty() ? std::string(".") : folder)) {
        if (assigned >= 2000)
            break;
        if (entry.directory)
            continue;
        // "<stem>.*": the number is read from the last extension (".3" of
        // "x.y.3"), and text after it does not count (".5a" is 5).
        if (!qx::StartsWithNoCase(entry.name, stem + "."))
            continue;
        const std::string full = lab::Join(folder, entry.name);
        // The header shares the stem with its data files and must not be taken for one of them, as
        // could happen with a keyed header that has a number as its extension.
        if (qx::EqualsNoCase(entry.name, qx::FileNamePart(path)))
            continue;
        // The name begins with the stem and a dot, so rfind finds one. Upper case makes ".s3"
        // match the ".S%d" pattern.
        const std::string extension = qx::ToUpper(entry.name.substr(entry.name.rfind('.')));
        int n = 0;
        if (sp0) {
            // For a ".sp0" header the number is the block's index itself, counted from 0: ".S0"
            // belongs to the first region.
            if (qx::Scan(extension.c_str(), ".S%d", &n) == 1 && n >= 0 && n < total) {
                m_files[static_cast<std::size_t>(n)] = full;
                ++assigned;
            }
        } else if (qx::Scan(extension.c_str(), ".%d", &n) == 1 && n >= 0) {
            // For a keyed header the number is looked up among the "FileExt=" values. Regions that
            // give the same number share the file, and each of them counts as assigned.
            for (int k = 0; k < total; ++k)
                if (numbers[static_cast<std::size_t>(k)] == n) {
                    m_files[static_cast<std::size_t>(k)] = full;
                    ++assigned;
                }
        }
    }
    if (assigned != total)
        return DovrentMessage(m_reporter, "Error : Number of files does not match the number of regions.");
    std::vector<std::string> notes;
    for (int k = 0; k < total; ++k) {
        CVamasBlock& block = blocks[static_cast<std::size_t>(k)];
        // The experiment declares one experimental variable, "Etch Time", so each block carries
        // one value for it, here 0.
        block.SetNumberOfExperimentalVariables(1);
        block.SetExperimentalVariableValueAt(0, 0.0);
        // The ".sp0" parser sets no identifier, so the data file's path serves as one; blocks of a
        // keyed header were named in StartRegion.
        if (sp0)
            block.SetBlockIdentifier(m_files[static_cast<std::size_t>(k)]);
        if (ReadRegionDataFile(m_files[static_cast<std::size_t>(k)].c_str(), exp, block) == 0)
            return lab::TellFailure(m_reporter, path, m_files[static_cast<std::size_t>(k)], m_failure);
        // A data file that cannot be opened passes the read as success and leaves the block
        // without points, so it is caught here.
        if (block.GetPointsPerOrdinate() < 1)
            return lab::TellFailure(m_reporter, path, m_files[static_cast<std::size_t>(k)], "it cannot be opened");
        // Collected now and told after the file is written, so that notes on left-out values go
        // with a conversion that succeeded.
        if (!m_note.empty())
            notes.push_back(qx::FileNamePart(m_files[static_cast<std::size_t>(k)]) + ", " + m_note);
    }
    // The extension is added to the whole header path: "x.run" gives "x.run.vms", which keeps it
    // apart from the result of "x.sp0".
    if (CVamasExp::WriteFile(path + ".vms", exp, total, blocks, -1) == 0)
        return DovrentMessage(m_reporter, "Error : Failed to write VAMAS File");
    for (const std::string& note : notes)
        TellConversionNote(m_reporter, path, note);
    return 1;
}
