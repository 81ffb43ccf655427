// The main frame's operations on every window of every open VAMAS document:
// printing each spectrum view, writing each view's pages as pictures beside
// its file, and loading a page layout picked in the file browser into
// every view.
#include "app/AppOpenBrowsers.h"
#include "app/ApplicationShell.h"
#include "settings/DisplaySettings.h"
#include "commands/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/QuorXPSDoc.h"
#include "shell/QuorXPSShell.h"
#include "browser/dialogs/FileInfoBrowserDlg.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "vamas/VamasFile.h"
#include "view/QuorXPSView.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kBrowserModePageLayout = 7;

// The spectrum views of the open VAMAS documents that have a current file,
// documents in opening order, each document's views in its view order.
std::vector<CQuorXPSView*> SpectrumViewsWithFiles()
{
    std::vector<CQuorXPSView*> views;
    auto* shell = dynamic_cast<CQuorXPSShell*>(GetAppShell());
    if (shell == nullptr)
        return views;
    for (CQuorXPSDoc* doc : shell->GetVamasDocuments()) {
        if (doc->GetVamasFile() == nullptr)
            continue;
        for (qx::CView* view : doc->GetViews())
            if (auto* spectrum = dynamic_cast<CQuorXPSView*>(view))
                views.push_back(spectrum);
    }
    return views;
}

std::string ViewPath(CQuorXPSView& view)
{
    CVamasFile* file = nullptr;
    return view.GetVamasFile(file) && file != nullptr ? file->GetFileName() : std::string();
}

}  // namespace

void CMainFrame::AddAllWindowsCommands()
{
    AddCommand(cmd::kPrintAllWindows, [this] { PrintAllWindows(); });
    AddCommand(cmd::kSaveEMFAllWindows, [this] { SaveEMFAllWindows(); });
    AddCommand(cmd::kLoadPageLayoutAllWindows, [this] { LoadPageLayoutAllWindows(); });
}

int CMainFrame::PrintAllWindows()
{
    const std::vector<CQuorXPSView*> views = SpectrumViewsWithFiles();
    if (views.empty() ||
        qx::Desktop().Message(qx::Format("Print %d Windows?", static_cast<int>(views.size())), qx::MsgButtons::YesNo,
                              qx::MsgIcon::Question) != qx::MsgAnswer::Yes)
        return 0;
    for (CQuorXPSView* view : views) {
        view->m_print_direct = 1;
        view->PrintView(false);
    }
    return 1;
}

int CMainFrame::SaveEMFAllWindows()
{
    // Views whose file has a folder; the tallest client area is the picture
    // of every view, and views sharing a file are numbered.
    std::vector<std::pair<CQuorXPSView*, std::string>> views;
    std::map<std::string, int> per_path;
    qx::CRect picture;
    for (CQuorXPSView* view : SpectrumViewsWithFiles()) {
        std::string path = ViewPath(*view);
        if (path.find_last_of('/') == std::string::npos)
            continue;
        qx::CRect client;
        view->GetNormalizedClientRect(client);
        if (client.Height() > picture.Height())
            picture = client;
        ++per_path[path];
        views.emplace_back(view, std::move(path));
    }
    if (views.empty() ||
        qx::Desktop().Message(qx::Format("Create EMFs for %d Windows?", static_cast<int>(views.size())),
                              qx::MsgButtons::YesNo, qx::MsgIcon::Question) != qx::MsgAnswer::Yes)
        return 0;
    CDisplaySettings* settings = GetDisplaySettings();
    std::map<std::string, int> counters = per_path;
    for (const auto& [view, path] : views) {
        const std::size_t slash = path.find_last_of('/');
        const std::string folder = path.substr(0, slash);
        std::string name = path.substr(slash + 1);
        view->SaveTileList(CQuorXPSView::kLastUsedSlot);
        if (per_path[path] > 1)
            name += qx::Format("(%.3d)", counters[path]--);
        if (settings != nullptr)
            settings->m_emf_all_in_progress = true;
        view->SavePageMetafiles(folder, name, true, picture);
        if (settings != nullptr)
            settings->m_emf_all_in_progress = false;
        if (view->HasSavedTileList(CQuorXPSView::kLastUsedSlot))
            view->RestoreTileDisplayMemory(CQuorXPSView::kLastUsedSlot);
    }
    return 1;
}

int CMainFrame::LoadPageLayoutAllWindows()
{
    IOpenBrowsers* open = GetAppOpenBrowsers();
    if (open == nullptr || !open->HasVamasTemplate())
        return 0;
    CFileInfoBrowserDlg::FileBrowserMode() = kBrowserModePageLayout;
    CFileInfoBrowserDlg dialog;
    if (dialog.DoModal() != CFileInfoBrowserDlg::kApplyLeaveOpenId || dialog.m_template_file.empty())
        return 0;
    for (int i = 0; i < open->BrowserCount(); ++i)
        if (open->HasSpectrumView(i))
            open->LoadPageLayout(i, dialog.m_template_file);
    return 1;
}

void CMainFrame::OnDropFiles(const std::vector<std::string>& paths)
{
    auto* shell = dynamic_cast<CQuorXPSShell*>(GetAppShell());
    if (shell == nullptr)
        return;
    // A file that cannot be read opens nothing and says nothing.
    for (const std::string& path : paths)
        shell->OpenDocumentFile(path);
}
