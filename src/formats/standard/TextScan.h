// Reading helpers of the standard-format text readers over text held in memory.
#pragma once

#include "convert/TextLines.h"
#include "platform/StringUtil.h"

#include <cstddef>
#include <string_view>

namespace standard_formats {

// Reads an integer after any white space from `pos` on, as " %d" does, and
// moves `pos` past it; false (pos past the white space) where none starts.
inline bool ScanInteger(std::string_view text, std::size_t& pos, int& value)
{
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n' ||
                                 text[pos] == '\v' || text[pos] == '\f'))
        ++pos;
    std::size_t used = 0;
    if (pos >= text.size() || !qx::ParseIntPrefix(text.substr(pos), value, &used) || used == 0)
        return false;
    pos += used;
    return true;
}

}  // namespace standard_formats
