/*
 * Keeps track of the current application object and answers for it to code that does not know its
 * class. The constructor makes the new object current and the destructor puts back the one before
 * it. Most of the free functions fetch the current object, forward to it, and give a neutral
 * answer such as null, 0 or an empty string when there is none. The object's file and folder names
 * are all cut from one stored help path, so SetInstallDirectory moves them together.
 */
#include "app/QuorXPSApp.h"

#include "app/AppOpenBrowsers.h"
#include "app/AppPaths.h"
#include "app/AppPrinting.h"
#include "app/AppReferenceBlock.h"
#include "app/ApplicationLinks.h"
#include "app/ApplicationShell.h"
#include "app/FPControl.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <atomic>
#include <cfenv>

namespace {
// Points to the current object without owning it.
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
// Kept outside the object, so that RestoreFPControl works without one. It is 0 until an
// application is made, and then a restore turns all traps off where glibc is used.
std::atomic<int> g_saved_fp_traps{0};

// The path of `path` without its last `n` characters, or empty.
std::string Shortened(const std::string& path, std::size_t n)
{
    return path.size() > n ? path.substr(0, path.size() - n) : std::string();
}

}  // namespace

// The exchange installs this object and fetches the earlier one in a single step, so no other
// thread can slip in between.
CQuorXPSApp::CQuorXPSApp() : m_previous_app(g_app.exchange(this))
{
    g_saved_fp_traps = EnabledFPTraps();
}

CQuorXPSApp::~CQuorXPSApp()
{
    // The earlier object comes back only if this one is still current. The local copy is needed
    // because a failed exchange overwrites its first argument. Nested objects have to be destroyed
    // in reverse order of creation, as each puts back the pointer it found.
    CQuorXPSApp* self = this;
    g_app.compare_exchange_strong(self, m_previous_app);
}

void CQuorXPSApp::RestoreFPControl()
{
    // Raised flags are cleared before traps are enabled, since on some hardware a pending flag
    // would trap as soon as its trap is on. The environment belongs to the calling thread, so
    // other threads are not affected.
    std::feclearexcept(FE_ALL_EXCEPT);
#if defined(__GLIBC__)
    const int saved = g_saved_fp_traps;
    const int now = fegetexcept();
    // Only the differences are changed: with division by zero saved and overflow now enabled,
    // overflow is turned off here and division by zero on below.
    if (now & ~saved)
        fedisableexcept(now & ~saved);
    if (saved & ~now)
        feenableexcept(saved & ~now);
#endif
}

void CQuorXPSApp::SetCurrentFilePath(const std::string& path)
{
    m_current_file_path = path;
}

void CQuorXPSApp::SetInstallDirectory(const std::string& directory)
{
    // Trailing slashes go, but a lone "/" stays. "/opt/q//" gives "/opt/q/QuorXPS.hlp"; an empty
    // directory gives a name relative to the working directory.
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
    // Cutting 3 characters leaves the dot in place, so "/opt/q/QuorXPS.hlp" becomes
    // "/opt/q/QuorXPS.DEF".
    return HasSettingsDirectory() ? Shortened(m_help_path, 3) + "DEF" : std::string();
}

std::string CQuorXPSApp::GetParameterFilePath() const
{
    return HasSettingsDirectory() ? GetSettingsDirectory() + "/ParameterFile.txt" : std::string();
}

std::string CQuorXPSApp::GetSlideShowFolder() const
{
    // Unlike the settings directory, this path ends in a slash, so a file name can be appended
    // directly.
    return HasSettingsDirectory() ? Shortened(m_help_path, 3) + "DEF/SlideShow/" : std::string();
}

std::string CQuorXPSApp::GetElementLibraryName() const
{
    // The three library names ask only that something is left after the cut; they do not test for
    // the .hlp ending.
    const std::string stem = Shortened(m_help_path, 3);
    return stem.empty() ? stem : stem + "lib";
}

std::string CQuorXPSApp::GetCrossSectionLibraryName() const
{
    // Cutting 4 characters takes the dot too, so the suffix joins the bare name:
    // "QuorXPS_scofield.lib".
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
    return HasSettingsDirectory() && m_help_path.size() > 4 ? m_help_path.substr(0, m_help_path.size() - 4) + "_tempfile"
                                                             : std::string();
}

std::string CQuorXPSApp::GetAltDisplayDirectory() const
{
    return HasSettingsDirectory() ? Shortened(m_help_path, 4) + "_ALT_Display.DEF" : std::string();
}

CQuorXPSApp* GetQuorXPSApp()
{
    // The caller gets a borrowed pointer. The functions below load it once into a local, so that
    // the null test and the use see the same object, but this does not keep the object alive.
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

CElementLibraries GetAppElementLibraries()
{
    CElementLibraries libraries;
    if (CQuorXPSApp* app = GetQuorXPSApp()) {
        libraries.main = app->GetElementLibrary();
        libraries.cross_section = app->GetCrossSectionLibrary();
        libraries.quant = app->GetQuantLibrary();
        libraries.exact_mass = app->GetExactMassLibrary();
        // The isotope table is a member of the application object, so this pointer is valid only
        // as long as that object.
        libraries.isotopes = &app->m_isotope_mass_table;
    }
    return libraries;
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

CDefaultAngleQuestion* GetAppAngleQuestion()
{
    CQuorXPSApp* app = GetQuorXPSApp();
    return app ? &app->m_angle_question : nullptr;
}

CIsotopeMassTable* GetAppIsotopeMassTable()
{
    CQuorXPSApp* app = GetQuorXPSApp();
    return app ? &app->m_isotope_mass_table : nullptr;
}

double GetAppFormulaMass(const std::string& formula, qx::IReporter* report_to)
{
    CQuorXPSApp* app = GetQuorXPSApp();
    return app ? app->GetFormulaMass(formula, report_to) : 0.0;
}

int FindAppLibraryEntry(const std::string& name)
{
    int position = -1;
    CElementLib* library = GetAppElementLibrary();
    // The position is read only after a successful search, so a missing library and an unknown
    // name both give -1.
    return library && library->FindIndexByName(name, position) ? position : -1;
}


std::string GetAppSettingsDirectory()
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    return app ? app->GetSettingsDirectory() : std::string();
}

CVamasBlock* GetAppReferenceBlock()
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    return app ? app->GetReferenceBlock() : nullptr;
}

int GetAppReferenceScanMode()
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    return app ? app->GetReferenceScanMode() : 0;
}

bool SetAppReferenceBlock(const CVamasBlock& block, const CVamasExp& header)
{
    CQuorXPSApp* app = GetQuorXPSApp();
    // False can mean either that there is no application or that it did not take the block.
    return app != nullptr && app->SetReferenceBlock(block, header);
}

IOpenBrowsers* GetAppOpenBrowsers()
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    return app ? app->GetOpenBrowsers() : nullptr;
}

int BroadcastAppKeyState(int virtual_key, int transition)
{
    CQuorXPSApp* app = GetQuorXPSApp();
    return app ? app->BroadcastKeyState(virtual_key, transition) : 0;
}

bool IsAppServerOpeningFile()
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    return app != nullptr && app->m_server_opening_file;
}

IApplicationShell* GetAppShell()
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    return app ? app->GetShell() : nullptr;
}

qx::CDocument* OpenAppVamasDocument(const std::string& path)
{
    CQuorXPSApp* app = GetQuorXPSApp();
    return app ? app->OpenVamasDocument(path) : nullptr;
}

qx::CDocument* NewAppVamasDocument()
{
    CQuorXPSApp* app = GetQuorXPSApp();
    return app ? app->NewVamasDocument() : nullptr;
}

std::string GetAppTempFilePath()
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    return app ? app->GetTempFilePath() : std::string();
}

void RestoreAppFPControl()
{
    // Needs no application object, as the function is static and the saved traps are global.
    CQuorXPSApp::RestoreFPControl();
}

std::string GetAppPrintFootnote(const CVamasFile* file)
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    // Lends the application a string to work in; the result is returned by value, so it does not
    // depend on this local.
    std::string footnote;
    return app ? app->GetPrintFootnote(footnote, file) : std::string();
}
