#include "elements/AppLibraries.h"
#include "elements/IsotopeMassTable.h"
#include "elements/MassCalc.h"

#include "elements/AppLibraries.h"
#include "elements/IsotopeMassTable.h"

CMassCalc::CMassCalc(const std::string& expression) : CCalculator(expression)
{
}

bool CMassCalc::LookupVariable(const std::string& name, int& count, const double*& values)
{
    count = 0;
    values = nullptr;
    CIsotopeMassTable* table = GetAppIsotopeMassTable();
    if (!table)
        return false;
    m_buffer = table->GetIsotopeMass(name);
    count = 1;
    values = &m_buffer;
    return true;
}
