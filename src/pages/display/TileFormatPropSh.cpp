#include "pages/display/TileFormatPropSh.h"

std::string CTileFormatPropSh::PresetCaption(int preset)
{
    static const char* const late[4] = {"28", "32", "36", "40"};
    if (preset >= 0 && preset < 16)
        return std::to_string(preset + 1);
    if (preset >= 16 && preset < 20)
        return late[preset - 16];
    return {};
}
