/*
 * Exercises what the full report view sends elsewhere: spectra copied below the report head,
 * columns taken from the chooser dialog, a tag profile made into a second file, and the report
 * fonts. The view reaches its file, selection and tiles through the host in ExampleReport, so
 * tests steer it by changing the host's fields between calls. OnUpdate must come first, because it
 * gives the view the columns that the copy and the chooser work on. Dialog scripts are queued
 * before the call that opens the dialog.
 */
#include "reports/ReportViewFixture.h"

#include "quant_report/QuantReportFixture.h"

#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"
#include "quant_report/StandardReportColumns.h"
#include "reports/StdReportTABSpacedASCII.h"

#include <gtest/gtest.h>

using report_view_test::ExampleReport;

TEST(FullReportViewExports, CopySpectraBelowTheHead)
{
    ExampleReport example;
    qx::CHeadlessDesktopScope desktop;
    CFullReportView view(CFullReportView::KIND_REGIONS);
    view.OnUpdate(nullptr, 0);
    const std::size_t columns = view.GetColumns().size();
    std::string head;
    ASSERT_EQ(view.AppendReportHead(head), 1);
    // The search covers the whole head, so this asks only that the column titles follow a blank
    // line somewhere in it.
    EXPECT_EQ(head.rfind("\r\n\r\nEtch Time\tName\t", std::string::npos) != std::string::npos, true) << head;

    // Cancelled column chooser: the columns stay and the copy goes on.
    example.host.tile_blocks = {1, 2, 99, 3};
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDCANCEL); });
    const std::string text = view.OnCopySpectraToClipboard();
    EXPECT_EQ(view.GetColumns().size(), columns);
    // Searching backwards from position 0 can match only there, which makes this a prefix test.
    EXPECT_EQ(text.rfind("Report Copied on: ", 0), 0u);
    const std::size_t body = text.find(head + "\r\n\r\n");
    ASSERT_NE(body, std::string::npos);
    std::size_t tables = 0;
    // Counting starts after the blank line that closes the head. Each table ends in one blank
    // line, so the number of blank lines from there on is the number of tables.
    for (std::size_t at = body + head.size() + 4; (at = text.find("\r\n\r\n", at)) != std::string::npos; at += 4)
        ++tables;
    EXPECT_EQ(tables, 3u);  // block 99 does not exist
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
    EXPECT_EQ(desktop->ClipboardText().value_or(""), text);

    // No spectrum view: nothing copied. An empty tile: the head alone.
    example.host.spectrum_view = false;
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDCANCEL); });
    EXPECT_EQ(view.OnCopySpectraToClipboard(), "");
    example.host.spectrum_view = true;
    example.host.tile_blocks.clear();
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDCANCEL); });
    const std::string bare = view.OnCopySpectraToClipboard();
    // The first line holds the date of the copy and differs from run to run, so the comparison
    // starts after its newline.
    EXPECT_EQ(bare.substr(bare.find('\n') + 1), head + "\r\n\r\n");
}

TEST(FullReportViewExports, ChosenColumnsReplaceTheViewColumns)
{
    ExampleReport example;
    qx::CHeadlessDesktopScope desktop;
    CFullReportView view(CFullReportView::KIND_COMPONENTS);
    view.OnUpdate(nullptr, 0);
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        auto& dialog = static_cast<CStdReportTABSpacedASCII&>(d.Dialog());
        // The dialog opens with the columns in use, so they are removed first. Column 0 is chosen
        // again on each turn because deleting shifts the rest down.
        while (!dialog.GetConfigList().Configuration().empty()) {
            dialog.ChooseColumn(0);
            d.Click(CStdReportTABSpacedASCII::kDelete);
        }
        dialog.ChooseKeyword(NAME);
        // Inserting after works on the emptied list too and puts NAME first; AREA then lands
        // behind it, giving the order checked below.
        d.Click(CStdReportTABSpacedASCII::kInsertAfter);
        dialog.ChooseKeyword(AREA);
        d.Click(CStdReportTABSpacedASCII::kInsertAfter);
        d.Click(qx::IDOK);
    });
    EXPECT_TRUE(view.ChooseColumns());
    ASSERT_EQ(view.GetColumns().size(), 2u);
    EXPECT_EQ(view.GetColumns()[0].keyword, NAME);
    EXPECT_EQ(view.GetColumns()[1].title, ComponentReportTitles(AREA));

    // Over 99 keywords are ignored.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        auto& dialog = static_cast<CStdReportTABSpacedASCII&>(d.Dialog());
        dialog.ChooseKeyword(RSF);
        dialog.ChooseColumn(0);
        // The view has 2 columns, so 98 more make 100, one over the limit. The dialog is closed
        // with OK, yet ChooseColumns returns false and the view keeps its 2 columns.
        for (int i = 0; i < 98; ++i)
            d.Click(CStdReportTABSpacedASCII::kInsertAfter);
        d.Click(qx::IDOK);
    });
    EXPECT_FALSE(view.ChooseColumns());
    EXPECT_EQ(view.GetColumns().size(), 2u);
}

TEST(FullReportViewExports, TagProfileNeedsTwoCycles)
{
    ExampleReport example;
    // One browser line: no profile and no stored values.
    EXPECT_EQ(CFullReportView::CreateTagProfile(CONCENTRATION), 0);
    // The profile would be handed to the host as its second file, so an empty pointer shows that
    // none was made.
    EXPECT_FALSE(example.host.second);
    std::vector<CDoubleArray> values;
    example.file.GetReportValues(values);
    EXPECT_TRUE(values.empty());
}

// Ti and O tagged over three browser lines etched 0, 30 and 60 s: the
// concentrations are stored as the file's report values and the profile of
// one block per item becomes the document's second file.
TEST(FullReportViewExports, TagProfileOfThreeLines)
{
    using namespace quant_report_test;
    ExampleReport example;
    // With all factors at 1, the concentrations follow from the areas alone. Ti is 100 of 400, 100
    // of 200 and 300 of 400, giving 25, 50 and 75 percent; O takes the rest.
    auto file = MakeFile({{{"Ti 2p", 100.0, 1.0, 1000.0, 0, 0, "Ti"}, {"O 1s", 300.0, 1.0, 950.0, 0, 0, "O"}},
                          {{"Ti 2p", 100.0, 1.0, 1000.0, 0, 0, "Ti"}, {"O 1s", 100.0, 1.0, 950.0, 0, 0, "O"}},
                          {{"Ti 2p", 300.0, 1.0, 1000.0, 0, 0, "Ti"}, {"O 1s", 100.0, 1.0, 950.0, 0, 0, "O"}}});
    file->GetExperiment().AddExperimentalVariable("Etch Time", static_cast<e_units>(1));
    // The blocks get 0, 30 and 60, which become the first stored column and so the row values of
    // the report.
    for (int b = 0; b < 3; ++b)
        file->GetBlock(b)->SetExperimentalVariableValue(30.0 * b);
    file->SetPath("/data/tio2.vms");
    example.host.file = file.get();
    example.host.selection = Select(file.get(), {{0}, {1}, {2}});

    ASSERT_EQ(CFullReportView::CreateTagProfile(CONCENTRATION), 1);
    std::vector<CDoubleArray> values;
    file->GetReportValues(values);
    // One column of etch times and one for each tagged item, in the order Ti, O.
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].GetArray(), (std::vector<double>{0, 30, 60}));
    EXPECT_EQ(values[1].GetArray(), (std::vector<double>{25, 50, 75}));
    EXPECT_EQ(values[2].GetArray(), (std::vector<double>{75, 50, 25}));
    ASSERT_TRUE(example.host.second);
    const CVamasFile& profile = *example.host.second;
    ASSERT_EQ(profile.GetNumberOfBlocks(), 2);
    EXPECT_EQ(profile.GetBlock(0)->GetBlockIdentifier(), "Ti 2p %");
    EXPECT_EQ(profile.GetBlock(1)->GetBlockIdentifier(), "O 1s %");
    int n = 0;
    const double* y = nullptr;
    ASSERT_TRUE(profile.GetBlock(1)->GetOrdinateArray(1, n, y));
    // The ordinates of an item's block are its stored concentrations, so this repeats the last
    // report column.
    EXPECT_EQ(std::vector<double>(y, y + n), (std::vector<double>{75, 50, 25}));
    const std::string path = profile.GetFileName();
    EXPECT_EQ(path.rfind("tio2-", 0), 0u);
    // Only the start and the 15-character ending of the name are checked; what stands between them
    // is left open.
    EXPECT_EQ(path.substr(path.size() - 15), "profile_tag.vms");
}

TEST(FullReportViewExports, ReportFontChooser)
{
    qx::CHeadlessDesktopScope desktop;
    // ComponentsFont returns a reference to a font shared by all views, so a copy is kept to
    // restore it at the end. Without that, the height of -40 would leak into later tests in the
    // same process.
    const qx::LogFont before = CFullReportView::ComponentsFont();
    EXPECT_EQ(before.face, "Courier New");
    desktop->QueueFont(std::nullopt);  // cancelled
    EXPECT_FALSE(CFullReportView::ChooseReportFont(CFullReportView::ComponentsFont()));
    EXPECT_EQ(CFullReportView::ComponentsFont().height, before.height);
    qx::FontChoice choice;
    choice.font = before;
    choice.font.height = -40;
    desktop->QueueFont(choice);
    EXPECT_TRUE(CFullReportView::ChooseReportFont(CFullReportView::ComponentsFont()));
    EXPECT_EQ(CFullReportView::ComponentsFont().height, -40);
    // The chooser changes only the font it was passed; the regions' font keeps its own height.
    EXPECT_EQ(CFullReportView::RegionsFont().height, -25);
    CFullReportView::ComponentsFont() = before;
}
