/*
 * Builds the menu bars and the keyboard table as plain data. FrameMenu gives the short bar,
 * DocumentMenu the full one and ReportMenu the one for a report kind, all put together from
 * MenuItem values by the local helpers. The first two share their conversion rows and the end of
 * their File menu. In a caption, & marks the mnemonic letter and a tab sets off the shortcut text.
 * The keys themselves are listed in AcceleratorTable, so a changed shortcut has to be changed in
 * both places.
 */
#include "shell/MainFrame.h"

#include "commands/CommandIds.h"
#include "platform/Keys.h"
#include "platform/StringUtil.h"

#include <utility>

namespace {

using qx::MenuItem;

MenuItem Cmd(const char* caption, int id)
{
    return MenuItem::Command(caption, id);
}

MenuItem Sep()
{
    return MenuItem::Separator();
}

// "&1 path" ... for the recent files, or the greyed placeholder of an empty list.
std::vector<MenuItem> RecentFileItems(const std::vector<std::string>& recent)
{
    std::vector<MenuItem> items;
    // At most eight files get a row, so the ids run from kFirstRecentFile to kFirstRecentFile + 7,
    // and that range has to stay free for them. The number shown is one more than the id offset:
    // the third file, i = 2, is captioned "&3 path" and sends kFirstRecentFile + 2. Only the
    // number goes through Format; the path is joined on afterwards, so a percent sign in a file
    // name is not read as a format code.
    for (std::size_t i = 0; i < recent.size() && i < 8; ++i)
        items.push_back(Cmd((qx::Format("&%d ", static_cast<int>(i) + 1) + recent[i]).c_str(),
                            cmd::kFirstRecentFile + static_cast<int>(i)));
    // The placeholder has the same id as the first real entry, so the id alone does not say that a
    // file stands behind it. It also means that the result is never empty, so the separators
    // before and after these rows in the File menus never meet.
    if (items.empty())
        items.push_back(Cmd("Recent File", cmd::kFirstRecentFile));
    return items;
}

// Conversion, merging, browsing and batch runs: the same in both File menus.
void AppendConversionItems(std::vector<MenuItem>& items)
{
    // Writing std::pair without template arguments turns each literal into a const char*, so
    // captions of different lengths still give one pair type, which the braced list needs to be
    // looped over. The ids must share one type for the same reason. A row added here shows up in
    // both FrameMenu and DocumentMenu.
    for (auto [caption, id] :
         {std::pair{"&Convert...", cmd::kConvert}, std::pair{"Open and Merge ...", cmd::kOpenAndMerge},
          std::pair{"Open and Merge No Sort ...", cmd::kOpenAndMergeNoSort},
          std::pair{"Convert and Merge ...", cmd::kConvertAndMerge},
          std::pair{"Convert and Merge No Sort ...", cmd::kConvertAndMergeNoSort},
          std::pair{"Browse Files ...", cmd::kBrowseFiles}, std::pair{"Batch Process ...", cmd::kBatchProcess}})
        items.push_back(Cmd(caption, id));
}

// The recent files, Close All Files (the document menu only) and Exit end the File menu.
void AppendFileMenuEnd(std::vector<MenuItem>& items, const std::vector<std::string>& recent, bool close_all)
{
    // No separator is added ahead of the recent files, so the caller's list has to end with one,
    // as it does in both callers. The temporary vector lives until the loop ends, so its items can
    // be moved out.
    for (MenuItem& item : RecentFileItems(recent))
        items.push_back(std::move(item));
    items.push_back(Sep());
    if (close_all)
        items.push_back(Cmd("Close All Files NO SAVE ...", cmd::kCloseAllFiles));
    items.push_back(Cmd("E&xit", cmd::kExit));
}

MenuItem HelpMenu()
{
    return MenuItem::Popup("&Help", {Cmd("&About QuorXPS...", cmd::kAbout), Cmd("&Help", cmd::kHelp)});
}

}  // namespace

// File is put together in four steps: New and Open, the seven conversion rows, the print rows
// between two separators, then the shared ending. With three recent files that makes 2 + 7 + 4 + 3
// + 2 = 18 rows, the last two being a separator and Exit. An empty list still gives 16, because
// the placeholder takes one row.
std::vector<MenuItem> CMainFrame::FrameMenu(const std::vector<std::string>& recent_files)
{
    std::vector<MenuItem> file = {
        Cmd("&New\tCtrl+N", cmd::kFileNew),
        Cmd("&Open...\tCtrl+O", cmd::kFileOpen),
    };
    AppendConversionItems(file);
    // The rows go into a vector first because the elements of a braced list are const and could
    // only be copied in the loop. Filling the vector still copies them once, so MenuItem has to
    // stay copyable.
    for (MenuItem& item : std::vector<MenuItem>{Sep(), Cmd("Print Pre&view", cmd::kPrintPreview),
                                                Cmd("P&rint Setup...", cmd::kPrintSetup), Sep()})
        file.push_back(std::move(item));
    AppendFileMenuEnd(file, recent_files, false);
    return {
        MenuItem::Popup("&File", std::move(file)),
        MenuItem::Popup("&View", {Cmd("&Toolbar", cmd::kMainToolBar), Cmd("&Status Bar", cmd::kStatusBar)}),
        HelpMenu(),
    };
}

// The File menu has 8 opening rows, 7 conversion rows and 16 more for profiles, layouts and
// printing, separators included, which puts 31 rows ahead of the recent files. Three recent files
// then make 37 in all, with a separator, Close All Files and Exit at the end.
std::vector<MenuItem> CMainFrame::DocumentMenu(const std::vector<std::string>& recent_files)
{
    std::vector<MenuItem> file = {
        Cmd("&New\tCtrl+N", cmd::kFileNew),
        Cmd("&Open...\tCtrl+O", cmd::kFileOpen),
        Cmd("&Close", cmd::kFileClose),
        Cmd("&Save\tCtrl+S", cmd::kFileSave),
        Cmd("Save &As...", cmd::kFileSaveAs),
        Cmd("Save VAMAS File ...", cmd::kSaveVamasFile),
        Cmd("Save All ...", cmd::kSaveAll),
        Sep(),
    };
    AppendConversionItems(file);
    // Create Profile follows the conversion rows with no separator, so it is shown as part of
    // their group. The separator at the end of the list is needed because the shared ending starts
    // directly with the recent files. The rows that load and save a tile format file appear again
    // under Options with the same ids, so a change to one pair usually means a change to the
    // other.
    for (MenuItem& item : std::vector<MenuItem>{
        Cmd("Create Profile", cmd::kCreateProfile),
        Sep(),
        Cmd("Load Tile Format File ...", cmd::kLoadTffFile),
        Cmd("Save Tile Format File ...", cmd::kSaveTffFile),
        Cmd("Load Page Layout File ...", cmd::kLoadPageLayout),
        Cmd("Load TFF from Defaults ...", cmd::kLoadTffFromDefaults),
        Cmd("Load Page Layout File for All ...", cmd::kLoadPageLayoutAllWindows),
        Cmd("Save Picture ...", cmd::kSavePicture),
        Sep(),
        Cmd("&Print\tCtrl+P", cmd::kPrint),
        Cmd("Print Pre&view", cmd::kPrintPreview),
        Cmd("P&rint Setup...", cmd::kPrintSetup),
        Cmd("Print All Windows ...", cmd::kPrintAllWindows),
        Cmd("Print Footnote ...", cmd::kPrintFootnote),
        Cmd("Vertical Text ...", cmd::kVerticalText),
        Sep(),
         })
        file.push_back(std::move(item));
    AppendFileMenuEnd(file, recent_files, true);

    // The bar rows of View use the ids under which AddFrameCommands registers its toggles, and for
    // the tool bars these are the bar ids too; another id here would cut the row off from its bar
    // and its check mark. Some Options rows show no shortcut although AcceleratorTable gives them
    // a key: Page Layout F5, Tile Display F6, Processing F8, Annotation F9 and Elements F10. F7
    // sends kQuantify, which is the id of neither quantify row.
    return {
        MenuItem::Popup("&File", std::move(file)),
        MenuItem::Popup("&Edit", {Cmd("&Copy\tCtrl+C", cmd::kEditCopy), Cmd("&Paste\tCtrl+V", cmd::kPaste)}),
        MenuItem::Popup("&View",
                        {
                            Cmd("&Toolbar", cmd::kMainToolBar),
                            Cmd("&Status Bar", cmd::kStatusBar),
                            Cmd("Options Bar", cmd::kOptionsBar),
                            Cmd("SIMS Bar", cmd::kSimsBar),
                            Cmd("Display Shortcut Bar", cmd::kShortcutBar),
                            Cmd("Display Small Shortcut Bar", cmd::kSmallShortcutBar),
                            Cmd("Processing Shortcut Bar", cmd::kProcessingShortcutBar),
                            Cmd("Large Icon Toolbar", cmd::kLargeMainToolBar),
                            Cmd("Large Icon Options Bar", cmd::kLargeOptionsBar),
                            Cmd("Large Icon SIMS Bar", cmd::kLargeSimsBar),
                            Sep(),
                            Cmd("VAMAS File Comment ...", cmd::kFileComments),
                            Cmd("VAMAS File Comment Plus ...", cmd::kFileCommentsPlus),
                            Cmd("VAMAS File Instrument ...", cmd::kFileInstrument),
                            Sep(),
                            Cmd("Display VB Index", cmd::kDisplayVbIndex),
                            Cmd("Display Sampleid", cmd::kDisplaySampleId),
                            Cmd("Display Exp Order", cmd::kDisplayBlockIndex),
                            Cmd("Display Exp Variable", cmd::kHeaderWithExpVariable),
                            Cmd("Reverse Column Order", cmd::kReverseColumns),
                            Cmd("Display Alphabetic Order", cmd::kAlphabeticOrderColumns),
                            Cmd("Display Energy Order", cmd::kEnergyOrderColumns),
                            Cmd("Reorder using Column Selection", cmd::kReorderRegionHeaders),
                        }),
        MenuItem::Popup("&Options",
                        {
                            Cmd("Page Layout ...", cmd::kPageTileFormat),
                            Cmd("Tile Display ...", cmd::kTileDisplay),
                            Sep(),
                            Cmd("Wide Quantify...", cmd::kWideQuantify),
                            Cmd("Narrow Quantify...", cmd::kNarrowQuantify),
                            Cmd("Elements ...", cmd::kElementLibrary),
                            Cmd("Processing ...", cmd::kProcessing),
                            Cmd("Annotation ...", cmd::kAnnotation),
                            Cmd("Image Processing ...", cmd::kImageProcessing),
                            Sep(),
                            Cmd("Insert Tile\tINSERT", cmd::kInsertTile),
                            Cmd("Delete Tile\tDELETE", cmd::kDeleteTile),
                            Cmd("Add Tile\tCtrl+INSERT", cmd::kAddTile),
                            Cmd("Adjust Tile\tShift+INSERT", cmd::kAdjustTile),
                            Cmd("Add Tiles by Row\tAlt+INSERT", cmd::kAddTilesByRow),
                            Sep(),
                            Cmd("Save Tile Format\tCtrl+A", cmd::kSaveTileFormat),
                            Cmd("Restore Tile Format\tCtrl+X", cmd::kRestoreTileFormat),
                            Cmd("Restore Last Used Tile Display\tCtrl+Q", cmd::kRestoreLastUsed),
                            Cmd("Display Using Tile Format\tCtrl+Z", cmd::kDisplayUsingTff),
                            Cmd("Apply Tile Format to Selected VBs\tCtrl+R", cmd::kApplyTffToSelection),
                            Cmd("Apply Page Format Scrolled List\tCtrl+T", cmd::kApplyPageFormats),
                            Cmd("Load Tile Format File ...", cmd::kLoadTffFile),
                            Cmd("Save Tile Format File ...", cmd::kSaveTffFile),
                            Cmd("Load TFF file ALL Files ...", cmd::kLoadTileFormatAllFiles),
                            Cmd("Save EMF All Windows ...", cmd::kSaveEMFAllWindows),
                            Sep(),
                            Cmd("Reload QuorXPS Default Files", cmd::kReloadDefaults),
                            Cmd("Reload  Default Display All Files", cmd::kReloadDisplayAllFiles),
                            Cmd("Reload Alt Default Display Files", cmd::kReloadAltDisplay),
                            Cmd("Reload  Default Display Files", cmd::kReloadDisplayFiles),
                        }),
        MenuItem::Popup("&Select",
                        {
                            Cmd("Move Left", cmd::kMoveLeft),
                            Cmd("Move Right", cmd::kMoveRight),
                            Cmd("Move up", cmd::kMoveUp),
                            Cmd("Move Down", cmd::kMoveDown),
                            Sep(),
                            Cmd("Select All Blocks\tCtrl+F3", cmd::kSelectAll),
                            Cmd("Select All Matching Blocks\tCtrl+F4", cmd::kSelectMatching),
                            Cmd("Select and Display Matching Blocks\tCtrl+F5", cmd::kSelectAndDisplayMatching),
                            Cmd("Select All Matching Block Ids\tCtrl+F6", cmd::kSelectByBlockId),
                            Cmd("Select and Display Matching Block Ids\tCtrl+F7", cmd::kSelectAndDisplayByBlockId),
                            Cmd("Select All Matching Sample Ids", cmd::kSelectBySampleId),
                            Cmd("Select Matching VB Index", cmd::kSelectByBlockIndex),
                            Cmd("Select Lineshape Block Ids\tCtrl+F11", cmd::kSelectLineShapeBlocks),
                            Cmd("Select Blocks with Components\tCtrl+F9", cmd::kSelectWithComponents),
                            Cmd("Select Blocks with Fit Marker\tCtrl+F10", cmd::kSelectWithFitMarker),
                            Cmd("Select Blocks with Regions", cmd::kSelectWithRegions),
                            Cmd("Display Selection All Files", cmd::kDisplaySelectionAllFiles),
                            Sep(),
                            Cmd("Next Exp Var\tCtrl+F1", cmd::kNextExpVariable),
                            Cmd("Previous Exp Var", cmd::kPreviousExpVariable),
                            Cmd("Next Exp Var ALL Files", cmd::kNextExpVarAllFiles),
                            Cmd("Cycle VAMAS File Index\tCtrl+F8", cmd::kCycleFile),
                            Sep(),
                            Cmd("Step Slice Up\tCtrl+Page Up", cmd::kStepSliceUp),
                            Cmd("Step Slice Down\tCtrl+Page Dn", cmd::kStepSliceDown),
                            Cmd("Reset Slice Index\t Ctrl+Home", cmd::kResetSlices),
                            Cmd("Step Ordinate Up\tShft+Page Up", cmd::kStepOrdinateUp),
                            Cmd("Step Ordinate Down\tShft+Page Dn", cmd::kStepOrdinateDown),
                            Cmd("Reset Ordinate Index\tShft+Home", cmd::kResetOrdinateIndex),
                            Cmd("Last Ordinate Index\tShft+End", cmd::kLastOrdinateIndex),
                        }),
        MenuItem::Popup("&Window",
                        {Cmd("&New Window", cmd::kNewWindow), Cmd("&Cascade", cmd::kCascade),
                         Cmd("&Tile Horizontally", cmd::kTileHorizontally),
                         Cmd("Tile &Vertically", cmd::kTileVertically), Cmd("&Arrange Icons", cmd::kArrangeIcons)}),
        HelpMenu(),
    };
}

// The kind decides only the profile and print rows of File; the other rows and the Window, Fonts
// and Help popups are the same for each kind. Kind 1, for instance, gives Save As, Print and Close
// Report, and kind 4 gives Save As, Add Profile and Close Report.
std::vector<MenuItem> CMainFrame::ReportMenu(int kind)
{
    // File: the regions report prints from its menu, the regions-and-components
    // and tag reports add their tag profile, the custom report makes profiles.
    std::vector<MenuItem> file = {Cmd("Save &As...", cmd::kFileSaveAs)};
    // A kind that matches no branch is not treated as an error: its File menu holds just Save As
    // and Close Report.
    if (kind == kCustomReportMenu) {
        file.push_back(Cmd("Create Profile", cmd::kCreateProfile));
        file.push_back(Cmd("Add Profile", cmd::kAddProfile));
    } else if (kind == 0 || kind == 4) {
        file.push_back(Cmd("Add Profile", cmd::kAddProfile));
    } else if (kind == 1) {
        file.push_back(Cmd("&Print\tCtrl+P", cmd::kPrint));
    }
    file.push_back(Cmd("Close Report\tCtrl+D", cmd::kCloseReport));
    // Unlike the document menu, Window has no New Window row here. Save As, Print and Create
    // Profile send the same ids as in DocumentMenu, and nothing in the items themselves tells
    // which kind of window they were chosen from.
    return {
        MenuItem::Popup("&File", std::move(file)),
        MenuItem::Popup("&Window",
                        {Cmd("&Cascade", cmd::kCascade), Cmd("&Tile Horizontally", cmd::kTileHorizontally),
                         Cmd("Tile &Vertically", cmd::kTileVertically), Cmd("&Arrange Icons", cmd::kArrangeIcons)}),
        MenuItem::Popup("Fonts", {Cmd("Regions ...", cmd::kRegionsFont), Cmd("Components ...", cmd::kComponentsFont),
                                  Cmd("Custom Reports ...", cmd::kCustomFont)}),
        HelpMenu(),
    };
}

// Pairs each key combination with the command it sends. Some of these commands have no row in the
// menus above, such as kPasteIsoFile on Ctrl+B and kLastSlices on Ctrl+End. A command may also
// have two keys: kDisplayUsingTff is on Ctrl+Z and on Shift+F1, while its menu row names only the
// first. No combination of key and modifiers occurs twice; check this before adding a row, since
// rows for one key are not always side by side.
std::vector<qx::Accelerator> CMainFrame::AcceleratorTable()
{
    const qx::Modifiers none{};
    // The three values go by position, as the constants show: shift, control, alt. Thus {false,
    // true, false} is control alone. Swapping two of them would still compile and would silently
    // move the shortcuts. No constant combines two modifiers, so a key such as Ctrl+Shift+S would
    // need a new one.
    const qx::Modifiers ctrl{false, true, false};
    const qx::Modifiers shift{true, false, false};
    const qx::Modifiers alt{false, false, true};
    // Some familiar editing keys mean something else here: Ctrl+A, Ctrl+X and Ctrl+Z act on tile
    // formats, while cut is on Shift+Delete and undo on Alt+Backspace. Plain Delete sends
    // kDeleteTile, so the shift in the cut row matters. With Ctrl, the up and down arrows send the
    // Adding forms of their move commands, but left and right send the OneAmu steps instead.
    // VK_PRIOR and VK_NEXT are Page Up and Page Down: alone they change slides, with Ctrl slices
    // and with Shift ordinates.
    return {
        {'A', ctrl, cmd::kSaveTileFormat}, {'B', ctrl, cmd::kPasteIsoFile}, {'C', ctrl, cmd::kEditCopy},
        {'D', ctrl, cmd::kCloseReport}, {'E', ctrl, cmd::kCopyAllPages}, {'F', ctrl, cmd::kFindComment},
        {'G', ctrl, cmd::kFitActiveBlock}, {'I', ctrl, cmd::kCopyActiveTilePicture}, {'M', ctrl, cmd::kCopyBitmap},
        {'N', ctrl, cmd::kFileNew}, {'O', ctrl, cmd::kFileOpen}, {'P', ctrl, cmd::kPrint},
        {'Q', ctrl, cmd::kRestoreLastUsed}, {'R', ctrl, cmd::kApplyTffToSelection}, {'S', ctrl, cmd::kFileSave},
        {'T', ctrl, cmd::kApplyPageFormats}, {'V', ctrl, cmd::kPaste}, {'X', ctrl, cmd::kRestoreTileFormat},
        {'Z', ctrl, cmd::kDisplayUsingTff}, {qx::VK_BACK, alt, cmd::kEditUndo}, {qx::VK_DELETE, none, cmd::kDeleteTile},
        {qx::VK_DELETE, shift, cmd::kEditCut}, {qx::VK_INSERT, none, cmd::kInsertTile},
        {qx::VK_INSERT, ctrl, cmd::kAddTile}, {qx::VK_INSERT, alt, cmd::kAddTilesByRow},
        {qx::VK_INSERT, shift, cmd::kAdjustTile}, {qx::VK_UP, none, cmd::kMoveUp}, {qx::VK_DOWN, none, cmd::kMoveDown},
        {qx::VK_LEFT, none, cmd::kMoveLeft}, {qx::VK_RIGHT, none, cmd::kMoveRight},
        {qx::VK_UP, ctrl, cmd::kMoveUpAdding}, {qx::VK_DOWN, ctrl, cmd::kMoveDownAdding},
        {qx::VK_LEFT, ctrl, cmd::kStepLeftOneAmu}, {qx::VK_RIGHT, ctrl, cmd::kStepRightOneAmu},
        {qx::VK_HOME, ctrl, cmd::kResetSlices}, {qx::VK_HOME, shift, cmd::kResetOrdinateIndex},
        {qx::VK_END, ctrl, cmd::kLastSlices}, {qx::VK_END, shift, cmd::kLastOrdinateIndex},
        {qx::VK_PRIOR, none, cmd::kPreviousSlide}, {qx::VK_NEXT, none, cmd::kNextSlide},
        {qx::VK_PRIOR, ctrl, cmd::kStepSliceUp}, {qx::VK_NEXT, ctrl, cmd::kStepSliceDown},
        {qx::VK_PRIOR, shift, cmd::kStepOrdinateUp}, {qx::VK_NEXT, shift, cmd::kStepOrdinateDown},
        {qx::VK_F1, none, cmd::kDisplayOnePerTile}, {qx::VK_F1, ctrl, cmd::kNextExpVariable},
        {qx::VK_F1, alt, cmd::kSpeciesTransition}, {qx::VK_F1, shift, cmd::kDisplayUsingTff},
        {qx::VK_F2, none, cmd::kDisplayManyPerTile}, {qx::VK_F2, ctrl, cmd::kAutoscaleOrdinate},
        {qx::VK_F3, none, cmd::kZoomOut}, {qx::VK_F3, ctrl, cmd::kSelectAll}, {qx::VK_F3, alt, cmd::kInsertManyPerTile},
        {qx::VK_F4, none, cmd::kResetZoom}, {qx::VK_F4, ctrl, cmd::kSelectMatching}, {qx::VK_F4, alt, cmd::kTileByRow},
        {qx::VK_F5, none, cmd::kPageTileFormat}, {qx::VK_F5, ctrl, cmd::kSelectAndDisplayMatching},
        {qx::VK_F6, none, cmd::kTileDisplay}, {qx::VK_F6, ctrl, cmd::kSelectByBlockId},
        {qx::VK_F7, none, cmd::kQuantify}, {qx::VK_F7, ctrl, cmd::kSelectAndDisplayByBlockId},
        {qx::VK_F8, none, cmd::kProcessing}, {qx::VK_F8, ctrl, cmd::kCycleFile}, {qx::VK_F9, none, cmd::kAnnotation},
        {qx::VK_F9, ctrl, cmd::kSelectWithComponents}, {qx::VK_F10, none, cmd::kElementLibrary},
        {qx::VK_F10, ctrl, cmd::kSelectWithFitMarker}, {qx::VK_F11, none, cmd::kEditBlockComment},
        {qx::VK_F11, ctrl, cmd::kSelectLineShapeBlocks}, {qx::VK_F12, none, cmd::kEditBlockInfo},
    };
}
