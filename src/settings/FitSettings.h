// Components, line shapes and fitting.
// Part of CSettings (settings/Settings.h); code that reads only these
// settings includes this header.
#pragma once

#include <string>

struct CFitSettings {
    // Unset doubles: -1e37.
    std::string m_default_line_shape = "LA(40)";
    std::string m_tof_line_shape;
    double m_chisq_tolerance = 0.01;
    int m_chisq_loop_limit = 3;
    double m_constraint_fwhm_default = -1e37;
    double m_constraint_position_default = -1e37;
    double m_default_charge_reference_be = 285.0;
    bool m_use_line_shape_maximum = false;
    bool m_propagate_components_only = false;
};

// These settings of the installed CSettings, or null when none are installed.
CFitSettings* GetFitSettings();
