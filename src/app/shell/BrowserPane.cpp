/*
 * Shows the block browser on a grid and keeps two copies of the selection in step: the one in the
 * browser's cells and the one in the grid. FillGrid rebuilds the columns and the map from list
 * rows to browser entries whenever the document's file changes. User selections go from grid to
 * cells through TakeGridSelection, while header clicks and display marks change the cells first
 * and reach the grid through ShowSelection. The m_syncing flag stops the second direction from
 * triggering the first.
 */
#include "app/shell/BrowserPane.h"

#include "app/shell/MainFrame.h"
#include "browser/BrowserCalcResolver.h"
#include "platform/FrameWnd.h"
#include "platform/MainWindow.h"
#include "platform/StringUtil.h"
#include "vamas/VamasFile.h"

#include <algorithm>

namespace {
constexpr int kLabelColumnWidth = 70;
constexpr int kCellColumnWidth = 120;
constexpr int kMinCellColumnWidth = 60;
constexpr int kGridChrome = 40;  // the row header and the frame of the grid
constexpr int kCmdDisplayOnePerTile = 32774;
}  // namespace

CBrowserPane::CBrowserPane() : m_link(*this), m_browser(&m_link)
{
    ResetGrid();
}

void CBrowserPane::ResetGrid()
{
    // The grid only ever adds columns: a fresh grid, still shown by the same host.
    qx::CGridCtrl& grid = GetGridCtrl();
    // Read before the assignment below, which replaces the whole grid and with it the host
    // pointer.
    qx::IGridHost* host = grid.Host();
    grid = qx::CGridCtrl();
    grid.AttachHost(host);
    // The callbacks belong to the grid object, so they have to be set again after each
    // replacement. They capture this pane, which owns the grid's content.
    grid.cell_text = [this](int row, int col) { return CellText(row, col); };
    grid.on_selection_changed = [this] { TakeGridSelection(); };
    grid.on_header_click = [this](int col) { OnHeaderClick(col); };
    grid.on_double_click = [this](int, int) { DisplaySelection(); };
    grid.on_begin_edit = [](int, int) { return false; };
}

CBrowserPane::~CBrowserPane()
{
    // The resolver may hold this browser as its active view, so it is told before the member is
    // destroyed.
    CBrowserCalcResolver::Instance().ViewClosing(&m_browser);
}

void CBrowserPane::SyncWithDocument()
{
    const CVamasFile* file = m_link.GetVamasFile();
    // Nothing to do when the file is the same and there are rows exactly when there is a file. A
    // file that produced no rows is therefore tried again at the next update.
    if (file == m_shown_file && !m_entry_of_row.empty() == (file != nullptr))
        return;
    m_shown_file = file;
    m_browser.Rebuild();
    FillGrid();
}

void CBrowserPane::OnInitialUpdate()
{
    SyncWithDocument();
}

void CBrowserPane::OnUpdate(qx::CView*, long)
{
    SyncWithDocument();
    Repaint();
}

void CBrowserPane::OnActivateView(bool activate, qx::CView*, qx::CView*)
{
    if (!activate)
        return;
    CBrowserCalcResolver::Instance().SetActiveView(&m_browser);
    if (qx::CFrameWnd* frame = GetParentFrame())
        if (auto* main = dynamic_cast<CMainFrame*>(frame->GetMainWindow()))
            main->NoteActivation(this);
}

void CBrowserPane::OnSize(int cx, int)
{
    FitColumns(cx);
}

void CBrowserPane::FitColumns(int width)
{
    // The region columns share the width beside the label column, none narrower than the minimum.
    qx::CGridCtrl& grid = GetGridCtrl();
    const int regions = grid.GetColumnCount() - 1;
    if (regions < 1 || width <= 0)
        return;
    // With 3 regions a width of 590 gives (590 - 70 - 40) / 3 = 160 for each column; a width of
    // 200 would give 30, so the minimum of 60 is used and the columns run wider than the pane.
    const int each = std::max(kMinCellColumnWidth, (width - kLabelColumnWidth - kGridChrome) / regions);
    // Column 0 holds the labels and keeps its width.
    for (int k = 1; k <= regions; ++k)
        if (grid.GetColumn(k).width != each)
            grid.SetColumnWidth(k, each);
}

void CBrowserPane::OnKeyDown(int key, qx::Modifiers)
{
    m_browser.KeyDown(key);
}

void CBrowserPane::OnKeyUp(int key, qx::Modifiers)
{
    m_browser.KeyUp(key);
}

// A row outside the map gives -1, as does a list row that no entry has claimed.
int CBrowserPane::EntryOfListRow(int row) const
{
    return row >= 0 && row < static_cast<int>(m_entry_of_row.size()) ? m_entry_of_row[static_cast<size_t>(row)] : -1;
}

void CBrowserPane::FillGrid()
{
    // Replacing and filling the grid must not be taken for a user's selection, which would clear
    // cells that are still selected.
    m_syncing = true;
    ResetGrid();
    qx::CGridCtrl& grid = GetGridCtrl();
    m_entry_of_row.clear();
    std::vector<std::unique_ptr<CBrowserItem>>& rows = m_browser.GetRows();
    for (int entry = 0; entry < static_cast<int>(rows.size()); ++entry) {
        const CBrowserItem* item = rows[static_cast<size_t>(entry)].get();
        if (!item)
            continue;
        // The first cell with a valid position decides the entry's list row; the break leaves the
        // other cells unread.
        for (const CBrowserColumn& cell : item->m_cells) {
            if (cell.m_column < 0 || cell.m_row < 0)
                continue;
            // Entries need not arrive in row order. If the map has 2 rows and a cell names row 4,
            // it grows to 5, and rows 2 and 3 hold -1 until an entry claims them.
            if (cell.m_row >= static_cast<int>(m_entry_of_row.size()))
                m_entry_of_row.resize(static_cast<size_t>(cell.m_row) + 1, -1);
            m_entry_of_row[static_cast<size_t>(cell.m_row)] = entry;
            break;
        }
    }
    CVamasFile* file = m_link.GetVamasFile();
    // Without a file the grid keeps just the label column and no rows.
    const int regions = file ? file->GetSpectralRegionCount() : 0;
    std::string label;
    if (file)
        file->GetLabelVariableName(label);
    grid.InsertColumn({label, kLabelColumnWidth, false, false});
    for (int k = 0; k < regions; ++k) {
        std::string name;
        file->GetSpectralRegionName(k, name);
        grid.InsertColumn({name, kCellColumnWidth, false, false});
    }
    grid.SetRowCount(static_cast<int>(m_entry_of_row.size()));
    // Comes after the columns are inserted, because the width is divided by their number.
    FitColumns(GetClientSize().cx);
    m_syncing = false;
    ShowSelection();
}

std::string CBrowserPane::CellText(int row, int col) const
{
    const int entry = EntryOfListRow(row);
    const CBrowserItem* item = m_browser.GetRowEntry(entry);
    if (!item)
        return {};
    if (col == 0) {
        // The label is taken from the first cell that holds a block, since the leading cells of a
        // row may be empty.
        for (const CBrowserColumn& cell : item->m_cells)
            if (cell.HoldsBlock())
                return cell.m_row_label;
        return {};
    }
    // Grid column 1 is cell 0 of the entry.
    const int k = col - 1;
    if (!item->IsCellFilled(k))
        return {};
    const CBrowserColumn& cell = item->m_cells[static_cast<size_t>(k)];
    // A cell with mark 2 and text "C 1s" is shown as "2> C 1s"; a mark of 0 adds nothing.
    return cell.m_mark > 0 ? qx::Format("%d> ", cell.m_mark) + cell.m_text : cell.m_text;
}

std::vector<int> CBrowserPane::GetSelectedBlocks() const
{
    std::vector<int> blocks;
    m_browser.GetSelectedBlocks(blocks, false);
    return blocks;
}

void CBrowserPane::MarkDisplayedBlocks(const std::vector<int>& blocks, const std::vector<qx::COLORREF>& colours,
                                       bool select, bool deselect)
{
    m_browser.MarkBlocksWithColours(blocks, colours, select, deselect);
    ShowSelection();
}

void CBrowserPane::Repaint()
{
    Invalidate();
}

void CBrowserPane::TakeGridSelection()
{
    // Set while this class itself changes the grid; the cells are then the source and must not be
    // overwritten.
    if (m_syncing)
        return;
    const qx::CGridCtrl& grid = GetGridCtrl();
    // Row order, then cell columns left to right: newly selected cells are numbered in that order.
    for (int row = 0; row < static_cast<int>(m_entry_of_row.size()); ++row) {
        CBrowserItem* item = m_browser.GetRows()[static_cast<size_t>(m_entry_of_row[static_cast<size_t>(row)])].get();
        if (!item)
            continue;
        // Selecting the label cell stands for all filled cells of the row.
        const bool whole_row = grid.IsCellSelected(row, 0);
        for (int k = 0; k < item->GetCellCount(); ++k) {
            if (!item->IsCellFilled(k))
                continue;
            CBrowserColumn& cell = item->m_cells[static_cast<size_t>(k)];
            const bool wanted = whole_row || grid.IsCellSelected(row, k + 1);
            // Cells that stay selected are left alone, so they keep their selection numbers; only
            // new ones call Select.
            if (cell.IsSelected() && !wanted)
                cell.m_selection = 0;
            else if (!cell.IsSelected() && wanted && cell.HoldsBlock())
                cell.Select();
        }
        item->UpdateRowHighlight();
    }
    // A selection made by hand ends a run of header clicks. The value -2 matches no header,
    // because -1 is already the label column's.
    m_last_header = -2;
    m_header_clicks = 0;
}

void CBrowserPane::ShowSelection()
{
    qx::CGridCtrl& grid = GetGridCtrl();
    std::vector<qx::CellRange> ranges;
    for (int row = 0; row < static_cast<int>(m_entry_of_row.size()); ++row) {
        const CBrowserItem* item = m_browser.GetRowEntry(m_entry_of_row[static_cast<size_t>(row)]);
        if (!item)
            continue;
        // Cell k lies in grid column k + 1, so a range ending at column k ends just left of it.
        // Cells 0, 1 and 3 of a row give the ranges 1 to 2 and 4 to 4.
        for (int k = 0; k < item->GetCellCount(); ++k) {
            if (!item->IsCellFilled(k) || !item->m_cells[static_cast<size_t>(k)].IsSelected())
                continue;
            // Neighbouring selected cells of a row share one range.
            if (!ranges.empty() && ranges.back().row0 == row && ranges.back().col1 == k)
                ranges.back().col1 = k + 1;
            else
                ranges.push_back({row, k + 1, row, k + 1});
        }
    }
    m_syncing = true;
    grid.UserSetSelection(ranges);
    // The focus (which the grid scrolls to) on the first selected cell, not the last.
    if (!ranges.empty())
        grid.SetFocusCell(ranges.front().row0, ranges.front().col0);
    m_syncing = false;
    Invalidate();
}

void CBrowserPane::OnHeaderClick(int col)
{
    // The same header clicked again selects every second row, then every third...
    const int column = col - 1;
    const bool control = m_browser.IsControlKeyDown();
    // Three clicks on one header pass 1, 2 and 3 as the step. Another header, or the control key,
    // starts again at 1.
    m_header_clicks = (control || column != m_last_header) ? 1 : m_header_clicks + 1;
    m_last_header = column;
    if (!control)
        m_browser.ClearSelection(false);
    if (column >= 0) {
        m_browser.ToggleColumnCells(column, m_header_clicks);
    } else {
        // The label column's header acts on all region columns with the same step.
        const int columns = GetGridCtrl().GetColumnCount() - 1;
        for (int k = 0; k < columns; ++k)
            m_browser.ToggleColumnCells(k, m_header_clicks);
    }
    // The grid is changed under m_syncing, so TakeGridSelection returns early and the click count
    // survives for the next click.
    ShowSelection();
}

void CBrowserPane::DisplaySelection()
{
    if (qx::CFrameWnd* frame = GetParentFrame())
        frame->OnCmdMsg(kCmdDisplayOnePerTile);
}
