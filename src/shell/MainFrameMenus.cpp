#include "shell/MainFrame.h"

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
    for (std::size_t i = 0; i < recent.size() && i < 8; ++i)
        items.push_back(Cmd((qx::Format("&%d ", static_cast<int>(i) + 1) + recent[i]).c_str(),
                            CMainFrame::kFirstRecentFile + static_cast<int>(i)));
    if (items.empty())
        items.push_back(Cmd("Recent File", CMainFrame::kFirstRecentFile));
    return items;
}

// Conversion, merging, browsing and batch runs: the same in both File menus.
void AppendConversionItems(std::vector<MenuItem>& items)
{
    for (auto [caption, id] : {std::pair{"&Convert...", 32771}, std::pair{"Open and Merge ...", 32885},
                               std::pair{"Open and Merge No Sort ...", 32953}, std::pair{"Convert and Merge ...", 32886},
                               std::pair{"Convert and Merge No Sort ...", 32952}, std::pair{"Browse Files ...", 32892},
                               std::pair{"Batch Process ...", 32912}})
        items.push_back(Cmd(caption, id));
}

// The recent files, Close All Files (the document menu only) and Exit end the File menu.
void AppendFileMenuEnd(std::vector<MenuItem>& items, const std::vector<std::string>& recent, bool close_all)
{
    for (MenuItem& item : RecentFileItems(recent))
        items.push_back(std::move(item));
    items.push_back(Sep());
    if (close_all)
        items.push_back(Cmd("Close All Files NO SAVE ...", 33000));
    items.push_back(Cmd("E&xit", 57665));
}

MenuItem HelpMenu()
{
    return MenuItem::Popup("&Help", {Cmd("&About QuorXPS...", 57664), Cmd("&Help", 32827)});
}

}  // namespace

std::vector<MenuItem> CMainFrame::FrameMenu(const std::vector<std::string>& recent_files)
{
    std::vector<MenuItem> file = {
        Cmd("&New\tCtrl+N", 57600),
        Cmd("&Open...\tCtrl+O", 57601),
    };
    AppendConversionItems(file);
    for (MenuItem& item : std::vector<MenuItem>{Sep(), Cmd("Print Pre&view", 57609), Cmd("P&rint Setup...", 57606), Sep()})
        file.push_back(std::move(item));
    AppendFileMenuEnd(file, recent_files, false);
    return {
        MenuItem::Popup("&File", std::move(file)),
        MenuItem::Popup("&View", {Cmd("&Toolbar", 59392), Cmd("&Status Bar", 59393)}),
        HelpMenu(),
    };
}

std::vector<MenuItem> CMainFrame::DocumentMenu(const std::vector<std::string>& recent_files)
{
    std::vector<MenuItem> file = {
        Cmd("&New\tCtrl+N", 57600),
        Cmd("&Open...\tCtrl+O", 57601),
        Cmd("&Close", 57602),
        Cmd("&Save\tCtrl+S", 57603),
        Cmd("Save &As...", 57604),
        Cmd("Save VAMAS File ...", 32801),
        Cmd("Save All ...", 32855),
        Sep(),
    };
    AppendConversionItems(file);
    for (MenuItem& item : std::vector<MenuItem>{
        Cmd("Create Profile", 32854),
        Sep(),
        Cmd("Load Tile Format File ...", 32905),
        Cmd("Save Tile Format File ...", 32904),
        Cmd("Load Page Layout File ...", 32926),
        Cmd("Load TFF from Defaults ...", 32970),
        Cmd("Load Page Layout File for All ...", 32927),
        Cmd("Save Picture ...", 32800),
        Sep(),
        Cmd("&Print\tCtrl+P", 57607),
        Cmd("Print Pre&view", 57609),
        Cmd("P&rint Setup...", 57606),
        Cmd("Print All Windows ...", 32928),
        Cmd("Print Footnote ...", 32870),
        Cmd("Vertical Text ...", 32874),
        Sep(),
         })
        file.push_back(std::move(item));
    AppendFileMenuEnd(file, recent_files, true);

    return {
        MenuItem::Popup("&File", std::move(file)),
        MenuItem::Popup("&Edit", {Cmd("&Copy\tCtrl+C", 57634), Cmd("&Paste\tCtrl+V", 57637)}),
        MenuItem::Popup("&View",
                        {
                            Cmd("&Toolbar", 59392),
                            Cmd("&Status Bar", 59393),
                            Cmd("Options Bar", 32777),
                            Cmd("SIMS Bar", 32876),
                            Cmd("Display Shortcut Bar", 33004),
                            Cmd("Display Small Shortcut Bar", 33091),
                            Cmd("Processing Shortcut Bar", 33031),
                            Cmd("Large Icon Toolbar", 33146),
                            Cmd("Large Icon Options Bar", 33147),
                            Cmd("Large Icon SIMS Bar", 33148),
                            Sep(),
                            Cmd("VAMAS File Comment ...", 32913),
                            Cmd("VAMAS File Comment Plus ...", 32994),
                            Cmd("VAMAS File Instrument ...", 32959),
                            Sep(),
                            Cmd("Display VB Index", 32948),
                            Cmd("Display Sampleid", 32969),
                            Cmd("Display Exp Order", 32972),
                            Cmd("Display Exp Variable", 32984),
                            Cmd("Reverse Column Order", 32977),
                            Cmd("Display Alphabetic Order", 32982),
                            Cmd("Display Energy Order", 32981),
                            Cmd("Reorder using Column Selection", 32999),
                        }),
        MenuItem::Popup("&Options",
                        {
                            Cmd("Page Layout ...", 32772),
                            Cmd("Tile Display ...", 32778),
                            Sep(),
                            Cmd("Wide Quantify...", 32960),
                            Cmd("Narrow Quantify...", 32964),
                            Cmd("Elements ...", 32790),
                            Cmd("Processing ...", 32791),
                            Cmd("Annotation ...", 32796),
                            Cmd("Image Processing ...", 32906),
                            Sep(),
                            Cmd("Insert Tile\tINSERT", 32836),
                            Cmd("Delete Tile\tDELETE", 32837),
                            Cmd("Add Tile\tCtrl+INSERT", 32839),
                            Cmd("Adjust Tile\tShift+INSERT", 32840),
                            Cmd("Add Tiles by Row\tAlt+INSERT", 32976),
                            Sep(),
                            Cmd("Save Tile Format\tCtrl+A", 32872),
                            Cmd("Restore Tile Format\tCtrl+X", 32873),
                            Cmd("Restore Last Used Tile Display\tCtrl+Q", 32985),
                            Cmd("Display Using Tile Format\tCtrl+Z", 32971),
                            Cmd("Apply Tile Format to Selected VBs\tCtrl+R", 32993),
                            Cmd("Apply Page Format Scrolled List\tCtrl+T", 32996),
                            Cmd("Load Tile Format File ...", 32905),
                            Cmd("Save Tile Format File ...", 32904),
                            Cmd("Load TFF file ALL Files ...", 32974),
                            Cmd("Save EMF All Windows ...", 33192),
                            Sep(),
                            Cmd("Reload QuorXPS Default Files", 32986),
                            Cmd("Reload  Default Display All Files", 32987),
                            Cmd("Reload Alt Default Display Files", 32991),
                            Cmd("Reload  Default Display Files", 32995),
                        }),
        MenuItem::Popup("&Select",
                        {
                            Cmd("Move Left", 32843),
                            Cmd("Move Right", 32844),
                            Cmd("Move up", 32845),
                            Cmd("Move Down", 32846),
                            Sep(),
                            Cmd("Select All Blocks\tCtrl+F3", 32929),
                            Cmd("Select All Matching Blocks\tCtrl+F4", 32930),
                            Cmd("Select and Display Matching Blocks\tCtrl+F5", 32932),
                            Cmd("Select All Matching Block Ids\tCtrl+F6", 32933),
                            Cmd("Select and Display Matching Block Ids\tCtrl+F7", 32934),
                            Cmd("Select All Matching Sample Ids", 32975),
                            Cmd("Select Matching VB Index", 32968),
                            Cmd("Select Lineshape Block Ids\tCtrl+F11", 32965),
                            Cmd("Select Blocks with Components\tCtrl+F9", 32958),
                            Cmd("Select Blocks with Fit Marker\tCtrl+F10", 32961),
                            Cmd("Select Blocks with Regions", 32980),
                            Cmd("Display Selection All Files", 32990),
                            Sep(),
                            Cmd("Next Exp Var\tCtrl+F1", 32902),
                            Cmd("Previous Exp Var", 32903),
                            Cmd("Next Exp Var ALL Files", 32973),
                            Cmd("Cycle VAMAS File Index\tCtrl+F8", 32946),
                            Sep(),
                            Cmd("Step Slice Up\tCtrl+Page Up", 32860),
                            Cmd("Step Slice Down\tCtrl+Page Dn", 32861),
                            Cmd("Reset Slice Index\tCtrl+Home", 32862),
                            Cmd("Step Ordinate Up\tShft+Page Up", 32918),
                            Cmd("Step Ordinate Down\tShft+Page Dn", 32919),
                            Cmd("Reset Ordinate Index\tShft+Home", 32920),
                            Cmd("Last Ordinate Index\tShft+End", 32921),
                        }),
        MenuItem::Popup("&Window",
                        {Cmd("&New Window", 57648), Cmd("&Cascade", 57650), Cmd("&Tile Horizontally", 57651),
                         Cmd("Tile &Vertically", 57652), Cmd("&Arrange Icons", 57649)}),
        HelpMenu(),
    };
}

std::vector<MenuItem> CMainFrame::ReportMenu(int kind)
{
    // File: the regions report prints from its menu, the regions-and-components
    // and tag reports add their tag profile, the custom report makes profiles.
    std::vector<MenuItem> file = {Cmd("Save &As...", 57604)};
    if (kind == kCustomReportMenu) {
        file.push_back(Cmd("Create Profile", 32854));
        file.push_back(Cmd("Add Profile", 32947));
    } else if (kind == 0 || kind == 4) {
        file.push_back(Cmd("Add Profile", 32947));
    } else if (kind == 1) {
        file.push_back(Cmd("&Print\tCtrl+P", 57607));
    }
    file.push_back(Cmd("Close Report\tCtrl+D", 32951));
    return {
        MenuItem::Popup("&File", std::move(file)),
        MenuItem::Popup("&Window",
                        {Cmd("&Cascade", 57650), Cmd("&Tile Horizontally", 57651), Cmd("Tile &Vertically", 57652),
                         Cmd("&Arrange Icons", 57649)}),
        MenuItem::Popup("Fonts",
                        {Cmd("Regions ...", 32856), Cmd("Components ...", 32857), Cmd("Custom Reports ...", 32858)}),
        HelpMenu(),
    };
}

std::vector<qx::Accelerator> CMainFrame::AcceleratorTable()
{
    const qx::Modifiers none{};
    const qx::Modifiers ctrl{false, true, false};
    const qx::Modifiers shift{true, false, false};
    const qx::Modifiers alt{false, false, true};
    return {
        {'A', ctrl, 32872},           {'B', ctrl, 32882},           {'C', ctrl, 57634},
        {'D', ctrl, 32951},           {'E', ctrl, 32853},           {'F', ctrl, 32911},
        {'G', ctrl, 32983},           {'I', ctrl, 32819},           {'M', ctrl, 32992},
        {'N', ctrl, 57600},           {'O', ctrl, 57601},           {'P', ctrl, 57607},
        {'Q', ctrl, 32985},           {'R', ctrl, 32993},           {'S', ctrl, 57603},
        {'T', ctrl, 32996},           {'V', ctrl, 57637},           {'X', ctrl, 32873},
        {'Z', ctrl, 32971},           {qx::VK_BACK, alt, 57643},    {qx::VK_DELETE, none, 32837},
        {qx::VK_DELETE, shift, 57635}, {qx::VK_INSERT, none, 32836}, {qx::VK_INSERT, ctrl, 32839},
        {qx::VK_INSERT, alt, 32976},  {qx::VK_INSERT, shift, 32840}, {qx::VK_UP, none, 32845},
        {qx::VK_DOWN, none, 32846},   {qx::VK_LEFT, none, 32843},   {qx::VK_RIGHT, none, 32844},
        {qx::VK_UP, ctrl, 32967},     {qx::VK_DOWN, ctrl, 32966},   {qx::VK_LEFT, ctrl, 32888},
        {qx::VK_RIGHT, ctrl, 32887},  {qx::VK_HOME, ctrl, 32862},   {qx::VK_HOME, shift, 32920},
        {qx::VK_END, ctrl, 32898},    {qx::VK_END, shift, 32921},   {qx::VK_PRIOR, none, 32989},
        {qx::VK_NEXT, none, 32988},   {qx::VK_PRIOR, ctrl, 32860},  {qx::VK_NEXT, ctrl, 32861},
        {qx::VK_PRIOR, shift, 32918}, {qx::VK_NEXT, shift, 32919},  {qx::VK_F1, none, 32774},
        {qx::VK_F1, ctrl, 32902},     {qx::VK_F1, alt, 32831},      {qx::VK_F1, shift, 32971},
        {qx::VK_F2, none, 32776},     {qx::VK_F2, ctrl, 32818},     {qx::VK_F3, none, 32788},
        {qx::VK_F3, ctrl, 32929},     {qx::VK_F3, alt, 32814},      {qx::VK_F4, none, 32789},
        {qx::VK_F4, ctrl, 32930},     {qx::VK_F4, alt, 32842},      {qx::VK_F5, none, 32772},
        {qx::VK_F5, ctrl, 32932},     {qx::VK_F6, none, 32778},     {qx::VK_F6, ctrl, 32933},
        {qx::VK_F7, none, 32779},     {qx::VK_F7, ctrl, 32934},     {qx::VK_F8, none, 32791},
        {qx::VK_F8, ctrl, 32946},     {qx::VK_F9, none, 32796},     {qx::VK_F9, ctrl, 32958},
        {qx::VK_F10, none, 32790},    {qx::VK_F10, ctrl, 32961},    {qx::VK_F11, none, 32830},
        {qx::VK_F11, ctrl, 32965},    {qx::VK_F12, none, 32829},
    };
}
