/*
 * Supplies a calculator's variables from the report rows. Each lookup refills one buffer held by
 * the evaluator and hands out a pointer into it, so the values stand only until the next lookup.
 */
#include "quant_report/CalcQuant.h"

#include "quant_report/QuantRowCollector.h"

#include <cmath>

CCalcQuant::CCalcQuant(const std::string& formula, int kind, int mode, double threshold,
                       const CQuantRowCollector* rows)
    : CCalculator(formula), m_mode(mode), m_kind(kind), m_rows(rows)
{
    // Dropped in floating point before the conversion, clamped to int range.
    const double whole = std::trunc(threshold);
    // An infinite or NaN threshold becomes 0, and -2.7 becomes -2.
    m_threshold = std::isfinite(whole) ? static_cast<int>(std::fmax(-2147483647.0, std::fmin(2147483647.0, whole))) : 0;
}

bool CCalcQuant::LookupVariable(const std::string& name, int& count, const double*& values)
{
    count = 0;
    values = nullptr;
    m_values.clear();
    if (m_rows == nullptr)
        return false;
    m_rows->GetItemValuesByRow(name, m_values, m_kind, m_mode, m_threshold);
    // An item without values still counts as found, with count 0 and a null pointer.
    count = static_cast<int>(m_values.size());
    values = m_values.empty() ? nullptr : m_values.data();
    return true;
}
