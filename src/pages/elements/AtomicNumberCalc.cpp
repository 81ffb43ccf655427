/*
 * Resolves each name in an expression to two numbers held in m_buffer; the returned pointer refers
 * to that member, so the next lookup overwrites it.
 */
#include "pages/elements/AtomicNumberCalc.h"

#include "app/AppLibraries.h"
#include "elements/ElementLib.h"

CAtomicNumberCalc::CAtomicNumberCalc(const std::string& expression) : CCalculator(expression)
{
}

bool CAtomicNumberCalc::LookupVariable(const std::string& name, int& count, const double*& values)
{
    count = 0;
    values = nullptr;
    if (!GetAppElementLibrary())
        return false;
    m_buffer[0] = CElementLib::GetAtomicNumber(name);
    m_buffer[1] = 1.0;
    count = 2;
    values = m_buffer;
    return true;
}
