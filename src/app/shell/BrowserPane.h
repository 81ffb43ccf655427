// The right pane of a VAMAS window: the block browser (its rows, cells and
// selection) shown on the platform's grid. The grid's selection is copied
// into the browser's cells, newly selected cells numbered in grid order, and
// the browser's selection and display marks are copied back. A double click
// shows the selection one block per tile in the spectrum view beside it.
#pragma once

#include "app/shell/DocumentLink.h"
#include "browser/BrowserView.h"
#include "platform/GridView.h"
#include "view/SelectionSource.h"

#include <vector>

class CVamasFile;

class CBrowserPane : public qx::CGridView, public ISelectionSource {
public:
    CBrowserPane();
    ~CBrowserPane() override;

    CBrowserView& Browser() { return m_browser; }
    const CBrowserView& Browser() const { return m_browser; }

    // Rebuilds the rows when the document's current file is not the one shown.
    void SyncWithDocument();

    void OnInitialUpdate() override;
    void OnUpdate(qx::CView* sender, long hint) override;
    void OnActivateView(bool activate, qx::CView* activated, qx::CView* deactivated) override;
    void OnSize(int cx, int cy) override;
    void OnKeyDown(int key, qx::Modifiers modifiers) override;
    void OnKeyUp(int key, qx::Modifiers modifiers) override;

    // ISelectionSource.
    std::vector<int> GetSelectedBlocks() const override;
    void MarkDisplayedBlocks(const std::vector<int>& blocks, const std::vector<qx::COLORREF>& colours, bool select,
                             bool deselect) override;
    void Repaint() override;

    // The grid's list row of each row-array entry's row; the entry of a list row.
    int EntryOfListRow(int row) const;
    // The grid text of a list row and grid column (0: the row label).
    std::string CellText(int row, int col) const;

private:
    void ResetGrid();
    void FitColumns(int width);
    void FillGrid();
    // The grid's selection becomes the cells' selection.
    void TakeGridSelection();
    // The cells' selection becomes the grid's.
    void ShowSelection();
    void OnHeaderClick(int col);
    // Asks the frame to show the selection one block per tile.
    void DisplaySelection();

    CDocumentLink m_link;
    CBrowserView m_browser;
    const CVamasFile* m_shown_file = nullptr;
    std::vector<int> m_entry_of_row;  // list row -> row-array entry
    bool m_syncing = false;
    int m_last_header = -2;
    int m_header_clicks = 0;
};
