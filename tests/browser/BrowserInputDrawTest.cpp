// Mouse, header clicks and keys on the browser grid, and the painting of
// its rows: a click sequence and the blocks it leaves selected, in order.
#include "app/QuorXPSApp.h"
#include "browser/BrowserView.h"
#include "platform/ImageBuffer.h"
#include "platform/headless/RecordingDrawContext.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include "BrowserTestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using browser_test::FileDocument;
using browser_test::MakeGridFile;

// Feeds clicks, header clicks and keys straight into CBrowserView and compares the resulting
// selection, then paints single rows into a recording context and checks fills, texts and colours.
// The fixture's grid has seven rows and the columns C 1s, O 1s and N 1s after the row label, which
// is column 0. In rows 0 to 5 the block index is row * 3 + column - 1; row 6 holds only blocks 18
// and 19, with its O 1s cell empty. A rebuild leaves row 0 selected, so tests start from that
// state. The background test stands apart and uses views of its own.
struct Click {
    int row, column;
    bool shift, ctrl;
};

// Members are destroyed in reverse order, so the view goes before the document and file it refers
// to, and the application object outlives them all.
class BrowserInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeGridFile(file);
        document.file = &file;
        view.Rebuild();
    }
    std::vector<int> Selected(const CBrowserView& v) const
    {
        std::vector<int> blocks;
        // On a count of zero the vector is emptied here, so a comparison with an empty list does
        // not depend on what the call left in it.
        if (v.GetSelectedBlocks(blocks, true) == 0)
            blocks.clear();
        return blocks;
    }
    CQuorXPSApp app;
    CVamasFile file;
    FileDocument document;
    CBrowserView view{&document};
};

}  // namespace

TEST_F(BrowserInput, ClickSequencesSelectCellsRowsAndRanges)
{
    // The anchor is the row of the last click whatever that click did to the selection: a Ctrl
    // click that deselects still moves it, and a click below the rows sets it to -1.
    struct Case {
        const char* name;
        std::vector<Click> clicks;
        std::vector<int> expected;  // selection order
        int anchor_row;
    };
    // By the index rule, a click on row 1, column 2 gives 1 * 3 + 2 - 1 = 4. Shift from (1, 1) to
    // (3, 2) covers rows 1 to 3 and columns 1 to 2, hence 3, 4, 6, 7, 9, 10; the upward range is
    // listed from its top row too.
    const std::vector<Case> cases = {
        {"plain click selects one cell", {{1, 2, false, false}}, {4}, 1},
        {"ctrl adds", {{1, 2, false, false}, {3, 1, false, true}}, {4, 9}, 3},
        {"ctrl on a selected cell removes it", {{1, 2, false, false}, {1, 2, false, true}}, {}, 1},
        {"shift selects the rectangle row by row", {{1, 1, false, false}, {3, 2, true, false}}, {3, 4, 6, 7, 9, 10}, 3},
        {"shift upwards", {{3, 3, false, false}, {2, 2, true, false}}, {7, 8, 10, 11}, 2},
        {"row label selects the row", {{2, 0, false, false}}, {6, 7, 8}, 2},
        {"shift on a row label reaches the last column", {{1, 2, false, false}, {2, 0, true, false}}, {4, 5, 7, 8}, 2},
        {"the empty cell is not selected", {{6, 0, false, false}}, {18, 19}, 6},
        {"a click below the rows keeps the selection", {{1, 2, false, false}, {-1, 1, false, false}}, {4}, -1},
        {"shift without a previous click only clears", {{2, 1, true, false}}, {}, 2},
        {"ctrl order is click order", {{5, 3, false, false}, {0, 1, false, true}, {2, 2, false, true}}, {17, 0, 7}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh start: the one that shifts without a previous click would
        // otherwise depend on the clicks of the case before it.
        view.Rebuild();
        for (const Click& click : c.clicks)
            view.OnLeftClick(click.row, click.column, click.shift, click.ctrl);
        EXPECT_EQ(Selected(view), c.expected);
        EXPECT_EQ(view.GetAnchorRow(), c.anchor_row);
    }
}

TEST_F(BrowserInput, PlainClickClearsEveryBrowserCtrlClickKeepsThem)
{
    CVamasFile other_file;
    MakeGridFile(other_file);
    FileDocument other_document;
    other_document.file = &other_file;
    CBrowserView other(&other_document);
    other.Rebuild();
    ASSERT_EQ(Selected(other), (std::vector<int>{0, 1, 2}));

    view.OnLeftClick(1, 1, false, true);
    EXPECT_EQ(Selected(other), (std::vector<int>{0, 1, 2}));
    // Block 3 was already selected by the Ctrl click. A plain click clears first and then selects,
    // so the cell ends up selected and is not toggled off.
    view.OnLeftClick(1, 1, false, false);
    EXPECT_TRUE(Selected(other).empty());
    EXPECT_EQ(Selected(view), (std::vector<int>{3}));
    // Clicks elsewhere leave a browser's header count alone.
    other.OnColumnClick(2);
    view.OnLeftClick(1, 1, false, false);
    view.OnColumnClick(3);
    // This is the second click on the same header of this browser, so it takes every second row:
    // 1, 7, 13. Had the clicks in the other browser reset the count, all six O 1s blocks would be
    // selected.
    other.OnColumnClick(2);
    EXPECT_EQ(Selected(other), (std::vector<int>{1, 7, 13}));

    // Ctrl held in one browser is seen by all; a plain click releases it.
    view.OnKeyDown(17);
    EXPECT_TRUE(other.IsControlKeyDown());
    view.OnLeftClick(2, 1, false, false);
    EXPECT_FALSE(other.IsControlKeyDown());
    EXPECT_FALSE(view.IsControlKeyDown());
}

TEST_F(BrowserInput, RepeatedHeaderClicksSelectEveryNthRow)
{
    view.OnColumnClick(2);
    EXPECT_EQ(Selected(view), (std::vector<int>{1, 4, 7, 10, 13, 16}));
    view.OnColumnClick(2);
    EXPECT_EQ(Selected(view), (std::vector<int>{1, 7, 13}));
    view.OnColumnClick(2);
    // The third click takes rows 0, 3 and 6, but row 6 has no O 1s block, which leaves 1 and 10.
    EXPECT_EQ(Selected(view), (std::vector<int>{1, 10}));
    EXPECT_EQ(view.GetHeaderClickCount(), 3);
    // The list holds the zero-based species column, one less than the header clicked, and holds it
    // once however often that header was clicked.
    EXPECT_EQ(view.GetHeaderClicks(), (std::vector<int>{1}));

    // Another header restarts the count; Ctrl toggles a column into the selection.
    view.OnColumnClick(3);
    EXPECT_EQ(Selected(view), (std::vector<int>{2, 5, 8, 11, 14, 17, 19}));
    // OnColumnClick takes no modifier arguments, so Ctrl has to be pressed through the key state.
    view.KeyDown(17);
    view.OnColumnClick(1);
    view.KeyUp(17);
    EXPECT_EQ(view.GetHeaderClickCount(), 1);
    // Seven N 1s blocks from the previous click plus the seven C 1s blocks, row 6 included in
    // both.
    EXPECT_EQ(Selected(view).size(), 14u);

    // The row-label header selects every column; a second click every 2nd row.
    view.OnColumnClick(0);
    view.OnColumnClick(0);
    // Rows 0, 2, 4 and 6 are taken column by column, not row by row: C 1s gives 0, 6, 12, 18, O 1s
    // gives only three because of the empty cell, and N 1s ends with 19.
    EXPECT_EQ(Selected(view), (std::vector<int>{0, 6, 12, 18, 1, 7, 13, 2, 8, 14, 19}));
    // A cell click resets the count.
    view.OnLeftClick(0, 1, false, false);
    EXPECT_EQ(view.GetHeaderClickCount(), 0);
}

TEST_F(BrowserInput, ListTextsAndFittedCellTexts)
{
    EXPECT_EQ(view.GetListText(0, 0), "0");
    EXPECT_EQ(view.GetListText(6, 1), "C 1s");
    EXPECT_EQ(view.GetListText(6, 2), "");
    EXPECT_EQ(view.GetListText(7, 1), "");
    EXPECT_EQ(view.GetLabelHeader(), "Etch Time");
    file.GetBlock(4)->SetBlockIdentifier("");
    view.Rebuild();
    // Block 4 sits in row 1, column 2. Without an identifier its cell gets a substitute text,
    // unlike a cell with no block, which stays blank.
    EXPECT_EQ(view.GetListText(1, 2), "2 , 1");

    // Drawn cells are shortened to their width: the text as it is (centred)
    // when it fits with the cell margin, else its longest fitting beginning
    // and "...", else "."; the row label likewise with a margin of 4.
    file.GetBlock(4)->SetBlockIdentifier("Carbon 1s survey");
    view.Rebuild();
    ASSERT_EQ(view.GetListText(1, 2), "Carbon 1s survey");
    qx::CRecordingDrawContext measure;
    const int dots = measure.GetTextExtent("...").cx;
    // The 12 is the cell margin, 6 on each side, so this is the narrowest column that still shows
    // the whole text.
    const int wide = measure.GetTextExtent("Carbon 1s survey").cx + 12;
    const int four = measure.GetTextExtent("Carb").cx + dots + 12;
    struct Fit {
        int width;
        std::string shown;
        unsigned align;
    };
    // The widths sit on the boundaries: an exact fit, one pixel less, an exact fit for four
    // letters with dots, and 13, which leaves one pixel after the margin. An empty expected text
    // means that only the shape of the result is checked.
    for (const Fit& f : std::vector<Fit>{{wide, "Carbon 1s survey", qx::DT_CENTER},
                                         {wide - 1, "", qx::DT_LEFT},
                                         {four, "Carb...", qx::DT_LEFT},
                                         {13, ".", qx::DT_LEFT}}) {
        qx::CRecordingDrawContext dc;
        view.DrawItem(dc, 1, qx::CRect(0, 0, 100 + 64 + f.width, 20), {100, 64, f.width});
        std::vector<std::string> texts;
        // The label column (100) and the first cell (64) end at 164, so only texts of the cell
        // under test are collected.
        for (const auto& call : dc.CallsOf("DrawText"))
            if (call.rect.left >= 164) {
                texts.push_back(call.text);
                EXPECT_EQ(call.flags & (qx::DT_CENTER | qx::DT_LEFT), f.align) << f.width;
            }
        ASSERT_EQ(texts.size(), 1u) << f.width;
        // The full text has 16 characters, 19 with the dots. A size from 5 to 18 therefore means
        // that at least two characters were kept and at least one was dropped.
        if (f.shown.empty())  // one character too narrow: the longest beginning that fits
            EXPECT_TRUE(texts[0].size() > 4 && texts[0].size() < 19 && texts[0].ends_with("...")) << texts[0];
        else
            EXPECT_EQ(texts[0], f.shown) << f.width;
    }
    const std::string label = view.GetListText(1, 0);
    ASSERT_FALSE(label.empty());
    qx::CRecordingDrawContext dc;
    // The label column is one pixel too narrow for the first character plus the margin of 4.
    view.DrawItem(dc, 1, qx::CRect(0, 0, 292, 20), {4 + measure.GetTextExtent(label.substr(0, 1)).cx - 1, 64, 64, 64});
    ASSERT_FALSE(dc.CallsOf("DrawText").empty());
    EXPECT_EQ(dc.CallsOf("DrawText").front().text, ".") << "the row label in a column too narrow for it";
}

TEST_F(BrowserInput, RowsPaintSelectionHighlightAndMarks)
{
    const auto& colours = view.GetColours();
    const std::vector<int> widths = {100, 64, 64, 64};
    // Collects the colours of fills that match the rectangle exactly, in paint order, so a later
    // entry was painted over an earlier one.
    auto fills_of = [](const qx::CRecordingDrawContext& dc, const qx::CRect& r) {
        std::vector<qx::COLORREF> fills;
        for (const auto& call : dc.CallsOf("FillSolidRect"))
            if (call.rect == r)
                fills.push_back(call.colour);
        return fills;
    };
    auto text_colour = [](const qx::CRecordingDrawContext& dc, const std::string& text) {
        for (const auto& call : dc.CallsOf("DrawText"))
            if (call.text == text)
                return call.text_colour;
        // One more than 0xFFFFFF, the largest value three colour bytes can form, so a text that
        // was not drawn cannot match a real colour.
        return qx::COLORREF(0x1000000);
    };

    // Row 0 after a rebuild: all selected, the first cell marked in red.
    qx::CRecordingDrawContext dc;
    view.DrawItem(dc, 0, qx::CRect(0, 0, 292, 20), widths);
    const qx::CRect first(100, 0, 164, 20);
    // The cell's text area is inset by the same margin of 6: 100 + 6 and 164 - 6.
    const qx::CRect first_text(106, 0, 158, 20);
    EXPECT_EQ(fills_of(dc, first), (std::vector<qx::COLORREF>{colours[0], colours[4], qx::RGB(255, 0, 0)}));
    EXPECT_EQ(fills_of(dc, first_text), (std::vector<qx::COLORREF>{colours[2]}));
    EXPECT_EQ(text_colour(dc, "C 1s"), colours[3]);
    // The red frame is the last thing drawn on the marked cell.
    EXPECT_EQ(dc.CallsOf("FillSolidRect").back().colour, colours[4]);  // the label repainted last
    EXPECT_EQ(text_colour(dc, "0"), colours[5]);

    // Row 6 with only its last cell selected: every cell highlighted, the
    // empty middle cell left blank; Ctrl darkens the frames.
    view.OnLeftClick(6, 3, false, false);
    view.KeyDown(17);
    dc.ClearCalls();
    view.DrawItem(dc, 6, qx::CRect(0, 120, 292, 140), widths);
    const qx::CRect c_cell(100, 120, 164, 140);
    // The same first two fills as on the selected cell of row 0, without the red mark.
    // Highlighting belongs to the row; selection shows in the text colour, checked below.
    EXPECT_EQ(fills_of(dc, c_cell), (std::vector<qx::COLORREF>{colours[0], colours[4]}));
    EXPECT_TRUE(fills_of(dc, qx::CRect(164, 120, 228, 140)).empty());
    EXPECT_EQ(text_colour(dc, "C 1s"), colours[5]);
    EXPECT_EQ(text_colour(dc, "N 1s"), colours[3]);
    // The top edge of the frame, one pixel high: its first colour is painted over with another
    // while Ctrl is down.
    EXPECT_EQ(fills_of(dc, qx::CRect(100, 120, 164, 121)), (std::vector<qx::COLORREF>{colours[2], colours[8]}));
    view.KeyUp(17);

    // Row-label edit mode: the label on light green in black.
    file.m_row_label_mode = 1;
    view.Rebuild();
    // Together with the clearing below, this leaves row 2 neither last clicked nor selected, so
    // its label gets a single fill.
    view.OnLeftClick(-1, 0, false, false);
    view.ClearSelection(true);
    dc.ClearCalls();
    view.DrawItem(dc, 2, qx::CRect(0, 40, 292, 60), widths);
    EXPECT_EQ(fills_of(dc, qx::CRect(0, 40, 100, 60)), (std::vector<qx::COLORREF>{colours[9]}));
    EXPECT_EQ(dc.CallsOf("DrawText").front().text_colour, colours[5]);
}

TEST(BrowserBackground, NoFilePictureCentredAndScaledAndTheLogoInTheCorner)
{
    struct Case {
        qx::CSize picture;
        qx::CRect client;
        bool stretch;
        qx::CRect expected;
    };
    // Without stretching, a picture that fits is only centred: (400 - 100) / 2 = 150 and (300 -
    // 50) / 2 = 125. A larger one shrinks in proportion, 800 x 200 to 400 x 100. Stretching
    // enlarges by the smaller of the two ratios, 4 across and 6 down, so 100 x 50 becomes 400 x
    // 200.
    for (const Case& c : {Case{{100, 50}, {0, 0, 400, 300}, false, {150, 125, 250, 175}},
                          Case{{800, 200}, {0, 0, 400, 300}, false, {0, 100, 400, 200}},
                          Case{{100, 50}, {0, 0, 400, 300}, true, {0, 50, 400, 250}}})
        EXPECT_EQ(CBrowserView::FitPicture(c.picture, c.client, c.stretch), c.expected);

    CQuorXPSApp app;
    CBrowserView::SetBackgroundPictures(qx::CImageBuffer(100, 50), qx::CImageBuffer(106, 122));
    CBrowserView no_file;
    qx::CRecordingDrawContext dc;
    no_file.DrawBackground(dc, {0, 0, 400, 300});
    ASSERT_EQ(dc.CallsOf("FillSolidRect").size(), 1u);
    qx::COLORREF background = 0;
    app.GetBrowserBackgroundColour(background);
    EXPECT_EQ(dc.CallsOf("FillSolidRect")[0].colour, background);
    const auto images = dc.CallsOf("StretchImage");
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].rect, qx::CRect(150, 125, 250, 175));
    // The logo keeps its own size and ends 4 pixels from the right edge and 3 from the bottom.
    EXPECT_EQ(images[1].rect, qx::CRect(396 - 106, 297 - 122, 396, 297));

    // With a file only the logo.
    CVamasFile file;
    browser_test::FileDocument document;
    document.file = &file;
    CBrowserView with_file(&document);
    dc.ClearCalls();
    with_file.DrawBackground(dc, {0, 0, 400, 300});
    EXPECT_EQ(dc.CallsOf("StretchImage").size(), 1u);
    // The pictures are set on the class and not on one view, so they are emptied here to keep them
    // out of later tests.
    CBrowserView::SetBackgroundPictures({}, {});
}
