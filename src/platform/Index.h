// Index conversion for the loops that count in int and index std::vector.
#pragma once

#include <cstddef>

namespace qx {

// `i` as a container index; callers have checked that it is not negative.
inline constexpr std::size_t At(int i) { return static_cast<std::size_t>(i); }

}  // namespace qx
