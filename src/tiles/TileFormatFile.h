// A tile-format file (.tff, .sff): the picture size, the VAMAS file the page
// was saved for, one section per tile and the page's tile format. Written
// atomically with CR LF line ends; read from untrusted text.
#pragma once

#include "tiles/TileDisplay.h"
#include "tiles/TileFormat.h"

#include <string>
#include <vector>

class CTileFormatFile {
public:
    int m_picture_width = 576;
    int m_picture_height = 448;
    std::string m_vamas_path;
    std::vector<CTileDisplay> m_tiles;
    CTileFormat m_format;

    // The file's text (LF line ends).
    std::string Format() const;
    // Writes the file with CR LF line ends; false (the old file unchanged)
    // on any failure.
    bool Write(const std::string& path) const;

    // Reads a file's text: the header's picture size (header number 2),
    // the tiles (the present tiles kept and read over, at most 10000) and
    // the format. Block indices not below `block_count` become 0. Returns
    // false when the header or the tile count cannot be read; `messages`
    // says what was skipped.
    bool Parse(const std::string& text, int block_count, std::vector<std::string>* messages = nullptr);
    bool Read(const std::string& path, int block_count, std::vector<std::string>* messages = nullptr);

    static constexpr int kMaxTiles = 10000;
};
