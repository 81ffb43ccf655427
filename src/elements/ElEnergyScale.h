// What the element library uses of a block transform: the excitation energy
// that turns kinetic into binding energy (binding = offset - kinetic) and the
// stored-to-displayed abscissa mapping.
#pragma once

#include <functional>

class CElEnergyScale {
public:
    // Displayed = offset - stored when `reversed`, else displayed = stored.
    explicit CElEnergyScale(double reverse_offset = 0.0, bool reversed = true);
    // Any other mapping; the offset is still the one of the transform.
    CElEnergyScale(double reverse_offset, std::function<double(double)> to_data_x);

    // The scale of a block transform (anything with ReverseX and ToDataX).
    template <class Transform>
    static CElEnergyScale FromTransform(const Transform& transform)
    {
        return CElEnergyScale(transform.ReverseX(0.0), [transform](double x) { return transform.ToDataX(x); });
    }

    double GetReverseOffset() const { return m_reverse_offset; }
    // Changes the offset; a reversed mapping follows it, a mapping taken
    // from a transform does not.
    void SetReverseOffset(double offset) { m_reverse_offset = offset; }
    double OffsetMinus(double x) const { return m_reverse_offset - x; }
    double ToDataX(double x) const;

private:
    double m_reverse_offset;
    bool m_reversed;
    std::function<double(double)> m_to_data_x;
};
