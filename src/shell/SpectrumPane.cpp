/*
 * Ties the spectrum view to its surroundings. Connect finds the browser and the main frame through
 * the parent frame, and the base view then builds its tiles from the browser's selection. OnUpdate
 * repeats that start-up when the document's file pointer differs from m_shown_file, and otherwise
 * only repaints. Activation makes this pane the target of the shared display pages and sheets, and
 * the destructor withdraws it.
 */
#include "shell/SpectrumPane.h"

#include "shell/BrowserPane.h"
#include "shell/MainFrame.h"
#include "shell/TriftProfileReaders.h"
#include "browser/BrowserCalcResolver.h"
#include "platform/FrameWnd.h"

CSpectrumPane::CSpectrumPane() : m_link(*this)
{
    SetViewDocument(&m_link);
    AddDisplayCommands();
    // The first pane installs the readers; readers already set are kept.
    if (ToFProfileReaders == nullptr)
        ToFProfileReaders = &CTriftProfileReaders::Instance();
}

CSpectrumPane::~CSpectrumPane()
{
    // Another pane may have become the target since, and its registration must stay.
    if (GetDisplayPagesTarget() == this)
        SetDisplayPagesTarget(nullptr);
}

void CSpectrumPane::Connect()
{
    qx::CFrameWnd* frame = GetParentFrame();
    if (!frame)
        return;
    auto* browser = dynamic_cast<CBrowserPane*>(frame->GetPane(1));
    if (browser) {
        SetSelectionSource(browser);
        browser->SyncWithDocument();  // its rows first: the tiles come from its selection
    }
    if (auto* main = dynamic_cast<CMainFrame*>(frame->GetMainWindow())) {
        SetViewSheets(&main->ViewSheets());
        SetImageDocuments(&main->ImageLink());
    }
}

void CSpectrumPane::OnSize(int cx, int cy)
{
    // The new layout must be painted, not the picture of the old size.
    CQuorXPSView::OnSize(cx, cy);
    Invalidate();
}

void CSpectrumPane::OnInitialUpdate()
{
    // Connect must come first, because the base call fills the tiles from the selection source set
    // there.
    Connect();
    m_shown_file = m_link.GetVamasFile();
    CQuorXPSView::OnInitialUpdate();
    if (qx::CFrameWnd* frame = GetParentFrame())
        if (auto* browser = dynamic_cast<CBrowserPane*>(frame->GetPane(1)))
            browser->ClearSelectionAfterServerOpen();
}

void CSpectrumPane::OnUpdate(qx::CView*, long)
{
    if (m_link.GetVamasFile() != m_shown_file) {
        OnInitialUpdate();
        return;
    }
    Invalidate();
}

void CSpectrumPane::OnActivateView(bool activate, qx::CView*, qx::CView*)
{
    // Losing activation changes nothing here, so this pane stays the display target until another
    // one takes over.
    if (!activate)
        return;
    BecomeDisplayTarget();
    if (qx::CFrameWnd* frame = GetParentFrame()) {
        if (auto* browser = dynamic_cast<CBrowserPane*>(frame->GetPane(1)))
            CBrowserCalcResolver::Instance().SetActiveView(&browser->Browser());
        if (auto* main = dynamic_cast<CMainFrame*>(frame->GetMainWindow())) {
            main->NoteActivation(this);
            // The open sheets show this window's active block, not the last one's;
            // the library line marked for the last one is let go.
            main->ViewSheets().UpdateSheets();
            main->ClearElementLibrarySelection();
        }
    }
}

void CSpectrumPane::DisplayOnePerTile()
{
    // Calls the base directly: the pane's own OnInitialUpdate would also reconnect and run the
    // browser's selection clearing.
    CQuorXPSView::OnInitialUpdate();
    Invalidate();
}

void CSpectrumPane::OverlaySelection()
{
    ISelectionSource* browser = GetBrowserView();
    if (!browser)
        return;
    const std::vector<int> blocks = browser->GetSelectedBlocks();
    if (blocks.empty())
        return;
    if (m_tiles.empty()) {
        m_tiles.emplace_back();
        m_active_tile = 0;
        RelayoutTiles();
    }
    SetTileBlockIndices(m_active_tile, blocks);
    RefreshActiveTile();  // heading and describe lines of the new blocks
    RescaleActiveTile();
    SetActiveTile(m_active_tile, 0, 0);
    Invalidate();
}

void CSpectrumPane::ReadTileFormatFile(const std::string& path, int ask, int rescale, int side_file)
{
    // The qualification is needed. This override hides the base function that takes bools, so an
    // unqualified call would convert the bools back to int and call itself without end.
    CQuorXPSView::ReadTileFormatFile(path, ask != 0, rescale != 0, side_file != 0);
}

void CSpectrumPane::WriteTileFormatFile(const std::string& path)
{
    CQuorXPSView::WriteTileFormatFile(path);
}
