// Regions, backgrounds, sensitivity factors and concentrations.
// Part of CSettings (settings/Settings.h); code that reads only these
// settings includes this header.
#pragma once

struct CQuantSettings {
    // Unset doubles: -1e37.
    int m_default_background_type = 1;
    double m_create_region_width_factor = 0.9;
    bool m_clip_concentration = false;
    double m_poisson_factor = 0.0;
    bool m_rsf_source_angle_54_44 = false;
    bool m_correct_angular_distribution = false;
    bool m_jeol_angular_distribution = false;
    int m_escape_depth_type = 1;
    int m_thermo_escape_depth_type = 7;
    double m_kalpha_exponent = -0.6;
    double m_eclipse_exponent = -1e37;
    double m_mfp_reference_energy = -1e37;  // the SSI and C 1s reference energy
    bool m_ulvac_phi_bulk_rsfs = false;
    bool m_interpolated_max_peak_position = false;
    bool m_av_width_fit = false;
    bool m_use_quant_windows = false;
    int m_wide_quant_window = 0;
    int m_height_quant_window = 0;
    bool m_order_by_position = false;
    bool m_region_page_display_tables = false;
    bool m_quant_report_component_fwhm = false;
};

// These settings of the installed CSettings, or null when none are installed.
CQuantSettings* GetQuantSettings();
