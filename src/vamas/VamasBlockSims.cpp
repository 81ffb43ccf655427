// Dynamic SIMS profiles: the per-cycle arrays the profile readers lay out
// in fixed variables.
#include "vamas/VamasBlock.h"

#include <algorithm>

namespace {

constexpr int kCollectionTimeVariable = 8;
constexpr int kEtchTimeVariable = 4;

}  // namespace

int CVamasBlock::GetCycleTimeArray(int& count, const double*& values) const
{
    for (int variable : {kCollectionTimeVariable, kEtchTimeVariable}) {
        if (variable >= static_cast<int>(m_ordinates.size()))
            continue;
        const std::vector<double>* array = m_ordinates[static_cast<std::size_t>(variable)].get();
        if (array == nullptr || array->empty())
            continue;
        // Never more values than the array holds.
        count = std::min(m_points_per_ordinate, static_cast<int>(array->size()));
        values = array->data();
        return 1;
    }
    count = 0;
    values = nullptr;
    return 0;
}
