/*
 * Resolves every name to one value in m_buffer, using 0 where others would fail.
 */
#include "calculator/LSCalc.h"

bool CLSCalc::LookupVariable(const std::string& name, int& count, const double*& values)
{
    double number = 0.0;
    if (!ReadNamedNumber(name, "$X", number))
        number = 0.0;
    m_buffer = number;
    count = 1;
    values = &m_buffer;
    return true;
}
