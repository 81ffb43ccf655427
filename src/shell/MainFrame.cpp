/*
 * Builds the main frame's menus, tool bars, status panes and command tables, and finds the active
 * spectrum view, browser and document for the rest of the program. The finders start from the
 * active frame: a split VAMAS frame gives its own panes, while a report frame is led through its
 * document to the panes of a VAMAS frame. The menu follows the kind of the active view, and is
 * brought up to date by the update handler of the file pane. Keys are also passed on to the
 * browser beside the active spectrum view.
 */
#include "shell/MainFrame.h"

#include "app/AppOpenBrowsers.h"
#include "commands/CommandIds.h"
#include "commands/CommandTexts.h"
#include "pages/sims/DynamicSIMSPrSh.h"
#include "pages/processing/ProcessingPrSh.h"
#include "pages/annotations/AnnotationPrSh.h"
#include "pages/elements/ElementPrSh.h"
#include "pages/quant/QuantifyDlg.h"
#include "images/ui/ImagePhSheet.h"
#include "settings/DisplaySettings.h"

#include "shell/BrowserPane.h"
#include "shell/ChildFrame.h"
#include "shell/QuorXPSDoc.h"
#include "platform/Document.h"
#include "platform/FrameWnd.h"
#include "platform/View.h"
#include "reports/FullReportView.h"
#include "reports/QReportView.h"
#include "vamas/VamasFile.h"

namespace {

struct BarDecl {
    int id;
    int resource;
    const char* title;
    int icon_size;  // pixels a side; the large-icon bars' icons twice the others'
};

// DeclareBars creates the bars in this order. A row whose id has no case in its switch takes the
// visibility of the processing shortcut bar.
constexpr BarDecl kBars[] = {
    {cmd::kMainToolBar, 128, "Standard", 24},
    {cmd::kLargeMainToolBar, 268, "Standard (large)", 48},
    {cmd::kOptionsBar, 139, "Options", 24},
    {cmd::kLargeOptionsBar, 270, "Options (large)", 48},
    {cmd::kSimsBar, 200, "SIMS", 24},
    {cmd::kLargeSimsBar, 272, "SIMS (large)", 48},
    {cmd::kSmallShortcutBar, 265, "Display Shortcuts (small)", 24},
    {cmd::kShortcutBar, 261, "Display Shortcuts", 24},
    {cmd::kProcessingShortcutBar, 263, "Processing Shortcuts", 24},
};

// The frame's pane 0 when it is a VAMAS frame (spectrum view left, browser right).
qx::CView* VamasPane(qx::CFrameWnd* frame, int column)
{
    // A null frame fails the cast and gives null, as does a child frame that is not split.
    return dynamic_cast<CChildFrame*>(frame) && frame->IsSplit() ? frame->GetPane(column) : nullptr;
}

// The first view of the document that is the given pane of a VAMAS frame.
qx::CView* FirstPaneOfDocument(qx::CDocument* doc, int column)
{
    if (!doc)
        return nullptr;
    // A view counts only if it is itself the pane asked for, so the document's report views are
    // passed over.
    for (qx::CView* view : doc->GetViews())
        if (view && VamasPane(view->GetParentFrame(), column) == view)
            return view;
    return nullptr;
}

}  // namespace

CMainFrame::CMainFrame()
{
    SetTitle("QuorXPS");
    for (const cmd::CommandText& text : cmd::CommandTexts())
        qx::SetCommandString(text.id, text.text);
    // The display settings are read here once, so they must be loaded before the frame is
    // constructed for the saved choice of bars to count.
    DeclareBars();
    SetMenu(FrameMenu(m_recent_files));
    SetAccelerators(AcceleratorTable());
    SetStatusPanes({{0, qx::PaneKind::Message, "Ready"},
                    {kFilePane, qx::PaneKind::Text, "No File"},
                    {59137, qx::PaneKind::CapsLock, "CAP"},
                    {59138, qx::PaneKind::NumLock, "NUM"},
                    {59139, qx::PaneKind::ScrollLock, "SCRL"}});
    AddUpdate(kFilePane, [this](qx::CCmdUI& ui) { UpdateFilePane(ui); });
    AddFrameCommands();
    AddSheetCommands();
    AddSimsCommands();
    AddElementCommands();
    AddSettingsCommands();
    AddProcessingCommands();
    AddDataOpsCommands();
    AddMultivariateCommands();
    AddCalculatorCommands();
    AddReportCommands();
    AddBatchCommands();
    AddAnnotationCommands();
    AddAllFilesCommands();
    AddAllWindowsCommands();
    AddImageCommands();
    AddViewCommands();
}

// The sheets are closed before Destroy, while the frame and its members still exist.
CMainFrame::~CMainFrame()
{
    CloseSheets();
    CloseDynamicSIMSSheet();
    CloseProcessingSheet();
    CloseAnnotationSheet();
    CloseElementSheet();
    CloseImageSheet();
    Destroy();
}

// The standard and options bars come in two sizes with one flag each, so exactly one of each pair
// is visible. The two SIMS bars have separate flags and may both be shown. Without settings, the
// small standard and options bars are visible and the others hidden.
void CMainFrame::DeclareBars()
{
    const CDisplaySettings* settings = GetDisplaySettings();
    const bool large_tools = settings && settings->m_show_large_tool_bar;
    const bool large_options = settings && settings->m_show_large_options_bar;
    for (const BarDecl& decl : kBars) {
        qx::ToolBarSpec spec;
        spec.id = decl.id;
        spec.title = decl.title;
        spec.buttons = ToolBarButtons(decl.resource);
        spec.icon_size = decl.icon_size;
        switch (decl.id) {
        case cmd::kMainToolBar:
            spec.visible = !large_tools;
            break;
        case cmd::kLargeMainToolBar:
            spec.visible = large_tools;
            break;
        case cmd::kOptionsBar:
            spec.visible = !large_options;
            break;
        case cmd::kLargeOptionsBar:
            spec.visible = large_options;
            break;
        case cmd::kSimsBar:
            spec.visible = settings && settings->m_show_sims_bar;
            break;
        case cmd::kLargeSimsBar:
            spec.visible = settings && settings->m_show_large_sims_bar;
            break;
        case cmd::kSmallShortcutBar:
            spec.visible = settings && settings->m_show_small_shortcut_bar;
            break;
        case cmd::kShortcutBar:
            spec.visible = settings && settings->m_show_shortcut_bar;
            break;
        default:
            spec.visible = settings && settings->m_show_processing_shortcut_bar;
            break;
        }
        AddToolBar(std::move(spec));
    }
}

bool CMainFrame::OnCreate()
{
    return true;
}

void CMainFrame::SetRecentFiles(std::vector<std::string> paths)
{
    // An equal list is skipped only if a menu exists; with an empty menu it is built even for an
    // unchanged list.
    if (paths == m_recent_files && !GetMenu().empty())  // the menu already lists them
        return;
    m_recent_files = std::move(paths);
    RebuildMenu();
}

void CMainFrame::RebuildMenu()
{
    // The desktop ends the Window menu with the list of document windows
    // each time the menu opens (CMainWindow::WindowListItems).
    m_menu_kind = ActiveMenuKind();
    // The recent files go into the frame and document menus but not the report menus. The stored
    // kind is what SyncMenu later compares with, so a report's menu is replaced, with the current
    // list, once a document view is active again.
    if (m_menu_kind == kFrameMenu)
        SetMenu(FrameMenu(m_recent_files));
    else if (m_menu_kind == kDocumentMenu)
        SetMenu(DocumentMenu(m_recent_files));
    else
        SetMenu(ReportMenu(m_menu_kind));
}

// No frames at all gives the frame menu. Otherwise a report view decides by its kind, and anything
// else, a frame without an active view included, gets the document menu.
int CMainFrame::ActiveMenuKind() const
{
    if (GetFrames().empty())
        return kFrameMenu;
    const qx::CFrameWnd* frame = GetActiveFrame();
    const qx::CView* view = frame ? frame->GetActiveView() : nullptr;
    if (const auto* report = dynamic_cast<const CFullReportView*>(view))
        return report->GetKind();
    if (dynamic_cast<const CQReportView*>(view))
        return kCustomReportMenu;
    return kDocumentMenu;
}

// Called at every update of the file pane, so it rebuilds the menu only when the kind has changed.
void CMainFrame::SyncMenu()
{
    m_document_menu = !GetFrames().empty();
    if (ActiveMenuKind() != m_menu_kind)
        RebuildMenu();
}

qx::CView* CMainFrame::GetSpectrumViewOf(qx::CView* view) const
{
    if (!view)
        return nullptr;
    qx::CFrameWnd* frame = view->GetParentFrame();
    // The spectrum pane is returned even when the view passed in is the browser beside it. An
    // unsplit child frame gives null and does not fall back to the document's other frames.
    if (dynamic_cast<CChildFrame*>(frame))
        return VamasPane(frame, 0);
    // A report frame: the spectrum view of the same document.
    return FirstPaneOfDocument(view->GetDocument(), 0);
}

qx::CView* CMainFrame::GetActiveSpectrumView() const
{
    return GetActiveFrame() ? GetSpectrumViewOf(GetActiveFrame()->GetActiveView()) : nullptr;
}

qx::CView* CMainFrame::GetActiveBrowserView() const
{
    qx::CFrameWnd* frame = GetActiveFrame();
    qx::CView* view = frame ? frame->GetActiveView() : nullptr;
    if (!view)
        return nullptr;
    if (dynamic_cast<CChildFrame*>(frame))
        return VamasPane(frame, 1);
    return FirstPaneOfDocument(view->GetDocument(), 1);
}

void CMainFrame::NoteActivation(qx::CView* view)
{
    if (!view)
        return;
    // The comparison has to come before the stored document is replaced. Moving between two views
    // of one document does not raise the flag, and this method never lowers it.
    if (view->GetDocument() != m_last_active_document)
        m_document_changed = 1;
    m_last_active_document = view->GetDocument();
    m_last_active_view = view;
}

CQuorXPSDoc* CMainFrame::GetActiveVamasDocument() const
{
    qx::CView* view = GetActiveSpectrumView();
    return view ? dynamic_cast<CQuorXPSDoc*>(view->GetDocument()) : nullptr;
}

void CMainFrame::UpdateFilePane(qx::CCmdUI& ui)
{
    // Runs before the test for a file, so that the menu is also corrected after the last document
    // has closed.
    SyncMenu();
    ui.Enable(true);
    const CQuorXPSDoc* doc = GetActiveVamasDocument();
    const CVamasFile* file = doc ? doc->GetVamasFile() : nullptr;
    if (!file) {
        ui.SetText("No File");
        return;
    }
    SetPaneTextFitted(kFilePane, file->GetFileName());
    ui.SetText(file->GetFileName());
}

// Lets the browser follow the keyboard even when the focus is in the spectrum pane or in a report
// of the same document. The result is false on every path, so the key still goes through its
// normal handling.
bool CMainFrame::PreTranslateKey(int key, qx::Modifiers /*modifiers*/, bool down)
{
    qx::CView* spectrum = GetActiveSpectrumView();
    auto* browser = spectrum ? dynamic_cast<CBrowserPane*>(VamasPane(spectrum->GetParentFrame(), 1)) : nullptr;
    if (!browser)
        return false;
    constexpr int kControl = 17;
    if (down)
        browser->Browser().KeyDown(key);
    else
        browser->Browser().KeyUp(key);
    // The state is sent as 2 for a key pressed and 1 for a key released, and only when a browser
    // was found.
    BroadcastAppKeyState(key, down ? 2 : 1);
    // Releasing Control repaints the browser, after it and the broadcast have both handled the
    // release.
    if (!down && key == kControl)
        browser->Repaint();
    return false;
}
