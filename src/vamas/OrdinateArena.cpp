/*
 * Carves arrays one after another out of a large piece of memory, and takes them from the heap
 * when the open arena has no room. Opening an arena makes it the thread's current one and links
 * the previous one through m_outer, so arenas must be closed in the reverse order of opening.
 * Before each array lies a pointer to its piece, null for a heap array, from which Free knows how
 * to return it. The arena and each of its arrays hold one count on the piece, so arrays may
 * outlive the arena.
 */
#include "vamas/OrdinateArena.h"

#include "platform/MemoryAdvice.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

namespace {

constexpr std::size_t kOrdinateArenaPieceAlign = std::size_t{2} << 20;  // a huge page
// Memory is backed ahead of the arrays in steps of this size, each in one
// call: a step's huge pages then cost no page fault at all.
constexpr std::size_t kPopulateStep = std::size_t{8} << 20;

thread_local COrdinateArena* t_open_ordinate_arena = nullptr;

}  // namespace

// The memory of an arena, freed when the arena and its last array are gone.
struct COrdinateArena::Piece {
    std::atomic<std::size_t> users{1};  // the open arena and each array carved from it
    unsigned char* memory = nullptr;
    // Offset of the first unused byte; it never moves back, so the room of a freed array is not
    // used again.
    std::size_t next = 0;
    std::size_t size = 0;
    std::size_t populated = 0;  // bytes from the start backed by memory

    void Release() noexcept
    {
        // The acquire-release order makes the writes of every other user visible to the thread
        // that drops the last count and deletes.
        if (users.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            ::operator delete(memory, std::align_val_t(kOrdinateArenaPieceAlign));
            delete this;
        }
    }
};

COrdinateArena::Piece* COrdinateArena::NewPiece(std::size_t bytes) noexcept
{
    if (bytes == 0)
        return nullptr;
    Piece* piece = nullptr;
    try {
        piece = new Piece;
        piece->memory = static_cast<unsigned char*>(::operator new(bytes, std::align_val_t(kOrdinateArenaPieceAlign)));
    } catch (const std::bad_alloc&) {
        // Null when the record itself could not be made, otherwise the record whose memory failed.
        delete piece;
        return nullptr;  // arrays come from the heap
    }
    piece->size = bytes;
    qx::AdviseLargeBuffer(piece->memory, bytes);
    return piece;
}

COrdinateArena::COrdinateArena(std::size_t bytes) : COrdinateArena(bytes, nullptr) {}

COrdinateArena::COrdinateArena(std::size_t bytes, std::function<std::size_t()> next_piece)
    : m_piece(NewPiece(bytes)), m_next_piece(std::move(next_piece))
{
    // An arena that can never supply memory is not made current, so an outer arena keeps serving;
    // the destructor repeats this test to stay in step.
    if (m_piece == nullptr && !m_next_piece)
        return;
    m_outer = t_open_ordinate_arena;
    t_open_ordinate_arena = this;
}

bool COrdinateArena::Grow(std::size_t bytes) noexcept
{
    if (!m_next_piece)
        return false;
    std::size_t size = 0;
    try {
        size = m_next_piece();
    } catch (...) {
        return false;
    }
    if (size == 0)
        return false;
    // The new piece is made before the old one is let go, so after a failure the old one still
    // serves smaller arrays.
    Piece* piece = NewPiece(size > bytes ? size : bytes);
    if (piece == nullptr)
        return false;
    if (m_piece != nullptr)
        m_piece->Release();
    m_piece = piece;
    return true;
}

COrdinateArena::~COrdinateArena()
{
    if (m_piece == nullptr && !m_next_piece)
        return;
    t_open_ordinate_arena = m_outer;
    if (m_piece != nullptr)
        m_piece->Release();
}

void* COrdinateArena::Allocate(std::size_t bytes)
{
    // Keeps Footprint and the heap size below from wrapping round to a small number.
    if (bytes > SIZE_MAX - kAlign - kHeader)
        throw std::bad_alloc();
    COrdinateArena* arena = t_open_ordinate_arena;
    const auto fits = [&](const Piece* p) { return p != nullptr && Footprint(bytes) <= p->size - p->next; };
    if (arena != nullptr && !fits(arena->m_piece))
        arena->Grow(Footprint(bytes));
    Piece* piece = arena != nullptr ? arena->m_piece : nullptr;
    if (fits(piece)) {
        // Leaves room for the header, then rounds up to 64: from next 0 the data start at 64 with
        // the header at 48, and 100 bytes move next to 164, so the following array starts at 192.
        const std::size_t at = (piece->next + kHeader + kAlign - 1) / kAlign * kAlign;
        piece->next = at + bytes;
        if (piece->next > piece->populated && piece->size >= qx::kLargeBufferBytes) {
            const std::size_t end = std::min(piece->size, (piece->next + kPopulateStep - 1) / kPopulateStep * kPopulateStep);
            qx::PopulateLargeBuffer(piece->memory + piece->populated, end - piece->populated);
            piece->populated = end;
        }
        // Relaxed order is enough, since the open arena's own count keeps the piece alive here.
        piece->users.fetch_add(1, std::memory_order_relaxed);
        unsigned char* data = piece->memory + at;
        *reinterpret_cast<Piece**>(data - kHeader) = piece;
        return data;
    }
    auto* block = static_cast<unsigned char*>(::operator new(bytes + kHeader));
    *reinterpret_cast<Piece**>(block) = nullptr;
    return block + kHeader;
}

void COrdinateArena::Free(void* data) noexcept
{
    if (data == nullptr)
        return;
    // For a heap array this is also the start of the block, the address that operator delete
    // needs.
    unsigned char* header = static_cast<unsigned char*>(data) - kHeader;
    Piece* piece = *reinterpret_cast<Piece**>(header);
    if (piece != nullptr)
        piece->Release();
    else
        ::operator delete(header);
}
