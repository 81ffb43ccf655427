/*
 * Answers the annotation sheet's requests by finding the main frame's active view, document or
 * browser and forwarding to it. Most calls start from View() or GetActiveFile() and fall back to
 * null, zero or no action when nothing suitable is active. The browser calls start from the active
 * browser instead, so the selection and block they report belong to that browser's frame.
 */
#include "shell/AnnotationLink.h"

#include "annotations/Annotate.h"
#include "shell/BrowserPane.h"
#include "reports/BrowserQuantSelection.h"

#include "shell/MainFrame.h"
#include "shell/QuorXPSDoc.h"
#include "fit/Component.h"
#include "platform/FrameWnd.h"
#include "platform/StringUtil.h"
#include "tiles/TileDisplay.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "view/QuorXPSView.h"

#include <algorithm>

CQuorXPSView* CAnnotationLink::View() const
{
    return dynamic_cast<CQuorXPSView*>(m_frame.GetActiveSpectrumView());
}

CVamasBlock* CAnnotationLink::GetActiveBlock()
{
    CVamasBlock* block = nullptr;
    if (const CQuorXPSView* view = View())
        view->GetActiveBlock(block);
    return block;
}

bool CAnnotationLink::GetActiveTransform(CBlockTransform& transform)
{
    const CQuorXPSView* view = View();
    return view && view->GetActiveTileTransform(transform) != 0;
}

int CAnnotationLink::GetColourByIndex()
{
    const CQuorXPSView* view = View();
    // The colours and background are fetched only because the view returns them together with the
    // flag that is wanted.
    qx::COLORREF colours[16] = {};
    qx::COLORREF background = 0;
    int by_index = 0;
    if (!view || !view->GetActiveTileComponentColours(colours, 16, background, by_index))
        return 0;
    return by_index;
}

void CAnnotationLink::InvalidateView()
{
    if (CQuorXPSView* view = View())
        view->Invalidate();
    // The history page squares the spectrum pane while it is the active page.
    if (qx::CFrameWnd* frame = m_frame.GetActiveFrame())
        frame->RecalcLayout();
}

void CAnnotationLink::SetModified()
{
    if (CQuorXPSDoc* doc = m_frame.GetActiveVamasDocument())
        doc->SetModifiedFlag(true);
}

void CAnnotationLink::RefreshAllTiles()
{
    if (CQuorXPSView* view = View())
        view->RefreshAllTiles();
}

// CAnnotate holds the table source for the whole class, so it is reset here to keep it from
// pointing at a destroyed link.
CAnnotationLink::~CAnnotationLink()
{
    CAnnotate::SetQuantTableSource(nullptr);
}

bool CAnnotationLink::GetBrowserSelection(QuantSelection& selection)
{
    auto* pane = dynamic_cast<CBrowserPane*>(m_frame.GetActiveBrowserView());
    if (pane == nullptr)
        return false;
    // `selection` is overwritten even when the result is false, which happens if it names no file.
    selection = MakeQuantSelection(pane->Browser());
    return selection.file != nullptr;
}

bool CAnnotationLink::GetBrowserActiveBlock(const CVamasBlock*& block)
{
    const auto* view = dynamic_cast<CQuorXPSView*>(m_frame.GetSpectrumViewOf(m_frame.GetActiveBrowserView()));
    if (view == nullptr)
        return false;
    // A separate non-const pointer is needed because a reference to a const block pointer cannot
    // be passed to the view. True means that a view was found; `block` can still be null.
    CVamasBlock* active = nullptr;
    view->GetActiveBlock(active);
    block = active;
    return true;
}

CVamasFile* CAnnotationLink::GetActiveFile()
{
    CQuorXPSDoc* doc = m_frame.GetActiveVamasDocument();
    return doc != nullptr ? doc->GetVamasFile() : nullptr;
}

int CAnnotationLink::AddBlockLabels(int active_only, const qx::LogFont& font, int /*formula_kind*/)
{
    CQuorXPSView* view = View();
    CTileDisplay* tile = view ? view->GetActiveTile() : nullptr;
    CVamasFile* file = GetActiveFile();
    return tile && file ? tile->InsertTextAnnotations(file, active_only, font) : 0;
}

int CAnnotationLink::CollectComponentLabels(std::vector<std::string>& commands, std::vector<std::string>& texts)
{
    // Cleared before the checks, so a result of 0 for a missing tile or file comes with empty
    // lists.
    commands.clear();
    texts.clear();
    CQuorXPSView* view = View();
    const CTileDisplay* tile = view ? view->GetActiveTile() : nullptr;
    CVamasFile* file = GetActiveFile();
    if (!tile || !file)
        return 0;
    return tile->BuildPeakLabelAnnotations(file, commands, texts);
}
