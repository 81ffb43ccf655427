// The quantification sheet and its Regions page headless: tabs and page
// queries, growth at opening, closing, and the page's commands.
#include "QuantPagesTestSupport.h"

#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "settings/DisplaySettings.h"
#include "settings/QuantSettings.h"
#include "browser/dialogs/CopyVamasBlocksDlg.h"
#include "pages/quant/QuantifyDlg.h"
#include "pages/sims/OrderRegions.h"
#include "platform/ListCtrl.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessSheetHost.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using quant_pages_test::CFakeQuantContext;
using quant_pages_test::MakeRegion;

namespace {

// Gives each test its own desktop, application and context. The default region is shared state
// outside the fixture, so the constructor saves it and starts from a fresh CQuantRegion, and the
// destructor puts the saved one back. Without this, a region committed in one test would shape the
// regions created in the next.
struct QuantifySheetFixture : ::testing::Test {
    QuantifySheetFixture()
    {
        saved_default = theDefaultRegion();
        theDefaultRegion() = CQuantRegion();
    }
    ~QuantifySheetFixture() override { theDefaultRegion() = saved_default; }
    // Asks the context again on each call, so the result follows a change of the active block. The
    // pointer is not checked, so an active block must exist.
    CVamasBlock& Block() { return *context.GetActiveBlock(); }

    // Declared first and therefore destroyed last: the desktop outlives the application and the
    // context.
    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    CFakeQuantContext context;
    CQuantRegion saved_default;
};

TEST_F(QuantifySheetFixture, FivePagesInTabOrderAndPageQueries)
{
    CQuantifyDlg sheet(&context);
    // The sheet object and its pages exist from construction on, but a page counts as active only
    // once Create has made the window.
    EXPECT_FALSE(sheet.IsRegionsPageActive()) << "no page active before the window exists";
    ASSERT_TRUE(sheet.Create());
    // An ASSERT, because the loop below fetches pages 0 to 4 and must not run with fewer.
    ASSERT_EQ(sheet.GetPageCount(), 5);
    const char* captions[] = {"Regions", "Components", "Data Editor", "Report Spec.", "RPT Report"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sheet.GetPage(i)->GetCaption(), captions[i]);
    EXPECT_EQ(sheet.GetTitle(), "Quantification Parameters");
    EXPECT_TRUE(sheet.IsRegionsPageActive());
    EXPECT_FALSE(sheet.IsComponentsPageActive());
    // Page indices start at 0, so 2 is "Data Editor", the third caption in the list above.
    sheet.SetActivePage(2);
    EXPECT_TRUE(sheet.IsDataEditorPageActive());
    EXPECT_FALSE(sheet.IsRegionsPageActive());

    int closed = 0;
    sheet.on_closed = [&closed] { ++closed; };
    // Read just before closing, so that repaints caused by creating the sheet or changing pages do
    // not count. The check after it asks only for more repaints, not for an exact number.
    const int repaints = context.repaints;
    sheet.OnClose();
    EXPECT_EQ(closed, 1);
    EXPECT_GT(context.repaints, repaints);
    EXPECT_FALSE(sheet.HasWindow());
}

// The tables take the room of a larger sheet (the backend grows them) and
// ask for every row; a resized page fills its table again for the new width.
TEST_F(QuantifySheetFixture, TheTablesGrowWithTheirPagesAndAskForEveryRow)
{
    Block().AddRegion(MakeRegion("C 1s", 1200.0, 1230.0));
    CQuantifyDlg sheet(&context);
    // Both tables are set up by the constructors: these four checks run before Create.
    EXPECT_EQ(sheet.GetRegionsPage().GetGrowingControl(), CRegionsPage::IDC_REGIONS_LIST);
    EXPECT_EQ(sheet.GetRegionsPage().List(CRegionsPage::IDC_REGIONS_LIST).GetPreferredRows(), CRegionsList::kRowCount);
    EXPECT_EQ(sheet.GetComponentsPage().GetGrowingControl(), CComponentPage::IDC_COMPONENT_LIST);
    EXPECT_EQ(sheet.GetComponentsPage().List(CComponentPage::IDC_COMPONENT_LIST).GetPreferredRows(), CCompList::kRowCount);
    ASSERT_TRUE(sheet.Create());
    // Resize belongs to the headless host, not to the interface that Host() returns. The cast
    // gives null for another kind of host, which the next line turns into a failure.
    auto* host = dynamic_cast<qx::CHeadlessSheetHost*>(sheet.Host());
    ASSERT_NE(host, nullptr);
    CRegionsPage& page = sheet.GetRegionsPage();
    // Emptied by hand so that the refill can be seen. The rows from the first fill would otherwise
    // satisfy the check after the resize.
    page.List(CRegionsPage::IDC_REGIONS_LIST).DeleteAllItems();
    host->Resize(qx::CSize(345, 426));
    EXPECT_GT(page.List(CRegionsPage::IDC_REGIONS_LIST).GetItemCount(), 0) << "the list was filled again";
}

// Runs each row of the table twice: through the static ComputeGrowth, then through a sheet that
// reads the same numbers from the settings. With wide set, a width of 0 becomes 100, 5000 is cut
// to 1000 and a height of -5 becomes 0. Without it, w and h are ignored and only e counts: 200
// grows both directions by 200, while 0 and 201 grow nothing.
TEST(QuantifySheetGrowth, WideAndNarrowSettings)
{
    struct Case {
        int wide, w, h, e;
        bool grows;
        int dx, dy;
    };
    const Case cases[] = {
        {1, 0, 0, 0, true, 100, 0},     {1, 5000, 5000, 0, true, 1000, 1000}, {1, 300, -5, 0, true, 300, 0},
        {0, 300, 300, 0, false, 0, 0},  {0, 0, 0, 201, false, 0, 0},         {0, 0, 0, 200, true, 200, 200},
    };
    for (const Case& c : cases) {
        // Start at -1, a value no case expects, so the cases that do not grow also prove that
        // zeros are written.
        int dx = -1, dy = -1;
        EXPECT_EQ(CQuantifyDlg::ComputeGrowth(c.wide, c.w, c.h, c.e, dx, dy), c.grows);
        EXPECT_EQ(dx, c.dx);
        EXPECT_EQ(dy, c.dy);
        // The sheet takes the application's settings: width and height apart.
        CQuorXPSApp app;
        // Set before the sheet is constructed, so the values are in place whenever the sheet reads
        // them.
        GetQuantSettings()->m_use_quant_windows = c.wide != 0;
        GetQuantSettings()->m_wide_quant_window = c.w;
        GetQuantSettings()->m_height_quant_window = c.h;
        GetDisplaySettings()->m_dialog_font_size = c.e;
        CQuantifyDlg sheet(nullptr);
        // Called directly, without Create: the growth is worked out with no window and with a null
        // context.
        sheet.OnInitDialog();
        EXPECT_EQ(sheet.m_grow_pixels, c.grows ? c.dx : 0);
        // The height member tells "no growth" from "grow by 0". The first case grows 100 wide and
        // leaves 0 here, while a case that does not grow leaves -1, although ComputeGrowth reports
        // 0 for both.
        EXPECT_EQ(sheet.m_grow_height_pixels, c.grows ? c.dy : -1);
    }
}

// One long session on a single block, in which each step builds on the region count left by the
// one before. Moving or dropping a step changes the numbers expected further down.
TEST_F(QuantifySheetFixture, RegionsPageCommands)
{
    CQuantifyDlg sheet(&context);
    ASSERT_TRUE(sheet.Create());
    CRegionsPage& page = sheet.GetRegionsPage();
    EXPECT_EQ(page.GetDlgItemText(CRegionsPage::IDC_BLOCK_IDENTIFIER), "Block 0");

    page.UserClick(CRegionsPage::IDC_CREATE);
    ASSERT_EQ(Block().GetNumberOfRegions(), 1);
    // One column for the row labels and one for the new region.
    EXPECT_EQ(page.List(CRegionsPage::IDC_REGIONS_LIST).GetColumnCount(), 2);

    // Copy and paste through the buttons; the tile-list paste asks first.
    page.GetRegionsList().SetCurrentRegion(0);
    page.UserClick(CRegionsPage::IDC_COPY);
    page.UserClick(CRegionsPage::IDC_PASTE);
    EXPECT_EQ(Block().GetNumberOfRegions(), 2);
    // Answers are queued before the click, because the question is asked and answered inside
    // UserClick.
    desktop->QueueAnswer(qx::MsgAnswer::No);
    page.UserClick(CRegionsPage::IDC_PASTE_TO_TILES);
    EXPECT_EQ(desktop->Messages().back(), "Paste regions to spectra in Tile List.\n\nContinue?");
    EXPECT_EQ(context.file->GetBlock(1)->GetNumberOfRegions(), 0);
    // Yes pastes into the lead block of each tile, the active one included. Block 0 therefore goes
    // from 2 to 3 regions here, which the counts below rely on.
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    page.UserClick(CRegionsPage::IDC_PASTE_TO_TILES);
    EXPECT_EQ(context.file->GetBlock(1)->GetNumberOfRegions(), 1);

    // Peak models: store, change, recall; the Components page shows the
    // recalled components. Storing and resetting the list (kept in memory
    // only) leave the document unmodified.
    Block().AppendComponents({vamas_test::FitPeak(1000.0, 1210.0, 2.0, 5.0)});
    // Read after the component was appended, so that only the store button is measured.
    int modified = context.modified;
    page.UserClick(CRegionsPage::IDC_STO);
    EXPECT_EQ(context.modified, modified);
    // Delete acts on the current region, so one is selected first. The block drops from 3 regions
    // to 2, while the stored model still has 3.
    page.GetRegionsList().SetCurrentRegion(0);
    page.UserClick(CRegionsPage::IDC_DELETE);
    Block().ClearComponents();
    // The components were cleared behind the page's back, so its table has to be refreshed by
    // hand; just the label column is left.
    sheet.GetComponentsPage().RefreshFromActiveBlock();
    EXPECT_EQ(sheet.GetComponentsPage().List(CComponentPage::IDC_COMPONENT_LIST).GetColumnCount(), 1);
    EXPECT_EQ(Block().GetNumberOfRegions(), 2);
    page.UserClick(CRegionsPage::IDC_RCL);
    // Recall replaces what the block holds. Adding the 3 stored regions to the 2 present would
    // give 5.
    EXPECT_EQ(Block().GetNumberOfRegions(), 3);
    EXPECT_EQ(Block().GetNumberOfComponents(), 1);
    // No refresh by hand this time: the recall on the Regions page has updated the Components page
    // as well.
    EXPECT_EQ(sheet.GetComponentsPage().List(CComponentPage::IDC_COMPONENT_LIST).GetColumnCount(), 2);
    EXPECT_GT(context.modified, modified);
    // Taken again because the recall has just marked the document.
    modified = context.modified;
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    page.UserClick(CRegionsPage::IDC_RST);
    EXPECT_EQ(desktop->Messages().back(), "Reset the list of Peak Models?");
    EXPECT_EQ(context.modified, modified);

    // Order through the order dialog, preset to the remembered choice; Cancel keeps it.
    Block().GetRegion(0)->SetName("b");
    Block().GetRegion(1)->SetName("C");
    Block().GetRegion(2)->SetName("a");
    bool preset = false;
    // The function runs while the dialog is open inside UserClick, so it hands its finding out
    // through the captured variable, which is checked after the click returns.
    desktop->QueueDialog([&preset](qx::CDialogDriver& d) {
        preset = d.Checked(COrderRegions::kByConcentration) == 1;
        d.Click(COrderRegions::kByName);
        d.Click(qx::IDCANCEL);
    });
    page.UserClick(CRegionsPage::IDC_ORDER);
    EXPECT_TRUE(preset);
    // "By name" was clicked before Cancel, yet the remembered choice is still 2: a click counts
    // only once OK confirms it.
    EXPECT_EQ(COrderRegions::RememberedOrder(), 2);
    EXPECT_EQ(Block().GetRegion(0)->GetName(), "b");
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.Click(COrderRegions::kByName);
        d.Click(qx::IDOK);
    });
    page.UserClick(CRegionsPage::IDC_ORDER);
    EXPECT_EQ(COrderRegions::RememberedOrder(), 3);
    // Sorting by name ignores case: "b", "C", "a" becomes "a", "b", "C". A plain character
    // comparison would put "C" first.
    EXPECT_EQ(Block().GetRegion(0)->GetName(), "a");
    EXPECT_EQ(Block().GetRegion(2)->GetName(), "C");
    // The remembered choice outlives the dialog and the fixture does not restore it, so it is set
    // back to 2 for tests that run later.
    COrderRegions::RememberedOrder() = 2;

    // The copies to listed blocks show the selection under their purpose.
    for (const auto& [button, purpose] :
         {std::pair{int(CRegionsPage::IDC_COPY_NAMES), "Copy Region Names to Listed Blocks"},
          std::pair{int(CRegionsPage::IDC_COPY_RSF), "Copy Region RSFs to Listed Blocks"},
          std::pair{int(CRegionsPage::IDC_COPY_START_END), "Copy Region Start and End to Listed Blocks"},
          std::pair{int(CRegionsPage::IDC_COPY_AV_WIDTH), "Copy Region Av Width to Listed Blocks"}}) {
        std::string shown;
        desktop->QueueDialog([&shown](qx::CDialogDriver& d) {
            // The cast is unchecked and holds only because each of the four buttons opens a
            // CCopyVamasBlocksDlg. A button with another dialog must not join this list.
            shown = CCopyVamasBlocksDlg::ActionCaption(static_cast<CCopyVamasBlocksDlg&>(d.Dialog()).m_action_row);
            // Cancel leaves the blocks as they are, so the four buttons can be tried one after the
            // other.
            d.Click(qx::IDCANCEL);
        });
        page.UserClick(button);
        EXPECT_EQ(shown, purpose);
    }
}

// "Save Regions ..." says why a save fails, and the file at the chosen
// path keeps what it held; a save that works says nothing.
TEST_F(QuantifySheetFixture, SaveRegionsSaysWhyASaveFails)
{
    CQuantifyDlg sheet(&context);
    ASSERT_TRUE(sheet.Create());
    CRegionsPage& page = sheet.GetRegionsPage();
    page.UserClick(CRegionsPage::IDC_CREATE);
    ASSERT_EQ(Block().GetNumberOfRegions(), 1);

    qxtest::CTempDir dir;
    const std::string locked = dir.Write("locked.vms", "old");
    // Replaces the permissions rather than adding to them, so no write permission remains on the
    // file.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
    struct Case {
        std::string path;
        std::vector<std::string> shown;
    } cases[] = {
        {locked, {"Error writing File: File not saved!\nFile could be read-only?"}},
        {dir.Path("missing/r.vms"),
         {"Error writing VAMAS file: cannot create a file in " + dir.Path("missing") + ": No such file or directory"}},
        {dir.Path("regions.vms"), {}},
    };
    for (const Case& c : cases) {
        // Each case starts with no messages. The whole list is compared below, so an empty list in
        // the table means that the save must say nothing.
        desktop->Clear();
        desktop->QueueSaveFile(c.path);
        page.UserClick(CRegionsPage::IDC_SAVE_REGIONS);
        EXPECT_EQ(desktop->Messages(), c.shown) << c.path;
    }
    std::ifstream kept(locked, std::ios::binary);
    // Reads the file byte by byte to its end, so that appended text would show up as well as
    // overwritten text.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()), "old");
    // The failed save must not create the directory that the path lacks.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("missing")));
    std::ifstream written(dir.Path("regions.vms"), std::ios::binary);
    std::string first;
    std::getline(written, first);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test that tolerates anything after the text, such as a carriage return.
    EXPECT_EQ(first.rfind("VAMAS Surface Chemical Analysis Standard Data Transfer Format", 0), 0u) << first;
}

// Error bars are results the file does not keep: the table shows them and
// the document stays unmodified.
TEST_F(QuantifySheetFixture, ErrorBarsFillTheTableWithoutModifyingTheDocument)
{
    Block().AddRegion(MakeRegion("A", 1202.0, 1218.0));
    CalculateBackground(Block());
    CalculateRegionAreas(Block());
    CQuantifyDlg sheet(&context);
    ASSERT_TRUE(sheet.Create());
    CRegionsPage& page = sheet.GetRegionsPage();
    const int modified = context.modified;
    page.UserClick(CRegionsPage::IDC_ERROR_BARS);
    // The calculation goes through the context's worker once. Its results are checked right after
    // the click, so it must have finished by then.
    EXPECT_EQ(context.worker_runs, 1);
    double area_sd = 0.0, position_sd = 0.0, fwhm_sd = 0.0;
    ASSERT_TRUE(Block().GetRegion(0)->GetParameterErrors(area_sd, position_sd, fwhm_sd));
    EXPECT_GT(area_sd, 0.0);
    // Column 0 holds the labels, so column 1 is the first region. The number is formatted as the
    // cell is, because the text keeps only six significant digits.
    EXPECT_EQ(page.List(CRegionsPage::IDC_REGIONS_LIST).GetItemText(11, 1), qx::Format("%lg", area_sd));
    EXPECT_EQ(context.modified, modified);
}

TEST_F(QuantifySheetFixture, UpdateValidatesTheExponentAndSetsTheCalibration)
{
    for (int i = 0; i < 3; ++i) {
        // Blocks 0 and 2 get type 1 and block 1 gets type 2; the exponent is checked on the first
        // two only. The transmission index starts at 1 on all three, so that a later -1 is
        // visible.
        context.file->GetBlock(i)->SetEscapeDepthType(i == 1 ? 2 : 1);
        context.file->GetBlock(i)->SetTransmissionIndex(1);
    }
    CQuantifyDlg sheet(&context);
    ASSERT_TRUE(sheet.Create());
    CRegionsPage& page = sheet.GetRegionsPage();
    const double before = context.file->GetBlock(0)->GetMfpExponent();

    page.UserSetText(CRegionsPage::IDC_MFP_EXPONENT, "101");
    const std::size_t messages = desktop->Messages().size();
    // 101 is refused with one message, and nothing is applied in part: the exponent and the
    // transmission index both keep their values.
    page.UserClick(CRegionsPage::IDC_UPDATE);
    EXPECT_EQ(desktop->Messages().size(), messages + 1) << "the validation message";
    EXPECT_DOUBLE_EQ(context.file->GetBlock(0)->GetMfpExponent(), before);
    EXPECT_EQ(context.file->GetBlock(0)->GetTransmissionVariableIndex(), 1);

    EXPECT_EQ(page.IsDlgButtonChecked(CRegionsPage::IDC_AUTOMATIC), 1);
    // The box starts checked, so this click clears it before the second update.
    page.UserClick(CRegionsPage::IDC_AUTOMATIC);
    page.UserSetText(CRegionsPage::IDC_MFP_EXPONENT, "0.7");
    page.UserClick(CRegionsPage::IDC_UPDATE);
    EXPECT_DOUBLE_EQ(context.file->GetBlock(0)->GetMfpExponent(), 0.7);
    // The update reaches further than the active block: block 2 takes 0.7 as well.
    EXPECT_DOUBLE_EQ(context.file->GetBlock(2)->GetMfpExponent(), 0.7);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(context.file->GetBlock(i)->GetTransmissionVariableIndex(), -1);
}

TEST_F(QuantifySheetFixture, CalibrationLabelAndCalcMax)
{
    Block().SetEscapeDepthType(1);
    // The block's type and this flag are both set before Create, so the label is right from its
    // first fill. The trailing space in the expected text is part of the label.
    app.m_correct_angular_distribution = true;
    CQuantifyDlg sheet(&context);
    ASSERT_TRUE(sheet.Create());
    CRegionsPage& page = sheet.GetRegionsPage();
    EXPECT_EQ(page.GetDlgItemText(CRegionsPage::IDC_CALIBRATION_LABEL), "Escape D.C.:KE Exp. / ADC Magic Angle ");

    context.has_view = false;
    page.UserClick(CRegionsPage::IDC_CALC_MAX);
    EXPECT_FALSE(app.m_interpolated_max_peak_position) << "no spectrum view: unchanged";
    context.has_view = true;
    // Cleared by hand, so that the next click is sure to check the box whatever the refused click
    // left behind.
    page.CheckDlgButton(CRegionsPage::IDC_CALC_MAX, 0);
    page.UserClick(CRegionsPage::IDC_CALC_MAX);
    EXPECT_TRUE(app.m_interpolated_max_peak_position);

    context.has_view = false;
    page.RefreshFromActiveBlock();
    // Without a view even the label column goes, so the count is 0 and not 1.
    EXPECT_EQ(page.List(CRegionsPage::IDC_REGIONS_LIST).GetColumnCount(), 0);
}

}  // namespace

namespace {

// The button copies and pastes in one step: nothing is put into the copy buffer beforehand, and
// block 1 still receives the region.
TEST_F(QuantifySheetFixture, CopyAndPasteGivesTheTileBlocksTheRegionsAndMarksModified)
{
    Block().AddRegion(MakeRegion("A", 1200.0, 1220.0));
    CQuantifyDlg sheet(&context);
    ASSERT_TRUE(sheet.Create());
    const int modified = context.modified;
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    sheet.GetRegionsPage().UserClick(CRegionsPage::IDC_COPY_AND_PASTE);
    EXPECT_EQ(desktop->Messages().back(), "Copy regions to spectra in Tile List?");
    EXPECT_EQ(context.file->GetBlock(1)->GetNumberOfRegions(), 1);
    EXPECT_GT(context.modified, modified);
}

}  // namespace
