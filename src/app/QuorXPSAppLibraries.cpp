// The application's element libraries: the install libraries read at
// start-up, loading and merging any supported library file into the main
// library, corrected copies of it, and formula masses.
#include "app/QuorXPSApp.h"

#include "platform/RecordingReporter.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

std::atomic<CQuorXPSApp::LibraryConverter> g_library_converter{nullptr};

// A private folder (mode 0700) under the system's temporary directory for
// the libraries that a conversion writes; removed with everything in it.
class CScratchDirectory {
public:
    CScratchDirectory()
    {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error)
            return;
        const std::string pattern = (base / "quorxps-library-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) != nullptr)
            m_path = name.data();
    }
    ~CScratchDirectory()
    {
        if (m_path.empty())
            return;
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    CScratchDirectory(const CScratchDirectory&) = delete;
    CScratchDirectory& operator=(const CScratchDirectory&) = delete;

    bool IsValid() const { return !m_path.empty(); }
    std::string Path(const char* name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

}  // namespace

void CQuorXPSApp::SetLibraryConverter(LibraryConverter converter)
{
    g_library_converter.store(converter);
}

double CQuorXPSApp::GetFormulaMass(const std::string& formula, qx::IReporter* report_to)
{
    return m_isotope_mass_table.GetFormulaMass(formula, report_to);
}

int CQuorXPSApp::ReadIntoElementLibrary(const std::string& path, int type, qx::IReporter& reporter)
{
    CElementLib& lib = m_element_library;
    switch (type) {
    case kLibQuorXPS:
        return lib.LoadLibrary(path);
    case kLibPlinex:
        return lib.LoadColumnTable(path);
    case kLibSSIType1:
    case kLibSSIType2:
    case kLibPZR: {
        // The converted file lives in a folder of its own for this one load,
        // so no file of an earlier conversion (or anyone else's) is read.
        const CScratchDirectory scratch;
        const LibraryConverter convert = g_library_converter.load();
        if (!scratch.IsValid() || !convert)
            return 0;
        const std::string output = scratch.Path(type == kLibPZR ? "QuorPZR.lib" : "QuorSSI.lib");
        // The conversion's result is not tested: what it wrote is loaded (a
        // failure it reported may leave the entries read before it).
        convert(type, path, output, reporter);
        return lib.LoadLibrary(output);
    }
    case kLibSimpleTable:
        return lib.LoadDoubletDefinitions(path);
    case kLibRBDTable: {
        const int result = lib.LoadSourceTable(path, "Al");
        lib.LoadSourceTable(path, "Mg");
        return result;
    }
    case kLibVGScofield: {
        const int result = lib.LoadSensitivityTable(path, "ALSCOF");
        lib.LoadSensitivityTable(path, "MGSCOF");
        return result;
    }
    case kLibVGWagner: {
        const int result = lib.LoadSensitivityTable(path, "ALWAGNER");
        lib.LoadSensitivityTable(path, "MGWAGNER");
        lib.LoadSensitivityTable(path, "AUGQNT");
        return result;
    }
    case kLibJEOLAES:
        return lib.LoadSpectrumKindTable(path);
    case kLibThermo: {
        const int result = lib.LoadSensitivityTable(path, "ALTHERMO1");
        lib.LoadSensitivityTable(path, "AUGQNT");
        return result;
    }
    case kLibUlvacPHI:
        return lib.LoadPhiTable(path);
    case kLibJEOLXPS:
        if (lib.LoadPeakTable(path, "Al") != 1 || lib.LoadPeakTable(path, "Mg") != 1)
            return 0;
        return lib.LoadPeakTable(path, "AES") == 1 ? 1 : 0;
    default:
        return 0;
    }
}

int CQuorXPSApp::LoadElementLibrary(const std::string& path, int type, qx::IReporter& reporter)
{
    if (type < kLibQuorXPS || type > kLibJEOLXPS)
        return 0;
    m_element_library.RemoveAll();
    const int result = ReadIntoElementLibrary(path, type, reporter);
    // An imported table is offered for saving as an own library file.
    if (type >= kLibSimpleTable)
        m_element_library.SetModified();
    return result;
}

int CQuorXPSApp::MergeElementLibrary(const std::string& path, int type, qx::IReporter& reporter)
{
    if (type < kLibQuorXPS || type > kLibJEOLXPS)
        return 0;
    const int result = ReadIntoElementLibrary(path, type, reporter);
    m_element_library.SetModified();
    return result;
}

int CQuorXPSApp::LoadScofieldLibrary(const std::string& path)
{
    m_cross_section_library.RemoveAll();
    return m_cross_section_library.LoadLibraryCached(path);
}

int CQuorXPSApp::LoadQuantLibrary(const std::string& path)
{
    m_quant_library.RemoveAll();
    return m_quant_library.LoadLibraryCached(path);
}

int CQuorXPSApp::SaveCorrectedElementLibrary(const std::string& path, double angle, int mode, int remove)
{
    return remove ? m_element_library.SaveRemovingAngularCorrection(path, angle, mode)
                  : m_element_library.SaveWithAngularCorrection(path, angle, mode);
}

bool CQuorXPSApp::ReloadElementLibrary()
{
    const std::string name = GetElementLibraryName();
    // An own library file is read as it is: no converter runs to tell anything.
    qx::CRecordingReporter nobody;
    if (!name.empty())
        LoadElementLibrary(name, kLibQuorXPS, nobody);
    return true;
}

void CQuorXPSApp::SetLibraryReporter(qx::IReporter& reporter)
{
    for (CElementLib* library : {&m_element_library, &m_cross_section_library, &m_quant_library, &m_exact_mass_library})
        library->SetReporter(reporter);
}

void CQuorXPSApp::LoadInstallLibraries()
{
    // The main library as LoadElementLibrary reads an own library file; all
    // three through the user's cache.
    if (const std::string name = GetElementLibraryName(); !name.empty()) {
        m_element_library.RemoveAll();
        m_element_library.LoadLibraryCached(name);
    }
    if (const std::string name = GetCrossSectionLibraryName(); !name.empty())
        LoadScofieldLibrary(name);
    if (const std::string name = GetQuantLibraryName(); !name.empty())
        LoadQuantLibrary(name);
}
