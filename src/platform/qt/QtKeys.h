// Qt key codes and modifiers as the platform's virtual keys.
#pragma once

#include "platform/Keys.h"

#include <Qt>

namespace qx::qt {

// The virtual key of a Qt key, or 0 for keys without one.
int ToVirtualKey(int qt_key);
Modifiers ToModifiers(Qt::KeyboardModifiers modifiers);

}  // namespace qx::qt
