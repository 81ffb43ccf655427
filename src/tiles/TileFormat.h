// How the tiles of a page are arranged: up to four groups (rows or
// columns) of one to ten tiles, the twenty presets, each tile's rectangle
// on the page and the seven-line text section that stores a format.
#pragma once

#include "platform/Geometry.h"

#include <string>

class CTileFormatLines;

class CTileFormat {
public:
    CTileFormat() = default;
    explicit CTileFormat(int preset);
    CTileFormat(const CTileFormat&) = default;
    CTileFormat& operator=(const CTileFormat&) = default;

    // The sum of the first m_num_in_major group sizes; 0 beyond 4 groups.
    int GetTileCount() const;
    // The rectangle of tile `index` on a page of width x height (y up, pages
    // downwards from y 0); 0 with `rect` untouched for no tiles.
    int GetTileRectWithMargins(int index, qx::CPoint horizontal, qx::CPoint vertical, int width, int height,
                               qx::CRect& rect, int shrink_vertically, int shrink_horizontally) const;
    int GetTileRect(int index, int width, int height, qx::CRect& rect, int shrink_vertically,
                    int shrink_horizontally) const;

    // The "Tile Format" page's radio-button indices.
    int GetMajorDirectionIndex() const { return m_major_direction == 1 ? 1 : 0; }
    int GetNumInMajorIndex() const;
    int GetNumInMinorIndex(int group) const;
    int SetMajorDirectionIndex(int value);
    int SetNumInMajorIndex(int value);
    int SetNumInMinorIndex(int group, int value);

    // Appends the seven lines (LF ended).
    int Write(std::string& out) const;
    // Reads the seven lines; 0 at the first line that does not fit (the
    // lines before it applied).
    int Read(CTileFormatLines& in);

    int m_major_direction = 0;  // 0 rows, 1 columns
    int m_num_in_major = 1;
    int m_num_in_minor[4] = {1, 1, 1, 1};
};
