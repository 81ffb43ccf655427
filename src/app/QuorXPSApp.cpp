#include "app/QuorXPSApp.h"


#include "platform/StringUtil.h"
#include "vamas/ApplicationLinks.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <atomic>
#include <cfenv>

namespace {
std::atomic<CQuorXPSApp*> g_app{nullptr};

// The floating-point exceptions that trap, as found when the application
// object was made.
int EnabledFPTraps()
{
#if defined(__GLIBC__)
    return fegetexcept();
#else
    return 0;
#endif
}
std::atomic<int> g_saved_fp_traps{0};

constexpr qx::COLORREF kDefaultSpectraColours[16] = {
    qx::RGB(180, 0, 0),     qx::RGB(200, 200, 0), qx::RGB(200, 0, 200), qx::RGB(0, 200, 200),
    qx::RGB(220, 0, 0),     qx::RGB(0, 0, 200),   qx::RGB(128, 128, 128), qx::RGB(128, 64, 0),
    qx::RGB(50, 180, 50),   qx::RGB(200, 200, 0), qx::RGB(200, 0, 200), qx::RGB(0, 200, 200),
    qx::RGB(200, 0, 0),     qx::RGB(0, 0, 200),   qx::RGB(128, 128, 128), qx::RGB(128, 64, 0),
};

template <typename T, std::size_t N>
void CopyIn(std::array<T, N>& table, const T* values, int count)
{
    if (values == nullptr)
        return;
    const int n = std::min(count, static_cast<int>(N));
    for (int i = 0; i < n; ++i)
        table[static_cast<std::size_t>(i)] = values[i];
}

template <typename T, std::size_t N>
void CopyOut(const std::array<T, N>& table, T* values, int count)
{
    if (values == nullptr)
        return;
    const int n = std::min(count, static_cast<int>(N));
    for (int i = 0; i < n; ++i)
        values[i] = table[static_cast<std::size_t>(i)];
}

// The path of `path` without its last `n` characters, or empty.
std::string Shortened(const std::string& path, std::size_t n)
{
    return path.size() > n ? path.substr(0, path.size() - n) : std::string();
}

}  // namespace

CQuorXPSApp::CQuorXPSApp() : m_previous_app(g_app.exchange(this))
{
    g_saved_fp_traps = EnabledFPTraps();
    for (int i = 0; i < 16; ++i) {
        m_spectra_colours[static_cast<std::size_t>(i)] = kDefaultSpectraColours[i];
        m_component_colours[static_cast<std::size_t>(i)] = kDefaultSpectraColours[(i + 2) % 16];
        m_background_colours[static_cast<std::size_t>(i)] = qx::RGB(128, 64, 0);
        m_residual_colours[static_cast<std::size_t>(i)] = qx::RGB(128, 64, 0);
        m_envelope_colours[static_cast<std::size_t>(i)] = qx::RGB(128, 64, 0);
        m_region_limit_colours[static_cast<std::size_t>(i)] = qx::RGB(72, 72, 255);
        m_symbol_shapes[static_cast<std::size_t>(i)] = i;
    }
    // The first four selection colours are the desktop's window, window-text,
    // highlight and highlight-text colours; these are the usual light-theme
    // values until the desktop backend supplies its own.
    m_selection_colours = {qx::RGB(255, 255, 255), qx::RGB(0, 0, 0),     qx::RGB(0, 120, 215), qx::RGB(255, 255, 255),
                           qx::RGB(210, 230, 210), qx::RGB(0, 0, 0),     qx::RGB(255, 0, 0),   qx::RGB(0, 255, 0),
                           qx::RGB(0, 128, 0),     qx::RGB(160, 230, 160)};
}

CQuorXPSApp::~CQuorXPSApp()
{
    CQuorXPSApp* self = this;
    g_app.compare_exchange_strong(self, m_previous_app);
}

void CQuorXPSApp::RestoreFPControl()
{
    std::feclearexcept(FE_ALL_EXCEPT);
#if defined(__GLIBC__)
    const int saved = g_saved_fp_traps;
    const int now = fegetexcept();
    if (now & ~saved)
        fedisableexcept(now & ~saved);
    if (saved & ~now)
        feenableexcept(saved & ~now);
#endif
}

void CQuorXPSApp::SetErrorText(const std::string& text)
{
    m_last_error_text = text;
}

void CQuorXPSApp::SetErrorText(const char* text)
{
    if (text != nullptr)
        SetErrorText(std::string(text));
}

const std::string& CQuorXPSApp::GetErrorText() const
{
    return m_last_error_text;
}

void CQuorXPSApp::SetCurrentFilePath(const std::string& path)
{
    m_current_file_path = path;
}

const std::string& CQuorXPSApp::GetCurrentFilePath() const
{
    return m_current_file_path;
}

void CQuorXPSApp::SetInstallDirectory(const std::string& directory)
{
    std::string root = directory;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    m_help_path = root.empty() ? std::string("QuorXPS.hlp") : root + "/QuorXPS.hlp";
}

bool CQuorXPSApp::HasSettingsDirectory() const
{
    return m_help_path.size() >= 4 && qx::EndsWithNoCase(m_help_path, ".hlp");
}

std::string CQuorXPSApp::GetSettingsDirectory() const
{
    return HasSettingsDirectory() ? Shortened(m_help_path, 3) + "DEF" : std::string();
}

std::string CQuorXPSApp::GetParameterFilePath() const
{
    return HasSettingsDirectory() ? GetSettingsDirectory() + "/ParameterFile.txt" : std::string();
}

std::string CQuorXPSApp::GetSlideShowFolder() const
{
    return HasSettingsDirectory() ? Shortened(m_help_path, 3) + "DEF/SlideShow/" : std::string();
}

std::string CQuorXPSApp::GetElementLibraryName() const
{
    const std::string stem = Shortened(m_help_path, 3);
    return stem.empty() ? stem : stem + "lib";
}

std::string CQuorXPSApp::GetCrossSectionLibraryName() const
{
    const std::string stem = Shortened(m_help_path, 4);
    return stem.empty() ? stem : stem + "_scofield.lib";
}

std::string CQuorXPSApp::GetQuantLibraryName() const
{
    const std::string stem = Shortened(m_help_path, 4);
    return stem.empty() ? stem : stem + "_quant.lib";
}

std::string CQuorXPSApp::GetScratchFileName() const
{
    return HasSettingsDirectory() ? Shortened(m_help_path, 4) + "_tempfile" : std::string();
}

std::string CQuorXPSApp::GetAltDisplayDirectory() const
{
    return HasSettingsDirectory() ? Shortened(m_help_path, 4) + "_ALT_Display.DEF" : std::string();
}

void CQuorXPSApp::SetSpectraColours(const qx::COLORREF* c, int n) { CopyIn(m_spectra_colours, c, n); }
void CQuorXPSApp::SetBackgroundColours(const qx::COLORREF* c, int n) { CopyIn(m_background_colours, c, n); }
void CQuorXPSApp::SetComponentColours(const qx::COLORREF* c, int n) { CopyIn(m_component_colours, c, n); }
void CQuorXPSApp::SetResidualColours(const qx::COLORREF* c, int n) { CopyIn(m_residual_colours, c, n); }
void CQuorXPSApp::SetRegionLimitColours(const qx::COLORREF* c, int n) { CopyIn(m_region_limit_colours, c, n); }
void CQuorXPSApp::SetEnvelopeColours(const qx::COLORREF* c, int n) { CopyIn(m_envelope_colours, c, n); }
void CQuorXPSApp::GetSpectraColours(qx::COLORREF* c, int n) const { CopyOut(m_spectra_colours, c, n); }
void CQuorXPSApp::GetBackgroundColours(qx::COLORREF* c, int n) const { CopyOut(m_background_colours, c, n); }
void CQuorXPSApp::GetComponentColours(qx::COLORREF* c, int n) const { CopyOut(m_component_colours, c, n); }
void CQuorXPSApp::GetResidualColours(qx::COLORREF* c, int n) const { CopyOut(m_residual_colours, c, n); }
void CQuorXPSApp::GetRegionLimitColours(qx::COLORREF* c, int n) const { CopyOut(m_region_limit_colours, c, n); }
void CQuorXPSApp::GetEnvelopeColours(qx::COLORREF* c, int n) const { CopyOut(m_envelope_colours, c, n); }
void CQuorXPSApp::GetSymbolShapes(int* s, int n) const { CopyOut(m_symbol_shapes, s, n); }

void CQuorXPSApp::SetSymbolShape(int index, int shape)
{
    if (index >= 0 && index < 16)
        m_symbol_shapes[static_cast<std::size_t>(index)] = shape;
}

CQuorXPSApp* GetQuorXPSApp()
{
    return g_app.load();
}

CElementLib* GetAppElementLibrary()
{
    CQuorXPSApp* app = GetQuorXPSApp();
    return app ? app->GetElementLibrary() : nullptr;
}

CElementLib* GetAppCrossSectionLibrary()
{
    CQuorXPSApp* app = GetQuorXPSApp();
    return app ? app->GetCrossSectionLibrary() : nullptr;
}

CElementLib* GetAppQuantLibrary()
{
    CQuorXPSApp* app = GetQuorXPSApp();
    return app ? app->GetQuantLibrary() : nullptr;
}

CElementLib* GetAppExactMassLibrary()
{
    CQuorXPSApp* app = GetQuorXPSApp();
    return app ? app->GetExactMassLibrary() : nullptr;
}

const void* GetAppProgressOwner()
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    return app ? app->GetProgressOwner() : nullptr;
}

std::string GetAppHelpPath()
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    return app ? app->GetHelpPath() : std::string();
}

CIsotopeMassTable* GetAppIsotopeMassTable()
{
    CQuorXPSApp* app = GetQuorXPSApp();
    return app ? &app->m_isotope_mass_table : nullptr;
}

int FindAppLibraryEntry(const std::string& name)
{
    int position = -1;
    CElementLib* library = GetAppElementLibrary();
    return library && library->FindIndexByName(name, position) ? position : -1;
}

CDisplaySettings* GetDisplaySettings() { return GetQuorXPSApp(); }
CDecimalSettings* GetDecimalSettings() { return GetQuorXPSApp(); }
CQuantSettings* GetQuantSettings() { return GetQuorXPSApp(); }
CFitSettings* GetFitSettings() { return GetQuorXPSApp(); }
CImportSettings* GetImportSettings() { return GetQuorXPSApp(); }
CReportSettings* GetReportSettings() { return GetQuorXPSApp(); }
