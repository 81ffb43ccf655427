// The lock keys' state as the X server's keyboard indicators show it. Kept
// apart from Qt: the X headers' macros clash with Qt's names.
#pragma once

#include <optional>

struct _XDisplay;

namespace qx::qt {

struct KeyLocks {
    bool caps = false;
    bool num = false;
    bool scroll = false;
    bool has_scroll = false;  // the server names a Scroll Lock indicator
};

// Nothing without a display or without the XKB extension (or when the
// program is built without X11).
std::optional<KeyLocks> QueryKeyLocks(_XDisplay* display);

}  // namespace qx::qt
