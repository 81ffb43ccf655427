// Blocks whose data serve as a component line shape: the selected blocks
// lose their region background (recorded as "BackgroundSubtract" in their
// histories), the user copies them within the file, and the copies are
// marked as line shapes by the identifier prefix "%&<>".
#pragma once

#include <functional>
#include <string>
#include <vector>

class CVamasFile;

namespace dataops {

inline constexpr const char* kLineShapePrefix = "%&<>";

// `copy` appends the copies the user chose to the file (the browser's copy
// dialog); false when cancelled. Returns the indices of the new line-shape
// blocks, empty when nothing was copied; the background subtraction stays.
std::vector<int> CreateLineShapeBlocks(CVamasFile& file, const std::vector<int>& selected,
                                       const std::function<bool(CVamasFile&)>& copy);

}  // namespace dataops
