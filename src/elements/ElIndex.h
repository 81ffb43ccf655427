// One pair of a library's energy index: an entry's energy on a block's scale
// and the entry's position in the library.
#pragma once

#include <memory>

class CElIndex {
public:
    CElIndex() = default;
    CElIndex(double energy, int entry) : m_energy(energy), m_entry(entry) {}
    CElIndex(const CElIndex& other) = default;
    CElIndex& operator=(const CElIndex& other) = default;
    virtual ~CElIndex() = default;

    // The factory of the serial class: a new default pair.
    static std::unique_ptr<CElIndex> CreateObject() { return std::make_unique<CElIndex>(); }

    double m_energy = 0.0;  // energy on the block's scale when the index was built
    int m_entry = 0;        // position of the entry in the library
};
