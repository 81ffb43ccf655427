// An allocator whose construction without a value leaves trivial types
// uninitialised, so that a vector can be sized for callers that then fill
// every value, without first writing zeros. Its memory comes from the
// thread's open ordinate arena where one is open.
#pragma once

#include "platform/MemoryAdvice.h"
#include "vamas/OrdinateArena.h"

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

template <typename T>
class CDefaultInitAllocator : public std::allocator<T> {
public:
    CDefaultInitAllocator() noexcept = default;
    template <typename U>
    CDefaultInitAllocator(const CDefaultInitAllocator<U>&) noexcept
    {
    }

    template <typename U>
    struct rebind {
        using other = CDefaultInitAllocator<U>;
    };

    // Large arrays ask for huge pages before they are first written.
    T* allocate(std::size_t n)
    {
        static_assert(alignof(T) <= COrdinateArena::kHeader);
        if (n > SIZE_MAX / 2 / sizeof(T))
            throw std::bad_array_new_length();
        T* p = static_cast<T*>(COrdinateArena::Allocate(n * sizeof(T)));
        qx::AdviseLargeBuffer(p, n * sizeof(T));
        return p;
    }
    void deallocate(T* p, std::size_t) noexcept { COrdinateArena::Free(p); }

    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// The values of one variable of a block. Sized with a value (or assigned)
// it is filled as any vector; resize(n) without a value leaves new values
// unset.
using OrdinateArray = std::vector<double, CDefaultInitAllocator<double>>;
