// A table of 16 symbol shapes with a changed flag, as the shape editors
// keep it class-wide.
#pragma once

#include <array>

class CShapeTable {
public:
    // Entries 0 to 15 (others ignored); sets the changed flag.
    void SetEntry(int index, int shape);
    // Entry index mod 16; a negative remainder gives 0.
    int GetEntry(int index) const;
    // Up to 16 entries in or out; the changed flag is not touched.
    void Set(const int* values, int count);
    void Get(int* values, int count) const;
    // The entries become the application's default symbol-shape list.
    void CopyToApp() const;

    bool changed = false;

    // The index of a table of 16 for `index`, -1 outside 0 to 15; and
    // `index` mod 16 with a negative remainder as -1.
    static int SetIndex(int index) { return index >= 0 && index < 16 ? index : -1; }
    static int GetIndex(int index) { return index % 16 < 0 ? -1 : index % 16; }

private:
    std::array<int, 16> m_shapes{};
};
