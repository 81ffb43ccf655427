/*
 * Runs the slit prompt on a copy, so a declined prompt leaves the last confirmed slit unchanged.
 */
#include "formats/vendor/SlitQuestion.h"

bool CSlitQuestion::Ask(const std::string& instrument, const std::string& lens_mode, double pass_energy)
{
    if (!m_prompt)
        return false;
    std::string slit = m_slit;
    if (!m_prompt(instrument, lens_mode, pass_energy, slit))
        return false;
    m_slit = std::move(slit);
    return true;
}
