/*
 * Holds the installed settings in one atomic pointer, which CSettingsInstall swaps in and
 * restores; the accessors upcast it, so null stays null.
 */
#include "settings/Settings.h"

#include <atomic>

namespace {
std::atomic<CSettings*> g_settings{nullptr};
}  // namespace

CSettingsInstall::CSettingsInstall(CSettings* settings) : m_installed(settings), m_previous(g_settings.exchange(settings))
{
}

CSettingsInstall::~CSettingsInstall()
{
    // A failed compare-exchange overwrites its first argument, hence the copy; the pointer then
    // stays with the later installation.
    CSettings* self = m_installed;
    g_settings.compare_exchange_strong(self, m_previous);
}

CSettings* GetSettings()
{
    return g_settings.load();
}

CDisplaySettings* GetDisplaySettings() { return GetSettings(); }
CDecimalSettings* GetDecimalSettings() { return GetSettings(); }
CQuantSettings* GetQuantSettings() { return GetSettings(); }
CFitSettings* GetFitSettings() { return GetSettings(); }
CImportSettings* GetImportSettings() { return GetSettings(); }
CReportSettings* GetReportSettings() { return GetSettings(); }
