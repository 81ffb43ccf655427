#include "view/QuorXPSView.h"

#include "app/QuorXPSApp.h"
#include "browser/dialogs/FileInfoBrowserDlg.h"
#include "commands/CommandIds.h"
#include "platform/DesktopServices.h"
#include "platform/Picture.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"
#include "view/SelectionSource.h"
#include "view/ViewDocument.h"

#include <algorithm>
#include <exception>
#include <string>

namespace {
// Status-bar prompt and tool tip of every command the view answers or greys.
struct ViewCommandText {
    int id;
    const char* text;
};
constexpr ViewCommandText kViewCommandTexts[] = {
    {cmd::kSaveAll, "Save ALL Modified VAMAS Files\nSave ALL"},
    {cmd::kSaveSeparate, "Save to individual VAMAS files\nSave in separate files"},
    {cmd::kPrintFootnote, "Edit Print Footnote\nChange Footnote"},
    {cmd::kVerticalText,
     "Compensate for Vertical Text differences in Printing and EMF\nVertical Text Compensation"},
    {cmd::kPrintSetup, "Change the printer and printing options\nPrint Setup"},
    {cmd::kPrint, "Print the active document\nPrint"},
    {cmd::kPrintPreview, "Display full page\nPrint Preview"},
    {cmd::kSavePicture, "Save Enhanced Meta File\nSave Picture"},
    {cmd::kCopyActiveTilePicture, "Copy Enhanced MetaFile to Clipboard ... Ctrl+I\nCopy EMF"},
    {cmd::kCopyAllPages, "Copy scrolled list to clipboard ... Ctrl+E\nEMF Scrolled list"},
    {cmd::kCopyAllPagesNoFill, "Copy scrolled list No Fill to clipboard ... Ctrl+E\nEMF Scrolled list No Fill"},
    {cmd::kCopyPageOfTiles, "Copy Page of Tiles to Clipboard\nCopy Page of Tiles"},
    {cmd::kEditCopy, "Copy to Clipboard\nCopy"},
    {cmd::kCopyBitmap, "Copy to Clipboard\nCopy"},
    {cmd::kInsertTile, "Insert Display Tile\nInsert Tile"},
    {cmd::kDeleteTile, "Delete Display Tile\nDelete Tile"},
    {cmd::kAddTile, "Add a new tile to the display list\nAdd a new tile"},
    {cmd::kAdjustTile, "Adjust Tile Position\nAdust Tile"},
    {cmd::kSplitTile, "Spilt into multiple tiles\nSplit"},
    {cmd::kDisplaySwitch, "Tile Display Setting Switch\nDisplay Switch"},
    {cmd::kSaveTffFile, "Save Tile Format to File\nSave to File"},
    {cmd::kLoadTffFile, "Load Tile Format from File\nLoad from File"},
    {cmd::kLoadPageLayout, "Load Page Layout from Tile Format File\nLayout from File"},
    {cmd::kDeleteBlocks, "Delete Selected VAMAS Blocks\nDelete VAMAS Blocks"},
    {cmd::kSaveTabAscii, "Save Tab Spaced ASCII File\nSave Tab ASCII"},
    {cmd::kTimeToMassSelection, "Create Mass Bins from Time Bins for selection\nTime to Mass (Selection)"},
    {cmd::kCycleFile, "Cycle through the VAMAS Files belonging to the Document\nCycle File Index (Ctrl+F8)"},
    {cmd::kDisplayOnePerTile, "Display one per tile\nDisplay (F1)"},
    {cmd::kInsertOnePerTile, "Insert one per tile\nInsert"},
    {cmd::kDisplayManyPerTile, "Display many per tile\nOverlay (F2)"},
    {cmd::kInsertManyPerTile, "Insert many per tile\nInsert many (Alt+F3)"},
    {cmd::kOrderByEnergy, "Dispaly One Per Tile Ordered by Energy\nOrder by Energy"},
    {cmd::kTileByRow, "Display each Row per Tile\nTile by Row (Alt+F4)"},
    {cmd::kOverlayByColumn, "Overlay Data by Column\nOverlay by Column"},
    {cmd::kAddTilesByRow, "Add Tiles by Row to List\nAdd Tiles"},
    {cmd::kSaveTileFormat, "Save tile-list display format\nSave Tile Format"},
    {cmd::kRestoreTileFormat, "Restore saved tile list display format\nRestore Format"},
    {cmd::kRestoreLastUsed, "Restore Last Used Tile Display\nUndo Tile Display"},
    {cmd::kDisplayUsingTff, "Display selection using saved tile format\nDisplay using TFF"},
    {cmd::kApplyTffToSelection, "Use Saved Tile Format to Display Selected VBs\nDisplay Selectrion"},
    {cmd::kApplyPageFormats, "Apply page tile format to display scrolled list\nApply Page Tile Formats"},
    {cmd::kPaste, "Insert Clipboard contents\nPaste"},
    {cmd::kPasteIsoFile, "Paste ISO (VAMAS) file from clipboard\nPaste ISO file."},
    {cmd::kPropagateToSelection, "Propagate to Selected VAMAS blocks\nPropagate to Selection"},
    {cmd::kPropagateAndMatch, "Propagate to Matching Species/Transitions\nPropagate and Match"},
    {cmd::kApplyDisplayToAll, "Apply Tile Display to All Tiles\nCopy Tile Display to All"},
    {cmd::kToggleYAxis, "Display Y Axis On <-> Off\nY Axis On <-> Off"},
    {cmd::kSaveAsciiFromTiles, "Save TAB ASCII Data from Display Tiles\nSave ASCII Data"},
    {cmd::kZoomIn, "Zoom In\nZoom In"},
    {cmd::kZoomOut, "Zoom Out\nZoom Out (F3)"},
    {cmd::kResetZoom, "Reset Zoom\nReset (F4)"},
    {cmd::kToggleEnergyType, "Toggle displayed energy type\nBE <-> KE"},
    {cmd::kToggleIntensityType, "Toggle displayed intensity type\nCPS <-> Counts"},
    {cmd::kToggleGeometry, "Toggle Geometry options\n2D->3D->F.S."},
    {cmd::kToggleOffset, "Toggle Offset Plot\nOffset<->No Offset"},
    {cmd::kToggleRegions, "Toggle Regions display option\nRegions On<->Off"},
    {cmd::kToggleComponents, "Toggle Components display option\nComponents On<->Off"},
    {cmd::kToggleResidual, "Toggle Residual display option\nResidual On<->Off"},
    {cmd::kToggleBackground, "Toggle Background display option\nBackground On<->Off"},
    {cmd::kToggleBgSubtracted, "Toggle Background Subtracted display option\nBG subtract On<->Off"},
    {cmd::kStepLeft, "Step Energy Range to Left\nStep Left"},
    {cmd::kStepRight, "Step Energy Range to Right\nStep Right"},
    {cmd::kAutoscaleOrdinate, "Auto-scale Ordinate Range\nRescale Y Axis Ctrl+F2"},
    {cmd::kExpandOrdinate, "Expand Y Scale\nIncrease Y Scale"},
    {cmd::kReduceOrdinate, "Reduce Y Scale\nDecrease Y Scale"},
    {cmd::kExpandInterval, "Expand Energy Display Interval\nExpand Display Scale"},
    {cmd::kToggleZeroBaseline, "Toggle Zoom to Zero\nZero Baseline On <-> Off"},
    {cmd::kToggleLogScale, "Toggle Log Scale\nLog On<->Off"},
    {cmd::kStepLeftKeepOrdinate, "Step Left without Rescaling Y Axis\nStep Left"},
    {cmd::kStepRightKeepOrdinate, "Step Right without Rescaling Y Axis\nStep Right"},
    {cmd::kExpandIntervalKeepOrdinate, "Expand Interval without Rescaling Y Axis\nExpand Interval"},
};

// The file browser's mode for the tile-format files of the defaults folder.
constexpr int kTffDefaultsBrowserMode = 14;

// Scan modes by their index in the vocabulary: REGULAR, IRREGULAR, MAPPING.
constexpr int kScanModeMappingIndex = 2;

std::string TffNameFor(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return path + ".tff";
    const std::string name = path.substr(slash + 1);
    if (const std::size_t vms = name.find(".vms", 1); vms != std::string::npos)
        return name.substr(0, vms) + ".tff";
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        return name.substr(0, dot) + ".tff";
    return path + ".tff";
}
}  // namespace

std::string CQuorXPSView::DefaultTffName(const std::string& path) { return TffNameFor(path); }

void CQuorXPSView::RegisterCommandTexts()
{
    for (const ViewCommandText& entry : kViewCommandTexts)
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
    AddCommand(cmd::kPrintSetup, [] {
        qx::Desktop().PrintSetup();
        CQuorXPSApp::RestoreFPControl();
    });

    // Pictures and the clipboard.
    AddCommand(cmd::kSavePicture, [this] { SavePicture(); });
    AddCommand(cmd::kCopyActiveTilePicture, [this] { CopyActiveTileMetafile(); });
    AddCommand(cmd::kCopyAllPages, [this] { CopyAllPagesMetafile(true); });
    AddCommand(cmd::kCopyAllPagesNoFill, [this] { CopyAllPagesMetafile(false); });
    AddCommand(cmd::kCopyPageOfTiles, [this] {
        CQuorXPSApp* app = GetQuorXPSApp();
        if (app)
            app->m_bitmap_copy_in_progress = true;
        try {
            CopyPageBitmap(false);
        } catch (const std::exception&) {
        }
        if (app)
            app->m_bitmap_copy_in_progress = false;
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
    AddCommand(cmd::kAdjustTile, [this] { AdjustInsetTile(); }, [this](qx::CCmdUI& ui) {
        const CTileDisplay* tile = GetActiveTile();
        ui.Enable(tile && tile->m_parent_tile_index >= 0 && tile->m_parent_tile_index < GetTileCount());
    });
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

void CQuorXPSView::OnSaveTileFormatFile()
{
    if (!m_view_document)
        return;
    qx::FileDialogSpec spec;
    spec.title = "Save Tile Format File";
    spec.filter = "Tile Format Files (*.tff)|*.tff|All Files (*.*)|*.*||";
    spec.default_name = TffNameFor(m_view_document->GetPathName());
    spec.default_ext = "tff";
    const std::optional<std::string> path = qx::Desktop().ChooseSaveFile(spec);
    if (!path || path->empty())
        return;
    if (!WriteTileFormatFile(*path))
        qx::Desktop().Message("Could not write the tile format file\n" + *path, qx::MsgButtons::Ok, qx::MsgIcon::Error);
}

namespace {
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

void ShowReadMessages(bool ok, const std::string& path, const std::vector<std::string>& messages)
{
    std::string text;
    for (const std::string& m : messages)
        text += (text.empty() ? "" : "\n") + m;
    if (!ok && text.empty())
        text = "Could not read the tile format file\n" + path;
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
    ShowReadMessages(ok, *path, messages);
}

void CQuorXPSView::OnLoadPageLayoutFile()
{
    if (!m_view_document)
        return;
    const std::optional<std::string> path = ChooseTffFile("Select the Page Layout TFF File");
    if (!path)
        return;
    std::vector<std::string> messages;
    const bool ok = LoadPageLayoutFile(*path, &messages);
    ShowReadMessages(ok, *path, messages);
}

void CQuorXPSView::OnLoadTffFromDefaults()
{
    if (!m_view_document)
        return;
    CFileInfoBrowserDlg::FileBrowserMode() = kTffDefaultsBrowserMode;
    CFileInfoBrowserDlg dialog;
    if (dialog.DoModal() != CFileInfoBrowserDlg::kApplyLeaveOpenId || dialog.m_template_file.empty())
        return;
    std::vector<std::string> messages;
    const bool ok = LoadPageLayoutFile(dialog.m_template_file, &messages);
    ShowReadMessages(ok, dialog.m_template_file, messages);
}

void CQuorXPSView::OnSaveAsciiFromTiles()
{
    CVamasFile* file = nullptr;
    if (!m_view_document || !GetVamasFile(file))
        return;
    bool binary16 = false;
    if (file->GetExperiment().GetScanMode() == kScanModeMappingIndex)
        binary16 = qx::Desktop().Ask("Export as 16-bit binary integers?");
    qx::FileDialogSpec spec;
    spec.title = "Save as CSV or Tab-Spaced Spectra";
    spec.filter = "Text (*.CSV)|*.CSV|Text (*.TXT)|*.TXT|All Files (*.*)|*.*||";
    const std::optional<std::string> path = qx::Desktop().ChooseSaveFile(spec);
    if (!path || path->empty() || !m_browser)
        return;
    std::vector<int> blocks;
    for (int i = 0; i < GetTileCount(); ++i) {
        std::vector<int> shown;
        GetTileBlockIndices(i, shown);
        for (int index : shown)
            if (std::find(blocks.begin(), blocks.end(), index) == blocks.end())
                blocks.push_back(index);
    }
    m_browser->ExportDisplayedTilesTab(*path, binary16, blocks);
}
