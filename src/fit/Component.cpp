#include "fit/Component.h"

#include "app/QuorXPSApp.h"

CComponent::CComponent()
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    m_lineshape_text = app != nullptr ? app->m_default_line_shape : std::string("GL(30)");
}

bool CComponent::SetParameter(int code, double value, double second_value)
{
    switch (code) {
    case 1: m_rsf = value; return true;
    case 3: m_area = value; return true;
    case 4: m_area_min = value; m_area_max = second_value; return true;
    case 5: m_fwhm = value; return true;
    case 6: m_fwhm_min = value; m_fwhm_max = second_value; return true;
    case 7: m_position = value; return true;
    case 8: m_position_min = value; m_position_max = second_value; return true;
    case 11: return true;
    case 12: m_percent_conc = value; return true;
    default: return false;
    }
}

bool CComponent::GetParameter(int code, double& value) const
{
    switch (code) {
    case 1: value = m_rsf; return true;
    case 3: value = m_area; return true;
    case 5: value = m_fwhm; return true;
    case 7: value = m_position; return true;
    case 11: value = m_lineshape.GetAsymmetryIndex(); return true;
    case 12: value = m_percent_conc; return true;
    default: return false;
    }
}

bool CComponent::SetLink(int code, double link_value, int index)
{
    switch (code) {
    case 3: m_area_link = index; m_area_link_factor = link_value; return true;
    case 5: m_fwhm_link = index; m_fwhm_link_value = link_value; return true;
    case 7: m_position_link = index; m_position_link_offset = link_value; return true;
    default: return false;
    }
}

bool CComponent::SetLinkIndex(int code, int index)
{
    switch (code) {
    case 3: m_area_link = index; return true;
    case 5: m_fwhm_link = index; return true;
    case 7: m_position_link = index; return true;
    default: return false;
    }
}

bool CComponent::GetParameterErrors(double& area_sd, double& position_sd, double& fwhm_sd) const
{
    area_sd = m_area_stdev;
    position_sd = m_position_stdev;
    fwhm_sd = m_fwhm_stdev;
    return true;
}

bool CComponent::ClearErrors()
{
    m_area_stdev = 0.0;
    m_position_stdev = 0.0;
    m_fwhm_stdev = 0.0;
    m_percent_conc_stdev = 0.0;
    return true;
}
