/*
 * Owns up to two VAMAS files for one document and takes the main one through opening, saving and
 * closing. Every save path ends in WriteMainFile, which settles pending block data, writes the
 * file, stores the tile layout beside it and clears the modified flag. Opening builds a fresh file
 * and installs it only after a successful read, keeping the reason for a failure or a warning for
 * later. That warning changes how File Save behaves, and the list of blocks noted for saving must
 * never outlast the file they belong to.
 */
#include "shell/QuorXPSDoc.h"

#include "app/AppLibraries.h"
#include "app/ApplicationLinks.h"
#include "app/QuorXPSApp.h"
#include "platform/DesktopReporter.h"
#include "processing/ReadVamasFile.h"
#include "settings/ImportSettings.h"
#include "commands/CommandIds.h"
#include "shell/QuorXPSShell.h"
#include "platform/DesktopServices.h"
#include "platform/FileDialogFolder.h"
#include "platform/StringUtil.h"
#include "platform/View.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kWriteError = "Error writing File: File not saved!\nFile could be read-only?";

std::string Lower(std::string text)
{
    // The character is taken as unsigned because tolower is undefined for negative values other
    // than EOF, which bytes above 127 can give with a signed char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Stripped at both ends and lower-cased: how a path is compared with the scratch file.
std::string Normalised(const std::string& path)
{
    return Lower(qx::Trim(path));
}

}  // namespace

CQuorXPSDoc::CQuorXPSDoc()
{
    // The three save commands are enabled only while there is a main file, even if the second file
    // is the one on show.
    AddCommand(cmd::kSaveVamasFile, [this] { OnSaveVamasFile(); },
               [this](qx::CCmdUI& ui) { ui.Enable(m_main_file != nullptr); });
    AddCommand(cmd::kFileSave, [this] { OnFileSave(); }, [this](qx::CCmdUI& ui) { ui.Enable(m_main_file != nullptr); });
    AddCommand(cmd::kFileSaveAs, [this] { OnFileSaveAs(); },
               [this](qx::CCmdUI& ui) { ui.Enable(m_main_file != nullptr); });
}

// True means that the caller may go on and drop the document. Cancel returns false, and so does a
// save that fails or is cancelled in its own dialog, so changes are not lost that way.
bool CQuorXPSDoc::SaveModified()
{
    // Save from the question goes through the same steps as File Save.
    if (!IsModified())
        return true;
    const std::string name = GetTitle().empty() ? std::string("Untitled") : GetTitle();
    switch (qx::Desktop().Message("Save changes to " + name + "?", qx::MsgButtons::YesNoCancel, qx::MsgIcon::Question)) {
    case qx::MsgAnswer::Yes:
        return OnFileSave();
    case qx::MsgAnswer::No:
        return true;
    default:
        return false;
    }
}

// Saves under the current path, or asks for a name when there is none. If the file was read with a
// warning, the user must first choose between another name and replacing the original.
bool CQuorXPSDoc::OnFileSave()
{
    if (GetPathName().empty())
        return OnFileSaveAs();
    // The warning counts only for the path it was read from. Once the document has moved to
    // another path, a plain save asks nothing.
    const bool warned = !m_read_warning.empty() && GetPathName() == m_warned_path;
    if (warned) {
        const std::string name = GetTitle().empty() ? GetPathName() : GetTitle();
        const std::string text = name + " was read with a warning:\n\n" + m_read_warning +
                                 "\n\nSaving it under its own name replaces the file with only what was read. "
                                 "Save it under another name instead?\n\n"
                                 "Yes: Save As another file.\nNo: replace " + name + ".\nCancel: save nothing.";
        switch (qx::Desktop().Message(text, qx::MsgButtons::YesNoCancel, qx::MsgIcon::Warning)) {
        case qx::MsgAnswer::Yes:
            return OnFileSaveAs();
        case qx::MsgAnswer::No:
            break;
        default:
            return false;
        }
    }
    const bool saved = OnSaveDocument(GetPathName());
    // Cleared only after the write succeeds, so a failed save asks again the next time.
    if (saved && warned)
        m_read_warning.clear();  // the file now holds what the document holds
    return saved;
}

bool CQuorXPSDoc::OnFileSaveAs()
{
    qx::FileDialogSpec spec;
    spec.title = "Save As";
    spec.filter = "QuorXP Files (*.vms)|*.vms|All Files (*.*)|*.*||";
    spec.default_ext = "vms";
    spec.default_name = GetTitle();
    spec.initial_dir = qx::FolderOfPath(GetPathName());
    const std::optional<std::string> chosen = qx::Desktop().ChooseSaveFile(spec);
    if (!chosen || chosen->empty())
        return false;
    if (!OnSaveDocument(*chosen))
        return false;
    // The new path is adopted only if the file was really written under it. Choosing the scratch
    // file makes OnSaveDocument ask for a name again, and the file may then have gone somewhere
    // else.
    if (m_main_file && m_main_file->GetFileName() == *chosen) {
        SetPathName(*chosen);
        if (CQuorXPSApp* app = GetQuorXPSApp())
            if (auto* shell = dynamic_cast<CQuorXPSShell*>(app->GetShell()))
                shell->AddToRecentFileList(*chosen);
    }
    return true;
}

CQuorXPSDoc::~CQuorXPSDoc() = default;

// Index 1 gives the second file and any other value the main one. Either can be null, for example
// after a failed read.
CVamasFile* CQuorXPSDoc::GetVamasFile() const
{
    switch (m_file_index) {
    case 1:
        return m_second_file.get();
    default:
        return m_main_file.get();
    }
}

// Takes ownership of the file, and null empties the slot.
void CQuorXPSDoc::SetMainVamasFile(CVamasFile* file)
{
    if (file != nullptr)
        file->SetLibraries(GetAppElementLibraries());
    // The list holds plain pointers to blocks of the old file, so it is emptied before reset
    // destroys them.
    m_shown_on_save.clear();
    m_main_file.reset(file);
}

void CQuorXPSDoc::SetSecondVamasFile(CVamasFile* file)
{
    if (file != nullptr)
        file->SetLibraries(GetAppElementLibraries());
    m_second_file.reset(file);
}

// With a second file the index goes 0, 1, 0 and so on. Without one it returns to 0, so the index
// does not stay on an empty slot.
void CQuorXPSDoc::CycleFileIndex()
{
    m_file_index = m_second_file ? (m_file_index + 1) % 2 : 0;
}

void CQuorXPSDoc::InvalidateSpectrumViews()
{
    // Spectrum views are recognised by the tile format interface, so other views of the document
    // are not repainted here.
    for (qx::CView* view : GetViews())
        if (dynamic_cast<ITileFormatView*>(view))
            view->Invalidate(true);
}

std::string CQuorXPSDoc::SideFileName(const std::string& path)
{
    // Only a VAMAS file has a side file: any other name would lead to a file
    // of the user's (run.txt to run) being read or written over as a layout.
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder name. In "/a.b/run" the dot is at 2 and the
    // slash at 4, so there is no extension and the result is empty.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    if (Lower(path.substr(dot)) != ".vms")
        return {};
    // The extension is compared without regard to case, but the rest of the path is kept as given:
    // "/a/Run.VMS" gives "/a/Run.sff".
    return path.substr(0, dot) + ".sff";
}

// Does nothing unless the import settings ask for side files and the path has a name for one. Each
// tile view is then given the same file to read.
void CQuorXPSDoc::ReadSideFile(const std::string& path)
{
    const CImportSettings* settings = GetImportSettings();
    if (!settings || !settings->m_use_sff_files)
        return;
    const std::string name = SideFileName(path);
    if (name.empty())
        return;
    for (qx::CView* view : GetViews())
        if (auto* tiles = dynamic_cast<ITileFormatView*>(view))
            tiles->ReadTileFormatFile(name, 0, 0, 1);
}

void CQuorXPSDoc::WriteSideFile(const std::string& path)
{
    const CImportSettings* settings = GetImportSettings();
    if (!settings || !settings->m_use_sff_files)
        return;
    const std::string name = SideFileName(path);
    if (name.empty())
        return;
    // Every tile view writes to the same name in turn.
    for (qx::CView* view : GetViews())
        if (auto* tiles = dynamic_cast<ITileFormatView*>(view))
            tiles->WriteTileFormatFile(name);
}

bool CQuorXPSDoc::OnOpenDocument(const std::string& path)
{
    // The old file and the pointers into it are dropped before reading starts, so a failed read
    // leaves the document with no main file rather than the previous one.
    m_shown_on_save.clear();
    m_main_file.reset();
    // Kept in a local until the read has succeeded. On failure it is destroyed on return, and
    // m_read_error holds the reason.
    auto file = std::make_unique<CVamasFile>();
    file->SetLibraries(GetAppElementLibraries());
    file->SetReporter(qx::DesktopReporter(), GetAppAngleQuestion());
    const int read = ReadVamasFile(*file, path, &m_read_error, GetAppProgressOwner(), GetAppHelpPath());
    // Cleared whatever the outcome, so a warning from an earlier file cannot apply to this one.
    m_read_warning.clear();
    m_warned_path.clear();
    if (read) {
        // A file can be read and still report a shortfall. Its text and path are kept together
        // because OnFileSave needs both to decide whether to ask.
        if (std::string shortfall = file->GetReadShortfall(); !shortfall.empty()) {
            m_read_warning = std::move(shortfall);
            m_warned_path = path;
        }
        SetPathName(path);
        // The file data line shapes parsed without one of their own read.
        if (CQuorXPSApp* app = GetQuorXPSApp())
            app->SetCurrentFilePath(path);
        const CVamasExp& exp = file->GetExperiment();
        if (exp.GetNumberOfExperimentalVariables() == 0 || exp.GetExperimentMode() == 2)
            file->EnsureExperimentalVariable();
        m_shown_on_save.clear();
        m_main_file = std::move(file);
        // Follows the move into m_main_file, since views that ask for the file before it would
        // find none.
        UpdateAllViews(nullptr);
    }
    // A file that cannot be read still gives a window: the opener shows why.
    return true;
}

// Notes blocks whose data must be settled at the next save. This applies only while the main file
// is on show, because the indices refer to the shown file and only the main file is written.
// Invalid entries are skipped where GetBlock gives null, and a block already noted is not added
// twice.
void CQuorXPSDoc::KeepShownValuesOnSave(const std::vector<int>& blocks)
{
    CVamasFile* file = GetVamasFile();
    if (!file || file != m_main_file.get())
        return;
    for (int index : blocks)
        if (const CVamasBlock* block = file->GetBlock(index))
            if (std::find(m_shown_on_save.begin(), m_shown_on_save.end(), block) == m_shown_on_save.end())
                m_shown_on_save.push_back(block);
}

// Needs a main file, which the callers check. On success the file's path, the side file and the
// modified flag are brought up to date; on failure the user is shown the reason and the document
// stays modified if it was.
bool CQuorXPSDoc::WriteMainFile(const std::string& path)
{
    // The file keeps the result of steps it cannot replay in the data.
    if (!m_shown_on_save.empty()) {
        // Walks the file's own blocks and only compares the noted pointers, so a noted block that
        // has since left the file is never dereferenced.
        for (int i = 0; i < m_main_file->GetNumberOfBlocks(); ++i) {
            CVamasBlock* block = m_main_file->GetBlock(i);
            if (block && std::find(m_shown_on_save.begin(), m_shown_on_save.end(), block) != m_shown_on_save.end())
                block->UpdateOriginalData();
        }
        // Emptied before the write, so trying again after a failed write does not apply the update
        // a second time.
        m_shown_on_save.clear();
    }
    m_main_file->SetReporter(qx::DesktopReporter(), GetAppAngleQuestion());
    if (m_main_file->Write(path, GetAppProgressOwner()).Ok()) {
        m_main_file->SetPath(path);
        WriteSideFile(path);
        SetModifiedFlag(false);
        return true;
    }
    // The writer's reason (a missing folder, a full disk) on a line of its own.
    const std::string& reason = m_main_file->GetLastError();
    qx::Desktop().Message(reason.empty() ? std::string(kWriteError) : std::string(kWriteError) + "\n" + reason,
                          qx::MsgButtons::Ok, qx::MsgIcon::Error);
    return false;
}

// Writes to the given path, except when it is the application's scratch file, in which case the
// user is asked for a real name.
bool CQuorXPSDoc::OnSaveDocument(const std::string& path)
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    const std::string scratch = app ? app->GetTempFilePath() : std::string();
    // Both sides are trimmed and lower-cased, so "/tmp/A.vms " matches "/tmp/a.vms". An empty
    // scratch path is ruled out first, as it would otherwise match an empty path.
    if (!scratch.empty() && Normalised(path) == Normalised(scratch)) {
        OnSaveVamasFile();
        return true;
    }
    if (path.empty() || !m_main_file)
        return false;
    const bool ok = WriteMainFile(path);
    if (ok)
        InvalidateSpectrumViews();
    return ok;
}

// Writes the main file to a chosen name without changing the document's own path name, unlike
// OnFileSaveAs.
void CQuorXPSDoc::OnSaveVamasFile()
{
    qx::FileDialogSpec spec;
    spec.title = "Save VAMAS File";
    spec.filter = "VAMAS Files (*.vms)|*.vms|All Files (*.*)|*.*||";
    spec.default_name = "new.vms";
    spec.default_ext = "vms";
    const std::optional<std::string> chosen = qx::Desktop().ChooseSaveFile(spec);
    // The main file is tested here because WriteMainFile uses it without a check of its own.
    if (!chosen || chosen->empty() || !m_main_file)
        return;
    WriteMainFile(*chosen);
    // Repaints even after a failed write, since the block data may already have been updated by
    // then.
    InvalidateSpectrumViews();
}
