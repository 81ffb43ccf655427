/*
 * Reads the lock state from the X server's named indicators through XKB, or gives nothing where
 * that cannot be asked.
 */
#include "platform/qt/QtKeyLocks.h"

#if defined(QUORXPS_HAVE_XKB)
#include <X11/XKBlib.h>
#endif

namespace qx::qt {

std::optional<KeyLocks> QueryKeyLocks(_XDisplay* display)
{
#if defined(QUORXPS_HAVE_XKB)
    if (!display)
        return std::nullopt;
    int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    // The version numbers go in as the ones compiled against and come back as the server's.
    if (!XkbQueryExtension(display, &opcode, &event, &error, &major, &minor))
        return std::nullopt;
    KeyLocks locks;
    const auto lit = [display](const char* name, bool& on) {
        // True asks only for an existing atom, so an unknown name gives None and is not created on
        // the server.
        const Atom atom = XInternAtom(display, name, True);
        int state = 0;
        if (atom == None || !XkbGetNamedIndicator(display, atom, nullptr, &state, nullptr, nullptr))
            return false;
        on = state != 0;
        return true;
    };
    lit("Caps Lock", locks.caps);
    lit("Num Lock", locks.num);
    // Only this result is kept: a missing Caps Lock or Num Lock indicator just leaves its flag
    // false.
    locks.has_scroll = lit("Scroll Lock", locks.scroll);
    return locks;
#else
    (void)display;
    return std::nullopt;
#endif
}

}  // namespace qx::qt
