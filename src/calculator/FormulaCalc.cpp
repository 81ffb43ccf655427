/*
 * Reads the name itself as a number into m_buffer, which the next successful look-up overwrites;
 * other text fails.
 */
#include "calculator/FormulaCalc.h"

CFormulaCalc::CFormulaCalc(const std::string& expression) : CCalculator(expression) {}

bool CFormulaCalc::LookupVariable(const std::string& name, int& count, const double*& values)
{
    count = 0;
    values = nullptr;
    double number = 0.0;
    if (!ReadNamedNumber(name, "", number))
        return false;
    m_buffer = number;
    count = 1;
    values = &m_buffer;
    return true;
}
