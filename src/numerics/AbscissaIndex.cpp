#include "numerics/AbscissaIndex.h"

#include <algorithm>

int CAbscissaIndex::Compare(const CAbscissaIndex* first, const CAbscissaIndex* second)
{
    if (first == nullptr || second == nullptr)
        return 0;
    if (first->m_value < second->m_value)
        return -1;
    if (first->m_value > second->m_value)
        return 1;
    return 0;
}

void CAbscissaIndex::Sort(std::vector<CAbscissaIndex>& pairs)
{
    // Values that are not numbers compare as neither smaller nor larger; the
    // ordering below keeps them last so that the sort stays well defined.
    std::sort(pairs.begin(), pairs.end(), [](const CAbscissaIndex& a, const CAbscissaIndex& b) {
        if (a.m_value != a.m_value)
            return false;
        return b.m_value != b.m_value || Compare(&a, &b) < 0;
    });
}
