// Printing, reports and batch output.
// Part of CSettings (settings/Settings.h); code that reads only these
// settings includes this header.
#pragma once

#include <string>

struct CReportSettings {
    std::string m_print_footnote = " ";
    bool m_logo_on_right = false;
    bool m_print_file_name_off = false;
    bool m_report_use_config_file = true;
    bool m_report_review = false;
    bool m_report_use_profile_format = false;
    double m_report_spec_threshold = 1.5;
    int m_tab_ascii_filename_mode = 0;
    bool m_batch_print = false;
    bool m_batch_save_emf = false;

    void SetPrintFootnote(const std::string& text) { m_print_footnote = text; }
};

// These settings of the installed CSettings, or null when none are installed.
CReportSettings* GetReportSettings();
