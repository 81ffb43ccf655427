// The annotation sheet's window services: the main frame's active spectrum
// view and its document, looked up again at every call.
#pragma once

#include "pages/annotations/AnnotationContext.h"

class CMainFrame;
class CQuorXPSView;

class CAnnotationLink : public IAnnotationContext {
public:
    explicit CAnnotationLink(CMainFrame& frame) : m_frame(frame) {}

    CVamasBlock* GetActiveBlock() override;
    bool HasView() override { return View() != nullptr; }
    bool GetActiveTransform(CBlockTransform& transform) override;
    int GetColourByIndex() override;
    void InvalidateView() override;
    void SetModified() override;
    void RefreshAllTiles() override;

private:
    CQuorXPSView* View() const;

    CMainFrame& m_frame;
};
