/*
 * Binds the shell's menu commands to their handlers and carries out those that need no open
 * document. File Open and the recent files end in the same document-opening steps as the rest of
 * the shell, while conversion goes through one dispatcher shared by ConvertFile and the convert
 * commands. The dispatcher, its link and the command object are made at first use, in that order.
 * Handlers that find no main frame, view or template return without acting.
 */
#include "shell/QuorXPSShell.h"

#include "app/ApplicationLinks.h"
#include "app/QuorXPSApp.h"
#include "commands/CommandIds.h"
#include "shell/BrowserPane.h"
#include "shell/ChildFrame.h"
#include "shell/ConversionLink.h"
#include "shell/MainFrame.h"
#include "shell/QuorXPSDoc.h"
#include "shell/SpectrumPane.h"
#include "convert/ConversionReporter.h"
#include "shell/ConvertCommands.h"
#include "convert/ConvertDispatcher.h"
#include "platform/DesktopReporter.h"
#include "platform/DesktopServices.h"
#include "platform/FrameWnd.h"
#include "platform/StringUtil.h"
#include "vamas/DefaultAngleQuestion.h"
#include "vamas/VamasExp.h"
#include "view/QuorXPSView.h"
#include "reports/HelpViewer.h"

#include <algorithm>

namespace {

constexpr const char* kHelpAddress = "https://quorxps.org/help/";

}  // namespace

void CQuorXPSShell::AddCommands()
{
    AddCommand(cmd::kFileNew, [this] { OnFileNew(); });
    AddCommand(cmd::kFileOpen, [this] { OnFileOpen(); });
    AddCommand(cmd::kHelp, [this] { OpenHelpDocument(); });
    AddCommand(cmd::kPrintSetup, [] {
        qx::Desktop().PrintSetup();
        CQuorXPSApp::RestoreFPControl();
    });
    AddCommand(cmd::kAbout, [] {
        qx::Desktop().Message(std::string(CVamasExp::kProgramVersion) +
                                  "\n\nSurface-analysis spectra: VAMAS files, quantification, fitting and processing.",
                              qx::MsgButtons::Ok, qx::MsgIcon::Information);
    });
    // Save All acts while a VAMAS window's spectrum view or browser is
    // active; otherwise it is taken and does nothing.
    AddCommand(cmd::kSaveAll, [this] {
        // The view may be null; dynamic_cast then gives null as well, so the command does nothing.
        qx::CView* view = m_main ? m_main->GetActiveView() : nullptr;
        if (dynamic_cast<CSpectrumPane*>(view) || dynamic_cast<CBrowserPane*>(view))
            SaveAllModifiedVamasFiles();
    });
    // An id's distance from kFirstRecentFile is its index in m_recent. With three files listed,
    // offsets 0 to 2 are enabled and 3 to 7 are not. The last offset, 7, goes with the 8 that
    // m_recent is built with, so change both together.
    AddCommandRange(cmd::kFirstRecentFile, cmd::kFirstRecentFile + 7,
                    [this](int id) { OpenRecentFile(id - cmd::kFirstRecentFile); },
                    [this](qx::CCmdUI& ui) { ui.Enable(ui.Id() - cmd::kFirstRecentFile < m_recent.GetCount()); });
    AddCommand(cmd::kConvert, [this] { ConvertCommands().ConvertFiles(0); });
    AddCommand(cmd::kConvertListFile, [this] { ConvertCommands().ConvertFiles(1); });
    AddCommand(cmd::kConvertAndMerge, [this] { ConvertCommands().OnConvertAndMerge(); });
    AddCommand(cmd::kOpenAndMerge, [this] { ConvertCommands().OnOpenAndMerge(); });
    AddFileBrowserCommands();
    // Pasting with no document window active: into a new empty document.
    AddCommand(cmd::kPaste, [this] { PasteIntoNewDocument(false); });
    AddCommand(cmd::kPasteIsoFile, [this] { PasteIntoNewDocument(true); });
}

CConvertDispatcher& CQuorXPSShell::Dispatcher()
{
    if (!m_dispatcher)
        m_dispatcher = std::make_unique<CConvertDispatcher>();
    return *m_dispatcher;
}

qx::CFileResult CQuorXPSShell::ConvertFile(std::string& path)
{
    // What the readers tell goes on to the desktop as it is said, and is
    // kept in the result for callers nobody may watch (the command server).
    qx::CDesktopReporter desktop;
    CConversionReporter told(desktop);
    // The path is passed by reference, so the caller sees any change the dispatcher makes to it.
    qx::CFileResult result = Dispatcher().ConvertFile(path, 0, 0, told);
    // A text joins the warnings only if it is neither the reason nor already listed. With reason A
    // and texts A, B, B, only one B is added, since the search also covers those added in this
    // loop.
    for (const std::string& text : told.Texts())
        if (text != result.reason &&
            std::find(result.warnings.begin(), result.warnings.end(), text) == result.warnings.end())
            result.warnings.push_back(text);
    return result;
}

CConvertCommands& CQuorXPSShell::ConvertCommands()
{
    if (!m_convert_commands) {
        // Called for its effect: m_dispatcher is dereferenced two lines down and must exist by
        // then. The three members are declared in this same order, so the commands are destroyed
        // before the link and the dispatcher they were built on.
        Dispatcher();
        m_conversion_link = std::make_unique<CConversionLink>(*this);
        m_convert_commands = std::make_unique<CConvertCommands>(*m_dispatcher, *m_conversion_link);
    }
    return *m_convert_commands;
}

void CQuorXPSShell::PasteIntoNewDocument(bool iso_file)
{
    CQuorXPSDoc* doc = NewVamasDocument();
    const std::vector<qx::CFrameWnd*> frames = doc ? doc->GetFrames() : std::vector<qx::CFrameWnd*>{};
    // The paste needs the spectrum view in pane 0 of the new document's first frame. If another
    // kind of view is there, nothing is pasted and the new document stays open.
    auto* view = frames.empty() ? nullptr : dynamic_cast<CQuorXPSView*>(frames.front()->GetPane(0));
    if (!view)
        return;
    if (iso_file)
        view->PasteVamasFileFromClipboard();
    else
        view->PasteVamasFromClipboard(doc);
}

void CQuorXPSShell::OnFileNew()
{
    NewVamasDocument();
}

void CQuorXPSShell::OnFileOpen()
{
    // Done once for the whole choice, not for each file, and before the dialog, so it happens even
    // when the dialog is cancelled.
    if (CDefaultAngleQuestion* angle = GetAppAngleQuestion())
        angle->Rearm();
    qx::FileDialogSpec spec;
    spec.title = "Open VAMAS file";
    spec.filter = "Vamas Files (*.vms)|*.vms|All Files (*.*)|*.*||";
    spec.initial_dir = m_app.m_default_directory;
    spec.multiple = true;
    std::optional<std::vector<std::string>> chosen = qx::Desktop().ChooseOpenFiles(spec);
    if (!chosen)
        return;
    const CDocTemplate* vamas = FindDocTemplate("QuorXP");
    if (!vamas)
        return;
    // Names are opened in the ascending byte order of their lower-case
    // forms; the names themselves keep their case (file names are
    // case-sensitive here).
    std::vector<std::string> names;
    // An empty name must not get through: OpenTemplateDocument takes an empty path as a request
    // for a new document.
    for (const std::string& name : *chosen)
        if (!name.empty())
            names.push_back(name);
    // Names equal in lower case keep the order they were chosen in: "b.vms", "A.vms", "a.vms"
    // become "A.vms", "a.vms", "b.vms".
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return qx::ToLower(a) < qx::ToLower(b); });
    for (const std::string& name : names) {
        auto* doc = dynamic_cast<CQuorXPSDoc*>(OpenTemplateDocument(*vamas, name));
        // A file that gives no document is passed over without a message, and the loop goes on to
        // the next.
        if (doc)
            FinishOpening(*doc, name, true);
    }
}

void CQuorXPSShell::OpenRecentFile(int index)
{
    if (index < 0 || index >= m_recent.GetCount())
        return;
    // A copy, because a successful open adds the path to m_recent again and so changes the list
    // while the path is in use.
    const std::string path = m_recent[index];
    if (!OpenDocumentFile(path)) {
        qx::Desktop().Message("Cannot open " + path + "\nThe file was moved, renamed or cannot be read.",
                              qx::MsgButtons::Ok, qx::MsgIcon::Warning);
        // The index still names this entry: OpenDocumentFile returns null only on paths that never
        // reach FinishOpening, so the list has not changed. A file that opens but cannot be read
        // as VAMAS returns a document and keeps its entry.
        m_recent.Remove(index);
        RecentListChanged();
    }
}

void CQuorXPSShell::SaveAllModifiedVamasFiles()
{
    if (!qx::Desktop().Ask("Save ALL modified files?"))
        return;
    for (CQuorXPSDoc* doc : GetVamasDocuments()) {
        // Documents without a path are left modified, as no name is asked for here.
        if (!doc->IsModified() || doc->GetPathName().empty())
            continue;
        // The result does not end the loop, so the remaining documents are still tried after a
        // failed save.
        doc->OnSaveDocument(doc->GetPathName());
    }
}

void CQuorXPSShell::OpenHelpDocument()
{
    // The template serves only as a switch: if it is registered, the help viewer opens the
    // application's help path, and no document is made from it.
    if (FindDocTemplate("HtmDoc")) {
        CHelpViewer::Open(m_app.GetHelpPath());
        return;
    }
    qx::Desktop().Message(std::string("HTML Help Option is Disabled\n\nPlease see help files on web:\n") + kHelpAddress,
                          qx::MsgButtons::Ok, qx::MsgIcon::Information);
}
