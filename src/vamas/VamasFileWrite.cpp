// Writing a VAMAS file object.
#include "vamas/VamasFile.h"

#include "platform/UserMessages.h"

#include "vamas/VamasBlock.h"
#include "vamas/VamasException.h"
#include "vamas/VamasSave.h"
#include "vamas/VamasTextStream.h"

namespace {

constexpr const char* kHeaderLine = "VAMAS Surface Chemical Analysis Standard Data Transfer Format 1988 May 4";

}  // namespace

// Both the return value and m_last_error describe the outcome, and m_last_error is cleared first
// so that an old error cannot pass for this one. An empty path returns a default result and writes
// nothing.
qx::CFileResult CVamasFile::Write(const std::string& path, const void* progress_owner)
{
    m_last_error.clear();
    if (path.empty())
        return {};
    // What a failed read left is not the file: saving it would lose the rest.
    if (m_read_failed) {
        m_last_error = "Error writing VAMAS file: the file was not read completely and is not saved.";
        return qx::CFileResult::Failed(qx::FileResultKind::kNotReadWhole, m_last_error);
    }
    // WriteText runs inside the save, so an exception from a block or from the count check comes
    // back here as a failure in the result.
    const CVamasSaveResult result = SaveVamasText(path, [this, progress_owner](std::ostream& stream) { WriteText(stream, progress_owner); });
    // The exception's message, or the system's reason for a file that could
    // not be made or filled; a read-only target has no reason beyond that.
    if (result.failure != EVamasSaveFailure::kReadOnly)
        m_last_error = result.message;
    return VamasSaveFileResult(result, path);
}

// The order of these calls is the layout of the file. The block count goes out before the blocks,
// so a bad count throws with the experiment's text already streamed, and the save then discards
// it. The int results are ignored; failures travel as exceptions.
void CVamasFile::WriteText(std::ostream& stream, const void* progress_owner)
{
    CVamasTextWriter out(stream);
    WriteHeaderLine(out);
    m_experiment.WriteIdentifiersAndComment(out, this);
    m_experiment.WriteModesAndVariables(out, 0, 0);
    m_experiment.WriteInclusionList(out);
    WriteNumberOfBlocks(out);
    WriteBlocks(out, m_experiment, progress_owner);
    WriteEndOfExperiment(out);
}

int CVamasFile::WriteHeaderLine(CVamasTextWriter& out)
{
    out.WriteLine(kHeaderLine);
    return 1;
}

int CVamasFile::WriteNumberOfBlocks(CVamasTextWriter& out) const
{
    return WriteBlockCount(out, GetNumberOfBlocks());
}

int CVamasFile::WriteBlockCount(CVamasTextWriter& out, int count)
{
    // The count must lie in 1 to 99999, so a file without blocks cannot be written.
    if (count < 1 || count > 99999)
        throw CVamasException(vamas_msg::kIllegalNumberOfBlocks, 1);
    out.WriteInt(count);
    return 1;
}

int CVamasFile::WriteBlocks(CVamasTextWriter& out, const CVamasExp& header, const void* progress_owner)
{
    const std::unique_ptr<qx::IProgress> progress = CreateBlockProgress(progress_owner, GetNumberOfBlocks());
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        // The position is set before its block is written: three blocks show 0, 1 and 2. There may
        // be no progress object.
        if (progress)
            progress->SetPos(static_cast<int>(i));
        m_blocks[i].WriteBlock(out, header);
    }
    return 1;
}

int CVamasFile::WriteEndOfExperiment(CVamasTextWriter& out)
{
    out.WriteLine("end of experiment");
    return 1;
}
