// Hints to the operating system about large buffers.
#pragma once

#include <cstddef>

namespace qx {

// Buffers at least this large are backed by huge pages where the system
// allows it on request: filling them then costs far fewer page faults.
inline constexpr std::size_t kLargeBufferBytes = std::size_t{4} << 20;
// New work arrays of at least this many bytes are backed by memory at once
// (one call rather than a page fault per page).
inline constexpr std::size_t kPopulateBytes = std::size_t{64} << 10;

// Asks for huge pages behind [data, data + bytes) when the range is large;
// a hint only, ignored where unsupported. Call before first touching it.
void AdviseLargeBuffer(void* data, std::size_t bytes) noexcept;

// Backs [data, data + bytes) with memory now, in one call, rather than one
// page fault at a time as it is first written (far cheaper where faults are
// dear); a hint only, ignored where unsupported.
void PopulateLargeBuffer(void* data, std::size_t bytes) noexcept;

// Grows the heap by a generous step (16 MB, also kept when memory is freed)
// and asks for huge pages behind it, and lets buffers up to 4 MB come from
// it, so that the many allocations of a start fault once per huge page rather
// than once per page. Nothing changes where the kernel offers no huge pages
// or the allocator takes no such options. Call early in main, before threads
// start; later calls do nothing.
void AdviseHugePageHeap() noexcept;

}  // namespace qx
