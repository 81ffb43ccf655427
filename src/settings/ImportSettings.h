// How instrument files are read and converted, and what new files carry.
// Part of CSettings (settings/Settings.h); code that reads only these
// settings includes this header.
#pragma once

#include <string>

struct CImportSettings {
    std::string m_ups_source_label;
    std::string m_mg_source_label;
    std::string m_al_source_label;
    std::string m_ssi_instrument;
    bool m_use_sff_files = false;
    bool m_ssi_source_label = false;
    bool m_phi_source_label = false;
    bool m_thermo_source_label = false;
    bool m_pzr_use_al_mono_energy = false;
    bool m_pzr_include_object_number = false;
    bool m_pzr_include_position_index = false;
    double m_plinex_tilt_factor = 1.0;
    bool m_update_phi_transition_fields = false;
    bool m_phi_fix_xps_frr = false;
    bool m_sorvin_sampleid_format = false;
    bool m_pelk_sampleid_format = false;
    bool m_update_sample_id_with_location = false;
    bool m_update_analyser_info_from_comment = false;
    bool m_compress_image_pixel_resolution = true;
    bool m_trf_use_mass_bins = false;
    double m_kore_tof_dead_time = 20.0;
    double m_tof_dm_factor = 250.0;
    double m_tof_dm_offset = 0.0;
    double m_default_source_analyser_angle = -1.0;
    bool m_update_npl_transmission = false;
    bool m_update_thermo_transmission = false;
    bool m_copy_vb_no_filename = false;
    int m_row_label_mode = 0;            // row labels of new files
    std::string m_default_directory;     // where file dialogs open
};

// These settings of the installed CSettings, or null when none are installed.
CImportSettings* GetImportSettings();
