#include "elements/MassCalc.h"

#include "app/QuorXPSApp.h"

CMassCalc::CMassCalc(const std::string& expression) : CCalculator(expression)
{
}

bool CMassCalc::LookupVariable(const std::string& name, int& count, const double*& values)
{
    count = 0;
    values = nullptr;
    CQuorXPSApp* app = GetQuorXPSApp();
    if (!app)
        return false;
    m_buffer = app->m_isotope_mass_table.GetIsotopeMass(name);
    count = 1;
    values = &m_buffer;
    return true;
}
