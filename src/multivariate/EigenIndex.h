// A singular value with its position in the decomposition, the unit by
// which the SVD wrapper sorts its factors.
#pragma once

class CEigenIndex {
public:
    CEigenIndex() = default;
    CEigenIndex(double value, int index) : m_value(value), m_index(index) {}
    virtual ~CEigenIndex() = default;

    double m_value = 0.0;
    int m_index = 0;
};

// Negative when a comes first in descending order of value, positive when b
// does, 0 for equal values.
int CompareEigenIndexDescending(const CEigenIndex& a, const CEigenIndex& b);
