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
    m_buffer = m_table->GetIsotopeMass(name);
    count = 1;
    values = &m_buffer;
    return true;
}
