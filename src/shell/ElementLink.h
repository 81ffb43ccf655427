// The element library's and its sheet's window services: the main frame's
// active spectrum view and its document (the block and transform the
// library indexes are built for), and the quantification sheet for regions
// and components made from a library line. Every call looks the view up
// again, so the link stays right as windows open, close and activate.
#pragma once

#include "elements/ElActiveView.h"
#include "pages/elements/ElementPagesTarget.h"

class CMainFrame;
class CQuorXPSDoc;
class CQuorXPSView;

class CElementLink : public IElementPagesTarget, public CElActiveView {
public:
    explicit CElementLink(CMainFrame& frame) : m_frame(frame) {}

    CVamasBlock* GetActiveBlock() override;
    CVamasFile* GetActiveFile() override;
    std::vector<int> GetActiveTileBlockIndices() override;
    void ZoomActiveTile(double low, double high) override;
    bool IsRegionsPageActive() override;
    bool IsComponentsPageActive() override;
    void CreateRegionFromLibraryLine(double energy) override;
    void CreateComponentFromLibraryLine(double energy, bool use_library_fwhm) override;
    void StepTileFormatIndex(bool forward) override;
    void DocumentModified(bool labels) override;
    void RepaintView() override;
    void UpdateQuantificationSheet() override;
    void UpdateAnnotationSheet() override;
    void RefreshPeakLabelsPage() override;
    bool GetRegionTableFont(qx::LogFont& font, qx::COLORREF& colour) override;
    bool GetActiveTileAbscissaRange(double& low, double& high) override;
    void CreateNamedRegion(const std::string& name, double start, double end) override;
    void AdjustPeakConstraints() override;
    void RescaleActiveTile() override;
    int GetCurrentComponent() override;
    std::vector<int> GetBrowserSelectedBlocks() override;
    void DisplayLinkedBlocks(const std::vector<int>& blocks, bool one_per_tile) override;
    std::unique_ptr<qx::IProgress> CreateBrowserProgress(int height) override;

    const CVamasBlock* GetActiveBlock() const override;
    const CVamasFile* GetActiveFile() const override;
    bool GetActiveTileTransform(CBlockTransform& transform) const override;

private:
    CQuorXPSView* View() const;
    CQuorXPSDoc* Document() const;

    CMainFrame& m_frame;
};
