// An abscissa value paired with the position it had before sorting, so that
// data can be reordered by ascending abscissa.
#pragma once

#include <vector>

class CAbscissaIndex {
public:
    CAbscissaIndex() = default;
    CAbscissaIndex(double value, int index) : m_value(value), m_index(index) {}
    CAbscissaIndex(const CAbscissaIndex& other) = default;
    CAbscissaIndex& operator=(const CAbscissaIndex& other) = default;
    virtual ~CAbscissaIndex() = default;

    // -1, 1 or 0 as the first value is smaller, larger or neither; 0 when
    // either pair is missing. Only the values are compared.
    static int Compare(const CAbscissaIndex* first, const CAbscissaIndex* second);
    // Sorts by value; pairs with equal values keep no defined order.
    static void Sort(std::vector<CAbscissaIndex>& pairs);

    double m_value = 0.0;
    int m_index = 0;
};
