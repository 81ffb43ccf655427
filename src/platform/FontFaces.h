// Face names that the settings, tile-format files and annotations carry
// ("Times New Roman", "Arial", "MS Sans Serif"...) mapped to installed faces
// with the same metrics (the Liberation family).
#pragma once

#include <string>
#include <string_view>

namespace qx {

// The face to ask the font system for; an unknown face is returned as it is
// and an empty one gives the default sans-serif face.
std::string MapFontFace(std::string_view face);

// The name to store for an installed face chosen in the font dialog: the
// face it stands in for ("Liberation Serif" is stored as "Times New Roman"),
// so that settings files read the same on every system.
std::string PortableFontFace(std::string_view installed);

}  // namespace qx
