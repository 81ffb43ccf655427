// A document: the data behind one or more views, with its path, title and
// modified flag. Closing the last window of a modified document asks
// "Save changes to <title>?" (Yes saves, No discards, Cancel keeps it open).
#pragma once

#include "platform/CommandTarget.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qx {

class CFrameWnd;
class CView;

class CDocument : public CCommandTarget {
public:
    CDocument();
    ~CDocument() override;

    // A number no other document of this process has had: it tells a
    // document from a later one made where a closed one was.
    std::uint64_t GetSerial() const { return m_serial; }

    const std::string& GetPathName() const { return m_path; }
    void SetPathName(std::string path);
    const std::string& GetTitle() const { return m_title; }
    // Sets the title; the frames that show the document take it as caption.
    void SetTitle(std::string title);

    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }

    const std::vector<CView*>& GetViews() const { return m_views; }
    void AddView(CView* view);
    void RemoveView(CView* view);
    void UpdateAllViews(CView* sender, long hint = 0);
    // The frames that show views of this document.
    std::vector<CFrameWnd*> GetFrames() const;
    // Each of those frames shows its caption anew.
    void UpdateFrameTitles();

    // ---- Overridables.
    virtual bool OnNewDocument() { return true; }
    virtual bool OnOpenDocument(const std::string& path) { return true; }
    // Writes the document; false when writing failed (it stays modified).
    virtual bool OnSaveDocument(const std::string& path) { return false; }
    virtual void OnCloseDocument() {}
    // The question before a modified document closes; true when it may close.
    virtual bool SaveModified();
    // Saves under its path, or asks for one when it has none.
    virtual bool DoFileSave();
    // True when `frame` may close (the last frame asks SaveModified).
    virtual bool CanCloseFrame(CFrameWnd* frame);

private:
    std::uint64_t m_serial;
    std::string m_path;
    std::string m_title;
    bool m_modified = false;
    std::vector<CView*> m_views;
};

}  // namespace qx
