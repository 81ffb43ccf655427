// Folder trees of dumps, UTF-16 dumps, and the marking of VAMAS files
// written from folders.
#include "app/ApplicationShell.h"
#include "convert/ConvertPaths.h"
#include "formats/lab/LabFolders.h"
#include "formats/lab/LabStream.h"
#include "formats/avantage/VGAvantage.h"
#include "platform/AtomicFileWriter.h"
#include "platform/FolderListing.h"
#include "platform/StringUtil.h"
#include "vamas/ConversionOutputs.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>

namespace {

// Symbolic links to folders are not followed, so every walk ends.
int WalkAvantageTree(CVGAvantage& reader, int mode, const std::string& folder, std::string& working, int variant,
                     int kind)
{
    // The runs that convert or open say the sub-folders past the limit; the
    // counting run, which comes before one of them, does not.
    if (mode != 2) {
        // Sub-folders are walked before the folder's own dumps. Their result is ignored, so a
        // failure in one does not stop the others.
        for (const std::string& sub : reader.SubFolders(folder, CVGAvantage::kMaxFolders))
            WalkAvantageTree(reader, mode, sub, working, variant, kind);
    } else {
        for (const lab::CEntry& sub : lab::Folders(folder, CVGAvantage::kMaxFolders))
            WalkAvantageTree(reader, mode, sub.path, working, variant, kind);
    }
    // One entry is enough to know that the folder has dumps. A folder without them leaves working
    // as its sub-folders set it.
    if (lab::Files(folder, ".avg", false, 1).empty())
        return 1;
    reader.m_block_files.clear();
    // working is shared by the whole walk, so at the end it comes from the last folder that had
    // dumps.
    working = folder;
    const std::string mask = lab::Join(folder, "*.avg");
    switch (mode) {
    // Mode 0 converts: the blocks are counted first, and a folder with none is passed over without
    // a message.
    case 0: {
        if (reader.CountFolderBlocks(working, variant, mask, folder, kind) < 1)
            break;
        // Taken before ConvertFile runs, so that the failure message gets the count as it stood
        // before this conversion.
        const int existing = reader.m_existing_count;
        if (reader.ConvertFile(working, variant, mask, folder, kind) == 0) {
            reader.TellFolderFailure(folder, existing);
            break;
        }
        ++reader.m_created_count;
        // Where the file went when one of its name was kept.
        if (const CConversionOutputs* outputs = CConversionOutputs::Active())
            working = outputs->Actual(working);
        OpenAppVamasDocument(working);
        break;
    }
    // Mode 1 converts nothing. It opens the file named after the folder and lying beside it, if
    // there is one: "/data/run1" gives "/data/run1.vms".
    case 1:
        working += ".vms";
        if (lab::FileExists(working)) {
            ++reader.m_existing_count;
            OpenAppVamasDocument(working);
        }
        break;
    // The counting run writes and opens nothing. m_created_count then tells how many folders have
    // blocks to convert, and m_existing_count how many already have their file.
    default:
        if (reader.CountFolderBlocks(working, variant, mask, folder, kind) > 0)
            ++reader.m_created_count;
        working += ".vms";
        if (lab::FileExists(working))
            ++reader.m_existing_count;
        break;
    }
    return 1;
}

// Descends only through folders that have no dumps of their own; once a folder has some, its
// sub-folders are not visited.
int WalkUtf16Tree(CVGAvantage& reader, const std::string& folder)
{
    if (lab::Files(folder, ".avg", false, 1).empty()) {
        for (const lab::CEntry& sub : lab::Folders(folder, CVGAvantage::kMaxFolders))
            WalkUtf16Tree(reader, sub.path);
        return 1;
    }
    reader.m_block_files.clear();
    const std::vector<lab::CEntry> dumps = lab::Files(folder, ".avg", true, CVGAvantage::kMaxDumps);
    if (dumps.empty())
        return 0;
    // The result of each dump is ignored, so one that cannot be rewritten does not keep the rest
    // from being tried.
    for (const lab::CEntry& dump : dumps)
        reader.ConvertUtf16File(dump.path);
    return 1;
}

}  // namespace

// The result does not tell success, as the walk returns 1 in every case. The outcome is in the
// reader's counters and in working.
int CVGAvantage::ConvertFolderTree(int mode, const std::string& folder, std::string& working, int variant, int kind)
{
    return WalkAvantageTree(*this, mode, folder, working, variant, kind);
}

int CVGAvantage::ConvertUtf16Tree(const std::string& folder)
{
    return WalkUtf16Tree(*this, folder);
}

// Rewrites the dump under its own path. The bytes are read completely before the writer is opened
// on that path.
int CVGAvantage::ConvertUtf16File(const std::string& path)
{
    if (path.empty())
        return 0;
    std::string bytes;
    // Two bytes or fewer leave no text after the two-byte mark, so such a file counts as failed.
    if (!CLabStream::ReadFileBytes(path, bytes) || bytes.size() <= 2)
        return 0;
    // Only text with its mark FF FE is UTF-16; anything else (8-bit dumps
    // among them) is left as it is.
    if (!CLabStream::IsUtf16(bytes))
        return 1;
    qx::CAtomicFileWriter writer(path);
    if (!writer.Open())
        return 0;
    writer.Write(CLabStream::DecodeUtf16(bytes));
    return writer.Commit() ? 1 : 0;
}

// Opens the VAMAS files of a folder, or with flag 0 those of its direct sub-folders, and marks
// their blocks with the folder they came from. The marks go into the open documents; nothing is
// saved here.
int CVGAvantage::ConvertVamasFolder(const std::string& path, int flag)
{
    std::string mask, folder;
    if (!qx::GetFolderSearchMask(path, mask, folder) || folder.empty())
        return 0;
    m_folder_names.clear();
    std::vector<std::string> places;
    if (flag != 0) {
        m_folder_names.push_back(folder);
        places.push_back(folder);
    } else {
        // m_folder_names gets the bare names, while places keeps the paths that are needed for
        // listing.
        for (const lab::CEntry& sub : lab::Folders(folder, kMaxDumps)) {
            m_folder_names.push_back(sub.name);
            places.push_back(sub.path);
        }
    }
    if (m_folder_names.empty())
        return 0;
    m_block_files.clear();
    constexpr std::size_t kMaxFiles = 4000;
    // Every VAMAS file of the place, hidden ones too.
    for (const std::string& place : places) {
        std::vector<std::string> names;
        for (const qx::CFolderEntry& entry : qx::ListFolder(place))
            if (!entry.directory && qx::EndsWithNoCase(entry.name, ".vms"))
                names.push_back(entry.name);
        // The order is by character code within one place, so "B.vms" comes before "a.vms". Places
        // stay in their listed order.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            // The limit holds for all places together: once it is reached, later places are still
            // listed but add nothing.
            if (m_block_files.size() >= kMaxFiles)
                break;
            m_block_files.push_back(lab::Join(place, name));
        }
    }
    IApplicationShell* shell = GetAppShell();
    for (const std::string& file : m_block_files) {
        // A file that does not open is skipped. Without a shell none is opened, and the result is
        // still 1.
        if (shell == nullptr || OpenAppVamasDocument(file) == nullptr)
            continue;
        CVamasFile* vamas = shell->FindOpenVamasFile(file);
        const std::string holder = qx::FolderPart(file);
        if (vamas == nullptr || holder.empty())
            continue;
        for (int b = 0; b < vamas->GetNumberOfBlocks(); ++b) {
            CVamasBlock* block = vamas->GetBlock(b);
            std::string species, transition;
            block->GetSpeciesLabel(species);
            block->GetTransitionLabel(transition);
            // The blank between the two labels has to be trimmed away before the test: two empty
            // labels give " " and then "", which makes the block a "survey".
            if (qx::TrimLeft(species + " " + transition).empty()) {
                block->SetSpeciesLabel("survey");
                block->SetTransitionLabel(std::string());
            }
            block->InsertCommentLine(holder);
            // Case and surrounding blanks are ignored, so " Not specified " is replaced by the
            // folder as well.
            if (qx::ToUpper(qx::Trim(block->GetSampleIdentifier())) == "NOT SPECIFIED")
                block->SetSampleIdentifier(holder);
        }
    }
    return 1;
}
