// PageTileFormat.txt of the settings folder: the page tile formats the
// spectrum view offers, "No. Page Formats:" and the count, then for each
// format "Page Format:" with its number from 1 and the format's lines.
#pragma once

#include <string>
#include <vector>

class CTileFormat;

class CPageFormatFile {
public:
    // Formats are stored by the number of their line; a number outside
    // 1..formats.size() is passed over. A missing file changes nothing.
    static void Read(const std::string& path, std::vector<CTileFormat>& formats);
    static void ReadText(const std::string& text, std::vector<CTileFormat>& formats);
    static std::string Text(const std::vector<CTileFormat>& formats);
    static bool Write(const std::string& path, const std::vector<CTileFormat>& formats);
};
