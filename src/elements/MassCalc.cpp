#include "elements/MassCalc.h"

#include "elements/IsotopeMassTable.h"

CMassCalc::CMassCalc(CIsotopeMassTable* table, const std::string& expression)
    : CCalculator(expression), m_table(table)
{
}

bool CMassCalc::LookupVariable(const std::string& name, int& count, const double*& values)
{
    count = 0;
    values = nullptr;
    if (!m_table)
        return false;
    // A new array for every lookup; the previous one goes once it is replaced.
    auto fresh = std::make_unique<double[]>(1);
    fresh[0] = m_table->GetIsotopeMass(name);
    m_values = std::move(fresh);
    count = 1;
    values = m_values.get();
    return true;
}
