// The dynamic SIMS sheet's window services: the main frame's active
// spectrum view, its document and the browser beside it. Every call looks
// the view up again, so the link stays right as windows open, close and
// activate.
#pragma once

#include "pages/sims/SimsContext.h"

class CBrowserView;
class CMainFrame;
class CQuorXPSDoc;
class CQuorXPSView;

class CSimsLink : public ISimsContext {
public:
    explicit CSimsLink(CMainFrame& frame) : m_frame(frame) {}

    CVamasFile* GetCurrentFile() override;
    bool GetActiveTileBlockIndices(std::vector<int>& blocks) override;
    bool GetRowBlocks(int block, std::vector<int>& row) override;
    bool GetSelectedBlocks(std::vector<int>& blocks) override;
    std::string GetDocumentTitle() override;
    bool OpenNewDocument(std::unique_ptr<CVamasFile> file, const std::string& name) override;
    void SetModified() override;
    void InvalidateView() override;
    void RefreshTiles() override;
    bool EditComment(std::string& text) override;
    void SelectMatchingBlocks(bool display) override;
    void UpdateDocumentViews() override;

private:
    CQuorXPSView* View() const;
    CQuorXPSDoc* Document() const;
    CBrowserView* Browser() const;

    CMainFrame& m_frame;
};
