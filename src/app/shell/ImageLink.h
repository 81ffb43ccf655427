// The image sheet's window services: the main frame's active spectrum view,
// its active tile and its document. Every call looks the view up again.
#pragma once

#include "images/ui/ImageContext.h"

class CMainFrame;
class CQuorXPSDoc;
class CQuorXPSView;

class CImageLink : public IImageContext {
public:
    explicit CImageLink(CMainFrame& frame) : m_frame(frame) {}

    bool GetActiveTileDisplay(CTileDisplay& tile) override;
    bool SetActiveTileDisplay(const CTileDisplay& tile) override;
    CVamasBlock* GetActiveBlock() override;
    CVamasFile* GetCurrentFile() override;
    void RescaleAllTiles() override;
    void InvalidateView(bool erase) override;
    void UpdateProcessingSheet() override;

private:
    CQuorXPSView* View() const;

    CMainFrame& m_frame;
};
