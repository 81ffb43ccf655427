// CTileFormatLines: line reading over the text of a tile-format file.
#include "tiles/TileFormatLines.h"

#include <algorithm>

std::string CTileFormatLines::Next()
{
    ++m_line;
    if (m_pos >= m_text.size())
        return std::string();
    std::size_t end = m_text.find('\n', m_pos);
    if (end == std::string::npos)
        end = m_text.size();
    std::size_t stop = end;
    if (stop > m_pos && m_text[stop - 1] == '\r')
        --stop;
    std::string line = m_text.substr(m_pos, std::min(stop - m_pos, kMaxLine));
    m_pos = end + 1;
    return line;
}
