// The block browser in its window: a grid view whose rows are the browser's
// rows (painted by CBrowserView::DrawItem, texts asked for only when shown),
// whose clicks and keys go to the browser's own cell selection, and whose
// command map holds the browser's commands with their update handlers. It
// is also the selection source of the spectrum view beside it.
// Definitions: BrowserGridView.cpp (grid, input, selection source),
// BrowserGridViewCommands.cpp (command map).
#pragma once

#include "browser/BrowserView.h"
#include "platform/GridRowHandler.h"
#include "platform/GridView.h"
#include "view/SelectionSource.h"

#include <functional>
#include <memory>

class IBrowserSpectrumView;

class CBrowserGridView : public qx::CGridView, public qx::IGridRowHandler, public ISelectionSource {
public:
    explicit CBrowserGridView(IBrowserDocument* document = nullptr);
    ~CBrowserGridView() override;

    CBrowserView& GetBrowser() { return m_browser; }
    const CBrowserView& GetBrowser() const { return m_browser; }
    void SetSpectrumView(IBrowserSpectrumView* spectrum) { m_spectrum = spectrum; }
    // Rebuilds the browser from the document's file and shows it.
    void OnUpdate(qx::CView* sender, long hint) override;
    // The same rebuild, also when a derived view filters document updates.
    void RebuildView();
    // After the spectrum view has shown the first row of a file the command
    // server opened: nothing stays selected in it.
    void ClearSelectionAfterServerOpen();
    void OnKeyDown(int key, qx::Modifiers modifiers) override;
    void OnKeyUp(int key, qx::Modifiers modifiers) override;
    // Runs `change`, rebuilds, and selects the blocks selected before again
    // (new numbers in row order), keeping the spectrum view's tiles.
    void RebuildKeepingSelection(const std::function<void()>& change);

    // IGridRowHandler.
    void DrawGridRow(qx::CDrawContext& dc, int row, const qx::CRect& row_rect, const std::vector<int>& widths) override;
    void GridLeftClick(int row, int col, qx::Modifiers modifiers) override;
    void GridLeftDoubleClick(int row, int col) override;
    // Appends copies of the selected blocks (copies them into a new file
    // when the document has none).
    void GridRightClick(int row, int col, qx::Modifiers modifiers) override;
    void DrawGridBackground(qx::CDrawContext& dc, const qx::CRect& client) override;

    // ISelectionSource.
    std::vector<int> GetSelectedBlocks() const override;
    bool MarkDisplayedBlocks(const std::vector<int>& blocks, const std::vector<qx::COLORREF>& colours, bool select,
                             bool deselect) override;
    void Repaint() override;
    bool IsControlKeyDown() const override { return m_browser.IsControlKeyDown(); }

private:
    void FillGrid();
    void AddBrowserCommands();
    bool HasFile() const { return m_browser.GetVamasFile() != nullptr; }
    bool HasSelection() const;
    // The selected blocks in row order for an edit command; empty (after
    // "No Block Selected in Browser" when nothing is selected) when there
    // is nothing to edit.
    std::vector<int> SelectedForEditing() const;
    // Tells the document and rebuilds after blocks were edited.
    void BlocksEdited();
    void EditSpeciesTransition();
    void EditExpVariableByRow();
    void SearchBlockComments();
    // BrowserGridViewEditCommands.cpp.
    void AddEditCommands();
    void AdjustExperimentalVariable();
    void ChangeSourceFields();
    void EditSampleId();
    // Returns false when the command stops before its selection is restored.
    bool ApplySampleIdDialog(int code, const class CEditSampleIdDlg& dlg, const std::vector<int>& blocks);

    CBrowserView m_browser;
    IBrowserSpectrumView* m_spectrum = nullptr;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);  // for tasks posted by the view
};
