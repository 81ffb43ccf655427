#include "vamas/OrdinateArena.h"

#include "platform/MemoryAdvice.h"

#include <atomic>
#include <cstdint>
#include <new>

namespace {

constexpr std::size_t kOrdinateArenaPieceAlign = std::size_t{2} << 20;  // a huge page

thread_local COrdinateArena* t_open_ordinate_arena = nullptr;

}  // namespace

// The memory of an arena, freed when the arena and its last array are gone.
struct COrdinateArena::Piece {
    std::atomic<std::size_t> users{1};  // the open arena and each array carved from it
    unsigned char* memory = nullptr;
    std::size_t next = 0;
    std::size_t size = 0;

    void Release() noexcept
    {
        if (users.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            ::operator delete(memory, std::align_val_t(kOrdinateArenaPieceAlign));
            delete this;
        }
    }
};

COrdinateArena::COrdinateArena(std::size_t bytes)
{
    if (bytes == 0)
        return;
    try {
        auto piece = new Piece;
        piece->memory = static_cast<unsigned char*>(::operator new(bytes, std::align_val_t(kOrdinateArenaPieceAlign)));
        piece->size = bytes;
        qx::AdviseLargeBuffer(piece->memory, bytes);
        m_piece = piece;
    } catch (const std::bad_alloc&) {
        return;  // arrays come from the heap
    }
    m_outer = t_open_ordinate_arena;
    t_open_ordinate_arena = this;
}

COrdinateArena::~COrdinateArena()
{
    if (m_piece == nullptr)
        return;
    t_open_ordinate_arena = m_outer;
    m_piece->Release();
}

void* COrdinateArena::Allocate(std::size_t bytes)
{
    if (bytes > SIZE_MAX - kAlign - kHeader)
        throw std::bad_alloc();
    Piece* piece = t_open_ordinate_arena != nullptr ? t_open_ordinate_arena->m_piece : nullptr;
    if (piece != nullptr && Footprint(bytes) <= piece->size - piece->next) {
        const std::size_t at = (piece->next + kHeader + kAlign - 1) / kAlign * kAlign;
        piece->next = at + bytes;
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
    unsigned char* header = static_cast<unsigned char*>(data) - kHeader;
    Piece* piece = *reinterpret_cast<Piece**>(header);
    if (piece != nullptr)
        piece->Release();
    else
        ::operator delete(header);
}
