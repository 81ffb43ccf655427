// The application settings and objects that the element library reads: the
// angular-distribution switches, the default line shape and the isotope table.
// They belong to the application object; until it declares them they are
// held here, one set per process, and reached only while an application
// object exists.
#pragma once

#include <string>

class CIsotopeMassTable;

struct CElementAppSettings {
    int m_correct_angular_distribution = 0;  // "correct for angular distribution"
    int m_rsf_source_angle_54_44 = 0;        // "rsf table = source angle 54 44"
    int m_jeol_angular_distribution = 0;     // "jeol angular distribution": fixed beta
    std::string m_default_line_shape = "LA(40)";
};

// The settings, or null when there is no application object.
CElementAppSettings* GetElementAppSettings();

// The application's isotope table, or null when there is no application object.
CIsotopeMassTable* GetAppIsotopeMassTable();
