/*
 * Passes each request of the view and the browser on to the document found through the attached
 * view. Without a view, or with a document of another type, queries give null, empty text, false
 * or 0 and commands do nothing.
 */
#include "shell/DocumentLink.h"

#include "shell/QuorXPSDoc.h"
#include "platform/View.h"
#include "vamas/VamasFile.h"

// The cast yields null for a document of another class, so callers need just one null test.
CQuorXPSDoc* CDocumentLink::Document() const
{
    return m_view ? dynamic_cast<CQuorXPSDoc*>(m_view->GetDocument()) : nullptr;
}

CVamasFile* CDocumentLink::GetVamasFile()
{
    const CQuorXPSDoc* doc = Document();
    return doc ? doc->GetVamasFile() : nullptr;
}

std::string CDocumentLink::GetErrorText() const
{
    const CQuorXPSDoc* doc = Document();
    return doc ? doc->GetErrorText() : std::string();
}

std::string CDocumentLink::GetPathName() const
{
    const CQuorXPSDoc* doc = Document();
    return doc ? doc->GetPathName() : std::string();
}

bool CDocumentLink::IsModified() const
{
    const CQuorXPSDoc* doc = Document();
    return doc && doc->IsModified();
}

void CDocumentLink::SetModified(bool modified)
{
    if (CQuorXPSDoc* doc = Document())
        doc->SetModifiedFlag(modified);
}

void CDocumentLink::UpdateAllViews()
{
    if (CQuorXPSDoc* doc = Document())
        doc->UpdateAllViews(nullptr);
}

// The order matters: the document is marked and the callback has run before the views are updated,
// so they redraw with whatever the callback changed.
void CDocumentLink::BlocksChanged()
{
    SetModified(true);
    if (on_blocks_changed)
        on_blocks_changed();
    UpdateAllViews();
}

bool CDocumentLink::HasSecondVamasFile() const
{
    const CQuorXPSDoc* doc = Document();
    return doc && doc->GetSecondVamasFile() != nullptr;
}

int CDocumentLink::GetFileIndex() const
{
    const CQuorXPSDoc* doc = Document();
    return doc ? doc->GetFileIndex() : 0;
}

void CDocumentLink::CycleFileIndex()
{
    if (CQuorXPSDoc* doc = Document())
        doc->CycleFileIndex();
}

std::string CDocumentLink::GetDocumentTitle() const
{
    const CQuorXPSDoc* doc = Document();
    return doc ? doc->GetTitle() : std::string();
}

// On false the caller still owns the file. On true its pointer has been released to the document
// and is null.
bool CDocumentLink::TakeMainVamasFile(std::unique_ptr<CVamasFile>& file)
{
    CQuorXPSDoc* doc = Document();
    if (!doc || !file)
        return false;
    doc->SetMainVamasFile(file.release());
    return true;
}
