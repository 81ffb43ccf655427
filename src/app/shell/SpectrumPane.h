// The left pane of a VAMAS window: the spectrum view, reaching its document
// through a document link, the browser beside it through the frame, and the
// main frame's option sheets. When the document's current file changes
// (opened, cycled, read again) the tiles are filled from the browser's
// selection again; the side files read and write its tile formats.
#pragma once

#include "app/shell/DocumentLink.h"
#include "app/shell/QuorXPSDoc.h"
#include "view/QuorXPSView.h"

class CSpectrumPane : public CQuorXPSView, public ITileFormatView {
public:
    CSpectrumPane();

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

private:
    void Connect();

    CDocumentLink m_link;
    const CVamasFile* m_shown_file = nullptr;
};
