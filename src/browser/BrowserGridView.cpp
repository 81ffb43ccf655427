/*
 * Shows the block browser in a grid and keeps the spectrum view beside it in step. Clicks, keys
 * and painting are forwarded to m_browser, which holds the selection and calls back when it
 * changes. RebuildView is the central path: it rebuilds the browser, replaces the grid's columns
 * and rows, then fills the spectrum tiles from the new selection. The spectrum view is optional,
 * so its pointer is tested before each use.
 */
#include "browser/BrowserGridView.h"

#include "app/AppOpenBrowsers.h"
#include "browser/BrowserSpectrumView.h"
#include "platform/DesktopServices.h"
#include "vamas/VamasFile.h"

CBrowserGridView::CBrowserGridView(IBrowserDocument* document) : m_browser(document)
{
    qx::CGridCtrl& grid = GetGridCtrl();
    qx::SetGridRowHandler(grid, this);
    grid.SetGridLines(false);
    grid.cell_text = [this](int row, int col) { return m_browser.GetListText(row, col); };
    grid.on_header_click = [this](int col) {
        m_browser.OnColumnClick(col);
        Repaint();
    };
    // Only the label column can be edited, and only on the row the browser has chosen for label
    // editing.
    grid.on_begin_edit = [this](int row, int col) { return col == 0 && row == m_browser.GetLabelEditItem(); };
    grid.on_end_edit = [this](int row, int, const std::string& text) {
        // The grid is rebuilt after it has finished with this edit.
        if (m_browser.OnEndLabelEdit(row, &text))
            qx::Desktop().Post([alive = std::weak_ptr<int>(m_alive), this] {
                // The posted task may run after the view is gone. The weak pointer to m_alive then
                // no longer locks, and this is not touched.
                if (alive.lock())
                    RebuildView();
            });
        return false;  // the grid shows the browser's texts
    };
    m_browser.on_selection_changed = [this] { Repaint(); };
    m_browser.on_display_selection = [this] {
        Repaint();
        if (m_spectrum != nullptr)
            m_spectrum->DisplayOnePerTile(GetSelectedBlocks(), true);
    };
    AddBrowserCommands();
}

CBrowserGridView::~CBrowserGridView()
{
    // The callbacks capture this, and m_browser is destroyed only after this body has run, so they
    // are cut first. The grid belongs to the base class and lives longer still, hence the handler
    // is removed too.
    m_browser.on_selection_changed = nullptr;
    m_browser.on_display_selection = nullptr;
    qx::SetGridRowHandler(GetGridCtrl(), nullptr);
}

void CBrowserGridView::FillGrid()
{
    qx::CGridCtrl& fresh = GetGridCtrl();
    // Columns are only ever appended: a grid of the new shape replaces the old.
    qx::CGridCtrl replacement;
    // The constructor sets these callbacks only once, so they must move to the replacement;
    // otherwise the new grid would have no texts, header clicks or label edits.
    replacement.cell_text = std::move(fresh.cell_text);
    replacement.on_header_click = std::move(fresh.on_header_click);
    replacement.on_begin_edit = std::move(fresh.on_begin_edit);
    replacement.on_end_edit = std::move(fresh.on_end_edit);
    // Remembered before the assignment below replaces the grid, then attached again so that
    // repaint requests still reach the window.
    qx::IGridHost* host = fresh.Host();
    // Column 0 holds the row labels and the named spectral regions follow: three named regions
    // give four columns. Without a file only the label column remains.
    replacement.InsertColumn({m_browser.GetLabelHeader(), 100, false, false});
    if (const CVamasFile* file = m_browser.GetVamasFile()) {
        for (int j = 0; j < file->GetSpectralRegionCount(); ++j) {
            std::string name;
            if (file->GetSpectralRegionName(j, name))
                replacement.InsertColumn({name, CBrowserView::GetCellColumnWidth(), false, false});
        }
    }
    replacement.SetGridLines(false);
    replacement.SetFixedWidths(true);
    replacement.SetRowCount(m_browser.GetNumberOfRows());
    fresh = std::move(replacement);
    fresh.AttachHost(host);
    if (host != nullptr)
        host->GridChanged();
}

void CBrowserGridView::OnUpdate(qx::CView* /*sender*/, long /*hint*/)
{
    RebuildView();
}

void CBrowserGridView::RebuildView()
{
    // The browser must be rebuilt first, because FillGrid takes its label header and row count
    // from it.
    m_browser.Rebuild();
    FillGrid();
    // The spectrum view shows the new selection: a row per tile for the
    // document's second file and for static depth profiles with spatial
    // variation, else a block per tile.
    const CVamasFile* file = m_browser.GetVamasFile();
    if (m_spectrum == nullptr || file == nullptr)
        return;
    const IBrowserDocument* document = m_browser.GetDocument();
    std::vector<int> selected;
    // With nothing selected the spectrum view keeps the tiles it has.
    if (m_browser.GetSelectedBlocks(selected, false) > 0) {
        if (file->GetExperiment().GetExperimentMode() == kModeSDPSV || (document && document->GetFileIndex() == 1))
            m_spectrum->DisplayTilesByRow(selected);
        else
            m_spectrum->DisplayOnePerTile(selected, true);
    }
    // Comes after the tiles are filled, since clearing earlier would leave no selection to
    // display.
    ClearSelectionAfterServerOpen();
}

void CBrowserGridView::ClearSelectionAfterServerOpen()
{
    // A file the command server opens is shown but keeps nothing selected.
    if (IsAppServerOpeningFile()) {
        m_browser.ClearSelection(false);
        Repaint();
    }
}

void CBrowserGridView::OnKeyDown(int key, qx::Modifiers /*modifiers*/) { m_browser.OnKeyDown(key); }

void CBrowserGridView::OnKeyUp(int key, qx::Modifiers /*modifiers*/) { m_browser.OnKeyUp(key); }

void CBrowserGridView::RebuildKeepingSelection(const std::function<void()>& change)
{
    // RebuildView refills the tiles from whatever selection the rebuild leaves, so the tile list
    // is saved before the change and restored under the same number at the end.
    if (m_spectrum != nullptr)
        m_spectrum->SaveTileList(2);
    std::vector<int> selected;
    if (m_browser.GetSelectedBlocks(selected, false) == 0)
        selected.clear();
    change();
    RebuildView();
    // Drops the selection left by the rebuild, so that only the remembered blocks end up selected.
    m_browser.ClearSelection(false);
    m_browser.SelectBlocks(selected, false);
    if (m_spectrum != nullptr)
        m_spectrum->RestoreTileList(2);
    Repaint();
}

void CBrowserGridView::DrawGridRow(qx::CDrawContext& dc, int row, const qx::CRect& row_rect,
                                   const std::vector<int>& widths)
{
    m_browser.DrawItem(dc, row, row_rect, widths);
}

void CBrowserGridView::GridLeftClick(int row, int col, qx::Modifiers modifiers)
{
    m_browser.OnLeftClick(row, col, modifiers.shift, modifiers.ctrl);
}

void CBrowserGridView::GridLeftDoubleClick(int row, int col)
{
    if (m_spectrum != nullptr)
        m_spectrum->DisplayOnePerTile(GetSelectedBlocks(), true);
    // The browser decides whether the double click starts a label edit. If it does not, an edit
    // still open in the grid is ended.
    if (m_browser.OnLeftDoubleClick(row, col))
        GetGridCtrl().BeginEdit(m_browser.GetLabelEditItem(), 0);
    else if (GetGridCtrl().IsEditing())
        GetGridCtrl().UserEndEdit({}, false);
}

void CBrowserGridView::GridRightClick(int, int, qx::Modifiers)
{
    // The grid is rebuilt only when copies were really added.
    if (m_browser.AppendSelectedBlocks() > 0)
        RebuildView();
}

void CBrowserGridView::DrawGridBackground(qx::CDrawContext& dc, const qx::CRect& client)
{
    m_browser.DrawBackground(dc, client);
}

bool CBrowserGridView::HasSelection() const
{
    std::vector<int> blocks;
    return m_browser.GetSelectedBlocks(blocks, false) > 0;
}

std::vector<int> CBrowserGridView::GetSelectedBlocks() const
{
    std::vector<int> blocks;
    if (m_browser.GetSelectedBlocks(blocks, true) == 0)
        blocks.clear();
    return blocks;
}

bool CBrowserGridView::MarkDisplayedBlocks(const std::vector<int>& blocks, const std::vector<qx::COLORREF>& colours,
                                           bool select, bool deselect)
{
    // A copy of the marks taken beforehand lets the result say whether this call changed them;
    // marking the same blocks in the same way again returns false.
    const std::vector<int> before = m_browser.GetMarkState();
    m_browser.MarkBlocksWithColours(blocks, colours, select, deselect);
    return m_browser.GetMarkState() != before;
}

void CBrowserGridView::Repaint()
{
    // A grid not yet attached to a window has no host, and the request is then dropped.
    if (qx::IGridHost* host = GetGridCtrl().Host())
        host->GridChanged();
}
