/*
 * Runs the page that names a library file, reads it into the application's element library and
 * writes corrected copies of that library out. Browsing in the library only fills in the file
 * name; nothing is read until Load or Merge, which share one routine that puts the library back if
 * the read fails. Handlers that use the controls first pull them into the members with
 * UpdateData(true) and show their results with UpdateData(false). The two write commands also
 * share a handler, each with its own remembered dialog choices.
 */
#include "pages/elements/LibInput.h"

#include "app/QuorXPSApp.h"
#include "browser/dialogs/FileInfoBrowserDlg.h"
#include "elements/ElementLib.h"
#include "pages/elements/ElementPageCommands.h"
#include "pages/elements/InstrumentGeometry.h"
#include "platform/DataExchange.h"
#include "platform/DesktopReporter.h"
#include "platform/DesktopServices.h"

#include <cmath>
#include <exception>
#include <vector>

namespace {
// The angle whose squared cosine is 1/3, about 54.74 degrees, where the angular term 3cos²θ - 1
// vanishes. Pi comes from atan(1) = pi/4.
double MagicAngle()
{
    const double pi = 4.0 * std::atan(1.0);
    return 180.0 * std::acos(1.0 / std::sqrt(3.0)) / pi;
}
}  // namespace

// The position in this table is the file type number kept in m_file_type and passed on when
// loading, so reordering it changes which format a button selects. The names in the constructor
// must follow the same order.
const int CLibInput::kTypeIds[kTypeCount] = {1179, 1176, 1448, 1449, 1450, 1483, 1484,
                                             1485, 1486, 1487, 1488, 1489, 1490};
// Only the angle is given here; the three switches start at 0 from their member initialisers.
CLibInput::WriteChoice CLibInput::s_write_choice{MagicAngle()};
CLibInput::WriteChoice CLibInput::s_inverse_choice{MagicAngle()};

CLibInput::CLibInput() : CPropertyPage(kIdd, "Input File", qx::CSize(234, 289))
{
    static const char* const kTypeNames[kTypeCount] = {
        "QuorXPS lib", "Plinex lib",  "SSI Type 1",      "SSI Type 2",    "PZR lib",     "Simple Table", "RBD Table",
        "VG Av. Scofield", "VG Av. Wagner", "JEOL AES", "Thermo Av.", "Ulvac PHI", "JEOL XPS"};
    AddStatic(-1, "File Name", qx::CRect(7, 9, 50, 19));
    AddEdit(kFileName, qx::CRect(52, 7, 227, 21));
    LimitText(kFileName, 1024);
    AddButton(kBrowse, "Browse ...", 0, qx::CRect(7, 27, 112, 41));
    AddButton(kBrowseLibDir, "Browse Lib Dir ...", 0, qx::CRect(122, 27, 227, 41));
    AddGroupBox(-1, "File Type", qx::CRect(7, 47, 227, 147));
    // Buttons fill two columns row by row: index 5 gives column 1, row 2, hence left 122 and top
    // 83. The last, index 12, stands alone in row 6. Only the first carries the group style, so
    // all thirteen exclude one another.
    for (int i = 0; i < kTypeCount; ++i) {
        const int column = i % 2;
        const int row = i / 2;
        const int left = 14 + 108 * column;
        const int top = 59 + 12 * row;
        AddRadioButton(kTypeIds[i], kTypeNames[i], qx::CRect(left, top, left + 100, top + 11),
                       i == 0 ? unsigned{qx::kStyleGroup} : 0u);
    }
    AddButton(kLoad, "Load", 0, qx::CRect(7, 155, 112, 169));
    AddButton(kMerge, "Merge", 0, qx::CRect(122, 155, 227, 169));
    AddEdit(kStatus, qx::CRect(7, 175, 227, 189), qx::kStyleReadOnly);
    AddButton(kWriteAdcLib, "Write ADC Lib", 0, qx::CRect(7, 199, 112, 213));
    AddButton(kWriteInverseAdcLib, "Write Inverse ADC Lib", 0, qx::CRect(122, 199, 227, 213));
    AddButton(kReloadDefault, "Reload Default Lib", 0, qx::CRect(7, 219, 112, 233));
    AddButton(kOpenLineshapeLib, "Open Lineshape Lib", 0, qx::CRect(122, 219, 227, 233));

    OnClicked(kBrowse, [this] { OnBrowse(); });
    OnClicked(kBrowseLibDir, [this] { OnBrowseLibDir(); });
    OnClicked(kOpenLineshapeLib, [this] { OnOpenLineshapeLib(); });
    OnClicked(kLoad, [this] { OnLoad(); });
    OnClicked(kMerge, [this] { OnMerge(); });
    OnClicked(kReloadDefault, [this] { OnReloadDefaultLib(); });
    OnClicked(kWriteAdcLib, [this] { OnWriteAdcLib(false); });
    OnClicked(kWriteInverseAdcLib, [this] { OnWriteAdcLib(true); });
}

void CLibInput::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kFileName, m_file_name);
    // The radio buttons are not numbered in order: exchange by hand.
    if (dx.IsSaving()) {
        // Stays -1 when no button is checked. In the other direction a value of -1 matches no
        // index and so clears every button.
        m_file_type = -1;
        for (int i = 0; i < kTypeCount; ++i)
            if (IsDlgButtonChecked(kTypeIds[i]))
                m_file_type = i;
    } else {
        for (int i = 0; i < kTypeCount; ++i)
            CheckDlgButton(kTypeIds[i], i == m_file_type ? 1 : 0);
    }
    qx::DDX_Text(dx, kStatus, m_status);
}

std::string CLibInput::ShortName(const std::string& path)
{
    // Either separator counts, whichever comes last. A path that ends in one gives an empty name,
    // not the error text.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string("File Name Error") : path.substr(slash + 1);
}

void CLibInput::OnBrowse()
{
    qx::FileDialogSpec spec;
    spec.title = "Browser for Library Files";
    spec.filter = "Lib Files (*.lib)|*.lib|UTF-8 Files (*.txt)|*.txt|All Files (*.*)|*.*||";
    const std::optional<std::string> path = elpages::ChooseOneFile(spec);
    if (!path)
        return;
    // The controls are read first because UpdateData(false) rewrites all of them; without this a
    // file type picked since the last exchange would be lost.
    UpdateData(true);
    m_file_name = *path;
    UpdateData(false);
}

std::string CLibInput::ChooseWithFileBrowser(int mode)
{
    // The mode is set through the returned reference before the dialog is made, and is not put
    // back afterwards.
    CFileInfoBrowserDlg::FileBrowserMode() = mode;
    CFileInfoBrowserDlg dialog;
    if (dialog.DoModal() != CFileInfoBrowserDlg::kSelectId)
        return {};
    std::vector<std::string> paths;
    dialog.GetSelectedFiles(paths);
    // Only the first file counts when several are selected.
    return paths.empty() ? std::string() : paths.front();
}

void CLibInput::OnBrowseLibDir()
{
    const std::string path = ChooseWithFileBrowser(kLibraryBrowserMode);
    if (path.empty())
        return;
    UpdateData(true);
    m_file_name = path;
    UpdateData(false);
}

void CLibInput::OnOpenLineshapeLib()
{
    const std::string path = ChooseWithFileBrowser(kLineshapeBrowserMode);
    if (CQuorXPSApp* app = GetQuorXPSApp(); app && !path.empty())
        app->OpenVamasDocument(path);
}

void CLibInput::LoadOrMerge(bool merge)
{
    UpdateData(true);
    const std::string short_name = ShortName(m_file_name);
    // The failure text is set in advance, so an empty file name or a missing application still
    // leaves a message. With an empty name it reads "Failed to Load: File Name Error".
    m_status = (merge ? "Failed to Merge: " : "Failed to Load: ") + short_name;
    CQuorXPSApp* app = GetQuorXPSApp();
    if (!m_file_name.empty() && app) {
        CElementLib& library = *app->GetElementLibrary();
        // A file that fails to read leaves the library as it was.
        const std::vector<CElLibEntry> entries = library.m_entries;
        const bool modified = library.IsModified();
        const int format = library.m_file_format;
        qx::CDesktopReporter reporter;
        const int result = merge ? app->MergeElementLibrary(m_file_name, m_file_type, reporter)
                                 : app->LoadElementLibrary(m_file_name, m_file_type, reporter);
        // Zero counts as failure just as a negative result does.
        if (result > 0) {
            m_status = short_name + (merge ? " Merged OK" : " Loaded OK");
        } else {
            library.m_entries = entries;
            library.m_modified = modified ? 1 : 0;
            library.m_file_format = format;
        }
        // Rebuilt on both outcomes, since the entries were either changed by the read or assigned
        // back from the copy.
        library.BuildIndex(std::string(), nullptr);
        if (on_library_changed)
            on_library_changed();
    }
    UpdateData(false);
}

void CLibInput::OnReloadDefaultLib()
{
    if (!qx::Desktop().Ask("Re-Initialise Element Library to Default QuorXPS.lib File?"))
        return;
    if (CQuorXPSApp* app = GetQuorXPSApp()) {
        app->ReloadElementLibrary();
        if (on_library_changed)
            on_library_changed();
    }
}

void CLibInput::OnWriteAdcLib(bool inverse)
{
    WriteChoice& choice = inverse ? s_inverse_choice : s_write_choice;
    CInstrumentGeometry dialog;
    dialog.m_angle = choice.angle;
    dialog.m_use_transmission = choice.transmission;
    dialog.m_use_escape_depth = choice.escape_depth;
    dialog.m_use_angular = choice.angular;
    if (dialog.DoModal() != qx::IDOK)
        return;
    // Written through the reference into the static choice as soon as the dialog is accepted, so
    // cancelling the file dialog below does not lose it.
    choice = {dialog.m_angle, dialog.m_use_transmission, dialog.m_use_escape_depth, dialog.m_use_angular};

    qx::FileDialogSpec spec;
    spec.title = "Saved Modified RSF Values";
    spec.default_ext = "lib";
    spec.default_name = "new_lib_file.lib";
    spec.filter = "Library Files (*.lib)|*.lib|All Files (*.*)|*.*||";
    std::optional<std::string> path;
    try {
        path = qx::Desktop().ChooseSaveFile(spec);
    } catch (const std::exception&) {
        return;
    }
    CQuorXPSApp* app = GetQuorXPSApp();
    if (!path || path->empty() || !app)
        return;
    // Transmission adds 1 and escape depth 2, so both together give 3, sent as -3 for an inverse
    // library. With neither set the mode is 0 and has no sign, and only the last argument marks
    // the write as inverse.
    const int mode = choice.transmission + 2 * choice.escape_depth;
    // The angular box gates the angle in both directions.
    const double angle = choice.angular ? choice.angle : 0.0;
    // A failure is told by the save itself.
    static_cast<void>(app->SaveCorrectedElementLibrary(*path, angle, inverse ? -mode : mode, inverse ? 1 : 0));
}
