/*
 * Maps stored abscissa values to displayed ones, through a supplied function if there is one and
 * otherwise by the offset: 1201.6 reversed at 1486.6 shows as 285.
 */
#include "elements/ElEnergyScale.h"

#include <utility>

CElEnergyScale::CElEnergyScale(double reverse_offset, bool reversed)
    : m_reverse_offset(reverse_offset), m_reversed(reversed)
{
}

CElEnergyScale::CElEnergyScale(double reverse_offset, std::function<double(double)> to_data_x)
    : m_reverse_offset(reverse_offset), m_reversed(false), m_to_data_x(std::move(to_data_x))
{
}

double CElEnergyScale::ToDataX(double x) const
{
    if (m_to_data_x)
        return m_to_data_x(x);
    return m_reversed ? m_reverse_offset - x : x;
}
