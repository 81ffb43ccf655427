/*
 * Gives the image sheet access to the active spectrum view without keeping a pointer to it, so a
 * view closed between two calls is not used again. When there is no view or tile, the calls do
 * nothing or return false or null. Tile settings travel as copies: the sheet reads one, changes it
 * and hands it back. A new image file gets a document of its own from the application shell.
 */
#include "app/shell/ImageLink.h"

#include "app/ApplicationShell.h"
#include "app/QuorXPSApp.h"
#include "app/shell/MainFrame.h"
#include "app/shell/QuorXPSDoc.h"
#include "tiles/TileDisplay.h"
#include "vamas/VamasFile.h"
#include "view/QuorXPSView.h"

CQuorXPSView* CImageLink::View() const
{
    return dynamic_cast<CQuorXPSView*>(m_frame.GetActiveSpectrumView());
}

bool CImageLink::GetActiveTileDisplay(CTileDisplay& tile)
{
    const CQuorXPSView* view = View();
    const CTileDisplay* active = view ? view->GetActiveTile() : nullptr;
    if (!active)
        return false;
    tile = *active;
    return true;
}

bool CImageLink::SetActiveTileDisplay(const CTileDisplay& tile)
{
    CQuorXPSView* view = View();
    CTileDisplay* active = view ? view->GetActiveTile() : nullptr;
    if (!active)
        return false;
    *active = tile;
    // The image is drawn again with the new settings.
    active->ReleaseImageCache();
    // The settings also become the default tile display, beyond the tile just changed.
    CQuorXPSView::SetDefaultTileDisplay(tile, false);
    return true;
}

CVamasBlock* CImageLink::GetActiveBlock()
{
    // Stays null when there is no view to fill it in.
    CVamasBlock* block = nullptr;
    if (const CQuorXPSView* view = View())
        view->GetActiveBlock(block);
    return block;
}

CVamasFile* CImageLink::GetCurrentFile()
{
    const CQuorXPSDoc* doc = m_frame.GetActiveVamasDocument();
    return doc ? doc->GetVamasFile() : nullptr;
}

void CImageLink::RescaleAllTiles()
{
    if (CQuorXPSView* view = View()) {
        view->RescaleAllTiles(false);
        view->Invalidate(true);
    }
}

void CImageLink::InvalidateView(bool erase)
{
    if (CQuorXPSView* view = View())
        view->Invalidate(erase);
}

void CImageLink::UpdateProcessingSheet()
{
    m_frame.UpdateProcessingSheet();
}

bool CImageLink::OpenNewDocument(std::unique_ptr<CVamasFile> file, const std::string& title)
{
    CQuorXPSApp* app = GetQuorXPSApp();
    IApplicationShell* shell = app ? app->GetShell() : nullptr;
    // No document is requested without a file to put in it. On failure the file is still owned
    // here and is deleted on return.
    CQuorXPSDoc* doc = (file && shell) ? shell->NewVamasDocument() : nullptr;
    if (doc == nullptr)
        return false;
    if (!title.empty())
        doc->SetTitle(title);
    // Must follow SetTitle, because a file without a name takes the document's title as its path.
    if (file->GetFileName().empty())
        file->SetPath(doc->GetTitle());
    app->SetCurrentFilePath(file->GetFileName());
    doc->SetModifiedFlag(true);
    // The document takes the raw pointer, and file is null from here on, so its name has to be
    // read before this line.
    doc->SetMainVamasFile(file.release());
    doc->UpdateAllViews(nullptr);
    return true;
}

void CImageLink::AddImageLutRanges(double page_minimum, double page_maximum)
{
    if (CQuorXPSView* view = View())
        view->AddImageLutRanges(page_minimum, page_maximum);
}

bool CImageLink::DefineImageZone(bool circular)
{
    CQuorXPSView* view = View();
    // The view's call needs both points, but they are dropped here; the caller learns only whether
    // the zone was defined.
    qx::CPoint c1, c2;
    return view && view->DefineImageZone(c1, c2, circular);
}

bool CImageLink::PlaceImageLineScan(bool shift)
{
    CQuorXPSView* view = View();
    return view && view->PlaceImageLineScan(shift);
}
