/*
 * Shows the active block's regions as table columns and turns clicks into cell edits, mode
 * switches and a refit of the whole block. Fill rebuilds the list, while SetCurrentRegion and the
 * small refresh methods rewrite rows in place. Selection requests go out through callbacks, so
 * that the owner can refresh its other views, and an index of -1 asks for a refresh without a new
 * selection. Changes made to the block here are followed by recalculation, then by notices to the
 * context that redraw the view and mark the data modified.
 */
#include "pages/quant/RegionsList.h"

#include "fit/blocks/BlockFit.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "settings/QuantSettings.h"
#include "geometry/BlockTransform.h"
#include "pages/quant/BG_TypeDlg.h"
#include "pages/quant/QuantContext.h"
#include "pages/quant/QuantPrompts.h"
#include "platform/DesktopServices.h"
#include "platform/DrawContext.h"
#include "platform/ListCtrl.h"
#include "platform/StringUtil.h"
#include "platform/SysColours.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>

std::string CRegionsList::CellText(const CQuantRegion& region, int row, const CBlockTransform& transform) const
{
    // A cell holds at most 255 characters: a longer text shows its beginning.
    constexpr int kCellTextSize = 256;
    const CBlockTransform copy = transform;
    char buffer[kCellTextSize];
    // When the fixed buffer is refused, the text is built in full and cut to 255 characters, one
    // less than the buffer to match its terminator. A text of 300 characters shows its first 255.
    if (region.GetFieldTextToBuffer(row, buffer, kCellTextSize, CQuantRegion::DisplayMapping(copy)))
        return buffer;
    std::string text;
    region.GetFieldText(row, text, copy);
    text.resize(kCellTextSize - 1);
    return text;
}

// ---- Filling -------------------------------------------------------------

void CRegionsList::Fill(std::string& block_identifier)
{
    if (!m_list)
        return;
    // Clearing comes before the block lookup, so without an active block the table ends up empty
    // and `block_identifier` is left unchanged.
    ClearTable();

    CVamasBlock* block = GetActiveBlock();
    if (!block)
        return;
    block_identifier = block->GetBlockIdentifier();
    InsertColumns("Regions", block->GetNumberOfRegions(), 5);

    CBlockTransform transform;
    GetActiveTransform(transform);
    for (int j = 0; j < kRowCount; ++j) {
        m_list->InsertItem(j, qx::Format("%s", CQuantRegion::GetFieldName(j).c_str()));
        // Column k shows region k - 1, since column 0 holds the field names.
        for (int k = 1; k < m_column_count; ++k) {
            const CQuantRegion* region = block->GetRegion(k - 1);
            m_list->SetItemText(j, k, region ? CellText(*region, j, transform) : std::string());
        }
    }
}

bool CRegionsList::ItemCellText(const CVamasBlock& block, int column, int row, const CBlockTransform& transform,
                                std::string& text) const
{
    const CQuantRegion* region = block.GetRegion(column - 1);
    if (!region)
        return false;
    text = CellText(*region, row, transform);
    return true;
}

void CRegionsList::SetCurrentRegion(int index)
{
    // An index outside the regions, such as -1, keeps the current column; the rows are refreshed
    // either way.
    if (index >= 0 && index < m_column_count - 1)
        m_current_column = index + 1;
    for (int row = 0; row < kRowCount; ++row)
        RefreshRow(row);
    if (m_list)
        m_list->Invalidate();
}

void CRegionsList::RefreshConcentrationCells()
{
    RefreshRow(11);
    RefreshRow(14);
    RefreshRow(17);
}

void CRegionsList::RefreshTagCells()
{
    RefreshRow(9);
}

int CRegionsList::GetCurrentRegionIndex() const
{
    if (m_current_column >= 1 && m_current_column <= m_column_count)
        return m_current_column - 1;
    return -1;
}

int CRegionsList::GetCurrentRegionNameAndPosition(std::string& name, std::string& position)
{
    CVamasBlock* block = GetActiveBlock();
    const int index = GetCurrentRegionIndex();
    const CQuantRegion* region = block && index >= 0 ? block->GetRegion(index) : nullptr;
    // On -1 neither `name` nor `position` has been written.
    if (!region)
        return -1;
    CBlockTransform transform;
    GetActiveTransform(transform);
    name = CellText(*region, 0, transform);
    position = CellText(*region, 13, transform);
    return index;
}

void CRegionsList::DeleteCurrentRegion()
{
    if (Blocked())
        return;
    CVamasBlock* block = GetActiveBlock();
    const int index = GetCurrentRegionIndex();
    if (!block || index < 0 || index >= block->GetNumberOfRegions())
        return;
    // The copy must come before the removal, because afterwards the same index denotes the
    // following region or none.
    CopyCurrentRegion();
    block->RemoveRegion(index);
    // The background is recalculated before the areas, as after a width mode switch and after the
    // background optimisation below.
    CalculateBackground(*block);
    CalculateRegionAreas(*block);
    std::string scratch;
    // The number of columns has changed, so refreshing rows is not enough. The block identifier is
    // not needed here.
    Fill(scratch);
    m_context->InvalidateView(true);
    m_context->SetModified();
}

void CRegionsList::RequestSelectRegion(int index)
{
    // With a handler set, the table relies on it to call back into SetCurrentRegion; without one
    // it refreshes itself directly.
    if (on_select_region)
        on_select_region(index);
    else
        SetCurrentRegion(index);
}

void CRegionsList::RequestSelectComponent(int index)
{
    if (on_select_component)
        on_select_component(index);
}

// ---- The cell editor -----------------------------------------------------

void CRegionsList::LoadEditorText()
{
    CVamasBlock* block = GetActiveBlock();
    // The text is read for the current row and column, wherever the editor is placed. An editor
    // opened over a row label therefore loads the value of the current region.
    if (!block || !m_editor_open || m_current_row < 0 || m_current_row > m_row_count || m_current_column < 1 ||
        m_current_column > m_column_count)
        return;
    const CQuantRegion* region = block->GetRegion(m_current_column - 1);
    if (!region)
        return;
    CBlockTransform transform;
    GetActiveTransform(transform);
    SetEditorText(CellText(*region, m_current_row, transform));
}

// ---- Drawing -------------------------------------------------------------

void CRegionsList::DrawItem(qx::CDrawContext& dc, const qx::ListDrawItem& item)
{
    if (!m_list)
        return;
    const int row = item.row;
    const qx::COLORREF window = qx::GetSysColour(qx::SysColour::Window);
    const qx::COLORREF window_text = qx::GetSysColour(qx::SysColour::WindowText);
    const qx::COLORREF highlight = qx::GetSysColour(qx::SysColour::Highlight);
    const qx::COLORREF highlight_text = qx::GetSysColour(qx::SysColour::HighlightText);
    // The context's colours and background mode are saved here and restored at the end, so no
    // return may be added in between.
    const qx::COLORREF old_text = dc.SetTextColor(window_text);
    const qx::COLORREF old_bk = dc.SetBkColor(window);
    const qx::BkMode old_mode = dc.SetBkMode(qx::BkMode::Transparent);

    // Row label; "BG Type" is highlighted: its label opens the type list.
    const qx::CRect label = CellRect(row, 0);
    if (row == 4) {
        PaintCell(dc, label, highlight, window);
        dc.SetTextColor(highlight_text);
    } else {
        dc.FillSolidRect(label, window);
    }
    DrawRowLabel(dc, m_list->GetItemText(row, 0), label);

    qx::COLORREF colours[16];
    const bool have_colours = m_context && m_context->GetRegionLimitColours(colours, 16);
    CVamasBlock* block = GetActiveBlock();
    for (int c = 1; c < m_list->GetColumnCount(); ++c) {
        const qx::CRect r = CellRect(row, c);
        // The colours repeat after 16 regions: column 17 uses entry 0 again. Without a colour
        // table each region is framed in the highlight colour.
        const qx::COLORREF region_colour = have_colours ? colours[(c - 1) % 16] : highlight;
        const CQuantRegion* region = block ? block->GetRegion(c - 1) : nullptr;
        const bool fit_mode = region && region->GetAverageWidthMode() == 1;
        dc.SetTextColor(window_text);
        // The result rows are tested before the current column, so the selection is highlighted in
        // the editable rows only.
        if (row >= kSecondResultRow) {
            PaintCell(dc, r, qx::RGB(210, 255, 210), region_colour);
        } else if (row >= kEditableRowCount) {
            PaintCell(dc, r, qx::RGB(255, 220, 220), region_colour);
        } else if (c == m_current_column) {
            // Fit mode keeps a yellowish fill in row 5 even in the current column, so the mode
            // stays visible when the region is selected.
            if (row == 5 && fit_mode)
                PaintCell(dc, r, qx::RGB(180, 180, 50), highlight);
            else
                PaintCell(dc, r, highlight, window);
            dc.SetTextColor(highlight_text);
        } else {
            PaintCell(dc, r, row == 5 && fit_mode ? qx::RGB(230, 230, 60) : window, region_colour);
        }
        // The open editor shows this cell's text itself; the cell beneath is only filled.
        if (m_editor_open && row == m_current_row && c == m_current_column)
            continue;
        std::string text = m_list->GetItemText(row, c);
        if (text.size() > 511)
            text.resize(511);
        DrawCellText(dc, text, r, 6, 12, true);
    }
    // Repositioning on each drawing of the row keeps the editor on its cell when the list scrolls.
    // It also moves an editor opened over the label onto the current region's cell.
    if (m_editor_open && row == m_current_row)
        MoveEditorOntoCell(&dc);
    dc.SetTextColor(old_text);
    dc.SetBkColor(old_bk);
    dc.SetBkMode(old_mode);
}

// ---- Mouse ---------------------------------------------------------------

void CRegionsList::OnLButtonDown(qx::CPoint point, bool ctrl, bool)
{
    if (!m_list || !m_context || m_context->IsWorkerRunning())
        return;
    const qx::ListHit hit = m_list->HitTest(point);
    // Result rows cannot be edited, so clicks on them and on the header end here.
    if (hit.on_header || hit.row < 0 || hit.row >= m_editable_row_count || hit.column < 0)
        return;
    bool label_clicked = false;
    if (hit.column == 0) {
        // Of the labels only that of row 4 reacts, and only with a current column, because the
        // chosen type is meant for that region.
        if (m_current_column == -1 || hit.row != 4)
            return;
        m_current_row = 4;
        NewEditor(CellRect(4, 0));
        label_clicked = true;
    } else {
        m_current_row = hit.row;
        // Compared before the assignment, since the request below is needed only for a real
        // change. By then the new column is set, and -1 refreshes without altering it.
        const bool changed = hit.column != m_current_column;
        m_current_column = hit.column;
        if (changed)
            RequestSelectRegion(-1);
        NewEditor(CellRect(m_current_row, m_current_column));
    }
    LoadEditorText();

    if ((m_current_row == 4 && ctrl) || label_clicked) {
        CBG_TypeDlg dlg;
        // The choice goes into the editor only; nothing is written to the region here. Cancelling
        // leaves the loaded text in place.
        if (dlg.DoModal() == qx::IDOK)
            SetEditorText(dlg.GetBackgroundName());
    } else if (m_current_row == 5 && ctrl) {
        CVamasBlock* block = GetActiveBlock();
        const int index = GetCurrentRegionIndex();
        CQuantRegion* region = block && index >= 0 ? block->GetRegion(index) : nullptr;
        if (region) {
            // Mode 1 is fit and 0 is average, so a region in mode 1 is offered the switch to 0.
            const bool to_average = region->GetAverageWidthMode() == 1;
            const char* question = to_average ? "Switch Av Width mode from Fit to Average?"
                                              : "Switch Av Width mode from Average to Fit?";
            if (quant_pages::AskYesNo(question)) {
                const int mode = to_average ? 0 : 1;
                // The region, the default region and the setting are changed together so that they
                // agree on the mode.
                region->SetAverageWidthMode(mode);
                theDefaultRegion().SetAverageWidthMode(mode);
                if (CQuantSettings* settings = GetQuantSettings())
                    settings->m_av_width_fit = mode == 1;
                CalculateBackground(*block);
                CalculateRegionAreas(*block);
                RequestSelectRegion(index);
                m_context->SetModified();
                m_context->InvalidateView(true);
            }
        }
    }
    m_list->Invalidate();
}

void CRegionsList::OnColumnClick(int column)
{
    if (!m_list || !m_context || m_context->IsWorkerRunning())
        return;
    CVamasBlock* block = GetActiveBlock();
    if (column >= 1) {
        if (block) {
            if (const CQuantRegion* region = block->GetRegion(column - 1)) {
                // A region's start may lie above its end: 300 and 290 give the range 290 to 300.
                m_context->SetActiveTileRange(std::min(region->GetStart(), region->GetEnd()),
                                              std::max(region->GetStart(), region->GetEnd()));
                m_context->InvalidateView(true);
            }
        }
        if (column <= m_column_count) {
            const bool changed = column != m_current_column;
            m_current_column = column;
            if (changed)
                RequestSelectRegion(-1);
            DeleteEditor();
            // The editor reopens in the same row of the newly chosen column. It is created over
            // the label and then moved onto the cell; with no current row, none is opened.
            if (m_current_row >= 0 && m_current_row < m_editable_row_count) {
                NewEditor(CellRect(m_current_row, 0));
                LoadEditorText();
                MoveEditorOntoCell();
            }
            m_list->Invalidate();
        }
        return;
    }
    if (!block)
        return;
    // The one-click refit of the block.
    if (block->GetNumberOfComponents() > 0) {
        // Stored before the constraints and the fit below change the components.
        block->StorePeakModel();
        // The first call decides whether the question is asked, and a Yes makes the second call
        // adjust the constraints. After a No the fit goes ahead with the constraints as they are.
        if (!ConstrainComponentsToRegions(*block, 1) &&
            quant_pages::AskYesNo("At least one Component is NOT constrained to be within a region.\nAdjust "
                                  "Component Position Constraints?"))
            ConstrainComponentsToRegions(*block, 0);
        int failing = -1;
        block->FlattenComponentLinks(failing);
        FitComponents(*block, 1, nullptr, 0, 1);
        CalculateComponentConcentrations(*block);
        m_context->InvalidateView(true);
        m_context->SetModified();
        RequestSelectComponent(-1);
    }
    // This part also runs for a block without components; with both present, the components are
    // fitted before the backgrounds are optimised.
    if (block->GetNumberOfRegions() > 0) {
        int failing = -1;
        block->FlattenComponentLinks(failing);
        {
            // The inner block ends the wait cursor as soon as the optimisation is done.
            qx::WaitCursor wait;
            OptimiseRegionBackgrounds(*block, 200, 1);
        }
        CalculateBackground(*block);
        CalculateRegionAreas(*block);
        // Repeated because the values calculated after the component fit predate the new
        // backgrounds and region areas.
        CalculateComponentConcentrations(*block);
        m_context->InvalidateView(true);
        m_context->SetModified();
        RequestSelectComponent(-1);
        RequestSelectRegion(-1);
    }
}
