/*
 * Serves the quantification sheet from the active spectrum view and its document. Most methods
 * look the view up, forward one call and turn its integer result into a bool, giving false, null,
 * zero or no action when there is no view. OpenNewDocument stands apart: it creates a document
 * through the application shell and hands a file over to it. RunWorker also differs, since it
 * falls back to the base class when no view is active.
 */
#include "shell/QuantLink.h"

#include "app/ApplicationShell.h"
#include "shell/MainFrame.h"
#include "shell/QuorXPSDoc.h"
#include "view/QuorXPSView.h"
#include "vamas/VamasFile.h"

// Null when no spectrum view is active or the active one is of another class. The methods below
// rely on this as their only test.
CQuorXPSView* CQuantLink::View() const
{
    return dynamic_cast<CQuorXPSView*>(m_frame.GetActiveSpectrumView());
}

CQuorXPSDoc* CQuantLink::Document() const
{
    return m_frame.GetActiveVamasDocument();
}

// The pointer belongs to the file's side, not to the caller, and is null without a view.
CVamasBlock* CQuantLink::GetActiveBlock()
{
    CVamasBlock* block = nullptr;
    if (const CQuorXPSView* view = View())
        view->GetActiveBlock(block);
    return block;
}

bool CQuantLink::GetActiveTransform(CBlockTransform& transform)
{
    const CQuorXPSView* view = View();
    // True needs both a view and a nonzero result from it, so the transform should be read only on
    // true.
    return view && view->GetActiveTileTransform(transform) != 0;
}

bool CQuantLink::GetActiveTileAbscissaRange(double& minimum, double& maximum)
{
    const CQuorXPSView* view = View();
    return view && view->GetActiveTileAbscissaRange(minimum, maximum) != 0;
}

bool CQuantLink::GetActiveTileOrdinateRange(double& minimum, double& maximum)
{
    const CQuorXPSView* view = View();
    return view && view->GetActiveTileRange(minimum, maximum) != 0;
}

bool CQuantLink::GetActiveTileBlockIndices(std::vector<int>& blocks)
{
    const CQuorXPSView* view = View();
    return view && view->GetActiveTileBlockIndices(blocks);
}

bool CQuantLink::GetComponentColours(qx::COLORREF* colours, int count, qx::COLORREF& background, int& by_index)
{
    const CQuorXPSView* view = View();
    return view && view->GetActiveTileComponentColours(colours, count, background, by_index) != 0;
}

// The view's call also returns a background colour, which this interface has no use for, so it
// goes into a local and is dropped.
bool CQuantLink::GetRegionLimitColours(qx::COLORREF* colours, int count)
{
    const CQuorXPSView* view = View();
    qx::COLORREF background = 0;
    return view && view->GetActiveTileRegionLimitColours(colours, count, background) != 0;
}

void CQuantLink::MarkCurrentComponent(int index)
{
    if (CQuorXPSView* view = View())
        view->ToggleComponentHighlight(index);
}

void CQuantLink::SetActiveTileLastRegionMarker(int flag)
{
    if (CQuorXPSView* view = View())
        view->SetActiveTileLastRegionMarker(flag);
}

void CQuantLink::SetActiveTileAvWidthMarkers(int flag)
{
    if (CQuorXPSView* view = View())
        view->SetActiveTileAvWidthMarkers(flag);
}

CTileDisplay* CQuantLink::GetActiveTileDisplay()
{
    CQuorXPSView* view = View();
    return view ? view->GetActiveTile() : nullptr;
}

void CQuantLink::NotifyLimitsChanged()
{
    m_frame.UpdateDynamicSIMSSheet();
}

// Takes the active tile as the model for the static default of the view class. Without an active
// tile the default stays as it is.
void CQuantLink::MakeActiveTileDisplayTheDefault()
{
    if (const CTileDisplay* tile = GetActiveTileDisplay())
        CQuorXPSView::SetDefaultTileDisplay(*tile, true);
}

// Setting the range does not count on the view to redraw, so a repaint is requested straight after
// it.
void CQuantLink::SetActiveTileRange(double x1, double x2)
{
    if (CQuorXPSView* view = View()) {
        view->SetActiveTileAbscissaRange(x1, x2);
        view->Invalidate();
    }
}

CVamasFile* CQuantLink::GetCurrentFile()
{
    const CQuorXPSDoc* doc = Document();
    return doc ? doc->GetVamasFile() : nullptr;
}

bool CQuantLink::GetLeadBlockIndices(std::vector<int>& blocks)
{
    const CQuorXPSView* view = View();
    return view && view->GetLeadBlockIndices(blocks);
}

// Zero is returned when there is no view to start the thread on.
int CQuantLink::StartPasteAndFit(int mode)
{
    CQuorXPSView* view = View();
    return view ? view->StartPasteAndFitThread(mode) : 0;
}

void CQuantLink::InvalidateView(bool erase)
{
    if (CQuorXPSView* view = View())
        view->Invalidate(erase);
}

void CQuantLink::InvalidateActiveBlockTiles()
{
    if (CQuorXPSView* view = View())
        view->InvalidateActiveBlockTiles();
}

void CQuantLink::SetModified()
{
    if (CQuorXPSDoc* doc = Document())
        doc->SetModifiedFlag(true);
}

bool CQuantLink::IsWorkerRunning() const
{
    const CQuorXPSView* view = View();
    return view && view->IsWorkerRunning();
}

// The step must be able to run through either route: the view's worker when a view is active,
// otherwise the base class's own RunWorker. The caller gets the chosen route's result unchanged.
int CQuantLink::RunWorker(int items, const std::function<void(int item)>& step)
{
    if (CQuorXPSView* view = View())
        return view->RunWorker(items, step);
    return IQuantContext::RunWorker(items, step);
}

std::string CQuantLink::GetDocumentTitle()
{
    const CQuorXPSDoc* doc = Document();
    return doc ? doc->GetTitle() : std::string();
}

bool CQuantLink::OpenNewDocument(std::unique_ptr<CVamasFile> file, const std::string& name)
{
    IApplicationShell* shell = GetAppShell();
    // The file is tested before the shell is asked for a document, so a null file never leaves an
    // empty new window behind.
    CQuorXPSDoc* doc = (file && shell) ? CQuorXPSDoc::From(shell->NewVamasDocument()) : nullptr;
    if (!doc)
        return false;
    if (!name.empty())
        doc->SetTitle(name);
    // The path is taken from the document's title, so the title has to be set first. With an empty
    // name the title the new document already had is used instead.
    file->SetPath(doc->GetTitle());
    doc->SetModifiedFlag(true);
    // The document owns the file from here on, which is why the unique_ptr releases it. The file
    // pointer must not be used after this line.
    doc->SetMainVamasFile(file.release());
    // Comes after the file is in place, so the views find it when they update.
    doc->UpdateAllViews(nullptr);
    return true;
}

// The selection is asked for only while the element table page is active. In every other case the
// result is -1.
int CQuantLink::TakeElementTableSelection()
{
    return m_frame.IsElementTablePageActive() ? m_frame.GetElementTableSelection(false) : -1;
}
