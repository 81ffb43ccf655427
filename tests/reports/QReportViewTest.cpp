// The custom report view over a report stored on a file: headings, cells,
// the list, printing, the saved and copied tables and the profiles.
#include "reports/ReportViewFixture.h"
#include "processing/ReadVamasFile.h"
#include "support/TempDir.h"

#include "platform/Document.h"
#include "platform/StringUtil.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"
#include "platform/headless/RecordingDrawContext.h"
#include "reports/QReportView.h"
#include "reports/ReportClipBoardSelection.h"
#include "reports/ReportPrintSettings.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Binary mode keeps the \r\n pairs as they stand in the file, which the exact comparisons below
// need. A path that cannot be opened gives an empty string, so a missing file and an empty one
// look the same to the caller.
std::string QReportViewReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each column keeps its own length, so a table may be ragged. The tests use short columns on
// purpose to reach the missing-value paths.
std::vector<CDoubleArray> QReportViewTable(const std::vector<std::vector<double>>& columns)
{
    std::vector<CDoubleArray> table;
    for (const auto& column : columns)
        table.emplace_back(static_cast<int>(column.size()), column.data());
    return table;
}

// Stands in for the application when the view makes a profile: it notes which document got a file
// and in which role, and takes ownership of the file. With new_document left null, Create Profile
// has no document to fill and must fail.
class CProfileHost : public report_view_test::CFakeReportHost {
public:
    qx::CDocument* NewVamasDocument() override { return new_document; }
    bool SetDocumentFile(qx::CDocument* document, std::unique_ptr<CVamasFile> file, bool second) override
    {
        given.push_back({document, second});
        // Only the latest file is kept; the one before it is destroyed here, so block pointers
        // taken from it must not be used after another profile is made.
        last = std::move(file);
        return true;
    }
    qx::CDocument* new_document = nullptr;
    // One entry per accepted file, with true for a document's second file and false for its main
    // file. The size also proves that a failed command handed nothing over.
    std::vector<std::pair<qx::CDocument*, bool>> given;
    std::unique_ptr<CVamasFile> last;
};

// Carbon and Oxygen over three etch times, an area report of five columns.
struct CustomReport {
    // The file is complete and the host is set before the view is updated, because the update
    // builds the list from the file the host returns. The table has 2N + 1 columns for N = 2
    // names: the variable, two quantities and two percentages.
    CustomReport()
    {
        file.SetPath("/data/run12.vms");
        file.SetFileDescription("wafer 3");
        file.GetExperiment().SetExperimentalVariable("Etch Time", kUnitsSecond);
        file.SetReportSpec({"Carbon", "Oxygen"}, {"C 1s", "O 1s"});
        file.SetReportMode(0);
        // Oxygen has two values against three rows, so its cell in row 2 is missing. The tests
        // follow that gap through the list, the text file, the copied tables and the VAMAS file.
        file.SetReportValues(QReportViewTable({{0, 60, 120}, {1234.5, 0, -0.25}, {10, 20}, {25, 50, 75}, {75, 50, 25}}));
        host.file = &file;
        CQReportView::SetHost(&host);
        document.AddView(&view);
        view.OnUpdate(nullptr, 0);
    }
    // The view leaves the document while both still exist. The host is shared by the whole view
    // class and points into this object, so it must be cleared or the next test would find a
    // dangling pointer.
    ~CustomReport()
    {
        document.RemoveView(&view);
        CQReportView::SetHost(nullptr);
    }
    // Replaces mode, units and values together and then updates the view, so the list never shows
    // a mix of two reports. Names, row labels, spatial areas and the experimental variable stay as
    // the test last set them.
    void Store(int mode, const std::string& units, const std::vector<std::vector<double>>& columns)
    {
        file.SetReportMode(mode);
        file.SetReportUnitsText(units);
        file.SetReportValues(QReportViewTable(columns));
        view.OnUpdate(nullptr, 0);
    }

    // Members are destroyed in reverse order: the view goes first, then the document, host and
    // file it works with, and the settings scope last. Keep this order when adding members.
    CScopedSettings settings;
    CVamasFile file;
    CProfileHost host;
    qx::CDocument document;
    CQReportView view;
};

std::vector<std::string> Headings(const CQReportView& view, int count)
{
    std::vector<std::string> headings;
    for (int i = 0; i < count; ++i)
        headings.push_back(view.ColumnHeading(i));
    return headings;
}

}  // namespace

// Stores one table per mode and compares the headings computed by the view with the columns in the
// list control, so the two cannot drift apart.
TEST(QReportView, HeadingsByReportMode)
{
    CustomReport report;
    struct Case {
        int mode;
        std::string units;
        int columns;
        std::vector<std::string> headings;
    };
    const std::vector<double> v{1, 2, 3};
    for (const Case& c : {
             // The column count decides whether there are percentages. With N = 2 names, columns 1
             // and 2 are quantities and later ones percentages, the name being (column - 1) % 2:
             // column 5 gives 4 % 2 = 0, Carbon. Three columns therefore hold no percentage, and
             // mode 2 takes its unit from the stored text.
             Case{0, "", 5, {"Etch Time", "Carbon CPSeV", "Oxygen CPSeV", "Carbon %", "Oxygen %"}},
             Case{3, "", 5, {"Etch Time", "Carbon CPSeV", "Oxygen CPSeV", "Carbon %", "Oxygen %"}},
             Case{1, "", 5, {"Etch Time", "Carbon CPS", "Oxygen CPS", "Carbon %", "Oxygen %"}},
             Case{2, " [DaltonsCPSeV]", 3, {"Etch Time", "Carbon [DaltonsCPSeV]", "Oxygen [DaltonsCPSeV]"}},
             // More than 2N + 1 columns cycle through the names, all percentages.
             Case{0, "", 7, {"Etch Time", "Carbon CPSeV", "Oxygen CPSeV", "Carbon %", "Oxygen %", "Carbon %",
                             "Oxygen %"}},
         }) {
        report.Store(c.mode, c.units, std::vector<std::vector<double>>(static_cast<std::size_t>(c.columns), v));
        EXPECT_EQ(report.view.GetColumnCount(), c.columns) << c.mode;
        EXPECT_EQ(Headings(report.view, c.columns), c.headings) << c.mode;
        qx::CListCtrl& list = report.view.GetListCtrl();
        ASSERT_EQ(list.GetColumnCount(), c.columns);
        EXPECT_EQ(list.GetColumn(c.columns - 1).title, c.headings.back());
        EXPECT_EQ(list.GetColumn(0).align, qx::ListAlign::Left);
        EXPECT_EQ(list.GetColumn(1).align, qx::ListAlign::Centre);
    }
    // Row-label mode: "Sample Identifier".
    report.file.SetRowLabelMode(1);
    // No update runs between the change and this check: the heading is worked out from the file at
    // the time of the call, unlike the list, which is filled by an update.
    EXPECT_EQ(report.view.ColumnHeading(0), "Sample Identifier");
    // No experimental variable: "None".
    report.file.SetRowLabelMode(0);
    report.file.GetExperiment().ClearExperimentalVariables();
    EXPECT_EQ(report.view.ColumnHeading(0), "None");
}

TEST(QReportView, CellTexts)
{
    CustomReport report;
    EXPECT_EQ(report.view.GetRowCount(), 3);
    struct Case {
        int row, column;
        std::string text;
    };
    // The missing cells come about in different ways: row 2 of Oxygen lies past a short column,
    // column 5 past the table, and rows -1 and 3 outside the rows. All must give "N/A" and not
    // read beyond an array.
    for (const Case& c : {Case{0, 1, "1234.5"}, Case{2, 1, "-0.25"}, Case{1, 2, "20"}, Case{2, 2, "N/A"},
                          Case{0, 5, "N/A"}, Case{-1, 1, "N/A"}, Case{3, 0, "N/A"}, Case{1, 0, "60"}})
        EXPECT_EQ(report.view.CellText(c.row, c.column), c.text) << c.row << " " << c.column;
    EXPECT_EQ(report.view.GetListCtrl().GetItemCount(), 3);

    // The experimental-variable decimal places apply to column 0 only.
    report.Store(0, "", {{12.5}, {12.5}});
    // Places 0 to 8 give a fixed number of decimals; 9 and -1 fall outside that range and fall
    // back to the short form. With 0 places 12.5 reads "12", which agrees with printf rounding an
    // exact half to the even digit.
    for (const auto& [places, text] : std::vector<std::pair<int, std::string>>{
             {3, "12.500"}, {0, "12"}, {8, "12.50000000"}, {9, "12.5"}, {-1, "12.5"}}) {
        report.settings.SetExpVarDecimalPlaces(places);
        EXPECT_EQ(report.view.CellText(0, 0), text) << places;
        EXPECT_EQ(report.view.CellText(0, 1), "12.5");
    }
    report.settings.SetExpVarDecimalPlaces(-1);

    // Row-label mode: the labels, "Not Specified" past them.
    report.file.SetRowLabelMode(1);
    report.file.AddRowLabel("first");
    report.file.AddRowLabel("second");
    // Four rows meet two labels. Row 1 holds 1 and reads "second"; rows 2 and 3 hold 2 and -3, for
    // which there is no label, so the fallback text must appear for a value too large as well as a
    // negative one.
    report.Store(0, "", {{0, 1, 2, -3}, {5, 6, 7, 8}});
    EXPECT_EQ(report.view.CellText(1, 0), "second");
    EXPECT_EQ(report.view.CellText(2, 0), "Not Specified");
    EXPECT_EQ(report.view.CellText(3, 0), "Not Specified");
}

TEST(QReportView, ListFollowsTheStoredReport)
{
    CustomReport report;
    // A report without values empties the list; a new one fills it again.
    report.Store(0, "", {});
    EXPECT_EQ(report.view.GetColumnCount(), 0);
    EXPECT_EQ(report.view.GetListCtrl().GetColumnCount(), 0);
    // Two columns without values differ from no columns at all: the report has a shape but no
    // rows, and the list must end up with no items.
    report.Store(0, "", {{}, {}});
    EXPECT_EQ(report.view.GetRowCount(), 0);
    EXPECT_EQ(report.view.GetListCtrl().GetItemCount(), 0);
    // Two columns of one value each do not shorten the report: the four values of column 0 still
    // give four rows.
    report.Store(1, "", {{1, 2, 3, 4}, {5}, {6}});
    EXPECT_EQ(report.view.GetRowCount(), 4);
    EXPECT_EQ(report.view.GetListCtrl().GetColumnCount(), 3);
    // An update without a main file leaves the list as it is.
    report.host.file = nullptr;
    report.view.OnUpdate(nullptr, 0);
    // The host has no file now, yet the count is still 4, so it is state kept from the last
    // successful update and not read from the file on demand.
    EXPECT_EQ(report.view.GetRowCount(), 4);
}

// On a wide window no column takes a sixth of it: each is as wide as its
// heading and values, and the last takes the rest, so every column shows;
// every column after the first stays centred.
TEST(QReportView, ColumnsFitTheirHeadingsAndValues)
{
    CustomReport report;
    qx::CListCtrl& list = report.view.GetListCtrl();
    // The size has to be known to the control before the update and the resize, since the column
    // widths are shared out over these 1920 pixels.
    list.SetViewGeometry(qx::CSize(1920, 800), 17, 20);
    report.view.OnUpdate(nullptr, 0);
    report.view.OnSize(1920, 800);
    qx::CRecordingDrawContext dc;
    ASSERT_EQ(list.GetColumnCount(), 5);
    // The last column is left out of the loop because it is stretched to fill the window; its
    // width is checked through the total below.
    for (int c = 0; c + 1 < list.GetColumnCount(); ++c) {
        SCOPED_TRACE(c);
        // A heading and a value carry different margins, so the widest text alone does not decide
        // the width: each is compared with its own margin added.
        int widest = dc.GetTextExtent(list.GetColumn(c).title).cx + CQReportView::kHeadingMargin;
        for (int row = 0; row < list.GetItemCount(); ++row)
            widest = std::max(widest, dc.GetTextExtent(report.view.CellText(row, c)).cx + CQReportView::kValueMargin);
        EXPECT_EQ(list.GetColumnWidth(c), widest);
        // The bound is 1920 / 6 = 320 pixels. It guards against equal shares of the window being
        // handed out in place of fitted widths.
        EXPECT_LT(list.GetColumnWidth(c), 1920 / 6);
    }
    EXPECT_EQ(list.GetTotalWidth(), 1920) << "the last column takes the rest";
    EXPECT_EQ(list.GetColumn(4).align, qx::ListAlign::Centre) << "and keeps its values centred";
}

TEST(QReportView, RowsShadedAlternately)
{
    CustomReport report;
    qx::CRecordingDrawContext dc;
    const qx::COLORREF window = qx::Desktop().GetSysColour(qx::SysColour::Window);
    for (int row : {0, 1, 2}) {
        // Without this the first fill found below would be the one of row 0 for each later row.
        dc.ClearCalls();
        qx::ListDrawItem item;
        item.row = row;
        item.rect = report.view.GetListCtrl().GetItemRect(row);
        report.view.GetListCtrl().on_draw_item(dc, item);
        const auto fills = dc.CallsOf("FillSolidRect");
        ASSERT_FALSE(fills.empty());
        // The background must be the first fill, before anything else is painted over it. Even
        // rows, counted from 0, take the shade derived from the window colour; odd rows keep the
        // window colour itself.
        EXPECT_EQ(fills.front().colour, row % 2 == 0 ? CFullReportView::ShadeColour(window) : window) << row;
    }
}

TEST(QReportView, PrintSettingsFollowTheEnglishUnits)
{
    CScopedSettings settings;
    struct Case {
        bool english;
        qx::MapMode mode;
        int regions, components;
    };
    // Heights are given in hundredths of an inch, the unit of LoEnglish, and stay unchanged there.
    // LoMetric counts tenths of a millimetre, so -10 becomes 10 * 2.54 = 25.4, cut to -25, and -8
    // becomes 20.32, cut to -20.
    for (const Case& c : {Case{false, qx::MapMode::LoMetric, -25, -20}, Case{true, qx::MapMode::LoEnglish, -10, -8}}) {
        settings.m_english_units = c.english;
        EXPECT_EQ(CReportPrintSettings::PrintMappingMode(), c.mode);
        EXPECT_EQ(CReportPrintSettings::MakeReportFont(-10).height, c.regions);
        EXPECT_EQ(CReportPrintSettings::MakeReportFont(-8).height, c.components);
        EXPECT_EQ(CReportPrintSettings::MakeReportFont(-10).face, "Courier New");
    }
    // A4 at 600 dpi: 297 mm. Lines of 2.5 mm and 0.1 inch; unusable heights.
    qx::CRecordingDrawContext dc(qx::CRecordingDrawContext::PrinterCaps());
    // Six lines are kept for the page head. 297 mm / 2.5 mm gives 118 whole lines, less 6 is 112;
    // 11.69 inch / 0.1 inch gives 116, less 6 is 110. The sign of the height does not matter, a
    // zero height returns the fallback of 64, and a line taller than the page still leaves one
    // row, so paging can advance.
    EXPECT_EQ(CReportPrintSettings::RowsPerPage(dc, qx::MapMode::LoMetric, 25, 64), 112);
    EXPECT_EQ(CReportPrintSettings::RowsPerPage(dc, qx::MapMode::LoEnglish, -10, 64), 110);
    EXPECT_EQ(CReportPrintSettings::RowsPerPage(dc, qx::MapMode::LoMetric, 0, 64), 64);
    EXPECT_EQ(CReportPrintSettings::RowsPerPage(dc, qx::MapMode::LoMetric, 100000, 64), 1);
}

TEST(QReportView, PrintsPagesOfRows)
{
    qx::CHeadlessDesktopScope desktop;
    CustomReport report;
    // The report font belongs to the class, not to this view, so it is kept here and put back
    // before the later print jobs, which expect the usual size.
    const qx::LogFont saved = CQReportView::GetCustomReportFont();
    // A font of 25 mm: four rows on an A4 page beside the six head lines.
    qx::LogFont big = saved;
    big.height = -250;
    CQReportView::SetCustomReportFont(big);
    std::vector<std::vector<double>> columns(3);
    for (int r = 0; r < 12; ++r) {
        columns[0].push_back(r * 10);
        columns[1].push_back(r);
    }
    // One value against twelve rows, and no percentage columns at all: the page still draws 2N + 1
    // = 5 headings, and the cells without data read "N/A".
    columns[2] = {50};
    report.Store(0, "", columns);
    // Twelve rows at four a page make three full pages. The rows per page are checked only after
    // printing, because they depend on the printer's page and the font.
    EXPECT_EQ(qx::Desktop().Print(report.view, qx::PrintRequest{}), 3);
    EXPECT_EQ(report.view.GetRowsPerPage(), 4);
    const auto& pages = desktop->PrintedPages();
    ASSERT_EQ(pages.size(), 3u);
    std::vector<std::string> last_page;
    // The order of the DrawText calls is compared as well as their texts: head first, then the
    // cells row by row from left to right.
    for (const qx::DrawCall& call : pages[2])
        if (call.op == "DrawText")
            last_page.push_back(call.text);
    // Path, page line, 2N + 1 headings, rows 8 to 11 of five cells.
    std::vector<std::string> expected{"/data/run12.vms", "Page 3 of 3", "Etch Time", "Carbon CPSeV",
                                      "Oxygen CPSeV",    "Carbon %",    "Oxygen %"};
    for (int r = 8; r < 12; ++r)
        for (const std::string& cell : {qx::Format("%d", r * 10), qx::Format("%d", r), std::string("N/A"),
                                        std::string("N/A"), std::string("N/A")})
            expected.push_back(cell);
    EXPECT_EQ(last_page, expected);
    for (const qx::DrawCall& call : pages[0]) {
        if (call.op == "DrawText") {
            EXPECT_EQ(call.map_mode, qx::MapMode::LoMetric);
        }
    }

    // One page: no page line. No rows: one page of headings.
    CQReportView::SetCustomReportFont(saved);
    report.Store(0, "", {{1, 2}, {3, 4}});
    EXPECT_EQ(qx::Desktop().Print(report.view, qx::PrintRequest{}), 1);
    // The desktop holds the pages of the latest job, so page 0 is asked for again after each
    // print; the earlier reference no longer stands for the three-page job.
    for (const qx::DrawCall& call : desktop->PrintedPages()[0])
        EXPECT_EQ(call.text.find("Page"), std::string::npos);
    report.Store(0, "", {});
    EXPECT_EQ(qx::Desktop().Print(report.view, qx::PrintRequest{}), 1);

    // English units print in the English mapping mode.
    report.settings.m_english_units = true;
    report.Store(0, "", {{1}, {2}});
    EXPECT_EQ(qx::Desktop().Print(report.view, qx::PrintRequest{}), 1);
    for (const qx::DrawCall& call : desktop->PrintedPages()[0]) {
        if (call.op == "DrawText") {
            EXPECT_EQ(call.map_mode, qx::MapMode::LoEnglish);
        }
    }
}

TEST(QReportView, SavedTextFile)
{
    qx::CHeadlessDesktopScope desktop;
    CustomReport report;
    qxtest::CTempDir dir;
    report.settings.SetExpVarDecimalPlaces(2);  // not used in the file
    ASSERT_TRUE(report.view.SaveReportText(dir.Path("r.txt")));
    // Numbers are written with six decimals and an exponent, whatever the decimal places setting
    // says, and a missing value stays "N/A". Each heading and data line ends with a tab before
    // \r\n, which belongs to the format.
    EXPECT_EQ(QReportViewReadFile(dir.Path("r.txt")),
              "/data/run12.vms\twafer 3\r\n\r\n"
              "Etch Time\tCarbon CPSeV\tOxygen CPSeV\tCarbon %\tOxygen %\t\r\n"
              "0.000000e+00\t1.234500e+03\t1.000000e+01\t2.500000e+01\t7.500000e+01\t\r\n"
              "6.000000e+01\t0.000000e+00\t2.000000e+01\t5.000000e+01\t5.000000e+01\t\r\n"
              "1.200000e+02\t-2.500000e-01\tN/A\t7.500000e+01\t2.500000e+01\t\r\n");

    // Spatial areas under a position-index label: three cells for column 0.
    report.file.GetExperiment().ClearExperimentalVariables();
    report.file.GetExperiment().SetExperimentalVariable("Position Index", kUnitsDimensionless);
    report.file.SetNumberOfSpatialAreas(2);
    report.file.SetSpatialAreaDescription(0, "Spot A");
    report.file.SetSpatialAreaDefinition(0, "1 2 3");
    report.file.SetSpatialAreaDescription(1, "Spot B");
    report.file.SetSpatialAreaDefinition(1, "4 5 6");
    report.file.SetPath("");
    report.file.SetFileDescription("");
    // The values of column 0 are area numbers counted from 1: 2 finds index 1, "Spot B", while 3
    // lies past the two areas and gets two empty cells, so the quantities stay under their
    // heading.
    report.Store(0, "", {{2, 3}, {7, 8}});
    std::string text;
    report.view.WriteReportText(text);
    EXPECT_EQ(text,
              "\r\n\r\nPosition Index\tArea Description\tArea Definition\tCarbon CPSeV\t\r\n"
              "2\tSpot B\t4 5 6\t7.000000e+00\t\r\n3\t\t\t8.000000e+00\t\r\n");
    // Row-label mode: the labels, no spatial cells.
    report.file.SetRowLabelMode(1);
    report.file.AddRowLabel("s0");
    report.file.AddRowLabel("s1");
    report.file.AddRowLabel("s2");
    text.clear();
    report.view.WriteReportText(text);
    // Labels are counted from 0 by the value in column 0, not by the row: the first row holds 2
    // and gets the third label, "s2", and 3 finds none. Spatial areas above count from 1, so the
    // same 2 meant the second area.
    EXPECT_EQ(text, "\r\n\r\nSample Identifier\tCarbon CPSeV\t\r\ns2\t7.000000e+00\t\r\nNot Specified\t8.000000e+00\t\r\n");
    // Label mode would otherwise replace the "Position Index" heading and drop the area cells
    // expected for the empty report.
    report.file.SetRowLabelMode(0);

    // No rows: the head, an empty line and the label cell.
    report.Store(0, "", {});
    text.clear();
    report.view.WriteReportText(text);
    EXPECT_EQ(text, "\r\n\r\nPosition Index\tArea Description\tArea Definition\t\r\n");

    // A folder that does not exist: the message, nothing written; an old file stays whole.
    EXPECT_FALSE(report.view.SaveReportText(dir.Path("missing/r.txt")));
    ASSERT_FALSE(desktop->Messages().empty());
    EXPECT_EQ(desktop->Messages().back(), "Failed to Open File. Data Not Saved.");
}

TEST(QReportView, SaveAsChoosesTheWriterByName)
{
    struct Case {
        std::string path;
        bool vamas;
    };
    // The extension matches as ".vms" or ".VMS" but not in mixed case, may stand in the middle of
    // the name, and needs some name before it.
    for (const Case& c : {Case{"D:\\out\\report.VMS", true}, Case{"D:\\out\\report.Vms", false},
                          Case{"/out/x.vms.txt", true}, Case{".vms", false}, Case{"/out/r.txt", false}})
        EXPECT_EQ(CQReportView::IsVamasPath(c.path), c.vamas) << c.path;
    // Both kinds of path separator are understood. When nothing is left after folder and extension
    // are removed, the name falls back to "report".
    for (const auto& [path, name] : std::vector<std::pair<std::string, std::string>>{
             {"C:\\data\\run12.vms", "run12.txt"}, {"/data/a.vms", "a.txt"}, {"/data/.vms", "report.txt"}, {"", "report.txt"}})
        EXPECT_EQ(CQReportView::DefaultReportName(path), name) << path;

    qx::CHeadlessDesktopScope desktop;
    CustomReport report;
    qxtest::CTempDir dir;
    // The answer must be queued before the command runs, since the save dialog takes it while the
    // command is being carried out.
    desktop->QueueSaveFile(dir.Path("out.vms"));
    report.view.OnFileSaveAs();
    CVamasFile saved;
    // Reading the file back with the normal reader checks the whole round trip, not just that
    // something was written.
    ASSERT_TRUE(ReadVamasFile(saved, dir.Path("out.vms")));
    ASSERT_EQ(saved.GetNumberOfBlocks(), 4);
    // Column order; no experimental variable.
    const std::vector<std::string> ids{"Carbon CPSeV", "Oxygen CPSeV", "Carbon %", "Oxygen %"};
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(saved.GetBlock(b)->GetBlockIdentifier(), ids[static_cast<std::size_t>(b)]);
    EXPECT_EQ(saved.GetExperiment().GetNumberOfExperimentalVariables(), 0);
    int n = 0;
    const double* y = nullptr;
    ASSERT_TRUE(saved.GetBlock(1)->GetOrdinateArray(1, n, y));
    ASSERT_EQ(n, 3);
    // A VAMAS ordinate has no place for "N/A", so the value missing from the short Oxygen column
    // becomes 0 and the block keeps its three points. The pointer belongs to the block and is
    // valid while the saved file lives.
    EXPECT_EQ(y[2], 0.0);  // missing value

    desktop->QueueSaveFile(dir.Path("out.txt"));
    report.view.OnFileSaveAs();
    // rfind with position 0 is a test for the start of the text; the full layout is compared in
    // the saved text test.
    EXPECT_EQ(QReportViewReadFile(dir.Path("out.txt")).rfind("/data/run12.vms\twafer 3\r\n", 0), 0u);

    // An empty report writes no VAMAS file.
    report.Store(0, "", {});
    EXPECT_FALSE(report.view.SaveReportVamas(dir.Path("empty.vms")));
    EXPECT_TRUE(QReportViewReadFile(dir.Path("empty.vms")).empty());
}

TEST(QReportView, CopiedTables)
{
    qx::CHeadlessDesktopScope desktop;
    CustomReport report;
    struct Case {
        int kind;
        std::string table;
    };
    const std::string head = "/data/run12.vms\twafer 3\r\n\r\n";
    // The three kinds share the head and column 0 and differ in the columns that follow: 3 and 4
    // for percentages, 1 and 2 for quantities, 1 to 4 for the full table. Values use the short
    // form of the list, not the exponents of the saved file.
    for (const Case& c : {
             Case{CQReportView::COPY_PERCENT,
                  head + "Etch Time\tCarbon %\tOxygen %\t\r\n0\t25\t75\t\r\n60\t50\t50\t\r\n120\t75\t25\t\r\n"},
             Case{CQReportView::COPY_QUANTITY, head + "Etch Time\tCarbon CPSeV\tOxygen CPSeV\t\r\n0\t1234.5\t10\t\r\n"
                                                      "60\t0\t20\t\r\n120\t-0.25\tN/A\t\r\n"},
             Case{CQReportView::COPY_FULL, head + "Etch Time\tCarbon CPSeV\tOxygen CPSeV\tCarbon %\tOxygen %\t\r\n"
                                                  "0\t1234.5\t10\t25\t75\t\r\n60\t0\t20\t50\t50\t\r\n"
                                                  "120\t-0.25\tN/A\t75\t25\t\r\n"},
         }) {
        std::string text;
        report.view.FormatCopyTable(c.kind, text);
        EXPECT_EQ(text, c.table) << c.kind;
    }
    // Two decimal places in column 0.
    report.settings.SetExpVarDecimalPlaces(2);
    std::string text;
    report.view.FormatCopyTable(CQReportView::COPY_PERCENT, text);
    // Unlike the saved text file, a copied table follows the decimal places setting, and only in
    // column 0: 0 becomes "0.00" while 25 stays as it is.
    EXPECT_NE(text.find("\r\n0.00\t25\t75\t\r\n"), std::string::npos) << text;

    // Three tables, each after its date line; shown in the selection dialog.
    const std::string copy = report.view.BuildCopyText(std::time(nullptr));
    std::size_t dates = 0;
    // Stepping one character past each hit keeps the search from finding the same date line for
    // ever.
    for (std::size_t at = 0; (at = copy.find("Report Copied on: ", at)) != std::string::npos; ++at)
        ++dates;
    EXPECT_EQ(dates, 3u);
    // The handler is queued first because the dialog opens inside OnEditCopy, which returns only
    // when the dialog has been closed by the click.
    desktop->QueueDialog([&](qx::CDialogDriver& d) {
        EXPECT_NE(d.Text(CReportClipBoardSelection::kText).find("Carbon %\tOxygen %\t\r\n"), std::string::npos);
        d.Click(qx::IDOK);
    });
    report.view.OnEditCopy();
    // Without a main file: only the date lines and blank lines.
    report.host.file = nullptr;
    const std::string bare = report.view.BuildCopyText(std::time(nullptr));
    EXPECT_EQ(bare.find("Etch Time"), std::string::npos);
    EXPECT_EQ(bare.substr(bare.size() - 3), "\t\r\n");
}

// Add Profile and Create Profile build the same kind of file and differ in where it goes: the
// second file of the current document, or the main file of a new one.
TEST(QReportView, Profiles)
{
    CustomReport report;
    // Add Profile: the document's second file, four blocks, percentages first.
    ASSERT_TRUE(report.view.OnAddProfile());
    ASSERT_EQ(report.host.given.size(), 1u);
    EXPECT_EQ(report.host.given[0].first, &report.document);
    EXPECT_TRUE(report.host.given[0].second);
    EXPECT_TRUE(report.document.IsModified());
    ASSERT_TRUE(report.host.last);
    ASSERT_EQ(report.host.last->GetNumberOfBlocks(), 4);
    EXPECT_EQ(report.host.last->GetBlock(0)->GetBlockIdentifier(), "Carbon %");
    EXPECT_EQ(report.host.last->GetBlock(3)->GetBlockIdentifier(), "Oxygen CPSeV");
    EXPECT_EQ(report.host.last->GetFileName().rfind("run12-", 0), 0u);

    // Create Profile: nothing without a new document; else its main file and title.
    EXPECT_FALSE(report.view.OnCreateProfile());
    qx::CDocument created;
    report.host.new_document = &created;
    ASSERT_TRUE(report.view.OnCreateProfile());
    EXPECT_FALSE(report.host.given.back().second);
    EXPECT_EQ(report.host.given.back().first, &created);
    // The title is the file name without its extension, so the document and its file carry the
    // same dated name.
    EXPECT_EQ(created.GetTitle() + ".vms", report.host.last->GetFileName());
    EXPECT_TRUE(created.IsModified());

    // An empty report gives no profile; the new document stays empty.
    report.Store(0, "", {});
    EXPECT_FALSE(report.view.OnAddProfile());
    EXPECT_FALSE(report.view.OnCreateProfile());
    // The count stays at the two successes above, so neither failed command reached the host,
    // although a new document was on offer.
    EXPECT_EQ(report.host.given.size(), 2u);
}
