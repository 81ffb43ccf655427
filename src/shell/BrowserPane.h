// The right pane of a VAMAS window: the block browser's grid view, reaching
// its document through a document link and the spectrum view beside it
// through the frame. Activating it makes its browser the calculator's. It
// runs the frame's export commands (Exports: BrowserPaneExports.cpp) and
// the block operations that need the frame (BrowserPaneBlockOps.cpp).
#pragma once

#include "shell/DocumentLink.h"
#include "browser/BrowserGridView.h"
#include "browser/BrowserSpectrumView.h"
#include "reports/export/ExportHost.h"

class CQuorXPSView;
class CVamasFile;

// The link is a base so that it exists before the grid view is built on it.
struct CBrowserPaneLink {
    CDocumentLink m_link;
};

class CBrowserPane : private CBrowserPaneLink,
                     public CBrowserGridView,
                     private IBrowserSpectrumView,
                     public IExportHost {
public:
    // The export commands the pane runs for its frame.
    // The commands it passes to the spectrum view beside it.
    static const std::vector<int>& SpectrumViewCommands();

    CBrowserPane();
    ~CBrowserPane() override;

    CBrowserView& Browser() { return GetBrowser(); }

    // Rebuilds the rows when the document's current file is not the one
    // shown, leaving the spectrum view's tiles alone.
    void SyncWithDocument();

    void OnInitialUpdate() override;
    void OnUpdate(qx::CView* sender, long hint) override;
    void OnActivateView(bool activate, qx::CView* activated, qx::CView* deactivated) override;

    // ISelectionSource: the orders and actions the spectrum view asks for.
    std::vector<int> GetSelectedBlocksInSelectionOrder() const override;
    std::vector<int> GetSelectedBlocksByRow() const override;
    std::vector<int> GetSelectedBlocksByColumn() const override;
    // The selected blocks in browser row order, without row ends.
    std::vector<int> GetSelectedBlocksInRowOrder() const;
    void SelectOnly(const std::vector<int>& blocks) override;
    void ToggleBlockSelection(int block) override;
    [[nodiscard]] bool ExportDisplayedTilesTab(const std::string& path, bool binary16, const std::vector<int>& blocks) override;

    // IExportHost.
    CVamasFile* GetExportFile() override { return m_link.GetVamasFile(); }
    std::vector<int> GetSelectedBlocks() const override { return CBrowserGridView::GetSelectedBlocks(); }
    bool HasSpectrumView() const override { return SpectrumView() != nullptr; }
    bool GetActiveTileTransform(CBlockTransform& transform) const override;
    int GetActiveBlockIndex() const override;
    CSpectrumClipboardText::TileOptions GetActiveTileOptions() const override;

private:
    void AddExportCommands();
    // The selected blocks, in row order, as R text.
    void SaveRFormat();
    void AddBlockOperationCommands();
    void AddSpectrumViewCommands();
    // Regions from the species and transition labels of the selected blocks.
    void AddRegionsFromLabels();
    // The mass spectra of the selected time-bin spectra, as a new document.
    void MassSpectraFromSelection();
    class CMainFrame* MainFrame() const;
    // The spectrum view of the frame, or null.
    CQuorXPSView* SpectrumView() const;

    // IBrowserSpectrumView over the frame's spectrum view.
    void SaveTileList(int slot) override;
    void RestoreTileList(int slot) override;
    void DisplayOnePerTile(const std::vector<int>& blocks, bool replace) override;
    void DisplayTilesByRow(const std::vector<int>& blocks) override;
    void DisplayManyPerTile(const std::vector<int>& blocks, bool replace) override;
    void RefreshAllTiles() override;
    void RefreshTileHeaders() override;
    void RescaleActiveTile() override;
    std::vector<int> GetActiveTileBlocks() override;

    const CVamasFile* m_shown_file = nullptr;
    bool m_shown = false;
};
