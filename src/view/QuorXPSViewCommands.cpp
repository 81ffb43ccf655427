#include "view/QuorXPSView.h"

#include "app/QuorXPSApp.h"
#include "browser/dialogs/FileInfoBrowserDlg.h"
#include "platform/DesktopServices.h"
#include "platform/Picture.h"
#include "settings/DisplaySettings.h"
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
    {QuorXPSViewCmd::kSaveAll, "Save ALL Modified VAMAS Files\nSave ALL"},
    {QuorXPSViewCmd::kSaveSeparate, "Save to individual VAMAS files\nSave in separate files"},
    {QuorXPSViewCmd::kPrintFootnote, "Edit Print Footnote\nChange Footnote"},
    {QuorXPSViewCmd::kVerticalText,
     "Compensate for Vertical Text differences in Printing and EMF\nVertical Text Compensation"},
    {QuorXPSViewCmd::kPrintSetup, "Change the printer and printing options\nPrint Setup"},
    {QuorXPSViewCmd::kPrint, "Print the active document\nPrint"},
    {QuorXPSViewCmd::kPrintPreview, "Display full page\nPrint Preview"},
    {QuorXPSViewCmd::kSavePicture, "Save Enhanced Meta File\nSave Picture"},
    {QuorXPSViewCmd::kCopyActiveTilePicture, "Copy Enhanced MetaFile to Clipboard ... Ctrl+I\nCopy EMF"},
    {QuorXPSViewCmd::kCopyAllPages, "Copy scrolled list to clipboard ... Ctrl+E\nEMF Scrolled list"},
    {QuorXPSViewCmd::kCopyAllPagesNoFill, "Copy scrolled list No Fill to clipboard ... Ctrl+E\nEMF Scrolled list No Fill"},
    {QuorXPSViewCmd::kCopyPageOfTiles, "Copy Page of Tiles to Clipboard\nCopy Page of Tiles"},
    {QuorXPSViewCmd::kEditCopy, "Copy to Clipboard\nCopy"},
    {QuorXPSViewCmd::kCopyBitmap, "Copy to Clipboard\nCopy"},
    {QuorXPSViewCmd::kInsertTile, "Insert Display Tile\nInsert Tile"},
    {QuorXPSViewCmd::kDeleteTile, "Delete Display Tile\nDelete Tile"},
    {QuorXPSViewCmd::kAddTile, "Add a new tile to the display list\nAdd a new tile"},
    {QuorXPSViewCmd::kAdjustTile, "Adjust Tile Position\nAdust Tile"},
    {QuorXPSViewCmd::kSplitTile, "Spilt into multiple tiles\nSplit"},
    {QuorXPSViewCmd::kDisplaySwitch, "Tile Display Setting Switch\nDisplay Switch"},
    {QuorXPSViewCmd::kSaveTffFile, "Save Tile Format to File\nSave to File"},
    {QuorXPSViewCmd::kLoadTffFile, "Load Tile Format from File\nLoad from File"},
    {QuorXPSViewCmd::kLoadPageLayout, "Load Page Layout from Tile Format File\nLayout from File"},
    {QuorXPSViewCmd::kDeleteBlocks, "Delete Selected VAMAS Blocks\nDelete VAMAS Blocks"},
    {QuorXPSViewCmd::kSaveTabAscii, "Save Tab Spaced ASCII File\nSave Tab ASCII"},
    {QuorXPSViewCmd::kTimeToMassSelection, "Create Mass Bins from Time Bins for selection\nTime to Mass (Selection)"},
    {QuorXPSViewCmd::kCycleFile, "Cycle through the VAMAS Files belonging to the Document\nCycle File Index (Ctrl+F8)"},
    {QuorXPSViewCmd::kDisplayOnePerTile, "Display one per tile\nDisplay (F1)"},
    {QuorXPSViewCmd::kInsertOnePerTile, "Insert one per tile\nInsert"},
    {QuorXPSViewCmd::kDisplayManyPerTile, "Display many per tile\nOverlay (F2)"},
    {QuorXPSViewCmd::kInsertManyPerTile, "Insert many per tile\nInsert many (Alt+F3)"},
    {QuorXPSViewCmd::kOrderByEnergy, "Dispaly One Per Tile Ordered by Energy\nOrder by Energy"},
    {QuorXPSViewCmd::kTileByRow, "Display each Row per Tile\nTile by Row (Alt+F4)"},
    {QuorXPSViewCmd::kOverlayByColumn, "Overlay Data by Column\nOverlay by Column"},
    {QuorXPSViewCmd::kAddTilesByRow, "Add Tiles by Row to List\nAdd Tiles"},
    {QuorXPSViewCmd::kSaveTileFormat, "Save tile-list display format\nSave Tile Format"},
    {QuorXPSViewCmd::kRestoreTileFormat, "Restore saved tile list display format\nRestore Format"},
    {QuorXPSViewCmd::kRestoreLastUsed, "Restore Last Used Tile Display\nUndo Tile Display"},
    {QuorXPSViewCmd::kDisplayUsingTff, "Display selection using saved tile format\nDisplay using TFF"},
    {QuorXPSViewCmd::kApplyTffToSelection, "Use Saved Tile Format to Display Selected VBs\nDisplay Selectrion"},
    {QuorXPSViewCmd::kApplyPageFormats, "Apply page tile format to display scrolled list\nApply Page Tile Formats"},
    {QuorXPSViewCmd::kPaste, "Insert Clipboard contents\nPaste"},
    {QuorXPSViewCmd::kPasteIsoFile, "Paste ISO (VAMAS) file from clipboard\nPaste ISO file."},
    {QuorXPSViewCmd::kPropagateToSelection, "Propagate to Selected VAMAS blocks\nPropagate to Selection"},
    {QuorXPSViewCmd::kPropagateAndMatch, "Propagate to Matching Species/Transitions\nPropagate and Match"},
    {QuorXPSViewCmd::kApplyDisplayToAll, "Apply Tile Display to All Tiles\nCopy Tile Display to All"},
    {QuorXPSViewCmd::kToggleYAxis, "Display Y Axis On <-> Off\nY Axis On <-> Off"},
    {QuorXPSViewCmd::kSaveAsciiFromTiles, "Save TAB ASCII Data from Display Tiles\nSave ASCII Data"},
    {32787, "Zoom In\nZoom In"},
    {32788, "Zoom Out\nZoom Out (F3)"},
    {32789, "Reset Zoom\nReset (F4)"},
    {32802, "Toggle displayed energy type\nBE <-> KE"},
    {32803, "Toggle displayed intensity type\nCPS <-> Counts"},
    {32804, "Toggle Geometry options\n2D->3D->F.S."},
    {32805, "Toggle Offset Plot\nOffset<->No Offset"},
    {32806, "Toggle Regions display option\nRegions On<->Off"},
    {32807, "Toggle Components display option\nComponents On<->Off"},
    {32808, "Toggle Residual display option\nResidual On<->Off"},
    {32809, "Toggle Background display option\nBackground On<->Off"},
    {32810, "Toggle Background Subtracted display option\nBG subtract On<->Off"},
    {32817, "Step Energy Range to Left\nStep Left"},
    {32815, "Step Energy Range to Right\nStep Right"},
    {32818, "Auto-scale Ordinate Range\nRescale Y Axis Ctrl+F2"},
    {32822, "Expand Y Scale\nIncrease Y Scale"},
    {32833, "Reduce Y Scale\nDecrease Y Scale"},
    {32823, "Expand Energy Display Interval\nExpand Display Scale"},
    {32877, "Toggle Zoom to Zero\nZero Baseline On <-> Off"},
    {32878, "Toggle Log Scale\nLog On<->Off"},
    {32879, "Step Left without Rescaling Y Axis\nStep Left"},
    {32880, "Step Right without Rescaling Y Axis\nStep Right"},
    {32881, "Expand Interval without Rescaling Y Axis\nExpand Interval"},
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
    using namespace QuorXPSViewCmd;
    const auto disabled = [](qx::CCmdUI& ui) { ui.Enable(false); };
    const auto has_active_tile = [this](qx::CCmdUI& ui) { ui.Enable(HasActiveTile()); };

    // Commands the browser answers for itself: greyed while this view is active.
    for (int id : {kSaveSeparate, kTimeToMassSelection, kSaveTabAscii, kDeleteBlocks})
        AddUpdate(id, disabled);

    RegisterBlockCommands();
    RegisterToFCommands();
    RegisterToFMassCommands();
    RegisterImageCommands();

    // Printing.
    AddCommand(kPrint, [this] { PrintView(false); });
    AddCommand(kPrintDirect, [this] { PrintView(false); });
    AddCommand(kPrintPreview, [this] { PrintView(true); });
    AddCommand(kPrintSetup, [] {
        qx::Desktop().PrintSetup();
        CQuorXPSApp::RestoreFPControl();
    });

    // Pictures and the clipboard.
    AddCommand(kSavePicture, [this] { SavePicture(); });
    AddCommand(kCopyActiveTilePicture, [this] { CopyActiveTileMetafile(); });
    AddCommand(kCopyAllPages, [this] { CopyAllPagesMetafile(true); });
    AddCommand(kCopyAllPagesNoFill, [this] { CopyAllPagesMetafile(false); });
    AddCommand(kCopyPageOfTiles, [this] {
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
    AddCommand(kEditCopy, [this] { EditCopy(); });
    AddCommand(kCopyBitmap, [this] { CopyBitmap(); });

    // Tile list editing.
    AddCommand(kAddTile, [this] { AddTile(); }, has_active_tile);
    AddCommand(kSplitTile, [this] { OnSplitTile(); });
    AddCommand(kDeleteTile, [this] { DeleteActiveTile(true); }, has_active_tile);
    AddCommand(kInsertTile, [this] { InsertTile(); }, [this](qx::CCmdUI& ui) {
        if (HasActiveTile())
            ui.Enable(CanInsertTile());
    });
    AddCommand(kAdjustTile, [this] { AdjustInsetTile(); }, [this](qx::CCmdUI& ui) {
        const CTileDisplay* tile = GetActiveTile();
        ui.Enable(tile && tile->m_parent_tile_index >= 0 && tile->m_parent_tile_index < GetTileCount());
    });
    AddCommand(kDisplaySwitch, [this] { RunDisplaySwitch(false); }, [this](qx::CCmdUI& ui) {
        int mode = 0;
        ui.Enable(!(GetExperimentMode(mode) && mode == kModeMAPSV));
    });
    AddCommand(kCycleFile, [this] { CycleFileIndexAndSelect(); }, [this](qx::CCmdUI& ui) {
        ui.Enable(m_view_document && m_view_document->HasSecondVamasFile());
    });

    // Layout commands and saved tile lists.
    AddCommand(kDisplayOnePerTile, [this] { DisplayOnePerTile(true, false, false); });
    AddCommand(kInsertOnePerTile, [this] { DisplayOnePerTile(false, false, false); });
    AddCommand(kOrderByEnergy, [this] { DisplayOnePerTile(true, true, false); });
    AddCommand(kDisplayManyPerTile, [this] { DisplayManyPerTile(true, false); });
    AddCommand(kInsertManyPerTile, [this] { DisplayManyPerTile(false, false); });
    AddCommand(kTileByRow, [this] { DisplayTileByRow(); });
    AddCommand(kOverlayByColumn, [this] { OverlayByColumn(); });
    AddCommand(kAddTilesByRow, [this] { AddTilesByRow(); });
    AddCommand(kSaveTileFormat, [this] { SaveTileList(kUserSlot); });
    const auto user_slot = [this](qx::CCmdUI& ui) { ui.Enable(HasSavedTileList(0)); };
    AddCommand(kRestoreTileFormat, [this] { RestoreTileList(kUserSlot, -1); }, user_slot);
    AddCommand(kRestoreLastUsed, [this] {
        if (HasSavedTileList(kLastUsedSlot))
            RestoreTileDisplayMemory(kLastUsedSlot);
    }, [this](qx::CCmdUI& ui) { ui.Enable(HasSavedTileList(kLastUsedSlot)); });
    AddCommand(kDisplayUsingTff, [this] {
        if (!m_browser)
            return;
        const std::vector<int> blocks = m_browser->GetSelectedBlocks();
        if (blocks.empty())
            return;
        DisplaySelectionUsingSavedFormat(0, blocks);
    }, user_slot);
    AddCommand(kApplyTffToSelection, [this] {
        if (!m_browser)
            return;
        const std::vector<int> blocks = m_browser->GetSelectedBlocksInSelectionOrder();
        if (!blocks.empty())
            ApplySavedFormatToSelection(1, blocks);
    });
    AddCommand(kApplyPageFormats, [this] { ApplyPageFormatToScrolledList(); });

    // Tile display settings.
    AddCommand(kApplyDisplayToAll, [this] { OnApplyTileDisplayToAll(); });
    AddCommand(kToggleYAxis, [this] { OnToggleYAxis(); });

    // Fitting and propagation.
    AddCommand(kFitActiveBlock, [this] { FitActiveBlockComponents(); });
    AddCommand(kPropagateToSelection, [this] { PropagateToSelection(); });
    AddCommand(kPropagateAndMatch, [this] { PropagateAndMatch(); });

    // Pasting.
    AddCommand(kPaste, [this] { PasteVamasFromClipboard(nullptr); });
    AddCommand(kPasteIsoFile, [this] { PasteVamasFileFromClipboard(); });

    AddCommand(kSaveAsciiFromTiles, [this] { OnSaveAsciiFromTiles(); });

    // Tile-format files.
    AddCommand(kSaveTffFile, [this] { OnSaveTileFormatFile(); });
    AddCommand(kLoadTffFile, [this] { OnLoadTileFormatFile(); });
    AddCommand(kLoadPageLayout, [this] { OnLoadPageLayoutFile(); });
    AddCommand(kLoadTffFromDefaults, [this] { OnLoadTffFromDefaults(); });
    RegisterDisplayCommands();
}

void CQuorXPSView::RegisterDisplayCommands()
{
    using namespace QuorXPSViewCmd;
    AddCommand(kToggleNormalise, [this] { ToggleNormalise(); });
    AddCommand(kStepSliceUp, [this] { StepSlices(1); });
    AddCommand(kStepSliceDown, [this] { StepSlices(-1); });
    AddCommand(kResetSlices, [this] { ResetSlices(); });
    AddCommand(kLastSlices, [this] { LastSlices(); });
    AddCommand(kStepOrdinateUp, [this] { StepOrdinateIndex(1); });
    AddCommand(kStepOrdinateDown, [this] { StepOrdinateIndex(-1); });
    AddCommand(kResetOrdinateIndex, [this] { ResetOrdinateIndex(); });
    AddCommand(kLastOrdinateIndex, [this] { LastOrdinateIndex(); });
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
