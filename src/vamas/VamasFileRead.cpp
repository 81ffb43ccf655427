// Reading a VAMAS file's text: the header line, the experiment header, the
// blocks and the corrections of the record made over the whole file.
#include "vamas/VamasFile.h"

#include "platform/ConfinedRead.h"
#include "platform/Reporter.h"
#include "platform/StringUtil.h"
#include "platform/MemoryAdvice.h"
#include "settings/Settings.h"
#include "vamas/OrdinateArena.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasException.h"
#include "vamas/VamasTextStream.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <new>

namespace {

constexpr int kMaxBlocksInFile = 99999;
// The fewest bytes a block can take in a file (its fixed lines).
constexpr long long kMinBlockBytes = 64;
// The largest piece of memory the ordinate arrays of a read are carved from.
constexpr long long kMaxArenaPiece = 256LL << 20;

// A piece for the ordinates of the text left to read: about its size (a
// value takes about as many bytes in text as in memory), none when that is
// small or unknown.
std::size_t ArenaPieceFor(const CVamasTextReader& in)
{
    const long long left = in.GetRemainingBytes();
    if (left < static_cast<long long>(qx::kLargeBufferBytes))
        return 0;
    return static_cast<std::size_t>(std::min(left, kMaxArenaPiece));
}

}  // namespace

void CVamasFile::ResetForRead()
{
    m_path.clear();
    m_header_line.clear();
    m_blocks.clear();
    m_abscissa_buffer.reset();
    m_report_mode = 0;
    m_report_units_text.clear();
    m_report_column_names.clear();
    m_report_formulas.clear();
    m_report_values.clear();
    m_file_description.clear();
    m_spatial_area_definitions.clear();
    m_spatial_area_descriptions.clear();
    m_row_labels.clear();
    m_source_analyser_angle = 1e37;
    m_number_of_blocks_in_file = 0;
    m_read_warning.clear();
    m_read_warning_shown = false;
    m_read_failed = false;
    // Assignment keeps these three flags of the old header; a read starts without them.
    m_experiment = CVamasExp();
    m_experiment.SetLabelVariableIndex(0);
    m_experiment.m_matrix_flag = 0;
    m_experiment.m_annotation_font_flag = 0;
}

int CVamasFile::Read(const std::string& path, int header_only, std::string* reason, const void* progress_owner)
{
    m_last_error.clear();
    if (reason != nullptr)
        reason->clear();
    if (path.empty())
        return 0;
    int result = 0;
    const char* vamas_message = nullptr;
    // A failure without a message of its own: the one of the pass that read
    // further (the other pass used the wrong line delimiter).
    std::string stream_failure;
    int stream_failure_line = -1;
    // A file that opened but in which no pass found the format identifier
    // line is not a VAMAS file at all.
    bool opened = false;
    bool identified = false;

    // Within confined folders, the file checked is the file read.
    const qx::CConfinedRead source(path);
    for (const char delimiter : {'\n', '\r'}) {
        ResetForRead();
        std::ifstream stream(source.Path(), std::ios::in | std::ios::binary);
        if (!stream.is_open())
            continue;
        opened = true;
        m_path = path;
        CVamasTextReader in(stream, delimiter);
        std::string failure;
        try {
            FindHeaderLine(in);
            identified = true;
            m_experiment.ReadIdentifiersAndComment(in, this);
            m_experiment.ReadModesAndVariables(in);
            m_experiment.ReadInclusionList(in);
            ReadNumberOfBlocks(in);
            if (!header_only)
                ReadBlocks(in, m_experiment, progress_owner);
            result = 1;
        } catch (const CVamasException& e) {
            vamas_message = e.GetMessage();
            result = e.IsFatal() ? 0 : 1;
        } catch (const CVamasStreamError& e) {
            failure = e.what();
        } catch (const std::bad_alloc&) {
            failure = "not enough memory";
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "unknown error";
        }
        if (!failure.empty() && in.GetLineNumber() > stream_failure_line) {
            stream_failure = failure;
            stream_failure_line = in.GetLineNumber();
        }
        if (result) {
            if (in.GetTrailingTextLine() > 0)
                AddReadWarning(qx::Format("Warning: line %d: the text after the number is ignored: \"%s\"",
                                          in.GetTrailingTextLine(), in.GetTrailingText().c_str()));
            break;
        }
    }
    m_read_failed = result == 0;
    if (vamas_message != nullptr)
        m_last_error = vamas_message;
    else if (!result && opened && !identified)
        m_last_error = path.substr(path.find_last_of("/\\") + 1) +
                       " is not a VAMAS file: it holds no VAMAS format identifier line.";
    else if (!result && !stream_failure.empty())
        m_last_error = "Error reading VAMAS file: " + stream_failure;
    if (reason != nullptr)
        *reason = m_last_error;
    return result;
}

int CVamasFile::FindHeaderLine(CVamasTextReader& in)
{
    static const std::string target = "vamas surface chemical analysis standard data transfer format";
    for (;;) {
        const std::string line = in.ReadLine();
        if (qx::ToLower(line).find(target) != std::string::npos) {
            m_header_line = line;
            return 1;
        }
    }
}

int CVamasFile::ReadNumberOfBlocks(CVamasTextReader& in)
{
    m_number_of_blocks_in_file = in.ReadInt();
    return 1;
}

int CVamasFile::ReadBlocks(CVamasTextReader& in, CVamasExp& header, const void* progress_owner)
{
    const int count = m_number_of_blocks_in_file;
    if (count < 1 || count > kMaxBlocksInFile)
        throw CVamasException(vamas_msg::kIllegalNumberOfBlocks, 1);

    // The array grows block by block; the count only bounds what is reserved.
    m_blocks.clear();
    const long long remaining = in.GetRemainingBytes();
    const long long fit = remaining >= 0 ? remaining / kMinBlockBytes + 1 : count;
    m_blocks.reserve(static_cast<std::size_t>(std::min<long long>(count, fit)));
    // The blocks are made one after another: their memory is backed in one call.
    qx::PopulateLargeBuffer(m_blocks.data(), m_blocks.capacity() * sizeof(CVamasBlock));
    // The values of a large file go to memory in huge pages, taken as the
    // reading goes, rather than page by page from the heap.
    const COrdinateArena arena(ArenaPieceFor(in), [&in] { return ArenaPieceFor(in); });
    bool check_end = true;
    std::unique_ptr<qx::IProgress> progress = CreateBlockProgress(progress_owner, count);
    for (int i = 0; i < count; ++i) {
        if (progress)
            progress->SetPos(i);
        m_blocks.emplace_back();
        CVamasBlock& block = m_blocks.back();
        int end_of_experiment = 0;
        try {
            block.ReadBlock(in, header, i, m_blocks.front(), end_of_experiment);
        } catch (const CVamasStreamError& e) {
            // Data that end inside the values of the last block end only its
            // values: the block keeps what was read, the rest stays 0.
            if (i + 1 < count || block.GetPointsPerOrdinate() <= 0)
                throw;
            AddReadWarning(std::string("Warning: the data of the last block end early (") + e.what() +
                           "); the values not read are 0.");
            check_end = false;
        }
        if (end_of_experiment) {
            check_end = false;
            m_blocks.pop_back();
            m_number_of_blocks_in_file = i;
            m_last_error = qx::Format("End of Experiment reached\nMissing block %d", i);
            // A file without a single block has nothing to open.
            if (i == 0)
                throw CVamasException(vamas_msg::kEndBeforeFirstBlock, 1);
            break;
        }
    }
    progress.reset();
    if (check_end)
        CheckEndOfExperiment(in);

    const CSettings* settings = GetSettings();
    int ssi_variable = -1;
    for (int i = 0; i < header.GetNumberOfExperimentalVariables(); ++i) {
        std::string label;
        e_units units = kUnitsDimensionless;
        if (header.GetExperimentalVariable(i, label, units) && qx::Trim(qx::ToLower(label)) == "senfactorexp") {
            ssi_variable = i;
            break;
        }
    }
    if (ssi_variable >= 0) {
        if (settings != nullptr && settings->m_mfp_reference_energy != 285.0)
            GetReporter().Warn("Warning: SSI quantification correction NOT referenced to C 1s energy.\n"
                               "Please adjust ParameterFile.txt to include: mfp use c 1s");
        for (CVamasBlock& block : m_blocks) {
            if (settings != nullptr && settings->m_ssi_source_label)
                block.SetSsiSourceLabel();
            block.SetMfpExponentFromVariable(ssi_variable);
        }
    }
    for (CVamasBlock& block : m_blocks)
        block.ConvertCountsPerSecondToCounts();

    const double angle = header.GetSigmaSourceAnalyserAngle();
    if (angle != 1e37) {
        header.SetSourceAnalyserAngle(angle);
        SetSourceAnalyserAngle(angle * std::atan(1.0) / 45.0);
    }
    return 1;
}

void CVamasFile::CheckEndOfExperiment(CVamasTextReader& in)
{
    std::string line;
    const int last_line = in.GetLineNumber();
    if (!in.ReadNonBlankLine(line)) {
        AddReadWarning(qx::Format("Warning: \"end of experiment\" is missing after line %d, the end of the %d blocks "
                                  "the file declares; its last value may be cut.",
                                  last_line, m_number_of_blocks_in_file));
    } else if (qx::ToLower(line) != "end of experiment") {
        AddReadWarning(qx::Format("Warning: line %d: \"end of experiment\" expected after the %d blocks the file "
                                  "declares; the rest of the file is not read.",
                                  in.GetLineNumber(), m_number_of_blocks_in_file));
    } else {
        // Only blank lines may follow: more text is a second experiment (two
        // files joined) or other data, which a save would drop.
        const int end_line = in.GetLineNumber();
        bool more = false;
        try {
            more = in.ReadNonBlankLine(line);
        } catch (const CVamasStreamError&) {
            more = true;
        }
        if (more)
            AddReadWarning(qx::Format("Warning: the file goes on after \"end of experiment\" on line %d (another "
                                      "experiment, or other text); the rest of the file is not read.",
                                      end_line));
    }
}

void CVamasFile::AddReadWarning(const std::string& text)
{
    if (!m_read_warning.empty())
        m_read_warning += '\n';
    m_read_warning += text;
}
