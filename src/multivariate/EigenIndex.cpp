/*
 * Compares by m_value alone: equal values give 0 whatever their m_index.
 */
#include "multivariate/EigenIndex.h"

int CompareEigenIndexDescending(const CEigenIndex& a, const CEigenIndex& b)
{
    if (a.m_value > b.m_value)
        return -1;
    if (a.m_value < b.m_value)
        return 1;
    return 0;
}
