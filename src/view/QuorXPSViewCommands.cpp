/*
 * Binds command ids to the view's methods and carries out the commands that go through a file
 * dialog or the file browser. RegisterViewCommands is the entry point: it pulls in the block,
 * image and other command groups and ends with RegisterDisplayCommands. A binding pairs a handler
 * with an optional update handler that greys the item; nearly all capture the view, so they must
 * not outlive it. The tile-format commands share one path: they need a document, get a path from
 * the user, stop quietly when none is given, then read or write the file and show a message if
 * there is something to report.
 */
#include "view/QuorXPSView.h"

#include "app/FPControl.h"
#include "browser/dialogs/FileInfoBrowserDlg.h"
#include "commands/CommandIds.h"
#include "commands/CommandTexts.h"
#include "platform/DesktopServices.h"
#include "platform/Picture.h"
#include "settings/DisplaySettings.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"
#include "view/SelectionSource.h"
#include "view/ViewDocument.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

namespace {
// The file browser's modes for the tile-format files of the page-layout
// folder and of the defaults folder.
constexpr int kPageLayoutBrowserMode = 7;
constexpr int kTffDefaultsBrowserMode = 14;

// Scan modes by their index in the vocabulary: REGULAR, IRREGULAR, MAPPING.
constexpr int kScanModeMappingIndex = 2;

}  // namespace

// Suggests a name for the save dialog from the document's path. "C:\data\run.vms" becomes
// "run.tff", without the folder; a name with no dot to cut at, as in "data/run", keeps the whole
// path and gives "data/run.tff".
std::string CQuorXPSView::DefaultTileFormatFileName(const std::string& path)
{
    // Paths from files written elsewhere may separate folders with "\\".
    const std::size_t slash = path.find_last_of("/\\");
    // A path without a folder, or with its only separator at the start, is kept whole, extension
    // included: "run.vms" gives "run.vms.tff".
    if (slash == std::string::npos || slash == 0)
        return path + ".tff";
    const std::string name = path.substr(slash + 1);
    // The search starts at 1 so that the part kept is never empty. Whatever follows the first
    // ".vms" goes too: "run.vms.bak" becomes "run.tff".
    if (const std::size_t vms = name.find(".vms", 1); vms != std::string::npos)
        return name.substr(0, vms) + ".tff";
    // Only the last extension is cut, so "a.b.dat" becomes "a.b.tff"; a name whose one dot comes
    // first, such as ".dat", falls through to the last return.
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        return name.substr(0, dot) + ".tff";
    return path + ".tff";
}

void CQuorXPSView::RegisterCommandTexts()
{
    for (const cmd::CommandText& entry : cmd::CommandTexts())
        qx::SetCommandString(entry.id, entry.text);
}

void CQuorXPSView::RegisterViewCommands()
{
    const auto disabled = [](qx::CCmdUI& ui) { ui.Enable(false); };
    const auto has_active_tile = [this](qx::CCmdUI& ui) { ui.Enable(HasActiveTile()); };

    // Commands the browser answers for itself: greyed while this view is active.
    for (int id : {cmd::kSaveSeparate, cmd::kTimeToMassSelection, cmd::kSaveTabAscii, cmd::kDeleteBlocks})
        AddUpdate(id, disabled);

    RegisterBlockCommands();
    RegisterToFCommands();
    RegisterToFMassCommands();
    RegisterImageCommands();

    // Printing.
    AddCommand(cmd::kPrint, [this] { PrintView(false); });
    AddCommand(cmd::kPrintDirect, [this] { PrintView(false); });
    AddCommand(cmd::kPrintPreview, [this] { PrintView(true); });
    // Code run by the printer dialog may change the floating-point control state, so the
    // application's own is put back as soon as the dialog closes.
    AddCommand(cmd::kPrintSetup, [] {
        qx::Desktop().PrintSetup();
        RestoreAppFPControl();
    });

    // Pictures and the clipboard.
    AddCommand(cmd::kSavePicture, [this] { SavePicture(); });
    AddCommand(cmd::kCopyActiveTilePicture, [this] { CopyActiveTileMetafile(); });
    AddCommand(cmd::kCopyAllPages, [this] { CopyAllPagesMetafile(true); });
    AddCommand(cmd::kCopyAllPagesNoFill, [this] { CopyAllPagesMetafile(false); });
    // The flag is raised only for the duration of the copy. A standard exception from the copy is
    // swallowed here so that the flag is still lowered afterwards; without settings the copy runs
    // all the same, just without the flag.
    AddCommand(cmd::kCopyPageOfTiles, [this] {
        CDisplaySettings* settings = GetDisplaySettings();
        if (settings)
            settings->m_bitmap_copy_in_progress = true;
        try {
            CopyPageBitmap(false);
        } catch (const std::exception&) {
        }
        if (settings)
            settings->m_bitmap_copy_in_progress = false;
    });
    AddCommand(cmd::kEditCopy, [this] { EditCopy(); });
    AddCommand(cmd::kCopyBitmap, [this] { CopyBitmap(); });

    // Tile list editing.
    AddCommand(cmd::kAddTile, [this] { AddTile(); }, has_active_tile);
    AddCommand(cmd::kSplitTile, [this] { OnSplitTile(); });
    AddCommand(cmd::kDeleteTile, [this] { DeleteActiveTile(true); }, has_active_tile);
    AddCommand(cmd::kInsertTile, [this] { InsertTile(); }, [this](qx::CCmdUI& ui) {
        if (HasActiveTile())
            ui.Enable(CanInsertTile());
    });
    // Enabled only for a tile whose parent index names an existing tile: with four tiles, 0 to 3
    // pass, while -1 or 4 greys the item.
    AddCommand(cmd::kAdjustTile, [this] { AdjustInsetTile(); }, [this](qx::CCmdUI& ui) {
        const CTileDisplay* tile = GetActiveTile();
        ui.Enable(tile && tile->m_parent_tile_index >= 0 && tile->m_parent_tile_index < GetTileCount());
    });
    // Greyed only when the mode is known to be kModeMAPSV; if the mode cannot be read, the command
    // stays enabled.
    AddCommand(cmd::kDisplaySwitch, [this] { RunDisplaySwitch(false); }, [this](qx::CCmdUI& ui) {
        int mode = 0;
        ui.Enable(!(GetExperimentMode(mode) && mode == kModeMAPSV));
    });
    AddCommand(cmd::kCycleFile, [this] { CycleFileIndexAndSelect(); }, [this](qx::CCmdUI& ui) {
        ui.Enable(m_view_document && m_view_document->HasSecondVamasFile());
    });

    // Layout commands and saved tile lists.
    AddCommand(cmd::kDisplayOnePerTile, [this] { DisplayOnePerTile(true, false, false); });
    AddCommand(cmd::kInsertOnePerTile, [this] { DisplayOnePerTile(false, false, false); });
    AddCommand(cmd::kOrderByEnergy, [this] { DisplayOnePerTile(true, true, false); });
    AddCommand(cmd::kDisplayManyPerTile, [this] { DisplayManyPerTile(true, false); });
    AddCommand(cmd::kInsertManyPerTile, [this] { DisplayManyPerTile(false, false); });
    AddCommand(cmd::kTileByRow, [this] { DisplayTileByRow(); });
    AddCommand(cmd::kOverlayByColumn, [this] { OverlayByColumn(); });
    AddCommand(cmd::kAddTilesByRow, [this] { AddTilesByRow(); });
    AddCommand(cmd::kSaveTileFormat, [this] { SaveTileList(kUserSlot); });
    const auto user_slot = [this](qx::CCmdUI& ui) { ui.Enable(HasSavedTileList(0)); };
    AddCommand(cmd::kRestoreTileFormat, [this] { RestoreTileList(kUserSlot, -1); }, user_slot);
    // The handler tests the slot again, so a command that arrives without an update beforehand
    // does nothing when the slot is empty.
    AddCommand(cmd::kRestoreLastUsed, [this] {
        if (HasSavedTileList(kLastUsedSlot))
            RestoreTileDisplayMemory(kLastUsedSlot);
    }, [this](qx::CCmdUI& ui) { ui.Enable(HasSavedTileList(kLastUsedSlot)); });
    AddCommand(cmd::kDisplayUsingTff, [this] {
        if (!m_browser)
            return;
        const std::vector<int> blocks = m_browser->GetSelectedBlocks();
        if (blocks.empty())
            return;
        DisplaySelectionUsingSavedFormat(0, blocks);
    }, user_slot);
    // Asks for the blocks in the order they were selected, unlike kDisplayUsingTff above, so the
    // order of the user's picks reaches ApplySavedFormatToSelection.
    AddCommand(cmd::kApplyTffToSelection, [this] {
        if (!m_browser)
            return;
        const std::vector<int> blocks = m_browser->GetSelectedBlocksInSelectionOrder();
        if (!blocks.empty())
            ApplySavedFormatToSelection(1, blocks);
    });
    AddCommand(cmd::kApplyPageFormats, [this] { ApplyPageFormatToScrolledList(); });

    // Tile display settings.
    AddCommand(cmd::kApplyDisplayToAll, [this] { OnApplyTileDisplayToAll(); });
    AddCommand(cmd::kToggleYAxis, [this] { OnToggleYAxis(); });

    // Fitting and propagation.
    AddCommand(cmd::kFitActiveBlock, [this] { FitActiveBlockComponents(); });
    AddCommand(cmd::kPropagateToSelection, [this] { PropagateToSelection(); });
    AddCommand(cmd::kPropagateAndMatch, [this] { PropagateAndMatch(); });

    // Pasting.
    AddCommand(cmd::kPaste, [this] { PasteVamasFromClipboard(nullptr); });
    AddCommand(cmd::kPasteIsoFile, [this] { PasteVamasFileFromClipboard(); });

    AddCommand(cmd::kSaveAsciiFromTiles, [this] { OnSaveAsciiFromTiles(); });

    // Tile-format files.
    AddCommand(cmd::kSaveTffFile, [this] { OnSaveTileFormatFile(); });
    AddCommand(cmd::kLoadTffFile, [this] { OnLoadTileFormatFile(); });
    AddCommand(cmd::kLoadPageLayout, [this] { OnLoadPageLayoutFile(); });
    AddCommand(cmd::kLoadTffFromDefaults, [this] { OnLoadTffFromDefaults(); });
    RegisterDisplayCommands();
}

// Each up and down pair shares one method and differs only in the sign of the step, so a change to
// StepSlices or StepOrdinateIndex affects both directions.
void CQuorXPSView::RegisterDisplayCommands()
{
    AddCommand(cmd::kToggleNormalise, [this] { ToggleNormalise(); });
    AddCommand(cmd::kStepSliceUp, [this] { StepSlices(1); });
    AddCommand(cmd::kStepSliceDown, [this] { StepSlices(-1); });
    AddCommand(cmd::kResetSlices, [this] { ResetSlices(); });
    AddCommand(cmd::kLastSlices, [this] { LastSlices(); });
    AddCommand(cmd::kStepOrdinateUp, [this] { StepOrdinateIndex(1); });
    AddCommand(cmd::kStepOrdinateDown, [this] { StepOrdinateIndex(-1); });
    AddCommand(cmd::kResetOrdinateIndex, [this] { ResetOrdinateIndex(); });
    AddCommand(cmd::kLastOrdinateIndex, [this] { LastOrdinateIndex(); });
}

// A cancelled dialog and an empty path both end the command quietly, and success is not announced
// either; only a failed write brings up a message.
void CQuorXPSView::OnSaveTileFormatFile()
{
    if (!m_view_document)
        return;
    qx::FileDialogSpec spec;
    spec.title = "Save Tile Format File";
    spec.filter = "Tile Format Files (*.tff)|*.tff|All Files (*.*)|*.*||";
    spec.default_name = DefaultTileFormatFileName(m_view_document->GetPathName());
    spec.default_ext = "tff";
    const std::optional<std::string> path = qx::Desktop().ChooseSaveFile(spec);
    if (!path || path->empty())
        return;
    if (!WriteTileFormatFile(*path))
        qx::Desktop().Message("Could not write the tile format file\n" + *path, qx::MsgButtons::Ok, qx::MsgIcon::Error);
}

namespace {
// The filter is wider than the one for saving: it lists any extension that ends in "ff". The
// dialog can return several paths, but only the first is used; no result, an empty list and an
// empty first path all count as no choice.
std::optional<std::string> ChooseTffFile(const std::string& title)
{
    qx::FileDialogSpec spec;
    spec.title = title;
    spec.filter = "Tile Format Files (*.*ff)|*.*ff|All Files (*.*)|*.*||";
    const std::optional<std::vector<std::string>> paths = qx::Desktop().ChooseOpenFiles(spec);
    if (!paths || paths->empty() || paths->front().empty())
        return std::nullopt;
    return paths->front();
}

// What the read reported (a file it could not open or refused, damaged
// sections); the commands add nothing of their own.
void ShowReadMessages(bool ok, const std::vector<std::string>& messages)
{
    // The separator goes in front of each message but the first, so "a" and "b" become "a\nb" with
    // no line break left over at the end.
    std::string text;
    for (const std::string& m : messages)
        text += (text.empty() ? "" : "\n") + m;
    // With no messages there is no box, so a read with nothing to tell stays silent. A read that
    // succeeded but left remarks shows them as information, a failed one as an error.
    if (!text.empty())
        qx::Desktop().Message(text, qx::MsgButtons::Ok, ok ? qx::MsgIcon::Information : qx::MsgIcon::Error);
}
}  // namespace

void CQuorXPSView::OnLoadTileFormatFile()
{
    if (!m_view_document)
        return;
    const std::optional<std::string> path = ChooseTffFile("Load Tile Format File");
    if (!path)
        return;
    std::vector<std::string> messages;
    const bool ok = ReadTileFormatFile(*path, true, false, false, &messages);
    ShowReadMessages(ok, messages);
}

namespace {
// The tile-format file picked in the file browser in `mode`; nothing when
// the browser ends otherwise or fails.
std::optional<std::string> BrowseTffFile(int mode)
{
    try {
        // The mode is set through a static accessor, not on a dialog object, so it must be in
        // place before the dialog is constructed. It also outlasts the dialog, which is why it is
        // set anew for each call.
        CFileInfoBrowserDlg::FileBrowserMode() = mode;
        CFileInfoBrowserDlg dialog;
        // Only the kApplyLeaveOpenId result counts as a pick; any other way of closing the browser
        // gives nothing, even if a template file was marked.
        if (dialog.DoModal() != CFileInfoBrowserDlg::kApplyLeaveOpenId || dialog.m_template_file.empty())
            return std::nullopt;
        return dialog.m_template_file;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
}  // namespace

void CQuorXPSView::OnLoadPageLayoutFile()
{
    if (!m_view_document)
        return;
    const std::optional<std::string> path = BrowseTffFile(kPageLayoutBrowserMode);
    if (!path)
        return;
    std::vector<std::string> messages;
    const bool ok = LoadPageLayoutFile(*path, &messages);
    ShowReadMessages(ok, messages);
}

// Differs from OnLoadPageLayoutFile only in the browser mode; the chosen file goes through the
// same LoadPageLayoutFile, so a change there affects both commands.
void CQuorXPSView::OnLoadTffFromDefaults()
{
    if (!m_view_document)
        return;
    const std::optional<std::string> path = BrowseTffFile(kTffDefaultsBrowserMode);
    if (!path)
        return;
    std::vector<std::string> messages;
    const bool ok = LoadPageLayoutFile(*path, &messages);
    ShowReadMessages(ok, messages);
}

void CQuorXPSView::OnSaveAsciiFromTiles()
{
    CVamasFile* file = nullptr;
    if (!m_view_document || !GetVamasFile(file))
        return;
    // The binary form is offered only for files in the mapping scan mode; for the others the
    // question is skipped and binary16 stays false.
    bool binary16 = false;
    if (file->GetExperiment().GetScanMode() == kScanModeMappingIndex)
        binary16 = qx::Desktop().Ask("Export as 16-bit binary integers?");
    qx::FileDialogSpec spec;
    spec.title = "Save as CSV or Tab-Spaced Spectra";
    spec.filter = "Text (*.CSV)|*.CSV|Text (*.TXT)|*.TXT|All Files (*.*)|*.*||";
    const std::optional<std::string> path = qx::Desktop().ChooseSaveFile(spec);
    if (!path || path->empty() || !m_browser)
        return;
    // Gathers the blocks of all tiles in tile order, each one once at its first appearance: tiles
    // showing 3, 5 and 5, 1 give 3, 5, 1. Sorting to remove duplicates would lose that order.
    std::vector<int> blocks;
    for (int i = 0; i < GetTileCount(); ++i) {
        std::vector<int> shown;
        GetTileBlockIndices(i, shown);
        for (int index : shown)
            if (std::find(blocks.begin(), blocks.end(), index) == blocks.end())
                blocks.push_back(index);
    }
    static_cast<void>(m_browser->ExportDisplayedTilesTab(*path, binary16, blocks));  // it tells what failed
}
