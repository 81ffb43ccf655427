// Font.txt of the settings folder: 13 entries of a label line and a font
// line (a font token, for most entries a colour token after it). Six
// entries are fonts of the default tile display; the others are the
// class-wide fonts of the annotation pages and report views, which the
// display defaults link gathers into this table and stores back.
#pragma once

#include "platform/Colour.h"
#include "platform/LogFont.h"

#include <array>
#include <string>

class CTileDisplay;

class CFontDefaultsFile {
public:
    // The fonts (and colours) that are not the tile's, by entry.
    enum Table { kText, kRegionTable, kRegionReport, kComponentReport, kCustomReport, kCompsTable, kQuantTable, kTables };
    struct Font {
        qx::LogFont font;
        qx::COLORREF colour = 0;
    };
    using TableFonts = std::array<Font, kTables>;
    static TableFonts& ClassFonts();

    // A missing file changes nothing; the label lines are skipped unread.
    static void Read(const std::string& path, CTileDisplay& tile, TableFonts& tables);
    static void ReadText(const std::string& text, CTileDisplay& tile, TableFonts& tables);
    static std::string Text(const CTileDisplay& tile, const TableFonts& tables);
    static bool Write(const std::string& path, const CTileDisplay& tile, const TableFonts& tables);
};
