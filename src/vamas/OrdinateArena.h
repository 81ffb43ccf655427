// One large piece of memory that the ordinate arrays made on this thread
// are carved from while an arena is open, so that a reader filling many
// small arrays takes fresh memory in large pages rather than one small
// page fault at a time. The memory is released once the arena is closed
// and every array carved from it has been freed.
#pragma once

#include <cstddef>
#include <functional>

class COrdinateArena {
public:
    // Opens an arena of `bytes` on this thread (it holds about `bytes` of
    // arrays); arrays that do not fit in what remains come from the heap.
    explicit COrdinateArena(std::size_t bytes);
    // An arena that takes a further piece when an array does not fit in
    // what remains: `next_piece` says how large (at least the array's room
    // is taken; 0: no further piece, arrays then come from the heap).
    COrdinateArena(std::size_t bytes, std::function<std::size_t()> next_piece);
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
    static Piece* NewPiece(std::size_t bytes) noexcept;
    // Replaces the present piece by one of at least `bytes`; false when
    // there is to be none.
    bool Grow(std::size_t bytes) noexcept;

    Piece* m_piece = nullptr;
    std::function<std::size_t()> m_next_piece;
    COrdinateArena* m_outer = nullptr;
};
