// Scratch space of the decompositions: an array that grows on request and
// keeps its memory, whose new elements are left unset (every user writes
// before it reads), and whose large allocations are backed by memory at
// once (with huge pages where the system gives them on request).
#pragma once

#include "platform/MemoryAdvice.h"

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

template <class T>
class CWorkArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);

public:
    CWorkArray() = default;
    CWorkArray(const CWorkArray&) = delete;
    CWorkArray& operator=(const CWorkArray&) = delete;

    // Room for at least `count` elements, the old ones kept only when no
    // new memory was needed; false when the memory cannot be had.
    bool Reserve(std::size_t count)
    {
        if (count <= m_size)
            return true;
        T* p = static_cast<T*>(::operator new(count * sizeof(T), std::nothrow));
        if (p == nullptr)
            return false;
        qx::AdviseLargeBuffer(p, count * sizeof(T));
        if (count * sizeof(T) >= qx::kPopulateBytes)
            qx::PopulateLargeBuffer(p, count * sizeof(T));
        m_data.reset(p);
        m_size = count;
        return true;
    }

    T* data() { return m_data.get(); }
    const T* data() const { return m_data.get(); }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }
    std::size_t size() const { return m_size; }

private:
    struct Release {
        void operator()(T* p) const { ::operator delete(p); }
    };
    std::unique_ptr<T[], Release> m_data;
    std::size_t m_size = 0;
};
