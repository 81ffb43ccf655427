// The quantification sheet's window services: the main frame's active
// spectrum view and its document. Every call looks the view up again, so
// the link stays right as windows open, close and activate.
#pragma once

#include "pages/quant/QuantContext.h"

class CMainFrame;
class CQuorXPSDoc;
class CQuorXPSView;

// Implements the quantification pages' context without owning a view, a document or a file, so
// objects of it are cheap to make for a single call.
class CQuantLink : public IQuantContext {
public:
    // Stores a reference, so the frame must outlive the link.
    explicit CQuantLink(CMainFrame& frame) : m_frame(frame) {}
    void MarkCurrentComponent(int index) override;

    CVamasBlock* GetActiveBlock() override;
    // The bool results of these queries are false when no view is active, and the output arguments
    // may then be unset.
    bool GetActiveTransform(CBlockTransform& transform) override;
    bool GetActiveTileAbscissaRange(double& minimum, double& maximum) override;
    bool GetActiveTileOrdinateRange(double& minimum, double& maximum) override;
    bool GetActiveTileBlockIndices(std::vector<int>& blocks) override;
    bool GetComponentColours(qx::COLORREF* colours, int count, qx::COLORREF& background, int& by_index) override;
    bool GetRegionLimitColours(qx::COLORREF* colours, int count) override;
    void SetActiveTileLastRegionMarker(int flag) override;
    void SetActiveTileAvWidthMarkers(int flag) override;
    void SetActiveTileRange(double x1, double x2) override;
    CVamasFile* GetCurrentFile() override;
    bool GetLeadBlockIndices(std::vector<int>& blocks) override;
    // Returns 0 when there is no active view.
    int StartPasteAndFit(int mode) override;
    void InvalidateView(bool erase) override;
    void InvalidateActiveBlockTiles() override;
    void SetModified() override;
    bool IsWorkerRunning() const override;
    // Works without a view too, through the base class.
    int RunWorker(int items, const std::function<void(int item)>& step) override;
    std::string GetDocumentTitle() override;
    // Takes ownership of the file. If no document can be made, the result is false and the file is
    // destroyed with the argument.
    bool OpenNewDocument(std::unique_ptr<CVamasFile> file, const std::string& name) override;
    // Returns -1 when the element table page is not active.
    int TakeElementTableSelection() override;
    CTileDisplay* GetActiveTileDisplay() override;
    void NotifyLimitsChanged() override;
    void MakeActiveTileDisplayTheDefault() override;

private:
    // Both lookups can return null, so each use needs a test.
    CQuorXPSView* View() const;
    CQuorXPSDoc* Document() const;

    CMainFrame& m_frame;
};
