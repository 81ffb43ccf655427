// Mouse cursor shapes a window shows.
#pragma once

namespace qx {

enum class CursorShape {
    Arrow,
    Cross,      // precise positioning
    IBeam,      // text
    Wait,
    SizeWE,     // left-right: column borders, region limits
    SizeNS,     // up-down
    SizeNWSE,
    SizeNESW,
    SizeAll,    // moving
    Hand,       // a link or a draggable item
    No,         // not allowed here
};

}  // namespace qx
