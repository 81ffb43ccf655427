// Switches the wide vector lanes of the drawing code on or off, so that
// tests can compare the wide and the narrow form of a loop.
#pragma once

namespace qx {

// Allows (the default) or forbids the wide lanes; returns the old setting.
bool AllowWideVectorLanes(bool allow);

}  // namespace qx
