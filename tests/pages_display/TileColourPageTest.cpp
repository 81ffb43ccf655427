// The tile colours page: table editing through the colour dialog's custom
// colours, the copy, scale and tile-colour fills, and the shape editors.
#include "FakeDisplayTarget.h"

#include "pages/display/ColoursAndShapesDlg.h"
#include "pages/display/DrawShapesDialog.h"
#include "pages/display/OwnerDrawList.h"
#include "pages/display/TileColourPage.h"
#include "platform/PropertySheet.h"
#include "platform/headless/HeadlessDesktop.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using Table = CTileColourPage::ColourTable;

// Builds a table of 16 consecutive values. The callers use bases at least 0x100 apart, so no two
// tables share a value and a swapped table or a shifted entry shows up in a comparison.
Table Numbered(qx::COLORREF base)
{
    Table t;
    for (std::size_t i = 0; i < 16; ++i)
        t[i] = base + static_cast<qx::COLORREF>(i);
    return t;
}

// The page in a sheet of its own, with `script` run on it.
void RunPage(CTileColourPage& page, qx::CHeadlessDesktop& desktop, const std::function<void(qx::CDialogDriver&)>& script)
{
    qx::CPropertySheet sheet("Tile Display Parameters");
    sheet.AddPage(page);
    desktop.QueueSheet([&](qx::CSheetDriver& s) {
        qx::CDialogDriver d = s.Page();
        script(d);
        // Cancel merely ends the modal loop. The buttons work directly on the page's members, so
        // the tests can read the results from the page after RunPage returns.
        s.Cancel();
    });
    sheet.DoModal();
}

// Expected colours come from the same builder that the display code offers. The tests using this
// therefore check which scale positions are sampled, not the colours of the scale itself.
CTileDisplay::ColourScale Scale(int mode, qx::COLORREF background)
{
    CTileDisplay::ColourScale scale{};
    CTileDisplay::BuildGraphColourScale(mode, background, scale);
    return scale;
}

TEST(TileColourPage, TableButtonsAndCopiesRestoreOnlyAfterAFill)
{
    qx::CHeadlessDesktopScope desktop;
    CTileColourPage page;
    page.m_spectra = Numbered(0x100);
    page.m_synth_comps = Numbered(0x200);
    const Table edited = Numbered(0x300);
    // A plain table button keeps what the dialog left in its custom colours, even on Cancel.
    desktop->QueueColour(std::nullopt, edited);
    // Spectra = Components cancelled: the spectra table is back exactly.
    desktop->QueueColour(std::nullopt, Numbered(0x400));
    // Components = Spectra accepted.
    desktop->QueueColour(qx::RGB(0, 0, 0));
    // The three clicks use up the three queued colour answers in order, so the clicks and the
    // queue above have to be changed together.
    RunPage(page, *desktop, [&](qx::CDialogDriver& d) {
        d.Click(CTileColourPage::kSynthComps);
        // Cancelling the colour dialog must not close the page that opened it.
        EXPECT_FALSE(d.Dialog().IsEnded());
        d.Click(CTileColourPage::kSpectraFromComps);
        d.Click(CTileColourPage::kCompsFromSpectra);
    });
    // The components held the 0x300 values after the first click and are overwritten by the last
    // one. The spectra would show 0x300 or 0x400 values here if the cancelled fill had not been
    // undone.
    EXPECT_EQ(page.m_synth_comps, page.m_spectra);
    EXPECT_EQ(page.m_spectra, Numbered(0x100));
}

TEST(TileColourPage, EveryTableOfATileComesBackFromThePage)
{
    const struct {
        const char* name;
        // One member pointer type serves for the whole list because the six tables have the same
        // type; a table of another type would not compile here.
        decltype(&CTileDisplay::m_colour_spectra) member;
    } tables[] = {
        {"spectra", &CTileDisplay::m_colour_spectra},
        {"backgrounds", &CTileDisplay::m_colour_spectra_bkgrd},
        {"components", &CTileDisplay::m_colour_synth_comps},
        {"residuals", &CTileDisplay::m_colour_residuals},
        {"region limits", &CTileDisplay::m_colour_region_limits},
        {"envelope", &CTileDisplay::m_colour_envelope},
    };
    CTileDisplay shown;
    qx::COLORREF base = 0x10000;
    for (const auto& t : tables) {
        // Each table gets its own block of values, 0x10000 for the spectra up to 0x10500 for the
        // envelope, so two tables crossed on the way in or out cannot go unnoticed.
        shown.*t.member = Numbered(base);
        base += 0x100;
    }
    CTileColourPage page;
    page.FillFromTile(shown);
    CTileDisplay written;
    page.WriteToTile(written);
    for (const auto& t : tables)
        EXPECT_EQ(written.*t.member, shown.*t.member) << t.name;
}

TEST(TileColourPage, EnvelopeAndScaleFills)
{
    qx::CHeadlessDesktopScope desktop;
    CTileColourPage page;
    page.m_spectra[0] = qx::RGB(255, 255, 255);
    page.m_spectra[1] = qx::RGB(0, 0, 0);
    page.m_spectra[2] = qx::RGB(200, 10, 10);
    page.m_tile_background = qx::RGB(255, 255, 255);
    page.m_colour_mode = 1;
    desktop->QueueColour(qx::RGB(0, 0, 0));
    desktop->QueueColour(qx::RGB(0, 0, 0));
    RunPage(page, *desktop, [&](qx::CDialogDriver& d) {
        d.Click(CTileColourPage::kEnvelopeFromSpectra);
        // The page starts in mode 1 and this button selects mode 4. The scale fill has to use the
        // new mode at once, without waiting for the sheet to be applied.
        d.Click(CTileColourPage::kLightTile + 4);  // the mode the scale is built for
        d.Click(CTileColourPage::kCompsFromScale);
    });
    // Black and the red are raised by 80 in each channel and capped at 255: 0 gives 80, 10 gives
    // 90, 200 gives 255. White could not be raised visibly and is lowered by 70 to 185 instead.
    EXPECT_EQ(page.m_envelope[0], qx::RGB(185, 185, 185));
    EXPECT_EQ(page.m_envelope[1], qx::RGB(80, 80, 80));
    EXPECT_EQ(page.m_envelope[2], qx::RGB(255, 90, 90));
    EXPECT_EQ(page.m_colour_mode, 4);
    const auto scale = Scale(4, qx::RGB(255, 255, 255));
    // The step of 15 is 256 / (16 + 1) in whole numbers, the spacing used for tile blocks in the
    // next test with 16 entries. The last index is 15 * 15 = 225, so the fill stays within one
    // pass of the scale.
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(page.m_synth_comps[i], scale[(15 * i) % 256]) << i;
}

TEST(TileColourPage, SpectraFromTileColoursTheBlocksOfTheActiveTile)
{
    struct Case {
        int blocks;
        int shift;
    };
    // Three blocks leave part of the table unfilled, while twenty are more than its 16 entries.
    // Each count is run with both buttons, which differ in where the first block goes.
    for (const Case c : {Case{3, 0}, Case{3, 2}, Case{20, 0}, Case{20, 2}}) {
        SCOPED_TRACE(std::to_string(c.blocks) + " blocks, shift " + std::to_string(c.shift));
        qx::CHeadlessDesktopScope desktop;
        test::CFakeDisplayTarget target;
        target.block_count = c.blocks;
        int shapes[16];
        std::iota(shapes, shapes + 16, 0);
        target.tiles[0].SetShapeSymbolList(shapes, 16);
        // The change flag is class-wide, so it has to be cleared here for the later IsChanged
        // check to mean anything.
        CDrawShapesDialog::ClearChanged();
        CTileColourPage page;
        page.m_spectra = Numbered(0x100);
        page.m_colour_mode = 0;
        desktop->QueueColour(qx::RGB(0, 0, 0));
        RunPage(page, *desktop, [&](qx::CDialogDriver& d) {
            d.Click(c.shift == 0 ? CTileColourPage::kSpectraFromTile : CTileColourPage::kSpectraFromTile2);
        });
        const auto scale = Scale(0, page.m_tile_background);
        // The extra one in the divisor keeps the last block short of the end of the scale: 3
        // blocks give a step of 64 and 20 blocks give 12.
        const int step = 256 / (c.blocks + 1);
        for (int i = 0; i < 16; ++i) {
            // Block j colours entry j + shift. With 3 blocks and shift 2, entries 2, 3 and 4 take
            // scale colours 0, 64 and 128 and the rest keep their old values. With 20 blocks and
            // shift 2, entry 15 takes block 13 and later blocks have no entry.
            const int j = i - c.shift;
            const bool set = j >= 0 && j < c.blocks;
            EXPECT_EQ(page.m_spectra[static_cast<std::size_t>(i)],
                      set ? scale[static_cast<std::size_t>((j * step) % 256)] : 0x100 + static_cast<qx::COLORREF>(i))
                << "entry " << i;
        }
        // The shape list, turned right by the shift, goes to the points-shape editor.
        EXPECT_TRUE(CDrawShapesDialog::IsChanged());
        // With shift 2, entry 2 holds shape 0 and entry 15 holds shape 13, that is i - 2, while
        // the two entries in front hold 7 and 8. Without a shift the list arrives unchanged.
        EXPECT_EQ(CDrawShapesDialog::GetShapeEntry(0), c.shift == 2 ? 7 : 0);
        EXPECT_EQ(CDrawShapesDialog::GetShapeEntry(1), c.shift == 2 ? 8 : 1);
        EXPECT_EQ(CDrawShapesDialog::GetShapeEntry(2), c.shift == 2 ? 0 : 2);
        EXPECT_EQ(CDrawShapesDialog::GetShapeEntry(15), c.shift == 2 ? 13 : 15);
    }
}

TEST(TileColourPage, SpectraFromTileOfAnImageTakesTheLookUpTable)
{
    qx::CHeadlessDesktopScope desktop;
    test::CFakeDisplayTarget target;
    target.block_count = 2;
    // With this scan mode the colours come from the target's look-up table and not from a graph
    // colour scale. The whole table is taken, although the tile has just two blocks.
    target.scan_mode = 2;
    target.lut = Numbered(0x500);
    target.lut_lines = 3;
    CTileColourPage page;
    desktop->QueueColour(qx::RGB(0, 0, 0));
    RunPage(page, *desktop, [](qx::CDialogDriver& d) { d.Click(CTileColourPage::kSpectraFromTile); });
    EXPECT_EQ(page.m_spectra, Numbered(0x500));
}

TEST(TileColourPage, SpectraFromTileWithoutADocumentOnlyOpensTheDialog)
{
    qx::CHeadlessDesktopScope desktop;
    CDrawShapesDialog::ClearChanged();
    CTileColourPage page;
    page.m_spectra = Numbered(0x100);
    // One accepted and one cancelled answer are queued, since without a document neither may
    // change the spectra or mark the shape list as changed.
    desktop->QueueColour(qx::RGB(0, 0, 0));
    desktop->QueueColour(std::nullopt);
    RunPage(page, *desktop, [](qx::CDialogDriver& d) {
        d.Click(CTileColourPage::kSpectraFromTile);
        d.Click(CTileColourPage::kSpectraFromTile2);
    });
    EXPECT_EQ(page.m_spectra, Numbered(0x100));
    EXPECT_FALSE(CDrawShapesDialog::IsChanged());
    // The list is kept in a local so that both iterators passed to count_if belong to the same
    // container.
    const auto calls = desktop->Calls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const qx::DesktopCall& c) { return c.kind == "Colour"; }), 2);
}

TEST(TileColourPage, ShapeEditorsOpenWithoutADocumentWindow)
{
    for (const int button : {CTileColourPage::kShapeList, CTileColourPage::kShapeColourList}) {
        qx::CHeadlessDesktopScope desktop;
        CTileColourPage page;
        // If the editor did not open, its script would not run and no check inside it could fail.
        // The flag turns that silence into a failure.
        bool shown = false;
        desktop->QueueDialog([&](qx::CDialogDriver& d) {
            shown = true;
            d.Click(qx::IDOK);
        });
        RunPage(page, *desktop, [&](qx::CDialogDriver& d) { d.Click(button); });
        EXPECT_TRUE(shown) << button;
        EXPECT_TRUE(page.IsModified()) << button;
    }
}

TEST(TileColourPage, ShapeAndColourListAsksOnceAboutTheScaleAndCopiesTheColours)
{
    for (const qx::MsgAnswer answer : {qx::MsgAnswer::No, qx::MsgAnswer::Yes}) {
        qx::CHeadlessDesktopScope desktop;
        test::CFakeDisplayTarget target;
        // Tile and page use different bases, so a colour tells where it came from: 0x7xx is the
        // tile's and 0x1xx the page's.
        target.tiles[0].m_colour_spectra = Numbered(0x700);
        CTileColourPage page;
        page.m_spectra = Numbered(0x100);
        page.FlagValue(CTileColourPage::kUseScale) = 1;
        desktop->QueueDialog([](qx::CDialogDriver& d) {
            // Custom row 0 takes the active tile's spectra colour 3.
            test::PressRow(d.List(CColoursAndShapesDlg::kColourList), 3);
            d.Click(CColoursAndShapesDlg::kUpdateColour);
            d.Click(qx::IDOK);
        });
        desktop->QueueAnswer(answer);
        RunPage(page, *desktop, [](qx::CDialogDriver& d) {
            d.Click(CTileColourPage::kShapeColourList);
        });
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{CTileColourPage::kActivateScaleQuestion});
        // Yes clears the flag and No leaves it set; the colours are copied to the page in both
        // cases.
        EXPECT_EQ(page.FlagValue(CTileColourPage::kUseScale), answer == qx::MsgAnswer::No ? 1 : 0);
        EXPECT_EQ(page.m_spectra[0], 0x703u) << "the editor's colour table reached the page";
        // Entry 1 was not edited and still has the page's own 0x101, so the copy back does not
        // bring in the tile's 0x701.
        EXPECT_EQ(page.m_spectra[1], 0x101u);
    }
}

TEST(TileColourPage, FillAndWriteKeepTheFlagsAndOnlyRgbBits)
{
    CTileDisplay tile;
    tile.m_last_region_marker_auto = 1;
    tile.m_translucent = 1;
    tile.m_graph_colour_scale_type = 9;  // no button for it
    CTileColourPage page;
    page.FillFromTile(tile);
    EXPECT_EQ(page.FlagValue(1647), 1);
    EXPECT_EQ(page.FlagValue(1648), 1);
    // Scale type 9 matches no button, so the page records -1 for no choice. Writing back then
    // leaves the tile's 9 alone, as the last check shows.
    EXPECT_EQ(page.m_colour_mode, -1);
    // The top byte lies outside the three colour bytes and is masked off on writing: 0xFF123456 is
    // stored as 0x123456, and the background 0x01FFFFFF as 0xFFFFFF.
    page.m_spectra[5] = 0xFF123456;  // a corrupt default file's value
    page.m_tile_background = 0x01FFFFFF;
    page.WriteToTile(tile);
    EXPECT_EQ(tile.m_colour_spectra[5], 0x123456u);
    EXPECT_EQ(tile.m_colour_background, 0xFFFFFFu);
    EXPECT_EQ(tile.m_graph_colour_scale_type, 9);
}

}  // namespace
