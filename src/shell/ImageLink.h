// The image sheet's window services: the main frame's active spectrum view,
// its active tile and its document. Every call looks the view up again. It
// also opens the results of image operations as new documents.
#pragma once

#include "images/ImageFrame.h"
#include "images/ui/ImageContext.h"

class CMainFrame;
class CQuorXPSDoc;
class CQuorXPSView;

class CImageLink : public IImageContext, public images::IImageDocuments {
public:
    explicit CImageLink(CMainFrame& frame) : m_frame(frame) {}

    bool GetActiveTileDisplay(CTileDisplay& tile) override;
    bool SetActiveTileDisplay(const CTileDisplay& tile) override;
    CVamasBlock* GetActiveBlock() override;
    CVamasFile* GetCurrentFile() override;
    void RescaleAllTiles() override;
    void InvalidateView(bool erase) override;
    void UpdateProcessingSheet() override;
    void AddImageLutRanges(double page_minimum, double page_maximum) override;
    bool DefineImageZone(bool circular) override;
    bool PlaceImageLineScan(bool shift) override;
    bool CreateImageLineScan() override;

    bool GetImageSource(images::CImageSource& source) override;
    bool GetActiveTileBlockIndices(std::vector<int>& blocks) override;
    bool HasBrowser() override;
    std::vector<int> GetSelectedBlocks() override;
    std::vector<std::vector<int>> GetSelectedBlocksByColumn() override;
    void SetDocumentModified() override;
    void KeepShownValuesOnSave(const std::vector<int>& blocks) override;
    void UpdateAllViews() override;
    void ToggleBrowserBlockIndex() override;
    void CopySelectedBlocks() override;
    CVamasFile* FindFileWithSelection(std::string& path) override;
    CVamasBlock* FindFirstSelectedBlock() override;
    void CommitDocumentWithSelection() override;
    void RotateOrShiftImages(int mode) override;
    int LineScanFromZones() override;
    void RecordZoneMapFromActiveTile() override;
    void RefreshZoneMapBitmap() override;
    void ConvertBlocksToVariables() override;
    void CreateImagesFromSpectra(int mode, double angle) override;
    void ConvertVariablesToBlocks() override;
    bool LineScanFromDrawnBox() override;
    bool CalculateFieldOfView(double length, double& x, double& y) override;
    int StartPeakModelImages(int mode) override;
    void DisplayBlocksOnePerTile(const std::vector<int>& blocks) override;

    // A new document of the application titled `title`, marked modified (a
    // result lives only in memory until saved), which owns `file`; its path
    // becomes the application's current file path.
    bool OpenNewDocument(std::unique_ptr<CVamasFile> file, const std::string& title) override;

private:
    CQuorXPSView* View() const;

    CMainFrame& m_frame;
};
