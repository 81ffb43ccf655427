// Settings.txt of the settings folder: the display switches, line widths
// and axis labels of the default tile display, one keyword a line, and the
// size of the clipboard picture. Reading sets a fixed group of switches
// first, then applies the lines it knows (at most 200; case and surrounding
// blanks ignored); writing puts the lines in a fixed order.
#pragma once

#include <string>

class CTileDisplay;

class CTileSettingsFile {
public:
    // The clipboard picture of "Copy Active Tile to Clipboard", in pixels.
    struct PictureSize {
        int width = 576;
        int height = 448;
    };
    static constexpr int kMaxLines = 200;

    // A missing file still sets the fixed group.
    static void Read(const std::string& path, CTileDisplay& tile, PictureSize& picture);
    static void ReadText(const std::string& text, CTileDisplay& tile, PictureSize& picture);
    // The file's text ("\r\n" line ends) and its atomic write; false when it cannot be written.
    static std::string Text(const CTileDisplay& tile, const PictureSize& picture);
    static bool Write(const std::string& path, const CTileDisplay& tile, const PictureSize& picture);
    // Writes a settings file's text atomically; false when it cannot be written.
    static bool WriteText(const std::string& path, const std::string& text);
};
