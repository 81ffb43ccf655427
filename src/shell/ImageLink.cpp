/*
 * Forwards the image sheet's requests to whatever spectrum view, browser or document is active at
 * the moment of the call. View() finds the view through the main frame, and the methods turn a
 * missing one into false, null, zero, an empty list or no action. Document requests go through the
 * frame's active document instead, and the selection searches go through the application, which
 * may find a document other than the active one. A few methods do more than forward: they open a
 * result document, split the selection into columns, or keep a fixed order of calls around a
 * redraw.
 */
#include "shell/ImageLink.h"

#include "app/ApplicationShell.h"
#include "app/QuorXPSApp.h"
#include "shell/MainFrame.h"
#include "dataops/OpenBrowsers.h"
#include "shell/QuorXPSDoc.h"
#include "browser/BrowserGridView.h"
#include "images/ImageZoneMap.h"
#include "images/PeakModelImages.h"
#include "view/SelectionSource.h"
#include "tiles/TileDisplay.h"
#include "vamas/VamasFile.h"
#include "view/QuorXPSView.h"

CQuorXPSView* CImageLink::View() const
{
    // The cast gives null both when no spectrum view is active and when the view is of another
    // class, so callers need a single test.
    return dynamic_cast<CQuorXPSView*>(m_frame.GetActiveSpectrumView());
}

bool CImageLink::GetActiveTileDisplay(CTileDisplay& tile)
{
    const CQuorXPSView* view = View();
    if (!view)
        return false;
    view->GetActiveTileDisplay(tile);
    return true;
}

bool CImageLink::SetActiveTileDisplay(const CTileDisplay& tile)
{
    CQuorXPSView* view = View();
    if (!view || !view->SetActiveTileDisplay(tile))
        return false;
    // The image is drawn again with the new settings.
    view->GetActiveTile()->ReleaseImageCache();
    return true;
}

CVamasBlock* CImageLink::GetActiveBlock()
{
    // Starts as null, so that a missing view, or one that leaves the argument alone, gives a null
    // block.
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

// Takes ownership of the file in every case: if no document can be made, the file is destroyed
// with the parameter on return. A null file still opens a document, which then stays empty,
// unmodified and with its own title, and the result is true.
bool CImageLink::OpenNewDocument(std::unique_ptr<CVamasFile> file, const std::string& title)
{
    CQuorXPSApp* app = GetQuorXPSApp();
    IApplicationShell* shell = app ? app->GetShell() : nullptr;
    CQuorXPSDoc* doc = shell ? CQuorXPSDoc::From(shell->NewVamasDocument()) : nullptr;
    if (doc == nullptr)
        return false;
    if (!file)
        return true;
    if (!title.empty())
        doc->SetTitle(title);
    // A file without a name takes the document's title as its path, so this has to follow
    // SetTitle: with the title "Sum" the path is set to "Sum".
    if (file->GetFileName().empty())
        file->SetPath(doc->GetTitle());
    app->SetCurrentFilePath(file->GetFileName());
    doc->SetModifiedFlag(true);
    // Ownership passes to the document here and the local pointer becomes null, so the file name
    // had to be read before this line. The views are updated last, when the file is in place for
    // them to show.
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
    // The view reports two points for the zone, which this interface does not pass on.
    qx::CPoint c1, c2;
    return view && view->DefineImageZone(c1, c2, circular);
}

bool CImageLink::PlaceImageLineScan(bool shift)
{
    CQuorXPSView* view = View();
    return view && view->PlaceImageLineScan(shift);
}

namespace {

// The block index and copy commands need the grid's own browser; with another kind of browser view
// this gives null and those commands do nothing.
CBrowserView* BrowserOf(const CQuorXPSView* view)
{
    auto* grid = view ? dynamic_cast<CBrowserGridView*>(view->GetBrowserView()) : nullptr;
    return grid ? &grid->GetBrowser() : nullptr;
}

}  // namespace

bool CImageLink::GetImageSource(images::CImageSource& source)
{
    const CQuorXPSView* view = View();
    return view && view->GetImageSource(source);
}

bool CImageLink::GetActiveTileBlockIndices(std::vector<int>& blocks)
{
    const CQuorXPSView* view = View();
    // Cleared first, so that a false result for want of a view or tile does not leave the caller's
    // old indices behind.
    blocks.clear();
    return view && view->GetActiveTile() && view->GetActiveTileBlockIndices(blocks);
}

bool CImageLink::HasBrowser()
{
    const CQuorXPSView* view = View();
    return view && view->GetBrowserView();
}

std::vector<int> CImageLink::GetSelectedBlocks()
{
    const CQuorXPSView* view = View();
    const ISelectionSource* browser = view ? view->GetBrowserView() : nullptr;
    return browser ? browser->GetSelectedBlocks() : std::vector<int>{};
}

// The browser gives one flat list in which a negative number ends a column. For example 3, 4, -1,
// 7, -1, -1, 9 becomes {3, 4}, {7}, {9}: repeated separators add no empty column.
std::vector<std::vector<int>> CImageLink::GetSelectedBlocksByColumn()
{
    const CQuorXPSView* view = View();
    const ISelectionSource* browser = view ? view->GetBrowserView() : nullptr;
    std::vector<std::vector<int>> columns;
    if (!browser)
        return columns;
    std::vector<int> column;
    for (int block : browser->GetSelectedBlocksByColumn()) {
        if (block >= 0) {
            column.push_back(block);
        } else if (!column.empty()) {
            columns.push_back(std::move(column));
            // A vector that has been moved from has unspecified contents, so it is cleared before
            // the next column is collected.
            column.clear();
        }
    }
    // The last column need not be followed by a separator.
    if (!column.empty())
        columns.push_back(std::move(column));
    return columns;
}

void CImageLink::SetDocumentModified()
{
    if (CQuorXPSDoc* doc = m_frame.GetActiveVamasDocument())
        doc->SetModifiedFlag(true);
}

void CImageLink::KeepShownValuesOnSave(const std::vector<int>& blocks)
{
    if (CQuorXPSDoc* doc = m_frame.GetActiveVamasDocument())
        doc->KeepShownValuesOnSave(blocks);
}

void CImageLink::UpdateAllViews()
{
    if (CQuorXPSDoc* doc = m_frame.GetActiveVamasDocument())
        doc->UpdateAllViews(nullptr);
}

// Changes the browser's display while keeping the user's selection and tiles. Both are saved
// before the toggle, because the update of the views may disturb them, and are put back
// afterwards, the selection first and the tile list last. The view needs no test of its own, since
// a browser can be found only through one.
void CImageLink::ToggleBrowserBlockIndex()
{
    CQuorXPSView* view = View();
    CBrowserView* browser = BrowserOf(view);
    CQuorXPSDoc* doc = m_frame.GetActiveVamasDocument();
    if (!browser || !doc)
        return;
    view->SaveTileList(2);
    std::vector<int> selected;
    browser->GetSelectedBlocks(selected, false);
    browser->ToggleShowBlockIndex();
    doc->UpdateAllViews(nullptr);
    browser->ClearSelection(false);
    browser->SelectBlocks(selected, false);
    view->RestoreTileList(2, -1);
}

void CImageLink::CopySelectedBlocks()
{
    if (CBrowserView* browser = BrowserOf(View()))
        browser->CopyBlocks(true, true);
}

// The path is written only when a file is found; otherwise the caller's string stays as it was.
CVamasFile* CImageLink::FindFileWithSelection(std::string& path)
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    CVamasFile* file = app ? app->FindFileWithSelection() : nullptr;
    if (file)
        path = file->GetFileName();
    return file;
}

CVamasBlock* CImageLink::FindFirstSelectedBlock()
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    return app ? app->FindFirstSelectedBlock() : nullptr;
}

// Marks and redraws the document that holds the selection, by its index, which need not be the
// active document. Index 0 is valid; a negative one means that none was found.
void CImageLink::CommitDocumentWithSelection()
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    IOpenBrowsers* browsers = app ? app->GetOpenBrowsers() : nullptr;
    const int document = app ? app->FindDocumentWithSelection() : -1;
    if (!browsers || document < 0)
        return;
    browsers->SetDocumentModified(document);
    browsers->UpdateDocumentViews(document);
}

void CImageLink::RotateOrShiftImages(int mode)
{
    if (CQuorXPSView* view = View())
        view->RotateOrShiftImages(mode);
}

int CImageLink::LineScanFromZones()
{
    CQuorXPSView* view = View();
    return view ? view->LineScanFromZones() : 0;
}

// Makes the active tile paint itself once while the record flag is up. The cached image is
// released first so that it has to be drawn again, and UpdateWindow paints at once; with
// Invalidate alone the painting would come after the flag had been lowered, and nothing would be
// recorded.
void CImageLink::RecordZoneMapFromActiveTile()
{
    CQuorXPSView* view = View();
    CTileDisplay* tile = view ? view->GetActiveTile() : nullptr;
    if (!tile)
        return;
    CImageZoneMap::Instance().m_record_pending = 1;
    tile->ReleaseImageCache();
    view->Invalidate(true);
    view->UpdateWindow();
    // A tile that did not draw an image records nothing.
    CImageZoneMap::Instance().m_record_pending = 0;
}

void CImageLink::RefreshZoneMapBitmap()
{
    CQuorXPSView* view = View();
    if (const CTileDisplay* tile = view ? view->GetActiveTile() : nullptr)
        tile->BuildDefinedImageBitmap();
}

void CImageLink::ConvertBlocksToVariables()
{
    if (CQuorXPSView* view = View())
        view->ConvertBlocksToVariables();
}

void CImageLink::CreateImagesFromSpectra(int mode, double angle)
{
    if (CQuorXPSView* view = View())
        view->CreateImagesFromSpectra(mode, angle);
}

void CImageLink::ConvertVariablesToBlocks()
{
    if (CQuorXPSView* view = View())
        view->ConvertVariablesToBlocks();
}

bool CImageLink::LineScanFromDrawnBox()
{
    CQuorXPSView* view = View();
    return view && view->LineScanFromDrawnBand();
}

bool CImageLink::CalculateFieldOfView(double length, double& x, double& y)
{
    CQuorXPSView* view = View();
    return view && view->CalculateFieldOfView(length, x, y);
}

// Only the false-colour mode looks up the file with the selected spectra; the other modes pass
// null. The path that the search fills in is not used. Without a view the result is 0.
int CImageLink::StartPeakModelImages(int mode)
{
    CQuorXPSView* view = View();
    if (view == nullptr)
        return 0;
    std::string path;
    CVamasFile* spectra = mode == images::kPeakModelFalseColour ? FindFileWithSelection(path) : nullptr;
    return view->StartPeakModelImageThread(mode, spectra);
}

void CImageLink::DisplayBlocksOnePerTile(const std::vector<int>& blocks)
{
    if (CQuorXPSView* view = View())
        view->DisplayBlocksOnePerTile(blocks);
}

// Shares the view's method with PlaceImageLineScan and differs by the second argument, which is
// passed as true only here.
bool CImageLink::CreateImageLineScan()
{
    CQuorXPSView* view = View();
    return view && view->PlaceImageLineScan(false, true);
}
