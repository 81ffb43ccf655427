// One large piece of memory that the ordinate arrays made on this thread
// are carved from while an arena is open, so that a reader filling many
// small arrays takes fresh memory in large pages rather than one small
// page fault at a time. The memory is released once the arena is closed
// and every array carved from it has been freed.
#pragma once

#include <cstddef>

class COrdinateArena {
public:
    // Opens an arena of `bytes` on this thread (it holds about `bytes` of
    // arrays); arrays that do not fit in what remains come from the heap.
    explicit COrdinateArena(std::size_t bytes);
    ~COrdinateArena();
    COrdinateArena(const COrdinateArena&) = delete;
    COrdinateArena& operator=(const COrdinateArena&) = delete;

    // Room one array of `bytes` takes in an arena, alignment included.
    static constexpr std::size_t Footprint(std::size_t bytes) { return bytes + kAlign + kHeader; }

    // `bytes` of memory, from the open arena where it fits, else from the
    // heap; freed only by Free. Throws std::bad_alloc.
    static void* Allocate(std::size_t bytes);
    static void Free(void* data) noexcept;

    static constexpr std::size_t kHeader = 16;  // the owning piece, before the data
    static constexpr std::size_t kAlign = 64;   // arena arrays start on a cache line

private:
    struct Piece;
    Piece* m_piece = nullptr;
    COrdinateArena* m_outer = nullptr;
};
