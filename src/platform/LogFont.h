// A font description: what annotation Font tokens, tile settings and the
// font dialog exchange. Height is in logical units (negative: character
// height); escapement and orientation are in tenths of a degree.
#pragma once

#include <cstddef>
#include <string>

namespace qx {

struct LogFont {
    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 0;  // 400 normal, 700 bold
    bool italic = false;
    bool underline = false;
    bool strike_out = false;
    int char_set = 0;
    int out_precision = 0;
    int clip_precision = 0;
    int quality = 0;
    int pitch_and_family = 0;
    std::string face;  // at most kMaxFace characters are kept

    static constexpr std::size_t kMaxFace = 31;
    friend bool operator==(const LogFont&, const LogFont&) = default;
};

}  // namespace qx
