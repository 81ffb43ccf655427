// The settings keyword file and the page-format file of the settings
// folder: reading rules, the writer's lines and round trips.
#include "app/shell/PageFormatFile.h"
#include "app/shell/TileSettingsFile.h"
#include "support/TempDir.h"
#include "tiles/TileDisplay.h"
#include "tiles/TileFormat.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Picture = CTileSettingsFile::PictureSize;

CTileDisplay Read(const std::string& text, CTileDisplay tile = {}, Picture* picture = nullptr)
{
    Picture local;
    CTileSettingsFile::ReadText(text, tile, picture ? *picture : local);
    return tile;
}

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
    EXPECT_EQ(Read("x axis ke label :\n").m_ke_label, "");
    // Both groups: one line may set a first-group and a second-group value.
    const CTileDisplay both = Read("y axis cps label : Counts/s\ngraph colour scale type = 7\n");
    EXPECT_EQ(both.m_cps_label, "Counts/s");
    EXPECT_EQ(both.m_graph_colour_scale_type, 7);
}

TEST(TileSettingsFile, NumbersOutsideTheirRangesChangeNothing)
{
    struct Case {
        const char* line;
        int width;
    } cases[] = {{"draw line width = 31", 1}, {"draw line width = -1", 1}, {"draw line width = 30", 30},
                 {"draw line width = x", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(Read(std::string(c.line) + "\n").m_line_width, c.width) << c.line;

    Picture picture;
    Read("bitmap size 31 480\n", {}, &picture);
    EXPECT_EQ(picture.width, 576);
    EXPECT_EQ(picture.height, 448);
    Read("bitmap size 640 480\n", {}, &picture);
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, 480);
}

TEST(TileSettingsFile, FixedGroupIsSetByEveryReadAndSetOnlyLinesNeverSwitchOff)
{
    CTileDisplay tile;
    tile.m_label_x_axis = 0;
    tile.m_remove_x_axis_line = 1;
    tile.m_translucent = 1;
    tile.m_draw_region_labels_vertical = 1;
    const CTileDisplay after = Read("", tile);
    EXPECT_EQ(after.m_label_x_axis, 1);
    EXPECT_EQ(after.m_remove_x_axis_line, 0);
    EXPECT_EQ(after.m_translucent, 0);
    EXPECT_EQ(after.m_draw_region_labels_vertical, 1);  // not in the file: left on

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
    EXPECT_EQ(text.find("draw point spacing factor"), std::string::npos);
    EXPECT_TRUE(Contains(text, "bitmap size 576 448"));
    EXPECT_TRUE(Contains(text, "residual off"));
    EXPECT_TRUE(Contains(text, "x axis be label :Binding Energy (eV)"));

    // No lines/points line: reading leaves them as they were.
    CTileDisplay other;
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
    EXPECT_EQ(CTileSettingsFile::Text(read, read_picture), CTileSettingsFile::Text(tile, picture));
    EXPECT_EQ(read.m_tile_key_both_sides, 1);
    EXPECT_EQ(read.m_line_width, 3);
    EXPECT_EQ(read_picture.width, 800);
}

std::string Section(const CTileFormat& format)
{
    std::string text;
    format.Write(text);
    return text;
}

TEST(PageFormatFile, FormatsAreStoredByTheirNumberAndBadNumbersPassedOver)
{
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
    std::vector<CTileFormat> formats(20, CTileFormat(1));
    CPageFormatFile::ReadText(text, formats);
    EXPECT_EQ(Section(formats[6]), Section(CTileFormat(4)));
    for (int i = 0; i < 20; ++i) {
        if (i != 6) {
            EXPECT_EQ(Section(formats[static_cast<size_t>(i)]), Section(CTileFormat(1))) << i;
        }
    }

    // A file without the header changes nothing.
    std::vector<CTileFormat> untouched(3, CTileFormat(2));
    CPageFormatFile::ReadText("Page Format:1\r\n" + Section(CTileFormat(9)), untouched);
    EXPECT_EQ(Section(untouched[0]), Section(CTileFormat(2)));
}

}  // namespace
