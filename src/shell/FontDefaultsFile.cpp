/*
 * Reads and writes the default fonts and colours as text, driven in both directions by one fixed
 * table of entries. Reading takes two lines for each row, and Apply stores what parses either in a
 * member of the tile display or in a slot of the class-wide table. Writing walks the same rows, so
 * its output has the order that reading expects. Callers pass the class-wide table in; ClassFonts
 * returns a shared one.
 */
#include "shell/FontDefaultsFile.h"

#include "annotations/Annotate.h"
#include "shell/TileSettingsFile.h"
#include "platform/StringUtil.h"
#include "tiles/TileDisplay.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace {

// One entry of the file: where its font and colour go.
struct Entry {
    const char* label;
    qx::LogFont CTileDisplay::*tile_font;
    qx::COLORREF CTileDisplay::*tile_colour;
    int table;         // a class-wide font when tile_font is null
    // False also keeps the null tile_colour of the region label row from being used.
    bool has_colour;
    bool vertical;
};

constexpr int kNone = -1;
// Row order is the file format: a pair of lines is matched to its entry by position alone, so
// moving or inserting a row would give the fonts of existing files to the wrong entries.
const Entry kEntries[] = {
    {"Horizontal Font", &CTileDisplay::m_horizontal_label_font, &CTileDisplay::m_horizontal_label_colour, kNone, true, false},
    {"Vertical Font", &CTileDisplay::m_vertical_label_font, &CTileDisplay::m_vertical_label_colour, kNone, true, true},
    {"Data Area Font", &CTileDisplay::m_data_area_font, &CTileDisplay::m_data_area_colour, kNone, true, false},
    {"Heading Font", &CTileDisplay::m_heading_font, &CTileDisplay::m_heading_colour, kNone, true, false},
    {"Region Label Font", &CTileDisplay::m_region_label_font, nullptr, kNone, false, false},
    {"Annotate Font (Defined by Text Font)", nullptr, nullptr, CFontDefaultsFile::kText, true, false},
    {"Annotate Font (Defined by Region Table Font)", nullptr, nullptr, CFontDefaultsFile::kRegionTable, true, false},
    {"Report Font (Region)", nullptr, nullptr, CFontDefaultsFile::kRegionReport, false, false},
    {"Report Font (Component)", nullptr, nullptr, CFontDefaultsFile::kComponentReport, false, false},
    {"Report Font (Custom)", nullptr, nullptr, CFontDefaultsFile::kCustomReport, false, false},
    {"Describe Area Font", &CTileDisplay::m_describe_font, &CTileDisplay::m_describe_colour, kNone, true, false},
    {"Annotate Font (Defined by Comps Table Font)", nullptr, nullptr, CFontDefaultsFile::kCompsTable, true, false},
    {"Annotate Font (Defined by Quant Table Font)", nullptr, nullptr, CFontDefaultsFile::kQuantTable, true, false},
};

void Apply(const Entry& e, const std::string& line, CTileDisplay& tile, CFontDefaultsFile::TableFonts& tables)
{
    // The font token is parsed from a copy, so that the colour parser below gets the whole line
    // whatever the first parser does to its argument.
    std::string copy = line;
    qx::LogFont font;
    int vertical = 0;
    const bool has_font = CAnnotate::ParseFontToken(copy, font, vertical, 0) != 0;
    qx::COLORREF colour = 0;
    const bool has_colour = e.has_colour && CAnnotate::ParseRGB(line, colour) != 0;
    if (e.tile_font) {
        if (has_font)
            tile.*(e.tile_font) = font;
        if (has_colour)
            tile.*(e.tile_colour) = colour;
        return;
    }
    // The region-table font is the comps and quant tables' too, until their own entries.
    std::vector<int> targets{e.table};
    // The comps and quant rows come later in the table, so their own lines overwrite this. Where
    // those are missing or too short, the region-table font stays in all three slots.
    if (e.table == CFontDefaultsFile::kRegionTable)
        targets = {CFontDefaultsFile::kRegionTable, CFontDefaultsFile::kCompsTable, CFontDefaultsFile::kQuantTable};
    for (const int t : targets) {
        if (has_font)
            tables[static_cast<std::size_t>(t)].font = font;
        if (has_colour)
            tables[static_cast<std::size_t>(t)].colour = colour;
    }
}

}  // namespace

CFontDefaultsFile::TableFonts& CFontDefaultsFile::ClassFonts()
{
    static TableFonts fonts;
    return fonts;
}

void CFontDefaultsFile::ReadText(const std::string& text, CTileDisplay& tile, TableFonts& tables)
{
    std::istringstream in(text);
    std::string label, line;
    for (const Entry& e : kEntries) {
        if (!std::getline(in, label) || !std::getline(in, line))
            return;
        for (std::string* read : {&label, &line})
            if (!read->empty() && read->back() == '\r')
                read->pop_back();
        // An overlong line ends the whole read, not just this entry; entries already applied keep
        // their new values.
        if (label.size() > 1023 || line.size() > 1023)
            return;
        // Four characters or fewer count as no setting, and the entry keeps what it had.
        if (line.size() > 4)
            Apply(e, line, tile, tables);
    }
}

void CFontDefaultsFile::Read(const std::string& path, CTileDisplay& tile, TableFonts& tables)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ReadText(text, tile, tables);
}

std::string CFontDefaultsFile::Text(const CTileDisplay& tile, const TableFonts& tables)
{
    std::string out;
    for (const Entry& e : kEntries) {
        out += std::string(e.label) + "\r\n";
        // Tile rows carry kNone (-1) as their table, so the array may be indexed for the other
        // rows alone.
        const Font table = e.tile_font ? Font{} : tables[static_cast<std::size_t>(e.table)];
        CAnnotate::AppendFont(out, e.tile_font ? tile.*(e.tile_font) : table.font, e.vertical);
        if (e.has_colour) {
            // Red is the low byte: 0xFF8000 is written as " RGB(0,128,255)".
            const qx::COLORREF c = e.tile_colour ? tile.*(e.tile_colour) : table.colour;
            qx::AppendFormat(out, " RGB(%d,%d,%d)", static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                             static_cast<int>((c >> 16) & 0xFF));
        }
        out += "\r\n";
    }
    return out;
}

bool CFontDefaultsFile::Write(const std::string& path, const CTileDisplay& tile, const TableFonts& tables)
{
    return CTileSettingsFile::WriteText(path, Text(tile, tables));
}
