// The document as the spectrum view and the browser see it: answers each
// request from the VAMAS document the hosting view is attached to, so the
// link holds no state of its own and stays right if the view is moved.
#pragma once

#include "browser/BrowserDocument.h"
#include "view/ViewDocument.h"

#include <functional>

class CQuorXPSDoc;

namespace qx {
class CView;
}

class CDocumentLink : public IViewDocument, public IBrowserDocument {
public:
    explicit CDocumentLink(const qx::CView& view) : m_view(&view) {}
    // A link attached later, once the hosting view exists.
    CDocumentLink() = default;
    void Attach(const qx::CView& view) { m_view = &view; }

    CQuorXPSDoc* Document() const;

    CVamasFile* GetVamasFile() override;
    std::string GetErrorText() const override;
    std::string GetPathName() const override;
    bool IsModified() const override;
    void SetModified(bool modified) override;
    void UpdateAllViews() override;
    bool HasSecondVamasFile() const override;
    int GetFileIndex() const override;
    void CycleFileIndex() override;

    // IBrowserDocument: the browser changed the file.
    void SetModified() override { SetModified(true); }
    void BlocksChanged() override;
    std::string GetDocumentTitle() const override;
    bool TakeMainVamasFile(std::unique_ptr<CVamasFile>& file) override;
    // Called by BlocksChanged before the views are updated.
    std::function<void()> on_blocks_changed;

private:
    const qx::CView* m_view = nullptr;
};
