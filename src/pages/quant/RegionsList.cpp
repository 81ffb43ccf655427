#include "pages/quant/RegionsList.h"

#include "app/QuantSettings.h"
#include "display/BlockTransform.h"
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

namespace {

qx::CRect DeflateCell(qx::CRect r, int dx)
{
    r.left += dx;
    r.right -= dx;
    return r;
}

void FrameCell(qx::CDrawContext& dc, const qx::CRect& r, qx::COLORREF colour)
{
    dc.FillSolidRect(qx::CRect(r.left, r.top, r.right, r.top + 1), colour);
    dc.FillSolidRect(qx::CRect(r.left, r.bottom - 1, r.right, r.bottom), colour);
    dc.FillSolidRect(qx::CRect(r.left, r.top, r.left + 1, r.bottom), colour);
    dc.FillSolidRect(qx::CRect(r.right - 1, r.top, r.right, r.bottom), colour);
}

}  // namespace

void CRegionsList::Attach(qx::CListCtrl* list, IQuantContext* context)
{
    m_list = list;
    m_context = context;
    if (!m_list)
        return;
    m_list->owner_draw = true;
    m_list->single_select = true;
    m_list->on_draw_item = [this](qx::CDrawContext& dc, const qx::ListDrawItem& item) { DrawItem(dc, item); };
    m_list->on_mouse = [this](const qx::ListMouseEvent& event) {
        if (event.kind == qx::ListMouse::LeftDown)
            OnLButtonDown(event.point, event.ctrl);
    };
    m_list->on_column_click = [this](int column) { OnColumnClick(column); };
}

CVamasBlock* CRegionsList::GetActiveBlock() const
{
    return m_context ? m_context->GetActiveBlock() : nullptr;
}

bool CRegionsList::GetActiveTransform(CBlockTransform& transform) const
{
    return m_context && m_context->GetActiveTransform(transform);
}

bool CRegionsList::Blocked() const
{
    return !m_list || !m_context || m_context->IsWorkerRunning();
}

std::string CRegionsList::ColumnCaption(int region)
{
    std::string caption;
    if (region < 26) {
        caption += static_cast<char>('A' + region);
    } else {
        caption += static_cast<char>('A' + (region / 26 - 1) % 26);
        caption += static_cast<char>('A' + region % 26);
    }
    return caption;
}

std::string CRegionsList::CellText(const CQuantRegion& region, int row, const CBlockTransform& transform) const
{
    const CBlockTransform copy = transform;
    std::string text;
    region.GetFieldText(row, text, copy);
    return text;
}

// ---- Filling -------------------------------------------------------------

void CRegionsList::Fill(std::string& block_identifier)
{
    if (!m_list)
        return;
    for (int c = m_list->GetColumnCount() - 1; c >= 0; --c)
        m_list->DeleteColumn(c);
    m_list->DeleteAllItems();
    m_row_count = 0;
    m_column_count = 0;
    DeleteEditor();

    CVamasBlock* block = GetActiveBlock();
    if (!block)
        return;
    block_identifier = block->GetBlockIdentifier();
    const int regions = block->GetNumberOfRegions();
    m_column_count = regions + 1;
    m_row_count = kRowCount;
    m_editable_row_count = kEditableRowCount;
    m_second_result_row = kSecondResultRow;

    const int w = m_list->GetClientSize().cx;
    int width = w / 5, last_width = w * 3 / 10;
    if (m_wide && m_width_increase > 200) {
        width = w / 10;
        last_width = w * 3 / 20;
    } else if (m_wide) {
        width = w / 7;
        last_width = w * 3 / 14;
    }
    for (int c = 0; c < m_column_count; ++c) {
        const int cw = c == m_column_count - 1 ? last_width : width;
        if (c == 0)
            m_list->InsertColumn(0, "Regions", qx::ListAlign::Left, cw);
        else
            m_list->InsertColumn(c, ColumnCaption(c - 1), qx::ListAlign::Centre, cw);
    }

    CBlockTransform transform;
    GetActiveTransform(transform);
    for (int j = 0; j < kRowCount; ++j) {
        m_list->InsertItem(j, qx::Format("%s", CQuantRegion::GetFieldName(j).c_str()));
        for (int k = 1; k < m_column_count; ++k) {
            const CQuantRegion* region = block->GetRegion(k - 1);
            m_list->SetItemText(j, k, region ? CellText(*region, j, transform) : std::string());
        }
    }
}

void CRegionsList::ScrollToLastColumn()
{
    if (!m_list || m_list->GetItemCount() == 0 || m_list->GetColumnCount() == 0)
        return;
    int total = m_list->GetColumnWidth(0) + 1;
    for (int c = 1; c < m_list->GetColumnCount(); ++c)
        total += m_list->GetColumnWidth(c);
    const int window = m_list->GetClientSize().cx;
    if (window < total)
        m_list->Scroll(total - window + 1, 0);
}

void CRegionsList::RefreshRow(int row)
{
    CVamasBlock* block = GetActiveBlock();
    if (!block || !m_list || row < 0 || row >= m_row_count)
        return;
    CBlockTransform transform;
    GetActiveTransform(transform);
    for (int k = 1; k < m_column_count; ++k) {
        const CQuantRegion* region = block->GetRegion(k - 1);
        if (!region)
            continue;
        const std::string text = CellText(*region, row, transform);
        m_list->SetItemText(row, k, text);
        if (m_editor_open && row == m_current_row && k == m_current_column)
            SetEditorText(text);
    }
}

void CRegionsList::SetCurrentRegion(int index)
{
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
    CopyCurrentRegion();
    block->RemoveRegion(index);
    block->CalculateBackground();
    block->CalculateRegionAreas();
    std::string scratch;
    Fill(scratch);
    m_context->InvalidateView(true);
    m_context->SetModified();
}

void CRegionsList::RequestSelectRegion(int index)
{
    if (on_select_region)
        on_select_region(index);
    else
        SetCurrentRegion(index);
}

// ---- The cell editor -----------------------------------------------------

qx::CChildEdit* CRegionsList::GetEditor() const
{
    return m_list && m_editor_open ? m_list->GetEdit(kEditorId) : nullptr;
}

void CRegionsList::NewEditor(const qx::CRect& rect)
{
    DeleteEditor();
    qx::CChildEdit& edit = m_list->CreateEdit(kEditorId, rect, true);
    edit.on_key = [this](int key, qx::Modifiers modifiers) { return OnEditorKey(key, modifiers); };
    edit.SetFocus();
    m_editor_open = true;
}

void CRegionsList::DeleteEditor()
{
    if (m_list && m_editor_open)
        m_list->DestroyEdit(kEditorId);
    m_editor_open = false;
}

void CRegionsList::SetEditorText(const std::string& text)
{
    if (qx::CChildEdit* edit = GetEditor()) {
        edit->SetText(text);
        edit->SetSel(static_cast<int>(text.size()), static_cast<int>(text.size()));
    }
}

bool CRegionsList::OnEditorKey(int key, const qx::Modifiers& modifiers)
{
    if (key == qx::VK_RETURN) {
        ExchangeCurrentCell(true);
        return true;
    }
    if (key == qx::VK_TAB) {
        MoveEditorToNextColumn();
        return true;
    }
    if (key == 'A' && modifiers.ctrl) {
        if (qx::CChildEdit* edit = GetEditor())
            edit->SetSel(0, -1);
        return true;
    }
    return false;
}

void CRegionsList::LoadEditorText()
{
    CVamasBlock* block = GetActiveBlock();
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

qx::CRect CRegionsList::CellRect(int row, int column) const
{
    return m_list->GetSubItemRect(row, column);
}

void CRegionsList::MoveEditorOntoCell()
{
    if (qx::CChildEdit* edit = GetEditor()) {
        if (m_current_row >= 0 && m_current_row < m_list->GetItemCount() && m_current_column >= 0 &&
            m_current_column < m_list->GetColumnCount())
            edit->MoveWindow(CellRect(m_current_row, m_current_column));
    }
    m_list->Invalidate();
}

void CRegionsList::MoveEditor(bool next_row)
{
    if (!m_list)
        return;
    const int previous = m_current_column;
    if (m_current_row < 0)
        m_current_row = 0;
    if (m_current_column <= 0)
        m_current_column = 1;
    if (next_row)
        ++m_current_row;
    else
        ++m_current_column;
    if (m_current_row >= m_editable_row_count)
        m_current_row = 0;
    if (m_current_column >= m_column_count)
        m_current_column = 1;
    if (m_current_column != previous)
        RequestSelectRegion(-1);
    LoadEditorText();
    MoveEditorOntoCell();
}

void CRegionsList::MoveEditorToNextColumn()
{
    MoveEditor(false);
}

void CRegionsList::MoveEditorToNextRow()
{
    MoveEditor(true);
}

// ---- Drawing -------------------------------------------------------------

bool CRegionsList::FitTextToWidth(qx::CDrawContext& dc, std::string& text, int width, int margin)
{
    if (text.empty() || dc.GetTextExtent(text).cx + margin <= width)
        return true;
    const int dots = dc.GetTextExtent("...").cx;
    std::string shortened = text;
    while (!shortened.empty()) {
        shortened.pop_back();
        if (!shortened.empty() && dc.GetTextExtent(shortened).cx + dots + margin <= width) {
            text = shortened + "...";
            return false;
        }
    }
    text = ".";
    return false;
}

void CRegionsList::DrawItem(qx::CDrawContext& dc, const qx::ListDrawItem& item)
{
    if (!m_list)
        return;
    const int row = item.row;
    const qx::COLORREF window = qx::GetSysColour(qx::SysColour::Window);
    const qx::COLORREF window_text = qx::GetSysColour(qx::SysColour::WindowText);
    const qx::COLORREF highlight = qx::GetSysColour(qx::SysColour::Highlight);
    const qx::COLORREF highlight_text = qx::GetSysColour(qx::SysColour::HighlightText);
    const qx::COLORREF old_text = dc.SetTextColor(window_text);
    const qx::COLORREF old_bk = dc.SetBkColor(window);

    // Row label.
    std::string label = m_list->GetItemText(row, 0);
    if (!label.empty()) {
        qx::CRect r = CellRect(row, 0);
        if (row == 4) {
            dc.FillSolidRect(r, highlight);
            FrameCell(dc, r, window);
            dc.SetTextColor(highlight_text);
        } else {
            dc.FillSolidRect(r, window);
            dc.SetTextColor(window_text);
        }
        FitTextToWidth(dc, label, r.Width(), 4);
        qx::CRect t = DeflateCell(r, 2);
        dc.DrawText(label, t, qx::DT_LEFT | qx::DT_SINGLELINE | qx::DT_VCENTER | qx::DT_NOPREFIX | qx::DT_NOCLIP);
        dc.SetTextColor(window_text);
    }

    qx::COLORREF colours[16];
    const bool have_colours = m_context && m_context->GetRegionLimitColours(colours, 16);
    CVamasBlock* block = GetActiveBlock();
    for (int c = 1; c < m_list->GetColumnCount(); ++c) {
        const qx::CRect r = CellRect(row, c);
        const qx::COLORREF region_colour = have_colours ? colours[(c - 1) % 16] : highlight;
        const CQuantRegion* region = block ? block->GetRegion(c - 1) : nullptr;
        const bool fit_mode = region && region->GetAverageWidthMode() == 1;
        const bool current = c == m_current_column && row < kEditableRowCount;
        qx::COLORREF text_colour = window_text;
        if (row >= kSecondResultRow) {
            dc.FillSolidRect(r, qx::RGB(210, 255, 210));
            FrameCell(dc, r, region_colour);
        } else if (row >= kEditableRowCount) {
            dc.FillSolidRect(r, qx::RGB(255, 220, 220));
            FrameCell(dc, r, region_colour);
        } else if (current) {
            dc.FillSolidRect(r, highlight);
            FrameCell(dc, r, window);
            text_colour = highlight_text;
            if (row == 5 && fit_mode) {
                dc.FillSolidRect(r, qx::RGB(180, 180, 50));
                FrameCell(dc, r, highlight);
            }
        } else {
            dc.FillSolidRect(r, row == 5 && fit_mode ? qx::RGB(230, 230, 60) : window);
            FrameCell(dc, r, region_colour);
        }
        if (m_editor_open && row == m_current_row && c == m_current_column)
            continue;
        std::string text = m_list->GetItemText(row, c);
        if (text.size() > 511)
            text.resize(511);
        const bool fits = FitTextToWidth(dc, text, r.Width(), 12);
        qx::CRect t = DeflateCell(r, 6);
        dc.SetTextColor(text_colour);
        dc.DrawText(text, t,
                    (fits ? qx::DT_CENTER : qx::DT_LEFT) | qx::DT_SINGLELINE | qx::DT_VCENTER | qx::DT_NOPREFIX |
                        qx::DT_NOCLIP);
    }
    if (m_editor_open && row == m_current_row)
        MoveEditorOntoCell();
    dc.SetTextColor(old_text);
    dc.SetBkColor(old_bk);
}

// ---- Mouse ---------------------------------------------------------------

void CRegionsList::OnLButtonDown(qx::CPoint point, bool ctrl)
{
    if (!m_list || !m_context || m_context->IsWorkerRunning())
        return;
    const qx::ListHit hit = m_list->HitTest(point);
    if (hit.on_header || hit.row < 0 || hit.row >= m_editable_row_count || hit.column < 0)
        return;
    bool label_clicked = false;
    if (hit.column == 0) {
        if (m_current_column == -1 || hit.row != 4)
            return;
        m_current_row = 4;
        NewEditor(CellRect(4, 0));
        label_clicked = true;
    } else {
        m_current_row = hit.row;
        const bool changed = hit.column != m_current_column;
        m_current_column = hit.column;
        if (changed)
            RequestSelectRegion(-1);
        NewEditor(CellRect(m_current_row, m_current_column));
    }
    LoadEditorText();

    if ((m_current_row == 4 && ctrl) || label_clicked) {
        CBG_TypeDlg dlg;
        if (dlg.DoModal() == qx::IDOK)
            SetEditorText(dlg.GetBackgroundName());
    } else if (m_current_row == 5 && ctrl) {
        CVamasBlock* block = GetActiveBlock();
        const int index = GetCurrentRegionIndex();
        CQuantRegion* region = block && index >= 0 ? block->GetRegion(index) : nullptr;
        if (region) {
            const bool to_average = region->GetAverageWidthMode() == 1;
            const char* question = to_average ? "Switch Av Width mode from Fit to Average?"
                                              : "Switch Av Width mode from Average to Fit?";
            if (quant_pages::AskYesNo(question)) {
                const int mode = to_average ? 0 : 1;
                region->SetAverageWidthMode(mode);
                theDefaultRegion().SetAverageWidthMode(mode);
                if (CQuantSettings* settings = GetQuantSettings())
                    settings->m_av_width_fit = mode == 1;
                block->CalculateBackground();
                block->CalculateRegionAreas();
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
            if (m_current_row >= 0 && m_current_row < m_editable_row_count) {
                NewEditor(CellRect(m_current_row, 0));
                LoadEditorText();
                MoveEditorOntoCell();
            }
        }
        return;
    }
    if (!block)
        return;
    // The one-click refit of the block.
    if (block->GetNumberOfComponents() > 0) {
        block->StorePeakModel();
        if (!block->ConstrainComponentsToRegions(1) &&
            quant_pages::AskYesNo("At least one Component is NOT constrained to be within a region.\nAdjust "
                                  "Component Position Constraints?"))
            block->ConstrainComponentsToRegions(0);
        int failing = -1;
        block->FlattenComponentLinks(failing);
        block->FitComponents(1, nullptr, 0, 1);
        block->CalculateComponentConcentrations();
        m_context->InvalidateView(true);
        m_context->SetModified();
    }
    if (block->GetNumberOfRegions() > 0) {
        int failing = -1;
        block->FlattenComponentLinks(failing);
        {
            qx::WaitCursor wait;
            block->OptimiseRegionBackgrounds(200, 1);
        }
        block->CalculateBackground();
        block->CalculateRegionAreas();
        block->CalculateComponentConcentrations();
        m_context->InvalidateView(true);
        m_context->SetModified();
        RequestSelectRegion(-1);
    }
}
