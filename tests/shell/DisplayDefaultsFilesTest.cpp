// The settings keyword file, the fonts file and the page-format file of the settings
// folder: reading rules, the writer's lines and round trips.
#include "shell/DisplayDefaultsLink.h"
#include "shell/FontDefaultsFile.h"
#include "pages/annotations/AnnotCompsPage.h"
#include "pages/annotations/AnnotPeakLabelsPage.h"
#include "pages/annotations/AnnotQuantPage.h"
#include "pages/annotations/AnnotRegionsPage.h"
#include "pages/annotations/AnnotTextPage.h"
#include "reports/FullReportView.h"
#include "shell/PageFormatFile.h"
#include "shell/TileSettingsFile.h"
#include "platform/StringUtil.h"
#include "support/TempDir.h"
#include "tiles/TileDisplay.h"
#include "tiles/TileFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using Picture = CTileSettingsFile::PictureSize;

// Reads `text` over a baseline. The tile is taken by value, so the caller's copy stays as it was
// and the result can be compared with it. The picture size is optional; without one it is read
// into a local and dropped.
CTileDisplay Read(const std::string& text, CTileDisplay tile = {}, Picture* picture = nullptr)
{
    Picture local;
    CTileSettingsFile::ReadText(text, tile, picture ? *picture : local);
    return tile;
}

// Looks for a whole line, so "draw lines" is not found within "draw lines and points". The line
// break put in front lets the first line of the text match as well; the last one matches only if
// it ends in CR LF.
bool Contains(const std::string& text, const std::string& line)
{
    return ("\r\n" + text).find("\r\n" + line + "\r\n") != std::string::npos;
}

TEST(TileSettingsFile, ReadsKeywordsWhateverTheirCaseAndBlanks)
{
    EXPECT_EQ(Read("  RESIDUAL ON \t\r\n").m_draw_residual, 1);
    // Further words after a switch: nothing matches.
    EXPECT_EQ(Read("residual on please\n").m_draw_residual, 0);
    // A label keeps its case, without the blanks around it.
    EXPECT_EQ(Read("X Axis BE Label :   Bindungsenergie (eV)  \n").m_be_label, "Bindungsenergie (eV)");
    // An empty label is a value of its own: it replaces the default text instead of leaving it.
    EXPECT_EQ(Read("x axis ke label :\n").m_ke_label, "");
    // Both groups: one line may set a first-group and a second-group value.
    const CTileDisplay both = Read("y axis cps label : Counts/s\ngraph colour scale type = 7\n");
    EXPECT_EQ(both.m_cps_label, "Counts/s");
    EXPECT_EQ(both.m_graph_colour_scale_type, 7);
    // A line of 1023 characters is read (its CR LF is no part of it); a longer one ends the file.
    EXPECT_EQ(Read(std::string(1023, 'x') + "\r\nresidual on\r\n").m_draw_residual, 1);
    EXPECT_EQ(Read(std::string(1024, 'x') + "\r\nresidual on\r\n").m_draw_residual, 0);
}

TEST(TileSettingsFile, NumbersOutsideTheirRangesChangeNothing)
{
    struct Case {
        // The width is 1 in a new tile, so an expected 1 means the line was passed over. 30 is the
        // largest width accepted here; 31, -1 and a word that is no number change nothing.
        const char* line;
        int width;
    } cases[] = {{"draw line width = 31", 1}, {"draw line width = -1", 1}, {"draw line width = 30", 30},
                 {"draw line width = x", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(Read(std::string(c.line) + "\n").m_line_width, c.width) << c.line;

    Picture picture;
    // The width 31 is refused, and the height 480 of the same line is dropped with it: the size
    // stays at its default of 576 by 448. The two numbers are taken together or not at all.
    Read("bitmap size 31 480\n", {}, &picture);
    EXPECT_EQ(picture.width, 576);
    EXPECT_EQ(picture.height, 448);
    // Reads into the same picture, so a valid line replaces the size that the refused one left
    // alone.
    Read("bitmap size 640 480\n", {}, &picture);
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, 480);
}

TEST(TileSettingsFile, FixedGroupIsSetByEveryReadAndSetOnlyLinesNeverSwitchOff)
{
    CTileDisplay tile;
    // The first three fields are set against the values that reading gives them, so the empty text
    // below must bring them to 1, 0 and 0. The region label field is not reset by reading, and its
    // 1 has to survive.
    tile.m_label_x_axis = 0;
    tile.m_remove_x_axis_line = 1;
    tile.m_translucent = 1;
    tile.m_draw_region_labels_vertical = 1;
    const CTileDisplay after = Read("", tile);
    EXPECT_EQ(after.m_label_x_axis, 1);
    EXPECT_EQ(after.m_remove_x_axis_line, 0);
    EXPECT_EQ(after.m_translucent, 0);
    EXPECT_EQ(after.m_draw_region_labels_vertical, 1);  // not in the file: left on

    // Starts from 0, so the 1 can come only from the line.
    tile.m_draw_region_labels_vertical = 0;
    EXPECT_EQ(Read("region labels vertical\n", tile).m_draw_region_labels_vertical, 1);
}

TEST(TileSettingsFile, WriterLeavesOutWhatIsOff)
{
    CTileDisplay tile;
    tile.m_draw_tile_key = 0;
    tile.m_tile_key_description = 1;
    tile.m_draw_lines = 0;
    tile.m_draw_points = 0;
    tile.m_draw_points_step_factor = 0;
    const std::string text = CTileSettingsFile::Text(tile, {});
    for (const char* absent : {"draw key left", "draw key right", "draw key description", "draw lines", "draw points",
                               "draw lines and points"})
        EXPECT_FALSE(Contains(text, absent)) << absent;
    // This line would carry a number, so its beginning is searched for in the whole text; Contains
    // compares complete lines.
    EXPECT_EQ(text.find("draw point spacing factor"), std::string::npos);
    EXPECT_TRUE(Contains(text, "bitmap size 576 448"));
    EXPECT_TRUE(Contains(text, "residual off"));
    EXPECT_TRUE(Contains(text, "x axis be label :Binding Energy (eV)"));

    // No lines/points line: reading leaves them as they were.
    CTileDisplay other;
    // Both are set to 1, unlike the tile the text was written from, so a reader that reset them
    // would be noticed.
    other.m_draw_lines = 1;
    other.m_draw_points = 1;
    const CTileDisplay read = Read(text, other);
    EXPECT_EQ(read.m_draw_lines, 1);
    EXPECT_EQ(read.m_draw_points, 1);
}

TEST(TileSettingsFile, RoundTripThroughTheFile)
{
    qxtest::CTempDir dir;
    CTileDisplay tile;
    tile.m_draw_residual = 1;
    tile.m_title_formula_mode = 0;
    tile.m_ordinate_type = 1;
    tile.m_draw_tile_key = 1;
    tile.m_tile_key_left = 1;
    tile.m_tile_key_sample_id = 1;
    tile.m_tile_key_both_sides = 1;
    // Points without lines, one of the combinations for which the writer does give a line. With
    // both at 0 it leaves the line out, and the reader would keep the old values.
    tile.m_draw_lines = 0;
    tile.m_draw_points = 1;
    tile.m_line_width = 3;
    tile.m_draw_points_step_factor = 12;
    tile.m_graph_colour_scale_type = 2;
    tile.m_sampleid_vertical_centre = 1;
    tile.m_use_one_fill_colour = 1;
    tile.m_arbitrary_units_label = "a.u.";
    tile.m_cpbin_label = "Counts per bin";
    const Picture picture{800, 600};
    const std::string path = dir.Path("Settings.txt");
    ASSERT_TRUE(CTileSettingsFile::Write(path, tile, picture));

    CTileDisplay read;
    Picture read_picture;
    CTileSettingsFile::Read(path, read, read_picture);
    // Comparing the two texts covers each setting the writer puts out. A setting it left out would
    // be missing from both and go unnoticed, so a few fields are also compared directly below.
    EXPECT_EQ(CTileSettingsFile::Text(read, read_picture), CTileSettingsFile::Text(tile, picture));
    EXPECT_EQ(read.m_tile_key_both_sides, 1);
    EXPECT_EQ(read.m_line_width, 3);
    EXPECT_EQ(read_picture.width, 800);
}

// Each switch of the file, set against its default alone, reads back (and
// so does the rest of the tile).
TEST(TileSettingsFile, EverySwitchSetAgainstItsDefaultReadsBack)
{
    using Member = int CTileDisplay::*;
    // Pairs a name for the failure message with a pointer to the member, so that one loop can set
    // and compare any int field of the tile. A new switch needs a row here, and an entry in
    // set_only if its line is written only when set.
    const struct {
        const char* name;
        Member member;
    } switches[] = {
        {"reverse plot", &CTileDisplay::m_switch_abscissa_plot},
        {"residual", &CTileDisplay::m_draw_residual},
        {"major axis lines", &CTileDisplay::m_draw_major_axes_lines},
        {"box grid", &CTileDisplay::m_draw_box_grid},
        {"title formula mode", &CTileDisplay::m_title_formula_mode},
        {"clip to regions", &CTileDisplay::m_clip_to_regions},
        {"data on top", &CTileDisplay::m_data_on_top},
        {"mark last region", &CTileDisplay::m_last_region_marker_auto},
        {"residual normalise", &CTileDisplay::m_normalise_residual},
        {"residual std", &CTileDisplay::m_display_residual_std},
        {"x minor tick marks", &CTileDisplay::m_display_x_minor_tickmarks},
        {"y minor tick marks", &CTileDisplay::m_display_y_minor_tickmarks},
        {"fill 2d graphs", &CTileDisplay::m_fill_2d_graphs},
        {"offset x axes", &CTileDisplay::m_draw_offset_x_axes},
        {"scale offset x axes", &CTileDisplay::m_draw_scale_offset_x_axes},
        {"regions", &CTileDisplay::m_draw_regions},
        {"region labels", &CTileDisplay::m_draw_region_labels},
        {"region labels vertical", &CTileDisplay::m_draw_region_labels_vertical},
        {"component labels vertical", &CTileDisplay::m_draw_comp_labels_vertical},
        {"ordinates", &CTileDisplay::m_ordinate_type},
        {"acquisition parameters", &CTileDisplay::m_draw_acquisition_parameters},
        {"block comment", &CTileDisplay::m_draw_block_comments},
        {"comment in the first tile only", &CTileDisplay::m_only_display_block_comment_in_first_tile},
        {"annotation in the first tile only", &CTileDisplay::m_only_display_annotation_in_first_tile},
        {"title from sample id", &CTileDisplay::m_draw_title_using_sampleid},
        {"box on header", &CTileDisplay::m_draw_box_on_header},
        {"independent intensity range", &CTileDisplay::m_independent_intensity_range},
        {"arbitrary units", &CTileDisplay::m_arbitrary_unit_flag},
        {"x10 with y label", &CTileDisplay::m_x10_with_y_label},
        {"y axis scientific notation", &CTileDisplay::m_scientific_notation},
        {"tick marks inwards", &CTileDisplay::m_tick_marks_inwards},
        {"tick marks both sides", &CTileDisplay::m_tick_marks_both_sides},
        {"component colour from index", &CTileDisplay::m_colour_with_comp_index},
        {"combine components", &CTileDisplay::m_combine_components},
        {"graph colour scale", &CTileDisplay::m_graph_colour_use_scale},
        {"colour per tile", &CTileDisplay::m_cycle_graph_colour},
        {"translucent components", &CTileDisplay::m_translucent},
        {"components one colour", &CTileDisplay::m_use_one_fill_colour},
        {"component index outline", &CTileDisplay::m_draw_comp_index_outline},
        {"high quality components", &CTileDisplay::m_high_quality_draw_components_option},
        {"average width markers", &CTileDisplay::m_draw_region_av_width_markers},
        {"fill combined components", &CTileDisplay::m_fill_combined_components},
        {"components for background", &CTileDisplay::m_use_comps_for_bg},
        {"experimental variable left", &CTileDisplay::m_exp_variable_left},
        {"experimental variable right", &CTileDisplay::m_exp_variable_right},
        {"sample identifier left", &CTileDisplay::m_sampleid_left},
        {"sample identifier right", &CTileDisplay::m_sampleid_right},
        {"sample identifier vertical centre", &CTileDisplay::m_sampleid_vertical_centre},
        {"string on x axis", &CTileDisplay::m_display_string_on_x_axis},
        {"graph box", &CTileDisplay::m_draw_graph_box},
        {"string on y axis", &CTileDisplay::m_display_string_on_y_axis},
        {"label y axis", &CTileDisplay::m_label_y_axis},
        {"label x axis", &CTileDisplay::m_label_x_axis},
        {"remove x axis line", &CTileDisplay::m_remove_x_axis_line},
        {"include background range", &CTileDisplay::m_include_bg_range},
    };
    // Lines written only when set never switch off: those read into a tile that has them off.
    const std::vector<Member> set_only = {
        &CTileDisplay::m_draw_region_labels_vertical, &CTileDisplay::m_draw_comp_labels_vertical,
        &CTileDisplay::m_exp_variable_left,           &CTileDisplay::m_exp_variable_right,
        &CTileDisplay::m_sampleid_left,               &CTileDisplay::m_sampleid_right,
        &CTileDisplay::m_sampleid_vertical_centre};
    for (const auto& s : switches) {
        const bool only_set = std::find(set_only.begin(), set_only.end(), s.member) != set_only.end();
        CTileDisplay tile, target;
        // The condition is (only_set || default is 0). A default of 0 becomes 1 and a default of 1
        // becomes 0, but a set-only switch always becomes 1, since its 0 would write no line and
        // could not be read back.
        tile.*(s.member) = only_set || tile.*(s.member) == 0 ? 1 : 0;
        // Turned off in the tile being read into, so that the 1 expected below can come only from
        // the file.
        if (only_set)
            target.*(s.member) = 0;
        const std::string text = CTileSettingsFile::Text(tile, {});
        const CTileDisplay read = Read(text, target);
        EXPECT_EQ(read.*(s.member), tile.*(s.member)) << s.name;
        // Equal texts show that reading this switch did not disturb any other setting that is
        // written.
        EXPECT_EQ(CTileSettingsFile::Text(read, {}), text) << s.name;
    }
}

// The formats are compared through their written text, which covers the values the file holds.
std::string Section(const CTileFormat& format)
{
    std::string text;
    format.Write(text);
    return text;
}

TEST(PageFormatFile, FormatsAreStoredByTheirNumberAndBadNumbersPassedOver)
{
    // Element i holds the format built from i + 1. The vector read into starts with twenty copies
    // of format 1, so a match at any later place has to come from the file.
    std::vector<CTileFormat> written;
    for (int i = 1; i <= 20; ++i)
        written.emplace_back(i);
    std::vector<CTileFormat> read(20, CTileFormat(1));
    CPageFormatFile::ReadText(CPageFormatFile::Text(written), read);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Section(read[static_cast<size_t>(i)]), Section(written[static_cast<size_t>(i)])) << i;

    // Announced 20, holding 2: format 7 first, then one numbered 21 (passed over).
    const std::string text = "No. Page Formats:20\r\nPage Format:7\r\n" + Section(CTileFormat(4)) + "Page Format:21\r\n" +
                             Section(CTileFormat(9));
    // The number in the file counts from 1: format 7 goes to element 6. Number 21 would be element
    // 20, one past the end of this vector, and must be passed over. The elements the file does not
    // name keep format 1.
    std::vector<CTileFormat> formats(20, CTileFormat(1));
    CPageFormatFile::ReadText(text, formats);
    EXPECT_EQ(Section(formats[6]), Section(CTileFormat(4)));
    for (int i = 0; i < 20; ++i) {
        if (i != 6) {
            EXPECT_EQ(Section(formats[static_cast<size_t>(i)]), Section(CTileFormat(1))) << i;
        }
    }

    // A file without the header, or whose header line is over-long, changes nothing.
    const std::string first = "Page Format:1\r\n" + Section(CTileFormat(9));
    // The second header has 18 + 1010 + 1 = 1029 characters before its CR LF. The section after
    // the header is the same valid one in both texts, so only the header can be the reason that
    // nothing is read.
    for (const std::string& file : {first, "No. Page Formats:1" + std::string(1010, ' ') + "x\r\n" + first}) {
        std::vector<CTileFormat> untouched(3, CTileFormat(2));
        CPageFormatFile::ReadText(file, untouched);
        // Element 0 is the one checked, because the section names format 1.
        EXPECT_EQ(Section(untouched[0]), Section(CTileFormat(2))) << file.size();
    }
}

}  // namespace

namespace {

// FontLine(12, "Arial") gives " Font(12,0,400,0,Arial) RGB(10,20,30)" and a CR LF. The height is
// positive as in the file; the tile's font holds it negated, as -12. Without `colour` the RGB part
// is left out.
std::string FontLine(int height, const char* face, bool colour = true)
{
    return qx::Format(" Font(%d,0,400,0,%s)", height, face) + (colour ? " RGB(10,20,30)" : "") + "\r\n";
}

TEST(FontDefaultsFile, EntriesSkipTheirLabelLineAndTakeFontAndColourApart)
{
    // Entry 1 with a font only, entry 2 with a colour only, entry 3 of four characters.
    const std::string text = "Horizontal Font\r\n" + FontLine(12, "Arial", false) + "Vertical Font\r\n RGB(1,2,3)\r\n" +
                             "Data Area Font\r\nFont\r\n";
    CTileDisplay tile;
    // A colour no line of the text contains, so that entry 1, which has no RGB part, can be seen
    // to leave it alone.
    tile.m_horizontal_label_colour = qx::RGB(9, 9, 9);
    // Kept to show that entry 2, with a colour only, and entry 3, too short to hold a font, leave
    // the fonts unchanged.
    const qx::LogFont vertical = tile.m_vertical_label_font;
    const qx::LogFont data = tile.m_data_area_font;
    CFontDefaultsFile::TableFonts tables;
    CFontDefaultsFile::ReadText(text, tile, tables);
    EXPECT_EQ(tile.m_horizontal_label_font.face, "Arial");
    EXPECT_EQ(tile.m_horizontal_label_font.height, -12);
    EXPECT_EQ(tile.m_horizontal_label_colour, qx::RGB(9, 9, 9));
    EXPECT_EQ(tile.m_vertical_label_font.face, vertical.face);
    EXPECT_EQ(tile.m_vertical_label_colour, qx::RGB(1, 2, 3));
    EXPECT_EQ(tile.m_data_area_font.face, data.face);

    // A label line of 1023 characters before its CR LF is still a line of the file.
    CTileDisplay long_label;
    // The long label must be taken as one line. Were it split or refused, the font line after it
    // would no longer belong to the first entry.
    CFontDefaultsFile::ReadText(std::string(1023, 'H') + "\r\n" + FontLine(14, "Courier"), long_label, tables);
    EXPECT_EQ(long_label.m_horizontal_label_font.face, "Courier");
}

TEST(FontDefaultsFile, ElevenEntriesGiveEveryTableTheRegionTableFontAndAFullFileRoundTrips)
{
    // The order of the labels is the order of the entries in the file. The region table font is
    // the seventh, and the loop below gives it height 9 and the others 11, so a table font of -9
    // shows where it was taken from.
    static const char* const kLabels[] = {"Horizontal Font", "Vertical Font", "Data Area Font", "Heading Font",
                                          "Region Label Font", "Annotate Font (Defined by Text Font)",
                                          "Annotate Font (Defined by Region Table Font)", "Report Font (Region)",
                                          "Report Font (Component)", "Report Font (Custom)", "Describe Area Font"};
    std::string text;
    for (const char* label : kLabels)
        text += std::string(label) + "\r\n" + FontLine(std::string(label).find("Region Table") != std::string::npos ? 9 : 11, "Serif");
    CTileDisplay tile;
    CFontDefaultsFile::TableFonts tables;
    CFontDefaultsFile::ReadText(text, tile, tables);
    // Eleven entries hold no font for the components and quantification tables, so both take font
    // and colour from the region table's entry.
    EXPECT_EQ(tables[CFontDefaultsFile::kCompsTable].font.height, -9);
    EXPECT_EQ(tables[CFontDefaultsFile::kQuantTable].font.height, -9);
    EXPECT_EQ(tables[CFontDefaultsFile::kQuantTable].colour, qx::RGB(10, 20, 30));

    qxtest::CTempDir dir;
    // Now differs from the region table's font, so it survives the round trip only if the written
    // file has an entry of its own for it.
    tables[CFontDefaultsFile::kQuantTable].font.face = "Mono";
    ASSERT_TRUE(CFontDefaultsFile::Write(dir.Path("Font.txt"), tile, tables));
    CTileDisplay read_tile;
    CFontDefaultsFile::TableFonts read_tables;
    CFontDefaultsFile::Read(dir.Path("Font.txt"), read_tile, read_tables);
    EXPECT_EQ(CFontDefaultsFile::Text(read_tile, read_tables), CFontDefaultsFile::Text(tile, tables));
    EXPECT_EQ(read_tables[CFontDefaultsFile::kQuantTable].font.face, "Mono");
    // The font line follows its label line directly and begins with a blank, the form that
    // FontLine imitates.
    EXPECT_NE(CFontDefaultsFile::Text(tile, tables).find("Vertical Font\r\n Font("), std::string::npos);
}

// The settings folder's Font.txt reaches the annotation pages' and report
// views' class-wide fonts; the file written holds theirs.
TEST(FontDefaultsFile, SettingsFolderSetsAndSavesThePagesClassWideFonts)
{
    // The styles, the report font and the default tile are shared by the whole process, and
    // reading the folder changes them. Copies are taken here and put back at the end, so that
    // other tests do not depend on the order of running.
    const AnnotationPageStyle text = CAnnotTextPage::Kept().style, peaks = CAnnotPeakLabelsPage::Kept().style,
                              regions = CAnnotRegionsPage::Style(), comps = CAnnotCompsPage::Kept().style,
                              quant = CAnnotQuantPage::Kept().style;
    const qx::LogFont region_report = CFullReportView::RegionsFont();
    const CTileDisplay tile = CDisplayDefaultsLink::DefaultTile();
    qxtest::CTempDir dir;
    // Seven entries: the comps and quant tables take the region table's font.
    std::string file;
    // Each entry carries its own number: the sixth is " Font(16,0,400,0,Face6) RGB(6,2,3)". The
    // checks below can thus tell which entry a page took its style from.
    for (int entry = 1; entry <= 7; ++entry)
        file += "Label\r\n" + qx::Format(" Font(%d,0,400,0,Face%d) RGB(%d,2,3)\r\n", 10 + entry, entry, entry);
    dir.Write("Font.txt", file);
    CDisplayDefaultsLink link([] { return true; });
    link.ReadSettingsFiles(dir.Path(""));
    // Entry 6 serves both the text page and the peak labels page, whose height -16 is the 16 of
    // the file. Entry 7 serves the regions, components and quantification pages.
    EXPECT_EQ(CAnnotTextPage::Kept().style.font.face, "Face6");
    EXPECT_EQ(CAnnotTextPage::Kept().style.colour, qx::RGB(6, 2, 3));
    EXPECT_EQ(CAnnotPeakLabelsPage::Kept().style.font.height, -16);
    EXPECT_EQ(CAnnotRegionsPage::Style().font.face, "Face7");
    EXPECT_EQ(CAnnotCompsPage::Kept().style.font.face, "Face7");
    EXPECT_EQ(CAnnotQuantPage::Kept().style.colour, qx::RGB(7, 2, 3));
    EXPECT_EQ(CFullReportView::RegionsFont(), region_report) << "an entry the file lacks keeps the class's font";

    // Changed on the page after the file was read, so the written file must take the page's
    // present style, not what was loaded. The height is left alone, which is why the expected line
    // still has the 17 of entry 7.
    CAnnotQuantPage::Kept().style.font.face = "Chosen";
    CAnnotQuantPage::Kept().style.colour = qx::RGB(40, 50, 60);
    link.WriteFontFile(dir.Path(""));
    // Opened as binary so that the CR LF in the expected text is compared as it stands in the
    // file.
    std::ifstream in(dir.Path("Font.txt"), std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("Annotate Font (Defined by Quant Table Font)\r\n Font(17,0,400,0,Chosen) RGB(40,50,60)\r\n"),
              std::string::npos)
        << written;

    // Puts the shared state back. The checks above are EXPECT and not ASSERT, so a failed one
    // still gets this far; an ASSERT would return early and leave the changed fonts to later
    // tests.
    CAnnotTextPage::Kept().style = text;
    CAnnotPeakLabelsPage::Kept().style = peaks;
    CAnnotRegionsPage::Style() = regions;
    CAnnotCompsPage::Kept().style = comps;
    CAnnotQuantPage::Kept().style = quant;
    CDisplayDefaultsLink::DefaultTile() = tile;
}

}  // namespace
