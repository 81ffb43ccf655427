// The processing sheet's window services: the main frame's active spectrum
// view, its document, the browser beside it and the quantification sheet.
// Every call looks the windows up again, so the link stays right as windows
// open, close and activate.
#pragma once

#include "pages/processing/ProcessingContext.h"

class CBrowserView;
class CMainFrame;
class CQuorXPSDoc;
class CQuorXPSView;

class CProcessingLink : public IProcessingContext {
public:
    explicit CProcessingLink(CMainFrame& frame) : m_frame(frame) {}

    CVamasBlock* GetActiveBlock() override;
    CVamasFile* GetCurrentFile() override;
    bool GetActiveTransform(CBlockTransform& transform) override;
    bool GetActiveTileBlockIndices(std::vector<int>& blocks) override;
    bool GetAllTileBlockIndices(std::vector<std::vector<int>>& tiles) override;
    bool GetBrowserSelection(std::vector<int>& blocks) override;
    bool GetRowBlocks(int block, std::vector<int>& blocks) override;
    void SaveTileList() override;
    void RescaleActiveTile() override;
    void RescaleAllTiles() override;
    void RefreshAllTiles() override;
    void RefreshActiveTile() override;
    void InvalidateView(bool erase) override;
    void SetModified() override;
    bool IsWorkerRunning() const override;
    void RefreshQuantificationSheet() override;
    void RefreshOtherSheets() override;
    bool GetSelectedQuantComponent(std::string& name, std::string& position, int& index) override;
    bool GetSelectedQuantRegion(std::string& name, std::string& position) override;
    void ClearElementLibraryLines() override;
    bool GetLibraryEnergy(const std::string& name, double& energy) override;
    std::string GetDocumentTitle() override;
    bool OpenNewDocument(std::unique_ptr<CVamasFile> file, const std::string& name) override;
    void SetCurrentFilePath(const std::string& path) override;
    double GetDefaultReferenceEnergy() override;
    const CVamasBlock* GetReferenceBlock() override;
    bool PrepareSnapshot() override;
    void BlockOrderChanged() override;

private:
    CQuorXPSView* View() const;
    CQuorXPSDoc* Document() const;
    CBrowserView* Browser() const;

    CMainFrame& m_frame;
};
