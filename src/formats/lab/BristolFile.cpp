/*
 * Turns keyword data files into one VAMAS file with a block for each file that holds values.
 * ConvertBri takes the ".SP_" files of a folder, while ConvertSeq takes the names and etch times
 * that ParseSequence collects. Both then send each file through ReadKeywordFile to
 * ParseKeywordFile, drop empty blocks with KeepBlocksWithData and write the rest. The source label
 * and energy are members, so what one file sets is still there for the next. m_failure holds the
 * reason of the last failed read, and m_notes gathers remarks that are told only after the output
 * is written.
 */
#include "formats/lab/BristolFile.h"

#include "convert/ConversionFailure.h"
#include "convert/ConvertPaths.h"
#include "formats/lab/LabFolders.h"
#include "formats/lab/LabStream.h"
#include "formats/lab/LabText.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace {

using Status = CLabStream::Status;

// Matches the start of the line only, so no separator is needed after the key. "MODE   XPS" with
// the key "MODE" gives "XPS"; on a mismatch value keeps its old content.
bool Keyword(const std::string& line, const char* key, std::string& value)
{
    if (!qx::StartsWith(line, key))
        return false;
    value = qx::TrimLeft(std::string_view(line).substr(std::char_traits<char>::length(key)));
    return true;
}

// Warns and returns 0, so that a caller can report and fail in one return statement.
int FailWith(qx::IReporter& reporter, const std::string& message)
{
    reporter.Warn(message);
    return 0;
}

// A keyword file that cannot be opened, or that gives no values, leaves its
// block without data, which no VAMAS file holds: the others go on without
// it. `note` says which files were left out (`files[i]` read block i), to
// be told with the written file. False when none is left.
bool KeepBlocksWithData(std::vector<CVamasBlock>& blocks, const std::vector<std::string>& files, std::string& note)
{
    std::vector<CVamasBlock> kept;
    std::string left_out;
    int count = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // A block needs both a variable, from "Y_AXIS_LABEL", and points, from the data.
        if (blocks[i].GetNumberOfCorrespondingVariables() >= 1 && blocks[i].GetPointsPerOrdinate() >= 1) {
            kept.push_back(std::move(blocks[i]));
        } else {
            // i is still the index before any block was dropped, so files must be in the order in
            // which the blocks were read.
            left_out += (count++ > 0 ? ", " : "") + qx::FileNamePart(i < files.size() ? files[i] : std::string());
        }
    }
    // From here on the blocks have moved up, and their indices no longer match those of the file
    // list.
    blocks = std::move(kept);
    note.clear();
    if (count > 0)
        note = qx::Format("%d data file%s (%s) cannot be opened or give%s no values under a \"Y_AXIS_LABEL\", "
                          "so %s no block",
                          count, count > 1 ? "s" : "", left_out.c_str(), count > 1 ? "" : "s",
                          count > 1 ? "they have" : "it has");
    return !blocks.empty();
}

}  // namespace

// Clears the reason first, so that a message never carries one from an earlier file. A file that
// is missing counts as success here; its block stays empty and is dropped later by
// KeepBlocksWithData.
int CBristolFile::ReadKeywordFile(const char* path, CVamasExp& exp, CVamasBlock& block)
{
    m_failure.clear();
    m_reading = path != nullptr ? qx::FileNamePart(path) : std::string();
    return lab::ReadWith(path, [&](CLabStream& in) { return ParseKeywordFile(in, exp, block); }, &m_reporter,
                         lab::OpenMissing::kSuccess, false, &m_failure);
}

// Reads line by line, with the keywords in nearly free order. The axis limits and "Y_AXIS_LABEL"
// must come before "DATA_BLOCK", and "DATE" before "TIME", because the later line uses what the
// earlier one left.
int CBristolFile::ParseKeywordFile(CLabStream& in, CVamasExp& exp, CVamasBlock& block)
{
    bool version = false, source_read = false, date_read = false;
    int day = 0, month = 0, year = 0;
    bool has_min = false, has_max = false;
    double x_min = 0.0, x_max = 0.0;
    std::string line, value;
    for (;;) {
        const Status status = in.TryNext(line);
        if (status == Status::kEnd)
            break;
        // Neither a line nor the end of the file: reading failed, and the stream gives the reason.
        if (status != Status::kLine) {
            m_failure = in.Failure();
            return 0;
        }
        double number = 0.0;
        if (qx::StartsWith(line, "SOFTWARE_VERSION 99.6")) {
            version = true;
        } else if (Keyword(line, "INSTRUMENT", value)) {
            exp.SetInstrumentModelIdentifier(value);
        } else if (Keyword(line, "OPERATOR", value)) {
            exp.SetOperatorIdentifier(value);
        } else if (Keyword(line, "SAMPLE", value)) {
            block.SetSampleIdentifier(value);
            block.AddCommentLine(value);
        } else if (Keyword(line, "MODE", value)) {
            // "Auger" is tested first, so a mode that names both techniques is taken as Auger.
            if (qx::Contains(value, "Auger")) {
                block.SetTechnique(kTechniqueAESDir);
                block.SetAnalyserMode(1);  // "FRR"
                block.SetSourceEnergy(0.0);
                block.SetAnalysisSourceLabel("Electron Gun");
                m_source_label = "Electron Gun";
            } else if (qx::Contains(value, "XPS")) {
                block.SetTechnique(kTechniqueXPS);
                block.SetAnalyserMode(0);  // "FAT"
                // Without a "SOURCE_E" line so far, the block takes the source that the reader
                // holds from the start of the conversion or from an earlier file. A "SOURCE_E"
                // line further down still replaces it.
                if (!source_read) {
                    block.SetSourceEnergy(m_source_energy);
                    block.SetAnalysisSourceLabel(m_source_label);
                }
            }
        } else if (Keyword(line, "LABEL", value)) {
            block.SetBlockIdentifier(value);
            block.SetSpeciesLabel(value);
            block.SetTransitionLabel(" ");
        } else if (Keyword(line, "DATE", value)) {
            // The day comes first: "05/03/98" is 5 March 1998. Unless all three numbers read, the
            // date does not count and a later "TIME" line has no effect.
            if (qx::Scan(value.c_str(), " %d / %d / %d ", &day, &month, &year) == 3) {
                // Two-digit years: 71 to 99 are 1971 to 1999, others 20xx;
                // a four-digit year stands as written.
                year = year >= 100 ? year : year >= 71 ? 1900 + year : 2000 + year;
                date_read = true;
            }
        } else if (Keyword(line, "TIME", value)) {
            int h = 0, mi = 0, s = 0;
            // The block takes date and time in one call, so a time is used only once a date has
            // been read.
            if (date_read && qx::Scan(value.c_str(), " %d : %d : %d ", &h, &mi, &s) == 3)
                block.SetDateTime(year, month, day, h, mi, s);
        } else if (Keyword(line, "COMMENT", value)) {
            if (!value.empty())
                block.AddCommentLine(value);
        } else if (Keyword(line, "X_AXIS_LABEL", value)) {
            block.SetAbscissaLabel(value);
        } else if (Keyword(line, "X_AXIS_UNITS", value)) {
            // Other units leave the block's abscissa units as they were.
            if (qx::Contains(value, "eV"))
                block.SetAbscissaUnits(kUnitsEV);
        } else if (Keyword(line, "Y_AXIS_LABEL", value)) {
            // This creates the one variable that the values go into, so the line must stand before
            // the data.
            block.SetNumberOfCorrespondingVariables(1);
            block.SetCorrespondingVariable(0, value, kUnitsDimensionless);
            if (block.GetPointsPerOrdinate() > 0)
                block.AllocateOrdinates(block.GetPointsPerOrdinate());
        } else if (Keyword(line, "Y_AXIS_UNITS", value) || Keyword(line, "PARAMETERS", value)) {
        } else if (Keyword(line, "SOURCE_E", value)) {
            if (qx::Scan(value.c_str(), " %lg ", &number) == 1) {
                m_source_energy = number;
                block.SetSourceEnergy(number);
                // An energy with no known source near it keeps the label held so far, and the
                // block gets that label with the new energy.
                if (const char* label = lab::SourceLabelNear(number))
                    m_source_label = label;
                block.SetAnalysisSourceLabel(m_source_label);
                source_read = true;
            }
        } else if (Keyword(line, "DWELL_TIME", value)) {
            if (qx::Scan(value.c_str(), " %lg ", &number) == 1) {
                // The value is divided by 1000 before it is stored: a dwell time of 250 becomes
                // 0.25.
                block.SetSignalCollectionTime(number / 1000.0);
                block.SetNumberOfScans(1);
            }
        } else if (Keyword(line, "PASSE_RR", value)) {
            if (qx::Scan(value.c_str(), " %lg ", &number) == 1)
                block.SetAnalyserPassEnergy(number);
        } else if (Keyword(line, "X_AXIS_MAX", value)) {
            // The flag is set only if the number reads, so an unreadable limit counts as not
            // given.
            if (qx::Scan(value.c_str(), " %lg ", &x_max) == 1)
                has_max = true;
        } else if (Keyword(line, "X_AXIS_MIN", value)) {
            if (qx::Scan(value.c_str(), " %lg ", &x_min) == 1)
                has_min = true;
        } else if (qx::StartsWith(line, "DATA_BLOCK")) {
            int limit = kMaxValues;
            // The number after the keyword limits the values to take. If it does not read,
            // kMaxValues applies, and the clamp keeps a negative or larger number within range.
            if (qx::Scan(line.c_str(), " DATA_BLOCK %d ", &limit) != 1)
                limit = kMaxValues;
            limit = std::clamp(limit, 0, kMaxValues);
            // The four numbers must read, and something must follow them.
            double first[4];
            // These are two pairs of x and y, from which start and step follow. For 10, 200, 10.5,
            // 210 the abscissa starts at 10 with an increment of 0.5, and the first values are 200
            // and 210.
            for (double& v : first)
                v = in.Value();
            // Two equal x values give no increment, so these data are skipped and reading goes on
            // with the next line.
            if (std::fabs(first[2] - first[0]) <= 1e-20)
                continue;
            block.SetAbscissaStart(first[0]);
            block.SetAbscissaIncrement(first[2] - first[0]);
            std::vector<double> values = {first[1], first[3]};
            // Without both limits the data run to the end of the numbers.
            const bool bounded = has_min && has_max;
            // The limits may stand in either order, so they are sorted here. Infinite bounds let
            // the loop below serve the unbounded case unchanged.
            const double lo = bounded ? std::min(x_min, x_max) : -std::numeric_limits<double>::infinity();
            const double hi = bounded ? std::max(x_min, x_max) : std::numeric_limits<double>::infinity();
            double last = first[2];
            // The test looks at the last x stored, so the value at the limit itself is still
            // taken. With limits 0 and 2 and x running 0, 0.5, 1, 1.5, 2, five values are kept.
            // Data with falling x end in the same way at the lower limit.
            while (last > lo && last < hi && static_cast<int>(values.size()) < limit) {
                double x = 0.0, y = 0.0;
                const Status sx = in.TryNumber(x);
                // y is read only if x was; otherwise sy takes over the status of x, and the tests
                // on sy cover both numbers.
                const Status sy = sx == Status::kLine ? in.TryNumber(y) : sx;
                // The end of the file ends the data quietly in both cases. Any other text ends
                // them only when there are no limits; between limits it is an error, as more
                // values were due.
                if (sx == Status::kEnd || sy == Status::kEnd || (!bounded && sy != Status::kLine))
                    break;
                if (sy != Status::kLine) {
                    m_failure = in.Failure("a value of the data is not a number");
                    return 0;
                }
                // A value that the end of the file cuts short is not counted.
                if (in.Remaining() == 0)
                    break;
                values.push_back(y);
                last = x;
            }
            // The data go on past the most a block holds: the rest is left
            // out, and said to be.
            double more = 0.0;
            // The note is for the reader's own maximum only, not for a smaller number given by the
            // file. The last condition reads one more number from the stream, so it stands last
            // and runs only when the others hold.
            if (static_cast<int>(values.size()) >= kMaxValues && last > lo && last < hi &&
                in.TryNumber(more) == Status::kLine)
                m_notes.push_back(qx::Format("%s, only the first %d values of the data were converted, as a block "
                                             "holds at most %d: the values from line %d on are left out",
                                             m_reading.c_str(), kMaxValues, kMaxValues, in.LineNumber()));
            // Without a "Y_AXIS_LABEL" variable the block keeps no values.
            if (block.GetNumberOfCorrespondingVariables() < 1)
                continue;
            block.AllocateOrdinates(static_cast<int>(values.size()));
            int count = 0;
            double* out = nullptr;
            // Copies no more than the smaller of the values read and the room the block reports.
            if (block.GetOrdinateArray(0, count, out) != 0)
                std::copy_n(values.begin(), std::min<std::size_t>(values.size(), static_cast<std::size_t>(count)), out);
        }
    }
    // Checked at the end, so the version line may stand anywhere in the file. By then exp and
    // block are already filled, and the result 0 is what makes the callers give up the conversion.
    if (!version)
        m_failure = "it has no line \"SOFTWARE_VERSION 99.6\"";
    return version ? 1 : 0;
}

// path may carry options after the file name. On success it is replaced by the path of the written
// file; on failure it stays as it was.
int CBristolFile::ConvertBri(std::string& path)
{
    // Each conversion starts from this source again, so nothing is left over from files converted
    // before.
    m_source_label = "Al";
    m_source_energy = 1486.6;
    CVamasExp exp;
    exp.SetExperimentalVariable("Data Set", kUnitsDimensionless);
    std::size_t end = path.size();
    bool columns = false;
    for (const char* option : {"-anode", "-col", "-energy"}) {
        const std::size_t at = lab::OptionAt(path, option);
        if (at == std::string::npos)
            continue;
        // The file name ends at the earliest option, whatever their order: "a.bri -col -anode mg"
        // leaves "a.bri".
        end = std::min(end, at);
        const std::string value = lab::OptionValue(path, at, option);
        // The letter after the dash tells the options apart. A value of "-anode" that does not
        // begin with "mg" or "MG" keeps the source set above.
        if (option[1] == 'a' && (qx::StartsWith(value, "mg") || qx::StartsWith(value, "MG"))) {
            m_source_label = "Mg";
            m_source_energy = 1253.6;
        }
        columns = columns || option[1] == 'c';
    }
    const std::string file = qx::TrimRight(path.substr(0, end));
    std::string mask, folder;
    if (!qx::GetFolderSearchMask(file, mask, folder))
        return 0;
    m_files.clear();
    m_notes.clear();
    for (const lab::CEntry& entry : lab::Files(folder, ".SP_", false, kMaxFiles))
        m_files.push_back(entry.path);
    if (m_files.empty())
        return lab::NothingWritten(m_reporter, "No .SP_ file in " + folder);
    // m_files may be longer than blocks, but entry i of one always belongs to entry i of the
    // other. The full length is kept for the message about the cut.
    const std::size_t count = std::min<std::size_t>(m_files.size(), kMaxBlocks);
    std::vector<CVamasBlock> blocks(count);
    for (std::size_t i = 0; i < count; ++i) {
        CVamasBlock& block = blocks[i];
        block.SetNumberOfExperimentalVariables(1);
        // With "-col" each block gets its position in the file list, 0, 1, 2 and so on; otherwise
        // all share the value 0.
        block.SetExperimentalVariableValueAt(0, columns ? static_cast<double>(i) : 0.0);
        // The written texts name the file in lower case; it is read by its own name.
        const std::string label = qx::ToLower(m_files[i]);
        if (columns)
            exp.AddCommentLine("QuorRowLabel:" + label);
        block.AddCommentLine(label);
        // One file that fails to read ends the whole conversion before anything is written.
        if (ReadKeywordFile(m_files[i].c_str(), exp, block) == 0)
            return lab::TellFailure(m_reporter, file, m_files[i], m_failure);
    }
    std::string left_out;
    if (!KeepBlocksWithData(blocks, m_files, left_out))
        return lab::NothingWritten(m_reporter, "No .SP_ file in " + folder + " holds data");
    // The search starts at the file name, so ".bri" in a folder name is not cut: "/d.bri/Run.BRI"
    // becomes "/d.bri/Run.vms". A name without it just gets ".vms" added.
    const std::size_t bri = qx::ToLower(file).find(".bri", qx::NameStart(file));
    const std::string output = (bri != std::string::npos ? file.substr(0, bri) : file) + ".vms";
    if (CVamasExp::WriteFile(output, exp, static_cast<int>(blocks.size()), blocks, -1) == 0)
        return 0;
    // Told only now, because the notes speak of a file that has been written.
    for (const std::string& note : m_notes)
        TellConversionNote(m_reporter, file, note);
    if (!left_out.empty())
        TellConversionNote(m_reporter, file, left_out);
    // More files than a file holds: the cut is said.
    if (m_files.size() > count)
        TellConversionNote(m_reporter, file,
                           qx::Format("only the first %zu of the %s%zu \".SP_\" files listed in its folder, in "
                                      "name order, were converted: a file holds at most %zu",
                                      count, m_files.size() >= static_cast<std::size_t>(kMaxFiles) ? "first " : "",
                                      m_files.size(), count));
    path = output;
    return 1;
}

int CBristolFile::ReadSequenceFile(const char* path, CVamasExp& exp, std::vector<CVamasBlock>& blocks)
{
    // A sequence that cannot be read fails (nothing would be written).
    m_failure.clear();
    return lab::ReadWith(path, [&](CLabStream& in) { return ParseSequence(in, exp, blocks); }, &m_reporter,
                         lab::OpenMissing::kFailure, true, &m_failure);
}

// Adds to m_files and m_etch_times, which the caller must have emptied, and sizes blocks to match
// them. A result of 0 with an empty m_failure means that no data file was named.
int CBristolFile::ParseSequence(CLabStream& in, CVamasExp& /*exp*/, std::vector<CVamasBlock>& blocks)
{
    bool started = false;
    double time = 0.0;
    std::string line;
    for (;;) {
        const Status status = in.TryNext(line);
        if (status == Status::kEnd)
            break;
        if (status != Status::kLine) {
            m_failure = in.Failure();
            return 0;
        }
        // The time on this line holds for all file names up to the next such line: after "-Next in
        // Sequence 30" each file gets 30.
        if (qx::StartsWith(line, "-Next in Sequence")) {
            const std::size_t at = line.find("Sequence");
            // The 8 is the length of "Sequence", so the scan starts right behind the word.
            if (qx::Scan(line.c_str() + at + 8, " %lg", &time) != 1) {
                m_failure = in.Failure("no etch time follows \"-Next in Sequence\"");
                return 0;
            }
            started = true;
            continue;
        }
        // Only lines after the first time and with text behind a path separator name a file;
        // others are passed over.
        const std::size_t separator = qx::LastSeparator(line);
        if (!started || separator == std::string::npos || separator + 1 >= line.size())
            continue;
        // Just the name is kept, since the folder written in the sequence is not used: "dir/a.SP_"
        // gives "a.SP_".
        m_files.push_back(qx::TrimRight(line.substr(separator + 1)));
        m_etch_times.push_back(time);
    }
    if (m_files.empty())
        return 0;
    // Clearing before resizing makes every block a fresh one, even if the caller passed some in.
    blocks.clear();
    blocks.resize(m_files.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        blocks[i].SetNumberOfExperimentalVariables(1);
        blocks[i].SetExperimentalVariableValueAt(0, m_etch_times[i]);
    }
    return 1;
}

// Writes the output beside the sequence file, under its stem: "/data/run.seq" gives
// "/data/run.vms". path becomes that name only on success.
int CBristolFile::ConvertSeq(std::string& path)
{
    m_source_label = "Al";
    m_source_energy = 1486.6;
    const std::size_t dot = path.rfind('.');
    const std::size_t separator = qx::LastSeparator(path);
    // The dot must belong to the file name and not to a folder, and at least two characters must
    // stand before it in the path, so a bare "a.seq" is refused.
    if (dot == std::string::npos || dot < 2 || (separator != std::string::npos && dot < separator))
        return 0;
    const std::string folder = qx::FolderPart(path);
    const std::size_t stem_at = separator == std::string::npos ? 0 : separator + 1;
    const std::string stem = path.substr(stem_at, dot - stem_at);
    CVamasExp exp;
    exp.SetExperimentalVariable("Etch Time", kUnitsSecond);
    std::vector<CVamasBlock> blocks;
    // All three lists must be empty here, because ParseSequence and the notes only add to them.
    m_files.clear();
    m_notes.clear();
    m_etch_times.clear();
    if (!lab::FileExists(path))
        return FailWith(m_reporter, "Cannot open file : " + path);
    // The two causes need different messages, and m_failure, which the read clears first, tells
    // them apart.
    if (ReadSequenceFile(path.c_str(), exp, blocks) == 0) {
        // Unless a line failed, the sequence names no file.
        if (!m_failure.empty())
            return lab::TellFailure(m_reporter, path, path, m_failure);
        return lab::NothingWritten(m_reporter, path + " names no data file");
    }
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        // The data files are looked up beside the sequence file.
        const std::string file = qx::ResolveNameInFolder(folder, m_files[i]);
        // A name that resolves to nothing fails the conversion at once, unlike a file that
        // resolves but cannot be opened, which only loses its block.
        if (file.empty())
            return lab::TellFailure(m_reporter, path, path, "\"" + m_files[i] + "\" names no file");
        if (ReadKeywordFile(file.c_str(), exp, blocks[i]) == 0)
            return lab::TellFailure(m_reporter, path, file, m_failure);
        blocks[i].AddCommentLine(path);
    }
    std::string left_out;
    // m_files still holds the bare names in block order, which is what the note about dropped
    // files needs.
    if (!KeepBlocksWithData(blocks, m_files, left_out))
        return lab::NothingWritten(m_reporter, "No data file that " + path + " names holds data");
    const std::string output = lab::Join(folder, stem + ".vms");
    if (CVamasExp::WriteFile(output, exp, static_cast<int>(blocks.size()), blocks, -1) == 0)
        return FailWith(m_reporter, "Error : Failed to write VAMAS File");
    for (const std::string& note : m_notes)
        TellConversionNote(m_reporter, path, note);
    if (!left_out.empty())
        TellConversionNote(m_reporter, path, left_out);
    path = output;
    return 1;
}
