// The left pane of a VAMAS window: the spectrum view, reaching its document
// through a document link, the browser beside it through the frame, and the
// main frame's option sheets. When the document's current file changes
// (opened, cycled, read again) the tiles are filled from the browser's
// selection again; the side files read and write its tile formats.
#pragma once

#include "shell/DocumentLink.h"
#include "shell/QuorXPSDoc.h"
#include "pages/display/DisplayPagesTarget.h"
#include "view/QuorXPSView.h"

class CBrowserPane;

class CSpectrumPane : public CQuorXPSView, public ITileFormatView, public IDisplayPagesTarget {
public:
    CSpectrumPane();
    ~CSpectrumPane() override;

    // The display pages act on this view (its frame became active).
    void BecomeDisplayTarget() { SetDisplayPagesTarget(this); }

    void OnInitialUpdate() override;
    void OnSize(int cx, int cy) override;
    void OnUpdate(qx::CView* sender, long hint) override;
    void OnActivateView(bool activate, qx::CView* activated, qx::CView* deactivated) override;

    // One tile per selected browser block, replacing the tiles.
    void DisplayOnePerTile();
    // Every selected browser block in the active tile.
    void OverlaySelection();

    // ITileFormatView: the side files of the document.
    void ReadTileFormatFile(const std::string& path, int ask, int rescale, int side_file) override;
    void WriteTileFormatFile(const std::string& path) override;

    // IDisplayPagesTarget (SpectrumPaneDisplay.cpp).
    CTileDisplay* GetActiveTile() override { return CQuorXPSView::GetActiveTile(); }
    std::vector<CTileDisplay*> GetPageTiles() override;
    int GetActiveTileBlockCount() const override;
    int GetScanMode() const override;
    int GetActiveTileImageLutColours(qx::COLORREF* colours, int count) const override;
    int GetActiveTileSpectraColours(qx::COLORREF* colours, int count, qx::COLORREF& background) const override
    {
        return CQuorXPSView::GetActiveTileSpectraColours(colours, count, background);
    }
    void TilesChanged() override;
    void ApplyDisplaySheet(CTileDisplayPropSh& sheet) override { OnApplyTileDisplay(sheet); }
    void SetActiveTileFonts(const qx::LogFont& font, qx::COLORREF colour) override
    {
        CQuorXPSView::SetActiveTileFonts(font, colour);
    }
    bool SetActiveTileComponentColours(const qx::COLORREF* colours, int count) override
    {
        return CQuorXPSView::SetActiveTileComponentColours(colours, count, 1) != 0;
    }
    void SetDefaultTileDisplay(const CTileDisplay& tile) override;
    void StoreTileFormatPresets() override { CQuorXPSView::StoreTileFormatPresets(); }
    void DisplayDefaultsRestored() override;
    void ApplyTileFormatPages(CTileFormatPropSh& sheet) override;
    void RefreshQuantificationSheet() override;

    // The display commands (SpectrumPaneDisplay.cpp).
    void EditTileDisplayParameters();
    void EditPageTileFormat();
    void EditPrintFootnote();
    void EditVerticalTextCompensation();

private:
    void Connect();
    void AddDisplayCommands();
    // The preset `index` becomes the page format; the tiles are laid out again.
    void UsePageFormat(int index);

    CDocumentLink m_link;
    const CVamasFile* m_shown_file = nullptr;
};
