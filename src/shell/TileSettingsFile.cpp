/*
 * Converts a tile display's settings to and from keyword lines. Tables pair each keyword with a
 * pointer to a tile member, and the reader and the writer use the same tables, so the two stay in
 * step. Reading goes from Read to ReadText, which resets some members and then gives each line to
 * ApplyGroupOne and ApplyGroupTwo. Writing goes from Text, which walks the tables in file order,
 * through Write to WriteText. The tables are constant; results go only into the tile and picture
 * size passed in.
 */
#include "shell/TileSettingsFile.h"

#include "platform/AtomicFileWriter.h"
#include "platform/StringUtil.h"
#include "tiles/TileDisplay.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace {

using Member = int CTileDisplay::*;

// A switch written "on" or "off" on every save.
struct Switch {
    // Both texts must be lower case without outer blanks, because the reader lowers and trims a
    // line before comparing it whole.
    const char* on;
    const char* off;
    Member member;
    // Only tables D and E are searched for group 2, so a group 2 entry placed in another table
    // would be written but never read back.
    int group;  // the reader's keyword group (1 or 2)
};

// In the order they are written; the reader matches switch lines exactly, so
// its order among them does not matter.
const Switch kSwitchesA[] = {
    {"x axis reverse plot on", "x axis reverse plot off", &CTileDisplay::m_switch_abscissa_plot, 1},
    {"residual on", "residual off", &CTileDisplay::m_draw_residual, 1},
    {"major axis lines on", "major axis lines off", &CTileDisplay::m_draw_major_axes_lines, 1},
    {"box grid on", "box grid off", &CTileDisplay::m_draw_box_grid, 1},
    {"title formula mode on", "title formula mode off", &CTileDisplay::m_title_formula_mode, 1},
    {"clip to regions on", "clip to regions off", &CTileDisplay::m_clip_to_regions, 1},
    {"draw data on top on", "draw data on top off", &CTileDisplay::m_data_on_top, 1},
    {"mark last region enable", "mark last region disable", &CTileDisplay::m_last_region_marker_auto, 1},
    {"residual normalise on", "residual normalise off", &CTileDisplay::m_normalise_residual, 1},
    {"m_display_residual_std on", "m_display_residual_std off", &CTileDisplay::m_display_residual_std, 1},
    {"m_display_x_minor_tickmarks on", "m_display_x_minor_tickmarks off", &CTileDisplay::m_display_x_minor_tickmarks, 1},
    {"m_display_y_minor_tickmarks on", "m_display_y_minor_tickmarks off", &CTileDisplay::m_display_y_minor_tickmarks, 1},
    {"m_fill_2d_graphs on", "m_fill_2d_graphs off", &CTileDisplay::m_fill_2d_graphs, 1},
    {"m_draw_offset_x_axes on", "m_draw_offset_x_axes off", &CTileDisplay::m_draw_offset_x_axes, 1},
    {"m_draw_scale_offset_x_axes on", "m_draw_scale_offset_x_axes off", &CTileDisplay::m_draw_scale_offset_x_axes, 1},
    {"regions on", "regions off", &CTileDisplay::m_draw_regions, 1},
    {"region labels on", "region labels off", &CTileDisplay::m_draw_region_labels, 1},
};

// Switch lines written only when set; reading only ever sets them.
struct OnlyWhenSet {
    const char* line;
    Member member;
};
const OnlyWhenSet kVerticalLabels[] = {
    {"region labels vertical", &CTileDisplay::m_draw_region_labels_vertical},
    {"component labels vertical", &CTileDisplay::m_draw_comp_labels_vertical},
};

// Not every pair ends in on and off: "ordinates counts" stores 1 in m_ordinate_type and "ordinates
// cps" stores 0.
const Switch kSwitchesB[] = {
    {"ordinates counts", "ordinates cps", &CTileDisplay::m_ordinate_type, 1},
    {"acquisition parameters on", "acquisition parameters off", &CTileDisplay::m_draw_acquisition_parameters, 1},
    {"vamas block comment on", "vamas block comment off", &CTileDisplay::m_draw_block_comments, 1},
    {"vb comment first tile only on", "vb comment first tile only off",
     &CTileDisplay::m_only_display_block_comment_in_first_tile, 1},
    {"vb annotation first tile only on", "vb annotation first tile only off",
     &CTileDisplay::m_only_display_annotation_in_first_tile, 1},
};

// The key lines: each sets the key on with its own switch.
struct KeyLine {
    const char* line;
    Member member;
    int group;
};
// These lines are written only while the key is drawn, since reading any one of them turns the key
// on.
const KeyLine kKeyLines[] = {
    {"draw key description", &CTileDisplay::m_tile_key_description, 1},
    {"draw key sample id", &CTileDisplay::m_tile_key_sample_id, 1},
    {"draw key with colour scale", &CTileDisplay::m_tile_key_scale_colours, 2},
    {"draw key using both sides", &CTileDisplay::m_tile_key_both_sides, 2},
};

// Here the "on" text is the start of the "off" text, as in "draw box on header" and "draw box on
// header off". Only a comparison of the whole line tells them apart; a prefix or substring search
// would take both as on.
const Switch kSwitchesC[] = {
    {"draw title using sample id", "draw title using sample id off", &CTileDisplay::m_draw_title_using_sampleid, 1},
    {"draw box on header", "draw box on header off", &CTileDisplay::m_draw_box_on_header, 1},
    {"independent intensity range on", "independent intensity range off",
     &CTileDisplay::m_independent_intensity_range, 1},
    {"arbitrary units flag", "arbitrary units flag off", &CTileDisplay::m_arbitrary_unit_flag, 1},
};

// This table mixes the groups: its last entry is left for ApplyGroupTwo, so both passes search it.
const Switch kSwitchesD[] = {
    {"x10 with y label", "x10 with graph area", &CTileDisplay::m_x10_with_y_label, 1},
    {"y axis scientific notation", "y axis scientific notation off", &CTileDisplay::m_scientific_notation, 1},
    {"m_tick_marks_inwards on", "m_tick_marks_inwards off", &CTileDisplay::m_tick_marks_inwards, 1},
    {"m_tick_marks_both_sides on", "m_tick_marks_both_sides off", &CTileDisplay::m_tick_marks_both_sides, 1},
    {"component colour from comp index", "component colour from comp index off",
     &CTileDisplay::m_colour_with_comp_index, 1},
    {"combine component using comp index", "combine component using comp index off",
     &CTileDisplay::m_combine_components, 1},
    {"use graph colour scale", "use graph colour scale off", &CTileDisplay::m_graph_colour_use_scale, 2},
};

// Mixed groups again: "fill components one colour" and "draw comp index outline" belong to the
// second pass.
const Switch kSwitchesE[] = {
    {"change colour per tile", "change colour per tile off", &CTileDisplay::m_cycle_graph_colour, 1},
    {"fill translucent components", "fill translucent components off", &CTileDisplay::m_translucent, 1},
    {"fill components one colour", "fill components one colour off", &CTileDisplay::m_use_one_fill_colour, 2},
    {"draw comp index outline", "draw comp index outline off", &CTileDisplay::m_draw_comp_index_outline, 2},
    {"high quality components", "high quality components off",
     &CTileDisplay::m_high_quality_draw_components_option, 1},
    {"draw av width markers", "draw av width markers off", &CTileDisplay::m_draw_region_av_width_markers, 1},
    {"fill combined components", "fill combined components off", &CTileDisplay::m_fill_combined_components, 1},
    {"use components for background", "use components for background off", &CTileDisplay::m_use_comps_for_bg, 1},
};

// The position of the entries matters. ApplyGroupOne reads the first four, and ApplyGroupTwo picks
// the fifth by its index, so an entry inserted or moved here means changing both.
const OnlyWhenSet kSides[] = {
    {"experimental variable left", &CTileDisplay::m_exp_variable_left},
    {"experimental variable right", &CTileDisplay::m_exp_variable_right},
    {"sample identifier left", &CTileDisplay::m_sampleid_left},
    {"sample identifier right", &CTileDisplay::m_sampleid_right},
    {"sample identifier vertical centre", &CTileDisplay::m_sampleid_vertical_centre},
};

const Switch kSwitchesF[] = {
    {"m_display_string_on_x_axis on", "m_display_string_on_x_axis off", &CTileDisplay::m_display_string_on_x_axis, 1},
    {"m_draw_graph_box on", "m_draw_graph_box off", &CTileDisplay::m_draw_graph_box, 1},
    {"m_display_string_on_y_axis on", "m_display_string_on_y_axis off", &CTileDisplay::m_display_string_on_y_axis, 1},
    {"m_label_y_axis on", "m_label_y_axis off", &CTileDisplay::m_label_y_axis, 1},
};

// Separate from the table before it because the number lines are written between the two.
const Switch kSwitchesG[] = {
    {"m_label_x_axis on", "m_label_x_axis off", &CTileDisplay::m_label_x_axis, 1},
    {"m_remove_x_axis_line on", "m_remove_x_axis_line off", &CTileDisplay::m_remove_x_axis_line, 1},
    {"m_include_bg_range on", "m_include_bg_range off", &CTileDisplay::m_include_bg_range, 1},
};

// A label line: the keyword, then the text after the first colon.
struct Label {
    // The keyword ends with its colon, so a line with an empty label still matches after its
    // trailing blanks are trimmed.
    const char* keyword;
    std::string CTileDisplay::*member;
};
// Kept apart from the axis labels: it is read in the first pass and written in the middle of the
// file, while they are read in the second pass and written last.
const Label kArbitraryUnitsLabel{"arbitrary units label :", &CTileDisplay::m_arbitrary_units_label};
const Label kAxisLabels[] = {
    {"x axis be label :", &CTileDisplay::m_be_label},
    {"x axis ke label :", &CTileDisplay::m_ke_label},
    {"y axis cps label :", &CTileDisplay::m_cps_label},
    {"y axis cpb label :", &CTileDisplay::m_cpbin_label},
};

// A number line: "<keyword><number>", the number kept when in [low, high].
struct Number {
    const char* keyword;
    Member member;
    // Both ends are included. A number outside them is dropped, not clamped.
    int low, high;
    int write_from;  // written when the number is this or more
};
const Number kLineWidth{"draw line width = ", &CTileDisplay::m_line_width, 0, 30, 0};
const Number kShapeWidth{"draw shape width = ", &CTileDisplay::m_shape_width, 0, 30, 0};
// Zero is not written. ReadText clears this member before it reads the lines, so a file without
// the line gives zero again.
const Number kPointSpacing{"draw point spacing factor = ", &CTileDisplay::m_draw_points_step_factor, 0, 1000, 1};
// The whole int range is accepted. The lowest int is spelled as a subtraction because the literal
// 2147483648 does not fit an int before the minus sign is applied.
const Number kColourScaleType{"graph colour scale type = ", &CTileDisplay::m_graph_colour_scale_type, -2147483647 - 1,
                              2147483647, 0};

// The reader finds the line by this constant, but Text spells the same words in its format string;
// the two must be changed together.
constexpr const char* kBitmapSize = "bitmap size";
constexpr const char* kIncludeExpVariable = "include exp variable in key";
constexpr const char* kArbitraryUnitsType = "arbitrary units normalisation type";
constexpr const char* kKeyLeft = "draw key left";
constexpr const char* kKeyRight = "draw key right";
// Three lines cover two members, lines and points. "draw lines" is also the start of this text, so
// these too are compared as a whole.
constexpr const char* kLinesAndPoints = "draw lines and points";
constexpr const char* kLines = "draw lines";
constexpr const char* kPoints = "draw points";

template <std::size_t N>
bool MatchSwitch(const Switch (&table)[N], const std::string& line, int group, CTileDisplay& tile)
{
    // Entries of the other group are passed over, which lets one table serve both passes. The
    // search ends at the first match, and true tells the caller that the line is used up.
    for (const Switch& s : table) {
        if (s.group != group)
            continue;
        if (line == s.on) {
            tile.*(s.member) = 1;
            return true;
        }
        if (line == s.off) {
            tile.*(s.member) = 0;
            return true;
        }
    }
    return false;
}

// The count is a parameter so that a caller can search just the first part of a table, as
// ApplyGroupOne does with kSides.
bool MatchSet(const OnlyWhenSet* table, std::size_t count, const std::string& line, CTileDisplay& tile)
{
    for (std::size_t i = 0; i < count; ++i)
        if (line == table[i].line) {
            tile.*(table[i].member) = 1;
            return true;
        }
    return false;
}

// The number after `keyword` at the start of the line.
bool ReadNumbers(const std::string& line, const char* keyword, int* values, int count)
{
    if (!qx::StartsWith(line, keyword))
        return false;
    std::string_view rest = std::string_view(line).substr(std::char_traits<char>::length(keyword));
    // Each turn parses one number and moves past the characters it used. For "bitmap size 576 448"
    // the first turn stores 576 and leaves " 448", and the second stores 448.
    for (int i = 0; i < count; ++i) {
        std::size_t used = 0;
        // Numbers parsed before the failure are already in values, so callers may use them only
        // when the result is true.
        if (!qx::ParseIntPrefix(rest, values[i], &used))
            return false;
        rest = rest.substr(used);
    }
    return true;
}

bool MatchNumber(const Number& n, const std::string& line, CTileDisplay& tile)
{
    // The keyword may stand anywhere for the line to count as recognised, but ReadNumbers takes a
    // number only when the line starts with it.
    if (line.find(n.keyword) == std::string::npos)
        return false;
    int value = 0;
    // With "draw line width = 30" the width becomes 30. With 31 the member keeps its old value,
    // yet the line still counts as handled.
    if (ReadNumbers(line, n.keyword, &value, 1) && value >= n.low && value <= n.high)
        tile.*(n.member) = value;
    return true;
}

bool MatchLabel(const Label& label, const std::string& line, const std::string& raw, CTileDisplay& tile)
{
    if (line.find(label.keyword) == std::string::npos)
        return false;
    // The keyword is looked for in the lowered line, but the text is taken from the raw one to
    // keep its capitals. Only the first colon divides them: "X Axis BE Label : Energy: eV" stores
    // "Energy: eV".
    const std::size_t colon = raw.find(':');
    if (colon != std::string::npos && colon > 0)
        tile.*(label.member) = qx::Trim(std::string_view(raw).substr(colon + 1));
    return true;
}

// Takes one line through the first group and stops at the first match. Exact comparisons come
// first and the looser substring searches for labels, picture size and numbers come last. An
// unknown line falls through without effect. ReadText calls ApplyGroupTwo on the same line
// whatever happens here, so returning early does not end the handling of the line.
void ApplyGroupOne(const std::string& line, const std::string& raw, CTileDisplay& tile,
                   CTileSettingsFile::PictureSize& picture)
{
    if (MatchSwitch(kSwitchesA, line, 1, tile) || MatchSwitch(kSwitchesC, line, 1, tile) ||
        MatchSwitch(kSwitchesB, line, 1, tile) || MatchSwitch(kSwitchesD, line, 1, tile) ||
        MatchSwitch(kSwitchesE, line, 1, tile) || MatchSwitch(kSwitchesF, line, 1, tile) ||
        MatchSwitch(kSwitchesG, line, 1, tile))
        return;
    // The 4 leaves out the last entry of kSides, which belongs to ApplyGroupTwo.
    if (MatchSet(kVerticalLabels, std::size(kVerticalLabels), line, tile) ||
        MatchSet(kSides, 4, line, tile))
        return;
    // Either side line also turns the key on, as there is no separate line for drawing it.
    if (line == kKeyLeft || line == kKeyRight) {
        tile.m_draw_tile_key = 1;
        tile.m_tile_key_left = line == kKeyLeft ? 1 : 0;
        return;
    }
    for (const KeyLine& k : kKeyLines)
        if (k.group == 1 && line == k.line) {
            tile.m_draw_tile_key = 1;
            tile.*(k.member) = 1;
            return;
        }
    if (line == kIncludeExpVariable) {
        tile.m_include_exp_variable = 1;
        return;
    }
    if (line == kArbitraryUnitsType) {
        tile.m_arbitrary_units_label_flag = 1;
        return;
    }
    if (line == kPoints || line == kLinesAndPoints || line == kLines) {
        tile.m_draw_lines = line == kPoints ? 0 : 1;
        tile.m_draw_points = line == kLines ? 0 : 1;
        return;
    }
    if (MatchLabel(kArbitraryUnitsLabel, line, raw, tile))
        return;
    if (line.find(kBitmapSize) != std::string::npos) {
        int size[2] = {0, 0};
        // Both sides must lie in 32 to 5120 or neither is taken: "bitmap size 576 16" leaves the
        // whole picture size as it was.
        if (ReadNumbers(line, kBitmapSize, size, 2) && size[0] >= 32 && size[0] <= 5120 && size[1] >= 32 &&
            size[1] <= 5120) {
            picture.width = size[0];
            picture.height = size[1];
        }
        return;
    }
    for (const Number* n : {&kLineWidth, &kShapeWidth, &kPointSpacing})
        if (MatchNumber(*n, line, tile))
            return;
}

// Second pass over the same line. It needs no picture size, because that line belongs to the first
// group.
void ApplyGroupTwo(const std::string& line, const std::string& raw, CTileDisplay& tile)
{
    if (MatchSwitch(kSwitchesD, line, 2, tile) || MatchSwitch(kSwitchesE, line, 2, tile))
        return;
    if (line == kSides[4].line) {
        tile.*(kSides[4].member) = 1;
        return;
    }
    for (const KeyLine& k : kKeyLines)
        if (k.group == 2 && line == k.line) {
            tile.m_draw_tile_key = 1;
            tile.*(k.member) = 1;
            return;
        }
    for (const Label& label : kAxisLabels)
        if (MatchLabel(label, line, raw, tile))
            return;
    // This is the last candidate, so its result is not needed.
    MatchNumber(kColourScaleType, line, tile);
}

template <std::size_t N>
void WriteSwitches(std::string& out, const Switch (&table)[N], const CTileDisplay& tile)
{
    // Any value other than zero is written as the "on" text, so a member holding 2 comes back as
    // 1.
    for (const Switch& s : table)
        out += std::string(tile.*(s.member) != 0 ? s.on : s.off) + "\r\n";
}

void WriteSet(std::string& out, const OnlyWhenSet* table, std::size_t count, const CTileDisplay& tile)
{
    for (std::size_t i = 0; i < count; ++i)
        if (tile.*(table[i].member) != 0)
            out += std::string(table[i].line) + "\r\n";
}

void WriteNumber(std::string& out, const Number& n, const CTileDisplay& tile)
{
    // Below the limit the line is left out altogether: a width of 0 is written, a point spacing of
    // 0 is not.
    if (tile.*(n.member) >= n.write_from)
        out += n.keyword + qx::Format("%d", tile.*(n.member)) + "\r\n";
}

}  // namespace

// Members outside the reset list keep what the caller's tile holds unless a line changes them, so
// the tile passed in supplies their defaults. Lines are applied from top to bottom, and when two
// set the same member the later one wins.
void CTileSettingsFile::ReadText(const std::string& text, CTileDisplay& tile, PictureSize& picture)
{
    // Set whether or not the file says anything about them.
    for (Member m : {&CTileDisplay::m_remove_x_axis_line, &CTileDisplay::m_draw_points_step_factor,
                     &CTileDisplay::m_translucent, &CTileDisplay::m_high_quality_draw_components_option,
                     &CTileDisplay::m_draw_region_av_width_markers, &CTileDisplay::m_use_one_fill_colour,
                     &CTileDisplay::m_draw_comp_index_outline, &CTileDisplay::m_sampleid_vertical_centre,
                     &CTileDisplay::m_tile_key_both_sides, &CTileDisplay::m_tile_key_scale_colours})
        tile.*m = 0;
    // The axis labels default to shown, unlike the members cleared above; an "off" line can still
    // hide them.
    tile.m_label_x_axis = 1;
    tile.m_label_y_axis = 1;

    std::istringstream in(text);
    std::string raw;
    // Blank and unknown lines count towards the limit too.
    for (int n = 0; n < kMaxLines && std::getline(in, raw); ++n) {
        // getline removes only the line feed. Taking off the carriage return lets files with
        // either kind of line end be read alike.
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        // An overlong line ends the whole reading, not just its own. What earlier lines have set
        // stays in place.
        if (raw.size() > 1023)
            break;
        const std::string line = qx::ToLower(qx::Trim(raw));
        // Both forms are handed on: the lowered line for matching, the raw one for label text,
        // whose case must survive.
        ApplyGroupOne(line, raw, tile, picture);
        ApplyGroupTwo(line, raw, tile);
    }
}

void CTileSettingsFile::Read(const std::string& path, CTileDisplay& tile, PictureSize& picture)
{
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in) {
        // No more than the lines that can be read.
        text.resize(kMaxLines * 1025);
        // The buffer is 200 * 1025 = 205000 bytes: 200 lines of up to 1023 characters, each with
        // its two line end characters.
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        // A shorter file fills only part of the buffer. Cutting it to the count actually read
        // keeps the zero bytes behind it out of the text.
        text.resize(static_cast<std::size_t>(in.gcount()));
    }
    // Runs with an empty text when the file cannot be opened, so that the resets are still made.
    ReadText(text, tile, picture);
}

// Builds the whole file in memory. The order of the calls is the order of the lines, so moving one
// changes the file's layout but not what the switch lines mean to the reader.
std::string CTileSettingsFile::Text(const CTileDisplay& tile, const PictureSize& picture)
{
    std::string out;
    WriteSwitches(out, kSwitchesA, tile);
    WriteSet(out, kVerticalLabels, std::size(kVerticalLabels), tile);
    WriteSwitches(out, kSwitchesB, tile);
    // With the key off its details are left out even when they are set; their lines would switch
    // the key on again at the next reading.
    if (tile.m_draw_tile_key != 0) {
        out += std::string(tile.m_tile_key_left != 0 ? kKeyLeft : kKeyRight) + "\r\n";
        for (const KeyLine& k : kKeyLines)
            if (tile.*(k.member) != 0)
                out += std::string(k.line) + "\r\n";
    }
    if (tile.m_include_exp_variable != 0)
        out += std::string(kIncludeExpVariable) + "\r\n";
    WriteSwitches(out, kSwitchesC, tile);
    if (tile.m_arbitrary_units_label_flag != 0)
        out += std::string(kArbitraryUnitsType) + "\r\n";
    // The label follows the colon directly. The reader trims it, so blanks at its ends are not
    // kept.
    out += std::string(kArbitraryUnitsLabel.keyword) + tile.m_arbitrary_units_label + "\r\n";
    out += qx::Format("bitmap size %d %d\r\n", picture.width, picture.height);
    WriteSwitches(out, kSwitchesD, tile);
    WriteNumber(out, kColourScaleType, tile);
    WriteSwitches(out, kSwitchesE, tile);
    // No line is written when both are zero, since none of the three texts stands for that state.
    if (tile.m_draw_lines != 0 || tile.m_draw_points != 0)
        out += std::string(tile.m_draw_lines != 0 ? (tile.m_draw_points != 0 ? kLinesAndPoints : kLines) : kPoints) +
               "\r\n";
    WriteSet(out, kSides, std::size(kSides), tile);
    WriteSwitches(out, kSwitchesF, tile);
    for (const Number* n : {&kLineWidth, &kShapeWidth, &kPointSpacing})
        WriteNumber(out, *n, tile);
    WriteSwitches(out, kSwitchesG, tile);
    // The label lines are written even when their text is empty, which lets the reader clear a
    // label the tile already had.
    for (const Label& label : kAxisLabels)
        out += std::string(label.keyword) + tile.*(label.member) + "\r\n";
    return out;
}

bool CTileSettingsFile::WriteText(const std::string& path, const std::string& text)
{
    qx::CAtomicFileWriter writer(path);
    // Nothing is written unless the writer opens; after that the result of Commit decides whether
    // the save succeeded.
    if (!writer.Open())
        return false;
    writer.Write(text);
    return writer.Commit();
}

bool CTileSettingsFile::Write(const std::string& path, const CTileDisplay& tile, const PictureSize& picture)
{
    // The text is complete before the file is touched.
    return WriteText(path, Text(tile, picture));
}
