// The annotation sheet's window services: the main frame's active spectrum
// view and its document, looked up again at every call; and the active
// browser's selection for the quantification tables.
#pragma once

#include "annotations/AnnotationQuantSource.h"
#include "quant_report/QuantSelection.h"
#include "pages/annotations/AnnotationContext.h"

class CMainFrame;
class CQuorXPSView;

class CAnnotationLink : public IAnnotationContext, public IAnnotationQuantSource {
public:
    explicit CAnnotationLink(CMainFrame& frame) : m_frame(frame) {}
    ~CAnnotationLink() override;

    CVamasBlock* GetActiveBlock() override;
    bool HasView() override { return View() != nullptr; }
    bool GetActiveTransform(CBlockTransform& transform) override;
    int GetColourByIndex() override;
    void InvalidateView() override;
    void SetModified() override;
    void RefreshAllTiles() override;
    CVamasFile* GetActiveFile() override;
    int AddBlockLabels(int active_only, const qx::LogFont& font, int formula_kind) override;
    int CollectComponentLabels(std::vector<std::string>& commands, std::vector<std::string>& texts) override;
    bool GetBrowserSelection(QuantSelection& selection) override;
    bool GetBrowserActiveBlock(const CVamasBlock*& block) override;

private:
    CQuorXPSView* View() const;

    CMainFrame& m_frame;
};
