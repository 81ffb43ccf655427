// A font description: what annotation Font tokens, tile settings and the
// font dialog exchange. Height is in logical units (negative: character
// height); escapement and orientation are in tenths of a degree.
#pragma once

#include <string>

namespace qx {

struct LOGFONT {
    int lfHeight = 0;
    int lfWidth = 0;
    int lfEscapement = 0;
    int lfOrientation = 0;
    int lfWeight = 0;  // 400 normal, 700 bold
    bool lfItalic = false;
    bool lfUnderline = false;
    bool lfStrikeOut = false;
    std::string lfFaceName;  // at most 31 characters are kept

    static constexpr std::size_t kMaxFaceName = 31;
    friend bool operator==(const LOGFONT&, const LOGFONT&) = default;
};

}  // namespace qx
