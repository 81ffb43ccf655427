/*
 * Holds 16 shape numbers under different index rules: SetEntry ignores an index outside 0 to 15,
 * GetEntry wraps it, and the bulk copies clamp their count to 16.
 */
#include "pages/display/ShapeTable.h"
#include "settings/DisplaySettings.h"


#include <algorithm>

void CShapeTable::SetEntry(int index, int shape)
{
    if (SetIndex(index) < 0)
        return;
    m_shapes[static_cast<std::size_t>(index)] = shape;
    changed = true;
}

int CShapeTable::GetEntry(int index) const
{
    // Index 18 reads entry 2; -1 leaves a negative remainder and gives shape 0.
    const int i = GetIndex(index);
    return i < 0 ? 0 : m_shapes[static_cast<std::size_t>(i)];
}

void CShapeTable::Set(const int* values, int count)
{
    if (values)
        std::copy_n(values, std::clamp(count, 0, 16), m_shapes.begin());
}

void CShapeTable::Get(int* values, int count) const
{
    if (values)
        std::copy_n(m_shapes.begin(), std::clamp(count, 0, 16), values);
}

void CShapeTable::CopyToApp() const
{
    if (CDisplaySettings* settings = GetDisplaySettings())
        for (int i = 0; i < 16; ++i)
            settings->SetSymbolShape(i, m_shapes[static_cast<std::size_t>(i)]);
}
