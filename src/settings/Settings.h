// Every setting of the program in one object. The application holds the
// settings the program runs with (CQuorXPSApp derives from CSettings) and
// installs them; code reads them through the accessor of the struct it
// needs (GetDisplaySettings() and the others), which answer the installed
// object. A test that needs settings only installs its own with
// CScopedSettings instead of building an application.
#pragma once

#include "settings/DecimalSettings.h"
#include "settings/DisplaySettings.h"
#include "settings/FitSettings.h"
#include "settings/ImportSettings.h"
#include "settings/QuantSettings.h"
#include "settings/ReportSettings.h"

struct CSettings : CDisplaySettings,
                   CDecimalSettings,
                   CQuantSettings,
                   CFitSettings,
                   CImportSettings,
                   CReportSettings {
};

// The installed settings, or null when none are.
CSettings* GetSettings();

// Installs `settings` while it lives; the settings installed before are
// current again when it ends (installs nest like scopes).
class CSettingsInstall {
public:
    explicit CSettingsInstall(CSettings* settings);
    ~CSettingsInstall();
    CSettingsInstall(const CSettingsInstall&) = delete;
    CSettingsInstall& operator=(const CSettingsInstall&) = delete;

private:
    CSettings* m_installed;
    CSettings* m_previous;
};

// Settings with their defaults, installed while the object lives.
class CScopedSettings : public CSettings {
public:
    CScopedSettings() : m_install(this) {}

private:
    CSettingsInstall m_install;
};
