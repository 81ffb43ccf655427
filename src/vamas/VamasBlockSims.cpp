// Dynamic SIMS profiles as a block stores them: the per-cycle arrays the
// profile readers lay out in fixed variables, and the profile test.
#include "vamas/VamasBlock.h"

#include <algorithm>

namespace {

constexpr int kCycleEtchTimeVariable = 4;
constexpr int kSimsMatrixIndexVariable = 6;
constexpr int kCollectionTimeVariable = 8;

}  // namespace

OrdinateArray* CVamasBlock::VariableArray(int k, int& n) const
{
    n = 0;
    if (k < 0 || k >= static_cast<int>(m_ordinates.size()))
        return nullptr;
    OrdinateArray* array = m_ordinates[static_cast<std::size_t>(k)].get();
    if (array == nullptr || array->empty() || m_points_per_ordinate <= 0)
        return nullptr;
    n = std::min(m_points_per_ordinate, static_cast<int>(array->size()));
    return array;
}

int CVamasBlock::GetCycleTimeArray(int& count, const double*& values) const
{
    for (int variable : {kCollectionTimeVariable, kCycleEtchTimeVariable}) {
        if (const OrdinateArray* array = VariableArray(variable, count)) {
            values = array->data();
            return 1;
        }
    }
    count = 0;
    values = nullptr;
    return 0;
}

int CVamasBlock::IsDynamicSimsBlock() const
{
    return m_technique == kTechniqueSIMS && static_cast<int>(m_variable_labels.size()) > kSimsMatrixIndexVariable &&
                   m_variable_labels[kSimsMatrixIndexVariable] == "Matrix Index"
               ? 1
               : 0;
}
