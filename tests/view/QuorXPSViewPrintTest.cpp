// Printing and pictures of the spectrum view under the headless backend: the
// printed pages with their header, logo and footnote, the page pictures, the
// clipboard copies and their size rules.
#include "ViewTestSupport.h"
#include "commands/CommandIds.h"

#include "annotations/Annotate.h"
#include "geometry/TransformException.h"
#include "app/QuorXPSApp.h"
#include "platform/ImageBuffer.h"
#include "platform/headless/HeadlessDesktop.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using view_test::HostedView;

// Gathers the strings of the TextOut calls in the order they were drawn. Text recorded under
// another operation, such as DrawText, is not included.
std::vector<std::string> QuorXPSViewPrintTexts(const std::vector<qx::DrawCall>& calls)
{
    std::vector<std::string> texts;
    for (const qx::DrawCall& c : calls)
        if (c.op == "TextOut")
            texts.push_back(c.text);
    return texts;
}

// Matches the whole string, leading spaces included. A text with a part that varies, such as the
// print date, needs FindText and its prefix match.
bool HasText(const std::vector<qx::DrawCall>& calls, const std::string& text)
{
    const std::vector<std::string> texts = QuorXPSViewPrintTexts(calls);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Returns the first TextOut that starts with the prefix, or null. The pointer refers to an element
// of the caller's vector, so the vector must outlive it; a temporary must not be passed.
const qx::DrawCall* FindText(const std::vector<qx::DrawCall>& calls, const std::string& prefix)
{
    // rfind with position 0 can match at the start of the string alone, which makes it a
    // starts-with test.
    for (const qx::DrawCall& c : calls)
        if (c.op == "TextOut" && c.text.rfind(prefix, 0) == 0)
            return &c;
    return nullptr;
}

// A page of three tiles, one per page, for a file with a path.
struct PrintFixture {
    // Three blocks, all selected, give three tiles. The path matters to the tests below, because a
    // file without one is printed without the footnote.
    PrintFixture() : h(3, {0, 1, 2})
    {
        h.document.file->SetPath("/data/survey.vms");
        h.view.SetPageCount(3);
        app.m_print_footnote = "Sample footnote";
    }
    // Members are built in this order and destroyed in reverse, so the application and the desktop
    // exist before the hosted view and outlive it.
    CQuorXPSApp app;
    qx::CHeadlessDesktopScope desktop;
    HostedView h;
};

TEST(QuorXPSViewPrint, EveryPagePrintsItsBandWithHeaderAndFootnote)
{
    PrintFixture f;
    // The rectangles are copied before the job, because printing lays the tiles out for the paper
    // and the test later compares them with the restored layout.
    const std::vector<qx::CRect> screen = {f.h.view.m_tiles[0].m_tile_rect, f.h.view.m_tiles[1].m_tile_rect,
                                           f.h.view.m_tiles[2].m_tile_rect};
    ASSERT_EQ(f.h.view.PrintView(false), 3);
    const auto& pages = f.desktop->PrintedPages();
    ASSERT_EQ(pages.size(), 3u);
    for (int p = 0; p < 3; ++p) {
        // The loop index counts from 0 and the printed page from 1: p = 1 expects " [Page 2 of 3]
        // /data/survey.vms". The leading space is part of the text.
        const std::string line1 = " [Page " + std::to_string(p + 1) + " of 3] /data/survey.vms";
        EXPECT_TRUE(HasText(pages[p], line1)) << "page " << p + 1;
        // The prefix is enough here, as the rest of the text depends on when the test runs.
        EXPECT_NE(FindText(pages[p], "Date printed: "), nullptr);
        EXPECT_TRUE(HasText(pages[p], "Sample footnote"));
        EXPECT_GT(std::count_if(pages[p].begin(), pages[p].end(), [](const qx::DrawCall& c) { return c.op == "Polyline"; }),
                  0)
            << "the tile of page " << p + 1 << " is drawn";
    }
    // The header sits at the top of the paper, the footnote near its foot.
    const qx::DrawCall* header = FindText(pages[1], " [Page 2 of 3]");
    const qx::DrawCall* footnote = FindText(pages[1], "Sample footnote");
    ASSERT_TRUE(header && footnote);
    EXPECT_EQ(header->points.front().y, 0);
    // Logical y falls going down the paper: the header at 0 is on the top edge, and a value below
    // -2000 is far down the page.
    EXPECT_LT(footnote->points.front().y, -2000);
    // After the job the tiles are laid out for the window again.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.h.view.m_tiles[i].m_tile_rect, screen[i]);
    EXPECT_EQ(f.h.view.m_print_direct, 0);
}

// The status line the window writes on a tile (the sheets' pages, a second
// file) is not printed.
TEST(QuorXPSViewPrint, PagesCarryNoStatusLine)
{
    PrintFixture f;
    view_test::CTestSheets sheets;
    // With these two pages showing, each tile gets a status line containing "Region INACTIVE", the
    // text counted below.
    sheets.regions = sheets.history = true;
    f.h.view.SetViewSheets(&sheets);
    const auto status = [](const std::vector<qx::DrawCall>& calls) {
        return std::count_if(calls.begin(), calls.end(), [](const qx::DrawCall& c) {
            return c.op == "TextOut" && c.text.find("Region INACTIVE") != std::string::npos;
        });
    };
    // Proves that the status line is really being written. Without this check the zero counts on
    // the printed pages could pass for the wrong reason.
    EXPECT_GT(status(f.h.host.Paint()), 0) << "the window shows it";
    ASSERT_EQ(f.h.view.PrintView(false), 3);
    for (const auto& page : f.desktop->PrintedPages())
        EXPECT_EQ(status(page), 0);
    // The sheets are declared after the fixture and so destroyed before it; detaching them keeps
    // the view from holding a pointer to a dead object.
    f.h.view.SetViewSheets(nullptr);
}

TEST(QuorXPSViewPrint, HeaderRulesOneJobPageFileNameOffLogoAndNoFileName)
{
    {
        PrintFixture f;
        // Replaces the fixture's three pages with one, the case in which the header drops "[Page n
        // of m]" and keeps the space and the path.
        f.h.view.SetPageCount(1);
        f.h.view.m_print_direct = 1;
        ASSERT_EQ(f.h.view.PrintView(false), 1);
        EXPECT_TRUE(HasText(f.desktop->PrintedPages()[0], " /data/survey.vms")) << "no page text for one page";
        // Relies on the print job being the last desktop call recorded.
        EXPECT_EQ(f.desktop->Calls().back().b, 1) << "printed without the dialog";
    }
    // The logo at one device pixel per pixel, also one too large for the
    // application's pixel copy; the footnote starts one text height right of
    // a logo on the left, one text height from the edge with the logo right.
    struct LogoCase {
        int width, height;
        bool on_right;
    };
    for (const LogoCase& c : {LogoCase{200, 100, false}, LogoCase{1024, 256, false}, LogoCase{200, 100, true}}) {
        PrintFixture f;
        // Switching the file name off removes the page text and the date line together, while the
        // footnote is still printed.
        f.app.m_print_file_name_off = true;
        f.app.m_logo_on_right = c.on_right;
        f.app.m_logo_bitmap = std::make_unique<qx::CImageBuffer>(c.width, c.height);
        ASSERT_EQ(f.h.view.PrintView(false), 3);
        const auto& page = f.desktop->PrintedPages()[0];
        EXPECT_EQ(FindText(page, " [Page"), nullptr);
        EXPECT_EQ(FindText(page, "Date printed"), nullptr);
        const auto logo = std::find_if(page.begin(), page.end(), [](const qx::DrawCall& d) { return d.op == "StretchImage"; });
        ASSERT_NE(logo, page.end()) << c.width << " x " << c.height;
        // The recorded source size must equal the full bitmap, so a logo cut down or reduced on
        // the way, such as the 1024 x 256 one, would fail here.
        EXPECT_EQ(logo->image_size, qx::CSize(c.width, c.height));
        const qx::DrawCall* footnote = FindText(page, "Sample footnote");
        ASSERT_NE(footnote, nullptr);
        // The recorded rectangle may have its sides in either order, so the edges are sorted
        // before they are compared with the footnote.
        const int logo_left = std::min(logo->rect.left, logo->rect.right);
        const int logo_right = std::max(logo->rect.left, logo->rect.right);
        if (c.on_right) {
            EXPECT_LT(footnote->points.front().x, logo_left);
            EXPECT_LT(footnote->points.front().x, 200) << "one text height from the left edge";
        } else {
            EXPECT_GT(footnote->points.front().x, logo_right) << "the footnote starts right of a logo on the left";
        }
    }
    {
        PrintFixture f;
        // Overrides the path set by the fixture. All three pages are still printed.
        f.h.document.file->SetPath("");
        ASSERT_EQ(f.h.view.PrintView(false), 3);
        EXPECT_TRUE(QuorXPSViewPrintTexts(f.desktop->PrintedPages()[0]).size() < 30u);
        EXPECT_EQ(FindText(f.desktop->PrintedPages()[0], "Sample footnote"), nullptr) << "no footnote without a file name";
    }
}

TEST(QuorXPSViewPrint, PrintCommandsGoThroughTheSameJob)
{
    PrintFixture f;
    ASSERT_TRUE(f.h.view.OnCmdMsg(cmd::kPrintDirect));
    ASSERT_TRUE(f.h.view.OnCmdMsg(cmd::kPrint));
    ASSERT_TRUE(f.h.view.OnCmdMsg(cmd::kPrintSetup));
    std::vector<std::string> kinds;
    // Other desktop calls are skipped so that they cannot disturb the expected order. For a print
    // job the number is its page count, hence "Print:3"; the setup call carries 0.
    for (const qx::DesktopCall& c : f.desktop->Calls())
        if (c.kind == "Print" || c.kind == "PrintSetup")
            kinds.push_back(c.kind + ":" + std::to_string(c.a));
    EXPECT_EQ(kinds, (std::vector<std::string>{"Print:3", "Print:3", "PrintSetup:0"}));
}

// A job is named after the document, and printing to a PDF file proposes
// the document's folder and name (the working folder for an unsaved one).
TEST(QuorXPSViewPrint, TheJobCarriesTheDocumentsTitleAndProposesItsPdf)
{
    // Searches from the back, because the test prints twice on one desktop and wants the latest
    // job. With no job it returns an empty call, so the comparisons fail instead of reading past
    // the end.
    const auto job = [](const std::vector<qx::DesktopCall>& calls) {
        const auto print = std::find_if(calls.rbegin(), calls.rend(), [](const qx::DesktopCall& c) { return c.kind == "Print"; });
        return print == calls.rend() ? qx::DesktopCall{} : *print;
    };
    PrintFixture f;
    // This is the document's path, not the path the fixture gave the VAMAS file. The job must
    // follow this one: caption "survey.vms", proposal "/data/runs/survey.pdf".
    f.h.document.path = "/data/runs/survey.vms";
    ASSERT_EQ(f.h.view.PrintView(false), 3);
    EXPECT_EQ(job(f.desktop->Calls()).caption, "survey.vms");
    EXPECT_EQ(job(f.desktop->Calls()).folder, "/data/runs/survey.pdf");
    f.h.document.path = "regions_vb_regions.vms";  // a derived document, not saved
    ASSERT_EQ(f.h.view.PrintView(true), 3);
    EXPECT_EQ(job(f.desktop->Calls()).caption, "regions_vb_regions.vms");
    // The name has no folder, so the expected path is built from the working folder, which differs
    // between runs.
    EXPECT_EQ(job(f.desktop->Calls()).folder, (std::filesystem::current_path() / "regions_vb_regions.pdf").string());
}

// A page whose drawing fails, with a standard exception or with a transform
// error, is reported and the job is not ended by it.
TEST(QuorXPSViewPrint, AFailingPageIsReportedAndDoesNotEndTheJob)
{
    // A recording printer context whose point-and-string TextOut throws. The using declaration
    // keeps the base class's other overloads visible, which the override would otherwise hide.
    struct FailingPrinter : qx::CRecordingDrawContext {
        explicit FailingPrinter(bool transform) : qx::CRecordingDrawContext(PrinterCaps()), transform(transform) {}
        using qx::CRecordingDrawContext::TextOut;
        void TextOut(qx::CPoint, std::string_view) override
        {
            // Both kinds of exception have to be handled inside OnPrint; the flag picks which one
            // is thrown.
            if (transform)
                throw CTransformException(1, "Empty Client Rectangle");
            throw std::runtime_error("page failed");
        }
        bool transform;
    };
    for (const bool transform : {false, true}) {
        PrintFixture f;
        FailingPrinter dc(transform);
        qx::CPrintInfo info;
        // The printing callbacks are called by hand, in the order begin, prepare, print, so that
        // the page is drawn on the failing context and not on one made by PrintView.
        f.h.view.OnBeginPrinting(dc, info);
        f.h.view.OnPrepareDC(dc, &info);
        EXPECT_NO_THROW(f.h.view.OnPrint(dc, info)) << transform;
        // The whole list is compared: exactly one message, with the same text for either
        // exception.
        EXPECT_EQ(f.desktop->Messages(),
                  std::vector<std::string>{"Your print driver just enabled the floating point exceptions!!"})
            << transform;
        // The flag must stay set, as clearing it would end the job at the failed page.
        EXPECT_TRUE(info.continue_printing) << transform;
    }
}

TEST(QuorXPSViewPicture, SavePictureWritesOneSvgPerPageNamedAfterTheChoice)
{
    PrintFixture f;
    f.h.view.m_page_format = CTileFormat(2);  // two tiles a page: pages of 2 and 1 tiles
    // The fixture set three pages; the count has to be worked out again for the new format, and
    // three tiles at two a page make 2.
    f.h.view.UpdatePageCountForTiles();
    ASSERT_EQ(f.h.view.m_page_count, 2);
    // The answer to the file dialog is queued first, because SavePicture asks for it while it
    // runs.
    f.desktop->QueueSaveFile("/tmp/out/peaks.svg");
    f.h.view.SavePicture();
    std::vector<std::string> pictures;
    for (const qx::DesktopCall& c : f.desktop->Calls()) {
        if (c.kind == "SaveFile") {
            EXPECT_EQ(c.text, "Save Picture");
        }
        if (c.kind == "Picture")
            pictures.push_back(c.text);
    }
    // The page part goes between the chosen name and its extension: "peaks" + "_Page001-of-2" +
    // ".svg".
    EXPECT_EQ(pictures, (std::vector<std::string>{"/tmp/out/peaks_Page001-of-2.svg", "/tmp/out/peaks_Page002-of-2.svg"}));
    EXPECT_TRUE(f.desktop->Messages().empty());

    std::vector<int> first, last, tiles;
    // The ranges are inclusive and count from 0: the first page holds tiles 0 to 1, the second
    // just tile 2.
    f.h.view.GetPageTileRanges(first, last);
    EXPECT_EQ(first, (std::vector<int>{0, 2}));
    EXPECT_EQ(last, (std::vector<int>{1, 2}));
    f.h.view.GetPageTiles(1, first, last, tiles);
    EXPECT_EQ(tiles, std::vector<int>{2});

    // A page count that does not match the tiles writes nothing.
    f.desktop->Clear();
    // Three tiles at two a page cannot make 5 pages. The calls were cleared first, so the two
    // pictures saved above do not trip the loop below.
    f.h.view.m_page_count = 5;
    EXPECT_FALSE(f.h.view.SavePageMetafiles("/tmp/out", "x", true, qx::CRect()));
    EXPECT_FALSE(f.h.view.SavePageMetafiles("", "x", true, qx::CRect()));
    for (const qx::DesktopCall& c : f.desktop->Calls())
        EXPECT_NE(c.kind, "Picture");
    // The page count unpadded: "_Page%.3d-of-%d".
    EXPECT_EQ(CQuorXPSView::PagePictureName("spectra", 2, 3, ".svg"), "spectra_Page002-of-3.svg");
    // The page number is padded to three digits, while the total is written as it is.
    EXPECT_EQ(CQuorXPSView::PagePictureName("spectra", 12, 120, ".svg"), "spectra_Page012-of-120.svg");
}

TEST(QuorXPSViewPicture, ClipboardCopiesPlaceSvgAndBitmaps)
{
    PrintFixture f;
    f.h.view.OnCmdMsg(cmd::kCopyActiveTilePicture);
    const std::vector<qx::DesktopCall> calls = f.desktop->Calls();
    const auto placed = std::find_if(calls.begin(), calls.end(),
                                     [](const qx::DesktopCall& c) { return c.kind == "ClipboardPicture"; });
    ASSERT_NE(placed, calls.end());
    // The two numbers of the clipboard call are the bitmap's width and height.
    EXPECT_EQ(placed->a, 600) << "with a bitmap of the client size beside the SVG";
    EXPECT_EQ(placed->b, 700);
    f.h.view.OnCmdMsg(cmd::kCopyPageOfTiles);
    const qx::CSize client = f.h.view.GetClientSize();
    EXPECT_EQ(f.desktop->ClipboardImage().Width(), client.cx);
    EXPECT_EQ(f.desktop->ClipboardImage().Height(), client.cy);
    // Both flags belong to the application object, so one left set would outlive the copy that set
    // it.
    EXPECT_FALSE(f.app.m_bitmap_copy_in_progress);
    EXPECT_FALSE(f.app.m_emf_copy_in_progress);

    // Without an active tile: the page filled with the default tile background.
    f.app.m_tile_background_colour = qx::RGB(10, 20, 30);
    // Index 9 is beyond the three tiles, which leaves the view without an active tile.
    f.h.view.m_active_tile = 9;
    f.h.view.OnCmdMsg(cmd::kCopyPageOfTiles);
    EXPECT_EQ(f.desktop->ClipboardImage().GetPixel(5, 5), qx::RGB(10, 20, 30));
}

TEST(QuorXPSViewPicture, CopyAllPagesPlacesAPictureWithOrWithoutFill)
{
    for (const auto command : {cmd::kCopyAllPages, cmd::kCopyAllPagesNoFill}) {
        SCOPED_TRACE(command);
        PrintFixture f;
        f.h.view.OnCmdMsg(command);
        const std::vector<qx::DesktopCall> calls = f.desktop->Calls();
        // The three pages must arrive as a single clipboard picture, not one for each page.
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const qx::DesktopCall& c) { return c.kind == "ClipboardPicture"; }),
                  1);
        EXPECT_TRUE(f.desktop->Messages().empty());
        EXPECT_FALSE(f.app.m_emf_copy_in_progress);
    }
}

// One row of the size test: the dialog's answer, the entered size, the scale factor and the bitmap
// size that should result.
struct ImageSizeCase {
    bool use_image_size;
    int width, height, scale;
    int expected_width, expected_height;  // 0: refused
};

TEST(QuorXPSViewPicture, BitmapSizeFollowsTheDialogTheScaleFactorAndTheLimit)
{
    // The pixel is taken off after scaling: 576 x 448 at 2 gives 1152 - 1 = 1151 and 896 - 1 =
    // 895. A width of 3000 at 2 would be 6000, over the limit, so no bitmap is made.
    const ImageSizeCase cases[] = {
        {true, 576, 448, 1, 575, 447},   // one less than entered on each side
        {true, 576, 448, 2, 1151, 895},
        {true, 576, 448, 7, 575, 447},   // a factor outside 1..6 counts as 1
        {true, 3000, 448, 2, 0, 0},      // beyond 5120 pixels
        {false, 576, 448, 1, 600, 700},  // "Use Tile Display Size": the client area
    };
    for (const ImageSizeCase& c : cases) {
        PrintFixture f;
        f.app.m_bitmap_scale_factor = c.scale;
        // The entered size and the dialog hook are static and shared by all views, so they are put
        // back after the command for later cases and tests.
        CQuorXPSView::ClipboardImageWidth = c.width;
        CQuorXPSView::ClipboardImageHeight = c.height;
        std::string shown;
        // Stands in for the dialog: it keeps the text offered to the user and answers whether the
        // entered size is used. It captures locals by reference, so it must be removed before they
        // go out of scope.
        CQuorXPSView::ChooseImageSize = [&](const std::string& text, const std::string&) {
            shown = text;
            return c.use_image_size;
        };
        // A scaled copy also changes line widths and the font factor for a time; the values are
        // kept here to check that they come back, even when the bitmap is refused.
        const int line_width = f.h.view.m_tiles[0].m_line_width;
        const double font_factor = CAnnotate::GetFontFactor();
        f.h.view.OnCmdMsg(cmd::kCopyBitmap);
        CQuorXPSView::ChooseImageSize = nullptr;
        CQuorXPSView::ClipboardImageWidth = 576;
        CQuorXPSView::ClipboardImageHeight = 448;
        const std::string label = std::to_string(c.width) + " x" + std::to_string(c.scale);
        // The text offers the client size whatever width, height or factor the case has set.
        EXPECT_EQ(shown.rfind("Display Pixel Size = 600 x 700", 0), 0u) << label;
        if (c.expected_width == 0) {
            EXPECT_EQ(f.desktop->Messages(), std::vector<std::string>{"Failed to place Bitmap on clip board"}) << label;
            EXPECT_TRUE(f.desktop->ClipboardImage().IsEmpty()) << label;
        } else {
            EXPECT_EQ(f.desktop->ClipboardImage().Width(), c.expected_width) << label;
            EXPECT_EQ(f.desktop->ClipboardImage().Height(), c.expected_height) << label;
        }
        EXPECT_EQ(f.h.view.m_tiles[0].m_line_width, line_width) << "scaling undone, " << label;
        // An exact comparison, so a factor restored with even a small rounding difference would
        // fail.
        EXPECT_EQ(CAnnotate::GetFontFactor(), font_factor) << label;
        EXPECT_FALSE(f.app.m_bitmap_copy_in_progress);
    }
}

TEST(QuorXPSViewPicture, CtrlCCopyCanBeSwitchedOffButTheOtherCopyStillWorks)
{
    PrintFixture f;
    f.app.m_disable_ctrl_c_bitmap_copy = true;
    // The switch affects this command alone of the two tried here.
    f.h.view.OnCmdMsg(cmd::kEditCopy);
    EXPECT_TRUE(f.desktop->ClipboardImage().IsEmpty());
    // Runs second because the clipboard keeps its image: a bitmap placed earlier would hide
    // whether the switched-off command had copied one.
    f.h.view.OnCmdMsg(cmd::kCopyBitmap);
    EXPECT_FALSE(f.desktop->ClipboardImage().IsEmpty());
}

}  // namespace
