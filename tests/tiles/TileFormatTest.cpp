// Tile formats (presets, rectangles, the seven-line section) and the tile
// sections of tile-format files, good and damaged.
#include "TileTestSupport.h"

#include "../support/TempDir.h"
#include "settings/Settings.h"
#include "tiles/TileFormat.h"
#include "tiles/TileFormatFile.h"
#include "tiles/TileFormatLines.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

// Splits text at line feeds. A closing newline adds no empty last entry, so "a\nb\n" gives two
// lines, and section line counts can be compared exactly.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Puts a newline after each line, the last one too, so Join(Lines(text)) gives back any text that
// ends in a newline.
std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    return text;
}

TEST(TileFormat, PresetsCountTheirTiles)
{
    // The position in the table is the preset number: presets 0 and 1 both give one tile, 16 gives
    // 16, and from 17 on the counts jump to 28, 32, 36 and 40.
    const int counts[] = {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 28, 32, 36, 40};
    for (int p = 0; p <= 20; ++p)
        EXPECT_EQ(CTileFormat(p).GetTileCount(), counts[p]) << "preset " << p;
    // A preset number outside the table falls back to a single tile instead of an empty format.
    EXPECT_EQ(CTileFormat(99).GetTileCount(), 1);
}

// Pages run downwards into negative y: the first 900-high page spans -900 to 0, and the page after
// it starts a further 900 lower.
TEST(TileFormat, TileRectangles)
{
    qx::CRect r;
    ASSERT_EQ(CTileFormat().GetTileRect(0, 1000, 900, r, 0, 0), 1);
    EXPECT_EQ(r, qx::CRect(0, -900, 1000, 0));
    // Preset 5 has two tiles in the upper row and three in the lower. Tile 2 therefore opens the
    // lower row: its width is 1000 / 3 = 333 with the fraction dropped, its height 900 / 2 = 450.
    const CTileFormat five(5);
    ASSERT_EQ(five.GetTileRect(2, 1000, 900, r, 0, 0), 1);
    EXPECT_EQ(r, qx::CRect(0, -900, 333, -450));
    qx::CRect first, next_page;
    five.GetTileRect(1, 1000, 900, first, 0, 0);
    // Tile indices run on past the page. With five tiles a page, index 5 + 1 is tile 1 of the
    // second page, the same place moved down by one page height.
    five.GetTileRect(5 + 1, 1000, 900, next_page, 0, 0);
    EXPECT_EQ(next_page.top, first.top - 900);
    CTileFormat broken;
    // An impossible layout counts zero tiles, and asking for a rectangle then returns 0 and leaves
    // the caller's rectangle as it was.
    broken.m_num_in_major = 5;
    EXPECT_EQ(broken.GetTileCount(), 0);
    r = qx::CRect(1, 2, 3, 4);
    EXPECT_EQ(broken.GetTileRect(0, 100, 100, r, 0, 0), 0);
    EXPECT_EQ(r, qx::CRect(1, 2, 3, 4));
}

TEST(TileFormat, SectionRoundTripAndBadLines)
{
    CTileFormat seven(7);
    seven.m_major_direction = 1;
    std::string text;
    seven.Write(text);
    // The direction is stored from zero in memory but written from one, so 1 becomes 2 in the text
    // and reading takes the one off again.
    EXPECT_EQ(Lines(text)[1], "m_major_direction:\t\t2");
    CTileFormatLines in(text);
    CTileFormat back;
    ASSERT_EQ(back.Read(in), 1);
    EXPECT_EQ(back.m_major_direction, 1);
    EXPECT_EQ(back.GetTileCount(), 7);

    CTileFormatLines odd("1\nm_major_direction: 1\nm_num_in_major:\t5\nm_num_in_minor [0]: 0\n");
    // Starting from preset 4 shows what a failed read leaves behind: neither the old layout nor
    // the 5 just read, but one by one.
    CTileFormat f(4);
    EXPECT_EQ(f.Read(odd), 0);  // the fifth line is missing
    EXPECT_EQ(f.m_num_in_major, 1);
    EXPECT_EQ(f.m_num_in_minor[0], 1);
    // A wrong first line is refused before anything is changed, so g keeps its four tiles, unlike
    // f above.
    CTileFormatLines wrong("2\n");
    CTileFormat g(4);
    EXPECT_EQ(g.Read(wrong), 0);
    EXPECT_EQ(g.GetTileCount(), 4);
}

// Sets values spread over the section, from early rows to late ones and deep inside the tables, so
// that a reader out of step by a row shows up in some member. The block order 3, 1, 2 is unsorted
// on purpose for the checks: a sorted result would fail them.
CTileDisplay SampleTile()
{
    CTileDisplay t;
    t.m_half_page = 1;
    t.m_parent_tile_index = 2;
    t.m_parent_x1 = 0.125;
    t.m_draw_residual = 1;
    t.m_line_width = 3;
    t.m_rescale_x_label = "Energy";
    t.m_min_abscissa = 285.123;
    t.m_max_abscissa = 1e6;
    t.m_colour_background = qx::RGB(1, 2, 3);
    t.m_colour_spectra[15] = qx::RGB(4, 5, 6);
    t.m_colour_envelope[7] = qx::RGB(7, 8, 9);
    t.m_heading_text = "C 1s";
    t.m_heading_font.height = -40;
    t.m_heading_font.weight = 700;
    t.m_draw_shape_symbol_list[9] = 5;
    t.m_tile_key_both_sides = 1;
    t.m_draw_comp_index_outline = 1;
    t.m_graph_colour_scale_type = 4;
    t.SetBlockIndices({3, 1, 2});
    return t;
}

TEST(TileSection, Version53RoundTrip)
{
    const CTileDisplay t = SampleTile();
    std::string text;
    t.WriteTileFormat(text);
    // Three of the lines are the block indices, one line per block; the other 282 do not depend on
    // how many blocks the tile has.
    EXPECT_EQ(Lines(text).size(), 282u + 3u);
    CTileFormatLines in(text);
    CTileDisplay back;
    std::vector<std::string> skipped;
    // The 10 is the number of blocks in the data file. Indices 3, 1 and 2 lie below it and so come
    // back unchanged.
    ASSERT_EQ(back.ReadTileFormat(in, 10, &skipped), 1);
    // The message after << is evaluated just when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(skipped.empty()) << skipped.front();
    EXPECT_TRUE(in.AtEnd());
    std::string again;
    back.WriteTileFormat(again);
    // Comparing the rewritten text covers each row of the section, including members that have no
    // check of their own below.
    EXPECT_EQ(again, text);
    EXPECT_EQ(back.GetBlockIndices(), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(back.m_heading_font.height, -40);
    EXPECT_EQ(back.m_heading_font.quality, 1);
    EXPECT_EQ(back.m_colour_envelope[7], qx::RGB(7, 8, 9));
    EXPECT_EQ(back.m_min_abscissa, 285.123);
}

// Turns a current section into an older one by changing its version line and cutting it after the
// last row that version has. This works because the rows of later versions follow the older ones.
TEST(TileSection, OlderVersionsEndAtTheirRow)
{
    CScopedSettings settings;  // metric units: factor 2.54
    std::string text;
    SampleTile().WriteTileFormat(text);
    std::vector<std::string> lines = Lines(text);

    struct Case {
        int version;
        const char* last_key;  // the last line read
    };
    const Case cases[] = {{1, "m_blocks"}, {2, "m_overlay_blue_min"}, {20, "m_switch_abscissa_plot"},
                          {52, "m_tile_key_both_sides"}};
    for (const Case& c : cases) {
        std::vector<std::string> v = lines;
        v[0] = std::to_string(c.version);
        std::size_t end = 0;
        // Runs on to the last match instead of stopping at the first, because a key can fill
        // several lines: m_blocks has three here, and stopping early would cut off two blocks.
        for (std::size_t i = 0; i < v.size(); ++i)
            if (v[i].rfind(std::string(c.last_key) + ":", 0) == 0)
                end = i;
        v.resize(end + 1);
        // A marker for the reader's position: one row too many would swallow it, one too few would
        // return a tile row in its place.
        v.push_back("next section");
        CTileFormatLines in(Join(v));
        CTileDisplay back;
        ASSERT_EQ(back.ReadTileFormat(in, 10), 1);
        EXPECT_EQ(in.Next(), "next section") << "version " << c.version;
        // Version 20 sizes are scaled on reading and the fraction is dropped: 3 x 2.54 = 7.62
        // gives 7, and -40 x 2.54 = -101.6 gives -101. Rounding would give 8 and -102.
        if (c.version == 20) {
            EXPECT_EQ(back.m_line_width, 7);  // 3 x 2.54
            EXPECT_EQ(back.m_heading_font.height, -101);
        }
    }
    // 21 and later versions than 53 read every row.
    for (const char* version : {"21", "60"}) {
        std::vector<std::string> v = lines;
        v[0] = version;
        CTileFormatLines in(Join(v));
        CTileDisplay back;
        std::vector<std::string> skipped;
        EXPECT_EQ(back.ReadTileFormat(in, 10, &skipped), 1);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(back.m_draw_comp_index_outline, 1);
    }
}

TEST(TileSection, DamagedSectionsLoadWhatIsValid)
{
    std::string text;
    SampleTile().WriteTileFormat(text);
    const std::vector<std::string> lines = Lines(text);
    auto read = [](const std::vector<std::string>& v, CTileDisplay& tile, std::vector<std::string>& skipped) {
        CTileFormatLines in(Join(v));
        return tile.ReadTileFormat(in, 10, &skipped);
    };
    // Finds the first line with the key. The index also fits the copies made below, since they
    // replace lines without moving them. The key must exist: otherwise the result is lines.size(),
    // one past the end.
    auto index_of = [&lines](const std::string& key) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(key + ":", 0) == 0)
                return i;
        return lines.size();
    };
    {
        // Lines that do not read keep their members; numbers are taken as
        // read, even where no command would set them (the drawing copes).
        std::vector<std::string> v = lines;
        v[index_of("m_line_width")] = "m_line_width:\t\tthick";
        v[index_of("m_min_abscissa")] = "m_min_abscissa:\t\t5000000";
        // Whole-number members drop the fraction towards zero, so -40.7 becomes -40, not -41.
        v[index_of("m_percentage_offset")] = "m_percentage_offset:\t\t-40.7";
        v[index_of("m_tile_geometry")] = "m_tile_geometry:\t\t7";
        v[index_of("m_manual_no_major_ticks")] = "m_manual_no_major_ticks:\t\t0";
        v[index_of("m_colour_background")] = "m_colour_background:\t\t RGB(1,2)";
        CTileDisplay tile;
        tile.m_line_width = 2;
        std::vector<std::string> skipped;
        EXPECT_EQ(read(v, tile, skipped), 1);
        EXPECT_EQ(tile.m_line_width, 2);
        EXPECT_EQ(tile.m_min_abscissa, 5000000.0);
        EXPECT_EQ(tile.m_percentage_offset, -40);
        EXPECT_EQ(tile.m_tile_geometry, 7);
        EXPECT_EQ(tile.m_manual_no_major_ticks, 0);
        EXPECT_EQ(tile.m_colour_background, CTileDisplay().m_colour_background);
        // Just "thick" and the two-part RGB are reported; the odd but readable numbers are not.
        EXPECT_EQ(skipped.size(), 2u);
    }
    {
        // Too many colours fail the section; the rows before it are kept.
        std::vector<std::string> v = lines;
        v[index_of("NO_CUSTOM_COLORS")] = "NO_CUSTOM_COLORS:\t\t17";
        CTileDisplay tile;
        std::vector<std::string> skipped;
        EXPECT_EQ(read(v, tile, skipped), 0);
        EXPECT_EQ(tile.m_half_page, 1);
        EXPECT_FALSE(skipped.empty());
    }
    {
        // A truncated section: everything after is empty, the tile still draws.
        std::vector<std::string> v(lines.begin(), lines.begin() + 60);
        CTileDisplay tile;
        std::vector<std::string> skipped;
        EXPECT_EQ(read(v, tile, skipped), 1);
        EXPECT_TRUE(tile.m_blocks.empty());
        EXPECT_LT(tile.m_min_ordinate, tile.m_max_ordinate);
        tile_test::MetricContext dc;
        auto file = tile_test::MakeXpsFile(1, 11);
        // CalcLayout takes no rectangle argument, so m_tile_rect has to be set before it, and the
        // layout has to be done before Draw.
        tile.m_tile_rect = qx::CRect(0, -500, 800, 0);
        tile.CalcLayout(&dc);
        EXPECT_EQ(tile.Draw(&dc, file.get(), 0, TileDrawSwitches{}), 1);
    }
    {
        // Block indices beyond the file show block 0; a huge count fails.
        std::vector<std::string> v = lines;
        // Replaces the first of the three block lines. With 10 blocks in the file, 99 is out of
        // range and becomes 0, while 1 and 2 stay.
        v[index_of("m_blocks")] = "m_blocks:\t\t99";
        CTileDisplay tile;
        std::vector<std::string> skipped;
        EXPECT_EQ(read(v, tile, skipped), 1);
        EXPECT_EQ(tile.GetBlockIndices(), (std::vector<int>{0, 1, 2}));
        v[index_of("no_blocks")] = "no_blocks:\t\t10001";
        CTileDisplay other;
        EXPECT_EQ(read(v, other, skipped), 0);
    }
    {
        // Not a section at all.
        CTileFormatLines in("Vamas File:\n");
        CTileDisplay tile;
        EXPECT_EQ(tile.ReadTileFormat(in, 10), 0);
        EXPECT_EQ(tile.m_heading_text, "Tile Title");
    }
    // Blanks around the value are ignored. Text that is not a true value gives 0, the same as
    // false, with no separate error result.
    EXPECT_EQ(CTileDisplay::ParseBoolLine("m_x:  true  "), 1);
    EXPECT_EQ(CTileDisplay::ParseBoolLine("m_x:\t\tYes"), 0);
    EXPECT_EQ(CTileDisplay::ParseBoolLine("TRUE"), 0);
}

TEST(TileSection, FewerCustomColoursReadShortRuns)
{
    // Four custom colours: each of the six runs holds four lines; the later
    // entries of every table keep their values and the rows stay in step.
    std::string text;
    SampleTile().WriteTileFormat(text);
    std::vector<std::string> v;
    const std::set<std::string> runs = {"m_colour_spectra",     "m_colour_spectra_bkgrd",  "m_colour_synth_comps",
                                        "m_colour_residuals",   "m_colour_region_limits", "m_colour_envelope"};
    std::string previous;
    int run_line = 0;
    for (const std::string& line : Lines(text)) {
        // The version line has no colon; find then returns npos and substr takes the whole line as
        // the key.
        const std::string key = line.substr(0, line.find(':'));
        const bool run = runs.count(key) > 0;
        run_line = key == previous ? run_line + 1 : 1;
        previous = key;
        if (line.rfind("NO_CUSTOM_COLORS:", 0) == 0)
            v.push_back("NO_CUSTOM_COLORS:\t\t4");
        else if (!run || run_line <= 4)
            v.push_back(line);
    }
    CTileDisplay back;
    const CTileDisplay fresh;
    // Entry 9 lies beyond the four lines supplied, so this marker survives unless the reader
    // resets the table or reads too far.
    back.m_colour_envelope[9] = qx::RGB(1, 1, 1);
    CTileFormatLines in(Join(v));
    ASSERT_EQ(back.ReadTileFormat(in, 10), 1);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(back.m_colour_envelope[9], qx::RGB(1, 1, 1));
    EXPECT_EQ(back.m_colour_spectra[10], fresh.m_colour_spectra[10]);
    // This table is not one of the six runs and keeps its full length whatever the colour count; a
    // correct entry 9 shows that the reader is still in step after the colours.
    EXPECT_EQ(back.m_draw_shape_symbol_list[9], 5);
    EXPECT_EQ(back.m_draw_comp_index_outline, 1);
    EXPECT_EQ(back.GetBlockIndices(), (std::vector<int>{3, 1, 2}));

    // A header whose first number is not 2 leaves the picture size.
    CTileFormatFile file;
    file.m_picture_width = 700;
    ASSERT_TRUE(file.Parse("1 900 600\nVamas File:\t\tx\nno_tiles:\t\t0\n", 1, nullptr));
    EXPECT_EQ(file.m_picture_width, 700);
}

TEST(TileFormatFile, WholeFileRoundTripsWithPresets)
{
    qxtest::CTempDir dir;
    for (int preset = 1; preset <= 20; ++preset) {
        CTileFormatFile file;
        file.m_picture_width = 800;
        file.m_vamas_path = "/data/sample.vms";
        file.m_format = CTileFormat(preset);
        // The number of tiles has to match the page format, so preset 20 writes 40 sections.
        file.m_tiles.assign(static_cast<std::size_t>(file.m_format.GetTileCount()), SampleTile());
        // The path is the same for each preset, so Write must replace the previous file; leftovers
        // would make the comparison below fail.
        const std::string path = dir.Path("page.tff");
        ASSERT_TRUE(file.Write(path));
        const std::string disk = vamas_test::ReadText(path);
        EXPECT_NE(disk.find("no_tiles:\t\t"), std::string::npos);
        // Lines end in CR LF on disk, though Write to a string uses a bare line feed; Read has to
        // accept the former.
        EXPECT_NE(disk.find("\r\n"), std::string::npos);
        CTileFormatFile back;
        std::vector<std::string> messages;
        ASSERT_TRUE(back.Read(path, 10, &messages));
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(back.Format(), file.Format()) << "preset " << preset;
    }
}

TEST(TileFormatFile, AtMostTenThousandTiles)
{
    // Each count followed by as many whole sections and a page format; above
    // the limit the read fails, silently, before the tiles change.
    std::string section;
    SampleTile().WriteTileFormat(section);
    std::string page;
    CTileFormat(2).Write(page);
    for (const auto& [count, ok] : {std::pair{10000, true}, std::pair{10001, false}}) {
        std::string text = "2 576 448\nVamas File:\t\tx\nno_tiles:\t\t" + std::to_string(count) + "\n";
        // Ten thousand sections of 285 lines make a very large string; reserving its size first
        // avoids repeated copying while it grows.
        text.reserve(text.size() + section.size() * count + page.size());
        for (int i = 0; i < count; ++i)
            text += section;
        text += page;
        CTileFormatFile file;
        // Two default tiles stand ready so that a refused read can be told from one that cleared
        // or resized the list.
        file.m_tiles.resize(2);
        std::vector<std::string> messages;
        EXPECT_EQ(file.Parse(text, 10, &messages), ok) << count;
        EXPECT_TRUE(messages.empty()) << count;
        ASSERT_EQ(file.m_tiles.size(), ok ? 10000u : 2u) << count;
        // The page format comes after the last section, so reading two tiles per page from it
        // proves that 10000 sections were consumed exactly. On failure the format is still the
        // default.
        EXPECT_EQ(file.m_format.GetTileCount(), ok ? 2 : CTileFormat().GetTileCount()) << count;
        EXPECT_EQ(file.m_tiles.back().m_rescale_x_label, ok ? "Energy" : CTileDisplay().m_rescale_x_label)
            << "sections read in step";
    }
}

}  // namespace
