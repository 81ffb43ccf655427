/*
 * Shows the active block's components as a table, one column per component and one row per field,
 * and turns mouse clicks into edits, fits and constraints. Column 0 holds the row labels and
 * column c belongs to component c - 1; a current column below 1 means that no component is
 * current. A click passes through SelectCellAt() before an editor, a chooser or the constraints
 * dialog opens. Selection and refresh requests go to the owner's callbacks if they are set,
 * otherwise the list updates itself.
 */
#include "pages/quant/CompList.h"

#include "app/QuorXPSApp.h"
#include "fit/blocks/BlockComponentLinks.h"
#include "fit/blocks/BlockFit.h"
#include "geometry/BlockTransform.h"
#include "pages/quant/CompIndexSelectionDlg.h"
#include "pages/quant/ConstraintsDlg.h"
#include "pages/quant/LineshapeListDlg.h"
#include "pages/quant/QuantContext.h"
#include "pages/quant/QuantPrompts.h"
#include "platform/ChildEdit.h"
#include "platform/DesktopServices.h"
#include "platform/DrawContext.h"
#include "platform/ListCtrl.h"
#include "platform/StringUtil.h"
#include "platform/SysColours.h"
#include "quant/blocks/BlockConcentrations.h"
#include "tiles/TileDisplay.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>

void CCompList::SelectLineShapeBlocks(const std::string& identifier)
{
    // Every open file's blocks of that identifier become its selection, one per tile.
    CQuorXPSApp* app = GetQuorXPSApp();
    if (!app)
        return;
    app->ClearSelectionAllFiles(false);
    // A temporary block serves as the search key; only its identifier is set.
    CVamasBlock reference;
    reference.SetBlockIdentifier(identifier);
    app->SelectBlocksAllFiles(&reference, 1, 1);
}

std::string CCompList::CellText(const CComponent& component, int row, const CBlockTransform& transform) const
{
    std::string text;
    component.GetFieldText(row, text, transform);
    return text;
}

std::string CCompList::BuildCaption(CVamasBlock& block)
{
    std::string caption = block.GetBlockIdentifier();
    const double chi = block.GetFitChiSquare();
    const double dof = block.GetFitDegreesOfFreedom();
    // Without a fit result, that is with a negative chi square or no degrees of freedom, the
    // caption is the identifier alone.
    if (chi >= 0.0 && dof > 0.0) {
        const bool converged = GetPropagationConverged(block) != 0;
        // Statistic type 1 shows the root of the stored value, and an asterisk marks a fit that
        // has not converged: 4 with 100 degrees of freedom reads "[*RMS = 2; D. of F. = 100]".
        if (block.GetFitStatisticType() == 1)
            caption += qx::Format(converged ? " [RMS = %lg; D. of F. = %lg]" : " [*RMS = %lg; D. of F. = %lg]",
                                  std::sqrt(chi), dof);
        else
            caption += qx::Format(converged ? " [Chi Sq = %lg; D. of F. = %lg]" : " [*Chi Sq = %lg; D. of F. = %lg]",
                                  chi, dof);
        caption += qx::Format(" [Eff. RSF = %lg]", block.GetEffectiveRSF());
        caption += qx::Format(" [Eff. Mass = %lg]", block.GetEffectiveMass());
    }
    return caption;
}

namespace {

// A cell holds at most 255 characters: a longer text shows its beginning.
std::string ShownCellText(const CComponent& component, int row, const CBlockTransform& transform)
{
    // The size includes the terminating zero. When the buffer call fails, the whole text is
    // fetched and cut to the same 255 characters.
    constexpr int kCellTextSize = 256;
    char buffer[kCellTextSize];
    if (component.GetFieldTextToBuffer(row, buffer, kCellTextSize, transform))
        return buffer;
    std::string text;
    component.GetFieldText(row, text, transform);
    text.resize(kCellTextSize - 1);
    return text;
}

}  // namespace

void CCompList::Fill(std::string& caption)
{
    if (!m_list)
        return;
    // Cleared before the block is looked up, so without an active block the table ends up empty
    // and the caption keeps its old text.
    ClearTable();
    CVamasBlock* block = GetActiveBlock();
    if (!block)
        return;
    caption = BuildCaption(*block);
    InsertColumns("Component", block->GetNumberOfComponents(), 4);
    CBlockTransform transform;
    GetActiveTransform(transform);
    // Columns without a component behind them show the field texts of a default component.
    const CComponent fresh;
    for (int row = 0; row < kRowCount; ++row) {
        m_list->InsertItem(row, CComponent::GetFieldName(row));
        for (int c = 1; c < m_column_count; ++c) {
            const CComponent* component = block->GetComponent(c - 1);
            m_list->SetItemText(row, c, ShownCellText(component ? *component : fresh, row, transform));
        }
    }
}

// Returns false and leaves `text` alone when the column has no component.
bool CCompList::ItemCellText(const CVamasBlock& block, int column, int row, const CBlockTransform& transform,
                             std::string& text) const
{
    const CComponent* component = block.GetComponent(column - 1);
    if (!component)
        return false;
    text = CellText(*component, row, transform);
    return true;
}

std::string CCompList::EditorText(const std::string& cell_text) const
{
    return qx::TrimLeft(cell_text);
}

// An index outside the block, such as -1, keeps the current column but still redraws every row.
// RequestSelectComponent(-1) relies on this as a plain redraw when no callback is set.
void CCompList::SetCurrentComponent(int index)
{
    CVamasBlock* block = GetActiveBlock();
    if (block && index >= 0 && index < block->GetNumberOfComponents())
        m_current_column = index + 1;
    for (int row = 0; row < m_row_count; ++row)
        RefreshRow(row);
}

void CCompList::SelectComponent(int index, std::string& caption)
{
    SetCurrentComponent(index);
    if (CVamasBlock* block = GetActiveBlock())
        caption = BuildCaption(*block);
}

// Returns the zero-based index of the current component, or -1 with the three output arguments
// left as they were.
int CCompList::GetCurrentComponent(std::string& name, std::string& position, int& comp_index)
{
    CVamasBlock* block = GetActiveBlock();
    const CComponent* component = block ? block->GetComponent(m_current_column - 1) : nullptr;
    if (!component)
        return -1;
    CBlockTransform transform;
    GetActiveTransform(transform);
    name = CellText(*component, 0, transform);
    position = qx::TrimLeft(CellText(*component, 7, transform));
    comp_index = component->GetCompIndex();
    return m_current_column - 1;
}

void CCompList::LoadEditorText()
{
    CVamasBlock* block = GetActiveBlock();
    const CComponent* component = block ? block->GetComponent(m_current_column - 1) : nullptr;
    // Does nothing unless an editor is open on a valid row of an existing component, so callers
    // need not test this first.
    if (!component || !m_editor_open || m_current_row < 0 || m_current_row >= m_row_count)
        return;
    CBlockTransform transform;
    GetActiveTransform(transform);
    SetEditorText(qx::TrimLeft(CellText(*component, m_current_row, transform)));
}

void CCompList::ScrollToCurrentColumn()
{
    if (!m_list || m_list->GetItemCount() == 0 || m_list->GetColumnCount() == 0 || m_current_column < 1 ||
        m_current_column > m_column_count)
        return;
    // x becomes the left edge of the current column in the unscrolled table. With columns 100 wide
    // and column 3 current it is 100 + 1 + 100 + 100 = 301.
    int x = m_list->GetColumnWidth(0) + 1;
    for (int c = 1; c < m_current_column; ++c)
        x += m_list->GetColumnWidth(c);
    // Scroll() moves by an offset, so the list first goes to its far left. The second call then
    // brings the column's left edge to the middle: with x = 301 and a client width of 400 it
    // scrolls by 101.
    m_list->Scroll(-1000000, 0);
    m_list->Scroll(x - m_list->GetClientSize().cx / 2, 0);
}

void CCompList::RequestSelectComponent(int index)
{
    if (on_select_component)
        on_select_component(index);
    else
        SetCurrentComponent(index);
}

void CCompList::RequestRefresh()
{
    if (on_refresh)
        on_refresh();
    else {
        // The rebuilt caption has no receiver here and is dropped.
        std::string caption;
        Fill(caption);
    }
}

// Returns true only if the point lies in a component cell of an editable row. Such a cell becomes
// current, and its editor is opened or closed as asked. Other clicks clear the current component,
// except on the label of a constraint row, which has a result of its own.
bool CCompList::SelectCellAt(int row, qx::CPoint point, bool open_editor)
{
    if (!m_list || row < 0)
        return false;
    if (row < m_editable_row_count) {
        const int previous = m_current_column;
        for (int c = 0; c < m_list->GetColumnCount(); ++c) {
            const qx::CRect r = CellRect(row, c);
            if (!r.PtInRect(point))
                continue;
            if (c == 0) {
                // The label of a constraint row stands for the current component: the editor opens
                // over the label with that component's text. The result is still false, and
                // OnLButtonDown() recognises this case by the open editor.
                if (m_current_column >= 1 && IsConstraintRow(row)) {
                    m_current_row = row;
                    NewEditor(r);
                    LoadEditorText();
                    return false;
                }
                break;
            }
            m_current_row = row;
            m_current_column = c;
            if (m_context)
                m_context->MarkCurrentComponent(c - 1);
            if (c != previous)
                RequestSelectComponent(-1);
            if (open_editor) {
                NewEditor(r);
                LoadEditorText();
            } else {
                DeleteEditor();
            }
            return true;
        }
    }
    // Reached by a click on another label, on a row that cannot be edited or beside the columns.
    m_current_column = -1;
    DeleteEditor();
    if (m_context)
        m_context->MarkCurrentComponent(-1);
    RequestSelectComponent(-1);
    return false;
}

void CCompList::OnLButtonDown(qx::CPoint point, bool ctrl, bool shift)
{
    if (Blocked())
        return;
    // Shift with the left button nudges by -0.01; OnRButtonDown() does the same with +0.01.
    if (shift) {
        NudgePositionAndRefit(point, -0.01);
        return;
    }
    const qx::ListHit hit = m_list->HitTest(point);
    if (hit.on_header)
        return;
    // The old editor has to go first: after SelectCellAt(), an open editor then means that this
    // click opened it, which the test for `label` depends on.
    DeleteEditor();
    const bool cell = hit.row >= 0 && SelectCellAt(hit.row, point, true);
    CVamasBlock* block = GetActiveBlock();
    const bool label = !cell && m_current_column >= 1 && m_editor_open;
    // Ctrl goes on to the constraints whatever the click did before.
    if (!cell && m_current_column < 1 && hit.row == CComponent::ROW_NAME) {
        ShowAllNameLabels(block);
        if (ctrl)
            SetComponentConstraints(hit.row);
        return;
    }
    if (!block || block->GetNumberOfComponents() == 0) {
        m_list->Invalidate();
        if (ctrl)
            SetComponentConstraints(hit.row);
        return;
    }
    LoadEditorText();
    // The choosers for line shape and Comp Index need an open editor, because their result is
    // written into it and not directly into the component.
    if ((label || ctrl) && m_current_row == CComponent::ROW_LINE_SHAPE && m_editor_open) {
        CLineshapeListDlg dlg;
        dlg.on_select_blocks = SelectLineShapeBlocks;
        if (dlg.DoModal() == qx::IDOK)
            SetEditorText(dlg.GetResultText());
    } else if ((label || ctrl) && m_current_row == CComponent::ROW_COMP_INDEX && m_editor_open) {
        CCompIndexSelectionDlg dlg;
        int preset = 0;
        // Editor text that does not start with a number preselects index 0.
        if (qx::Scan(GetEditor()->GetText().c_str(), "%d", &preset) != 1)
            preset = 0;
        dlg.SetSelectedIndex(preset);
        if (dlg.DoModal() == qx::IDOK)
            SetEditorText(qx::Format("%d", dlg.GetSelectedIndex()));
    }
    m_list->Invalidate();
    // Ctrl leads here from any row; a plain click does so only on the label of a constraint row.
    // SetComponentConstraints() itself decides whether the row has a dialog.
    if (ctrl || (label && IsConstraintRow(m_current_row)))
        SetComponentConstraints(hit.row);
}

void CCompList::OnRButtonDown(qx::CPoint point, bool shift)
{
    if (Blocked())
        return;
    if (shift) {
        NudgePositionAndRefit(point, 0.01);
        return;
    }
    const qx::ListHit hit = m_list->HitTest(point);
    CTileDisplay* tile = m_context ? m_context->GetActiveTileDisplay() : nullptr;
    // A tile implies a context, so m_context can be used below without another test.
    if (hit.on_header || !tile || (hit.row != CComponent::ROW_NAME && hit.row != CComponent::ROW_COMP_INDEX))
        return;
    if (hit.row == CComponent::ROW_NAME) {
        // Name: colour by Comp Index, combined and filled, or none of it.
        tile->ToggleCombinedComponents();
    } else {
        tile->ToggleColourWithCompIndex();
    }
    RequestSelectComponent(-1);
    m_context->InvalidateView(true);
}

void CCompList::ShowAllNameLabels(CVamasBlock* block)
{
    if (!quant_pages::AskYesNo("Display ALL Component Name Labels?"))
        return;
    // The labels are switched on in two places: in the block's components and in the active tile's
    // display, which then becomes the default.
    if (block)
        SetComponentNameLabels(*block, 1);
    if (CTileDisplay* tile = m_context ? m_context->GetActiveTileDisplay() : nullptr) {
        tile->SetComponentsDisplay(1);
        m_context->MakeActiveTileDisplayTheDefault();
    }
    if (m_context)
        m_context->InvalidateView(true);
}

void CCompList::OnColumnClick(int column)
{
    if (Blocked())
        return;
    CVamasBlock* block = GetActiveBlock();
    // The header of the label column acts on the whole model: it creates the first component in an
    // empty block and otherwise runs a fit.
    if (column == 0) {
        if (!block)
            return;
        if (block->GetNumberOfComponents() == 0) {
            CreateComponent(0);
            return;
        }
        int failing = -1;
        // The links between components are flattened before the fit starts.
        block->FlattenComponentLinks(failing);
        {
            // The inner scope ends the wait cursor as soon as the fit returns.
            qx::WaitCursor wait;
            FitComponents(*block, 1, nullptr, 0, 1);
        }
        Recompute(*block);
        Repaint();
        RequestSelectComponent(-1);
        return;
    }
    if (column > m_column_count)
        return;
    const bool changed = column != m_current_column;
    m_current_column = column;
    m_context->MarkCurrentComponent(column - 1);
    if (changed)
        RequestSelectComponent(-1);
    DeleteEditor();
    // The current row survives a change of column. If it can be edited, the editor is created at
    // the row label, loaded with the new component's text and then moved onto the cell.
    if (m_current_row >= 0 && m_current_row < m_editable_row_count) {
        NewEditor(CellRect(m_current_row, 0));
        LoadEditorText();
        MoveEditorOntoCell();
    }
    m_list->Invalidate();
}

// Offers one constraint text for the clicked row and applies it to many components, either in the
// active block or in all blocks of the active tile. Rows that are not link rows only store the
// peak model and repaint.
void CCompList::SetComponentConstraints(int row)
{
    CVamasBlock* block = GetActiveBlock();
    if (!block || Blocked())
        return;
    // Called before the dialog opens, so the stored model is the one from before any constraint
    // changes.
    block->StorePeakModel();
    const CComponent* current = block->GetComponent(m_current_column - 1);
    // -2 stands for no current component and is compared with the Comp Index values below.
    const int comp_index = current ? current->GetCompIndex() : -2;
    if (IsLinkRow(row)) {
        double w = 0.0;
        if (current) {
            // The suggested half-width comes from the current limits. For the area it is half the
            // distance to the nearer limit: area 100 within 80 to 150 gives 0.5 * 20, shown as
            // "#10". For FWHM and position it is half the whole range, so a position range of 285
            // to 287 gives "#1".
            if (row == CComponent::ROW_AREA_CONSTRAINT)
                w = 0.5 * std::min(std::fabs(current->GetArea() - current->m_area_min),
                                   std::fabs(current->m_area_max - current->GetArea()));
            else if (row == CComponent::ROW_FWHM_CONSTRAINT)
                w = 0.5 * std::fabs(current->m_fwhm_max - current->m_fwhm_min);
            else {
                w = 0.5 * std::fabs(current->m_position_max - current->m_position_min);
                // A position range of practically zero would suggest a width of zero, so 1 is
                // offered instead.
                if (w < 1e-200)
                    w = 1.0;
            }
        }
        CConstraintsDlg dlg;
        dlg.m_constraint = qx::Format("#%lg", w);
        dlg.m_scope = CConstraintsDlg::s_scope;
        dlg.m_match_comp_index = CConstraintsDlg::s_match_comp_index;
        if (dlg.DoModal() == qx::IDOK) {
            // Scope and matching are kept for the next dialog, but only after OK.
            CConstraintsDlg::s_scope = dlg.m_scope;
            CConstraintsDlg::s_match_comp_index = dlg.m_match_comp_index;
            // The result is the index of the component that the text links to, or -1 if it names
            // none.
            const int target = ConstraintTargetIndex(dlg.m_constraint);
            CBlockTransform transform;
            GetActiveTransform(transform);
            // The errors of a component are cleared only if it accepted the text. The active
            // tile's transform is used for every block.
            auto apply = [&](CComponent& c) {
                if (c.SetFieldText(row, dlg.m_constraint, 0, transform, true))
                    c.ClearErrors();
            };
            if (dlg.m_scope == 0) {
                const int n = block->GetNumberOfComponents();
                // The target must exist in this block, and a position text is applied only if it
                // names no component.
                if (target < n && (row != CComponent::ROW_POSITION_CONSTRAINT || target == -1)) {
                    // The target loses its own link of this kind, so the others do not link to a
                    // component that is itself linked. Position rows never get here with a target,
                    // so the choice between area and FWHM is complete.
                    if (target >= 0)
                        block->GetComponent(target)->SetLinkIndex(row == CComponent::ROW_AREA_CONSTRAINT
                                                                      ? CComponent::PARAM_AREA
                                                                      : CComponent::PARAM_FWHM,
                                                                  -1);
                    for (int i = 0; i < n; ++i) {
                        CComponent& c = *block->GetComponent(i);
                        // Skipping the target keeps it from being linked to itself.
                        if (i == target || (dlg.m_match_comp_index && c.GetCompIndex() != comp_index))
                            continue;
                        apply(c);
                    }
                }
            } else if (target == -1) {
                CVamasFile* file = m_context->GetCurrentFile();
                std::vector<int> blocks;
                if (file && m_context->GetActiveTileBlockIndices(blocks)) {
                    for (int index : blocks)
                        if (CVamasBlock* b = file->GetBlock(index))
                            for (int i = 0; i < b->GetNumberOfComponents(); ++i)
                                apply(*b->GetComponent(i));
                }
            }
            // Changed area or FWHM constraints have their links flattened and are then enforced on
            // the active block; position constraints skip this step.
            if (row != CComponent::ROW_POSITION_CONSTRAINT) {
                int failing = -1;
                block->FlattenComponentLinks(failing);
                ApplyComponentConstraints(*block, failing);
            }
            RequestSelectComponent(-1);
        }
    }
    Repaint();
}

// Paints one whole row: the label, then a cell for each component, and last the editor if it is
// open on this row. The text colour, background colour and background mode of the context are
// saved at the start and restored at the end, so an early return must not be added between them.
void CCompList::DrawItem(qx::CDrawContext& dc, const qx::ListDrawItem& item)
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
    const qx::BkMode old_mode = dc.SetBkMode(qx::BkMode::Transparent);

    const qx::CRect label = CellRect(row, 0);
    if (row == CComponent::ROW_NAME || IsConstraintRow(row)) {
        PaintCell(dc, label, highlight, window);
        dc.SetTextColor(highlight_text);
    } else {
        dc.FillSolidRect(label, window);
    }
    DrawRowLabel(dc, m_list->GetItemText(row, 0), label);

    CVamasBlock* block = GetActiveBlock();
    qx::COLORREF colours[16];
    qx::COLORREF background = window;
    int by_index = 0;
    // `colours` is filled only when this is true, so every use of it or of colour_of() must be
    // guarded by `tile`.
    const bool tile = block && m_context && m_context->GetComponentColours(colours, 16, background, by_index);
    // Colour rows: the component's Comp Index (tile by index) or its column
    // index, wrapped; constraint rows: the linked component's Comp Index or
    // the link index, either beyond 15 counting as 15.
    auto colour_of = [&](int component_index, bool link) {
        const CComponent* c = block ? block->GetComponent(component_index) : nullptr;
        int i = by_index && c ? c->GetCompIndex() : component_index;
        // Component 17 in a plain column wraps to colour 1 (17 % 16), while a link to component 17
        // takes colour 15.
        if ((by_index || link) && (i < 0 || i > 15))
            i = 15;
        return colours[i < 0 ? 15 : i % 16];
    };
    for (int c = 1; c < m_list->GetColumnCount(); ++c) {
        const qx::CRect r = CellRect(row, c);
        const bool current = c == m_current_column;
        const CComponent* component = block ? block->GetComponent(c - 1) : nullptr;
        qx::COLORREF text_colour = window_text;
        int link = -1;
        if (component)
            link = row == CComponent::ROW_AREA_CONSTRAINT       ? component->GetAreaLinkIndex()
                   : row == CComponent::ROW_FWHM_CONSTRAINT     ? component->GetFwhmLinkIndex()
                   : row == CComponent::ROW_POSITION_CONSTRAINT ? component->GetPositionLinkIndex()
                                                                : -1;
        if (row == CComponent::ROW_NAME || row == CComponent::ROW_COMP_INDEX) {
            if (tile) {
                PaintCell(dc, r, colour_of(c - 1, false), highlight);
                text_colour = background;
            } else if (current) {
                PaintCell(dc, r, highlight, window);
                text_colour = highlight_text;
            } else {
                PaintCell(dc, r, window, highlight);
            }
        } else if (IsLinkRow(row)) {
            if (!block)
                continue;
            // A linked cell takes the colour of the component it links to, even in the current
            // column, where the highlight would otherwise apply.
            if (link >= 0 && tile) {
                PaintCell(dc, r, colour_of(link, true), highlight);
                text_colour = background;
            } else if (current) {
                PaintCell(dc, r, highlight, window);
                text_colour = highlight_text;
            } else {
                PaintCell(dc, r, qx::RGB(255, 255, 170), highlight);
            }
        } else if (row >= kEditableRowCount) {
            PaintCell(dc, r, qx::RGB(255, 220, 220), tile ? colours[(c - 1) % 16] : highlight);
        } else if (current) {
            PaintCell(dc, r, highlight, window);
            text_colour = highlight_text;
        } else {
            PaintCell(dc, r, window, highlight);
        }
        // The open editor covers this cell, so its text is not drawn.
        if (m_editor_open && row == m_current_row && current)
            continue;
        std::string text = m_list->GetItemText(row, c);
        if (text.size() > 511)
            text.resize(511);
        // A leading carriage return is a mark, not text: "\r12.5" is drawn as 12.5 in red. The
        // mark is removed below before the blanks are trimmed.
        if (!text.empty() && text[0] == '\r') {
            text_colour = qx::RGB(255, 0, 0);
        }
        text = qx::TrimLeft(text.substr(text.empty() || text[0] != '\r' ? 0 : 1));
        // The current component's RSF, area, FWHM and position rows and their
        // constraints show the row's label first.
        const bool labelled = row == CComponent::ROW_RSF ||
                              (row >= CComponent::ROW_AREA && row <= CComponent::ROW_POSITION_CONSTRAINT);
        if (current && labelled && !text.empty())
            text = m_list->GetItemText(row, 0) + " = " + text;
        dc.SetTextColor(text_colour);
        DrawCellText(dc, text, r, 6, 12, true);
    }
    // The editor is placed again with each painting of its row, so it follows the cell when the
    // table moves.
    if (m_editor_open && row == m_current_row)
        MoveEditorOntoCell(&dc);
    dc.SetTextColor(old_text);
    dc.SetBkColor(old_bk);
    dc.SetBkMode(old_mode);
}
