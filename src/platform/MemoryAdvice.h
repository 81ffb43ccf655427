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

// Asks for huge pages behind [data, data + bytes) when the range is large
// and the system has that many free in one piece each: where memory is
// fragmented, asking would make the first touch wait for the kernel to
// compact memory, far longer than small pages take. Nor are they asked for
// in a virtual machine whose host takes back free memory (see
// ReportsFreePages). A hint only, ignored where unsupported. Call before
// first touching it.
void AdviseLargeBuffer(void* data, std::size_t bytes) noexcept;

// The free memory in blocks of at least 2^order pages, counted in such
// blocks, from the text of /proc/buddyinfo (one line a zone: "Node 0, zone
// Normal" and the free block count of each order from 0); -1 when the text
// has no zone line.
long long CountFreeBlocks(const char* buddyinfo, int order) noexcept;

// Whether a virtio balloon's feature bits (the text of its "features" file
// in sysfs, one '0' or '1' a bit from bit 0) include free page reporting:
// the guest then hands free blocks of a huge page and more back to the host,
// and memory taken from them costs a host fault per small page.
bool ReportsFreePages(const char* features) noexcept;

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
