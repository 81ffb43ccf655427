// The small display dialogs, the tile format page and sheet, and the
// set-all-fonts command.
#include "FakeDisplayTarget.h"

#include "pages/display/ClipboardImageSize.h"
#include "pages/display/FootnoteDlg.h"
#include "pages/display/SetAllTileFonts.h"
#include "pages/display/TileFmtDlg.h"
#include "pages/display/TileFormatPropSh.h"
#include "pages/display/ToFCalibTypeDlg.h"
#include "pages/display/VerticalTextCompensation.h"
#include "platform/headless/HeadlessDesktop.h"
#include "tiles/TileFormat.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ClipboardImageSize, SizesAreCheckedAndKeptForTheProgram)
{
    struct Case {
        const char* width;
        const char* height;
        const char* message;  // null: accepted
    };
    // Both limits are inclusive: 31 and 5121 are refused, 32 and 5120 accepted. Each bad value is
    // tried in each field beside a good partner, so the message can only come from the field
    // meant.
    const Case cases[] = {
        {"5121", "448", "Enter an integer between 32 and 5120."},
        {"31", "448", "Enter an integer between 32 and 5120."},
        {"576", "5121", "Enter an integer between 32 and 5120."},
        {"576", "31", "Enter an integer between 32 and 5120."},
        {"32", "5120", nullptr},
        {"5120", "32", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        // A new desktop for each case keeps its message list free of the earlier cases' messages.
        qx::CHeadlessDesktopScope desktop;
        // The sizes are static members and outlive the dialog, so they are set again for each
        // case. Otherwise the size accepted by one case would break the check for 576 in the next.
        CClipboardImageSize::m_image_width = 576;
        CClipboardImageSize::m_image_height = 448;
        CClipboardImageSize dialog;
        dialog.m_display_text = "Display Size\n800 x 600";
        desktop->QueueDialog([&](qx::CDialogDriver& d) {
            EXPECT_EQ(d.Text(CClipboardImageSize::kImageWidth), "576");
            EXPECT_EQ(d.Text(CClipboardImageSize::kDisplayText), "Display Size\n800 x 600");
            d.SetText(CClipboardImageSize::kImageWidth, c.width);
            d.SetText(CClipboardImageSize::kImageHeight, c.height);
            d.Click(qx::IDOK);
            EXPECT_EQ(d.Ended(), c.message == nullptr);
            // A refused size leaves the dialog open after OK. The script then has to cancel it, or
            // nothing would end the modal loop.
            if (!d.Ended())
                d.Click(qx::IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), c.message ? qx::IDCANCEL : qx::IDOK);
        EXPECT_EQ(desktop->Messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        if (!c.message) {
            CClipboardImageSize next;  // the next dialog starts on the accepted size
            EXPECT_EQ(std::to_string(next.m_image_width), c.width);
            EXPECT_EQ(std::to_string(next.m_image_height), c.height);
        }
    }
}

TEST(ClipboardImageSize, UseTileDisplaySizeEndsWithCancelWithoutReadingTheSize)
{
    qx::CHeadlessDesktopScope desktop;
    CClipboardImageSize::m_image_width = 640;
    CClipboardImageSize dialog;
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        // The value 100000 is far above the limit of 5120, so reading the field on this path would
        // raise a message. An empty message list and a width of 640 show that Cancel skips both
        // the check and the transfer.
        d.SetText(CClipboardImageSize::kImageWidth, "100000");
        d.Click(qx::IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), qx::IDCANCEL);
    EXPECT_EQ(CClipboardImageSize::m_image_width, 640);
    EXPECT_TRUE(desktop->Messages().empty());
}

TEST(SmallDialogs, FootnoteCalibrationAndVerticalTextExchangeTheirMembers)
{
    qx::CHeadlessDesktopScope desktop;
    CFootnoteDlg footnote;
    footnote.m_footnote = "Sample A";
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Text(CFootnoteDlg::kFootnote), "Sample A");
        d.SetText(CFootnoteDlg::kFootnote, "Sample B");
        // The check box starts clear, so one click turns it on and OK transfers it as 1.
        d.Click(CFootnoteDlg::kPrintFileName);
        d.Click(qx::IDOK);
    });
    EXPECT_EQ(footnote.DoModal(), qx::IDOK);
    EXPECT_EQ(footnote.m_footnote, "Sample B");
    EXPECT_EQ(footnote.m_print_file_name, 1);

    CToFCalibTypeDlg calibration;
    // A type of -1 means no radio button is chosen. Index 0 selects the first button, and choosing
    // the three-parameter button gives 1.
    EXPECT_EQ(calibration.m_type, -1);
    calibration.m_type = 0;
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Checked(CToFCalibTypeDlg::kCt0Quadratic), 1);
        d.Click(CToFCalibTypeDlg::kThreeParameter);
        d.Click(qx::IDOK);
    });
    EXPECT_EQ(calibration.DoModal(), qx::IDOK);
    EXPECT_EQ(calibration.m_type, 1);

    CVerticalTextCompensation vertical;
    vertical.m_emf_files = 1;
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Checked(CVerticalTextCompensation::kEmfFiles), 1);
        d.Click(CVerticalTextCompensation::kPrinter);
        d.Click(CVerticalTextCompensation::kEmfFiles);
        // The two clicks would have turned the printer box on and the EMF box off. Cancel does not
        // copy the controls back, so the members keep 0 and 1.
        d.Click(qx::IDCANCEL);
    });
    EXPECT_EQ(vertical.DoModal(), qx::IDCANCEL);
    EXPECT_EQ(vertical.m_printer, 0);
    EXPECT_EQ(vertical.m_emf_files, 1);
}

TEST(SetAllTileFonts, OneFontForTheActiveTileOnly)
{
    qx::CHeadlessDesktopScope desktop;
    SetAllTileFonts();  // no document window: no font dialog
    test::CFakeDisplayTarget empty;
    empty.active = -1;
    SetAllTileFonts();  // no active tile
    // No font answer is queued either. The empty call list shows that both early returns come
    // before any dialog is opened.
    EXPECT_TRUE(desktop->Calls().empty());
}

TEST(SetAllTileFonts, ChosenFontGoesToTheFiveFontsOfTheActiveTile)
{
    qx::CHeadlessDesktopScope desktop;
    test::CFakeDisplayTarget target(2);
    // The font dialog starts on the data area font, so this face is the text recorded for the
    // first desktop call.
    target.tiles[0].m_data_area_font.face = "Axes";
    qx::FontChoice chosen;
    chosen.font.face = "Chosen";
    chosen.colour = qx::RGB(0, 0, 255);
    desktop->QueueFont(chosen);
    SetAllTileFonts();
    // Held by reference, so the last check of the test also sees what the second SetAllTileFonts
    // did.
    const CTileDisplay& tile = target.tiles[0];
    EXPECT_EQ(desktop->Calls().at(0).text, "Axes");
    for (const qx::LogFont* f : {&tile.m_heading_font, &tile.m_describe_font, &tile.m_vertical_label_font,
                                 &tile.m_horizontal_label_font, &tile.m_data_area_font})
        EXPECT_EQ(f->face, "Chosen");
    EXPECT_EQ(tile.m_heading_colour, qx::RGB(0, 0, 255));
    // Tile 1 exists to show that the inactive tiles are left alone. The active tile is then copied
    // as the model for new tiles, fonts included.
    EXPECT_NE(target.tiles[1].m_heading_font.face, "Chosen");
    ASSERT_TRUE(target.default_tile.has_value());
    EXPECT_EQ(target.default_tile->m_describe_font.face, "Chosen");

    // A choice without a face name keeps the face.
    chosen.font.face.clear();
    desktop->QueueFont(chosen);
    SetAllTileFonts();
    EXPECT_EQ(tile.m_heading_font.face, "Chosen");
}

TEST(TileFormatSheet, PagesShowThePresetsAndApplyTheLastActiveOne)
{
    qx::CHeadlessDesktopScope desktop;
    test::CFakeDisplayTarget target;
    CTileFormat format;
    format.m_major_direction = 0;
    format.m_num_in_major = 2;
    format.m_num_in_minor[0] = 3;
    format.m_num_in_minor[1] = 4;
    std::vector<std::unique_ptr<CTileFmtDlg>> pages;
    // The pages are handed over by reference and stay owned by the vector. The sheet is declared
    // after the vector, so it is destroyed first and does not outlive its pages.
    CTileFormatPropSh sheet;
    for (int i = 0; i < 20; ++i) {
        pages.push_back(std::make_unique<CTileFmtDlg>(CTileFormatPropSh::PresetCaption(i)));
        pages.back()->FillFromFormat(format);
        sheet.AddPage(*pages.back());
    }
    // Captions are not simply index plus one: page 16 is labelled 28 and page 19 is labelled 40.
    EXPECT_EQ(sheet.GetPage(16)->GetCaption(), "28");
    EXPECT_EQ(sheet.GetPage(19)->GetCaption(), "40");
    EXPECT_EQ(sheet.GetLastActivePage(), nullptr);
    desktop->QueueSheet([&](qx::CSheetDriver& s) {
        ASSERT_TRUE(s.SelectTab(5));
        qx::CDialogDriver d = s.Page();
        EXPECT_EQ(d.Checked(CTileFmtDlg::kRows), 1);
        // Count buttons start at one, so a count n sits at offset n - 1: two groups are
        // kGroupsFirst + 1. Each group has ten tile buttons in a row, so 3 tiles in group 0 are
        // offset 2, and 4 tiles in group 1 are 10 + 3 = 13.
        EXPECT_EQ(d.Checked(CTileFmtDlg::kGroupsFirst + 1), 1);
        EXPECT_EQ(d.Checked(CTileFmtDlg::kTilesFirst + 2), 1);
        EXPECT_EQ(d.Checked(CTileFmtDlg::kTilesFirst + 13), 1);
        // Filling the controls from the members must not count as an edit. Apply becomes available
        // with the first click and is off again once it has succeeded.
        EXPECT_FALSE(s.ApplyEnabled());
        d.Click(CTileFmtDlg::kRows + 1);
        EXPECT_TRUE(s.ApplyEnabled());
        EXPECT_TRUE(s.Apply());
        EXPECT_FALSE(s.ApplyEnabled());
        // Apply passes the active page itself to the display target, so the check compares
        // addresses and not contents.
        EXPECT_EQ(target.applied_format_page, pages[5].get());
        EXPECT_TRUE(s.OK());
    });
    EXPECT_EQ(sheet.DoModal(), qx::IDOK);
    CTileFormat out;
    pages[5]->WriteToFormat(out);
    // The direction comes from the click; the group and tile counts were not touched and survive
    // the way through the controls and back.
    EXPECT_EQ(out.m_major_direction, 1);
    EXPECT_EQ(out.m_num_in_major, 2);
    EXPECT_EQ(out.m_num_in_minor[1], 4);
}

// A count outside its buttons shows the first button; writing the page back
// gives that group one tile and leaves the direction a page never chose.
TEST(TileFormatSheet, CountsOutsideTheButtonsShowTheFirstOne)
{
    CTileFormat format;
    format.m_major_direction = 1;
    // Seven groups, and tile counts of 12 and 0, have no button and come back as 1. The 3 in group
    // 1 does have a button and is kept, so one bad count does not disturb its neighbours.
    format.m_num_in_major = 7;
    format.m_num_in_minor[0] = 12;
    format.m_num_in_minor[1] = 3;
    format.m_num_in_minor[2] = 0;
    CTileFmtDlg page("1");
    page.FillFromFormat(format);
    CTileFormat out = format;
    page.WriteToFormat(out);
    EXPECT_EQ(out.m_major_direction, 1);
    EXPECT_EQ(out.m_num_in_major, 1);
    EXPECT_EQ(out.m_num_in_minor[0], 1);
    EXPECT_EQ(out.m_num_in_minor[1], 3);
    EXPECT_EQ(out.m_num_in_minor[2], 1);
    CTileFmtDlg blank("2");  // nothing chosen: the format keeps every value
    // The assignment restores out first and yields out itself, so the blank page writes into a
    // fresh copy of format and not into the results of the page above.
    blank.WriteToFormat(out = format);
    EXPECT_EQ(out.m_num_in_major, 7);
    EXPECT_EQ(out.m_num_in_minor[0], 12);
}

TEST(TileFormatSheet, EditPresetsReturnsTheLastActivePresetAfterOk)
{
    qx::CHeadlessDesktopScope desktop;
    std::vector<CTileFormat> presets;
    for (int i = 0; i < 20; ++i)
        presets.emplace_back(i);
    const std::vector<CTileFormat> before = presets;
    desktop->QueueSheet([](qx::CSheetDriver& s) {
        EXPECT_EQ(s.ActiveIndex(), 3);
        s.Cancel();
    });
    // The result is the index of the chosen preset, or -1 after Cancel. The sheet opens on the
    // preset given as the second argument.
    EXPECT_EQ(CTileFormatPropSh::EditPresets(presets, 3), -1);
    desktop->QueueSheet([](qx::CSheetDriver& s) {
        ASSERT_TRUE(s.SelectTab(2));
        s.Page().Click(CTileFmtDlg::kRows + 1);
        // Offset 10 + 6 is group 1 with seven tiles, by the same ten buttons per group as above.
        s.Page().Click(CTileFmtDlg::kTilesFirst + 10 + 6);
        EXPECT_TRUE(s.OK());
    });
    // The sheet opened on preset 3 but was closed on preset 2, so 2 is returned. The edits go into
    // the caller's vector, and preset 0, whose page was not edited, keeps its count.
    EXPECT_EQ(CTileFormatPropSh::EditPresets(presets, 3), 2);
    EXPECT_EQ(presets[2].m_major_direction, 1);
    EXPECT_EQ(presets[2].m_num_in_minor[1], 7);
    EXPECT_EQ(presets[0].m_num_in_major, before[0].m_num_in_major);
}

}  // namespace
