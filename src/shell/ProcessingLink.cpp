/*
 * Carries out the processing sheet's requests on whichever spectrum view, document and browser are
 * active in the main frame. Three private lookups find these windows, and the other methods go
 * through them or straight to the frame, so no window pointer is kept between calls. When a window
 * is absent, queries return false, null or a default and actions do nothing. The larger
 * operations, PrepareSnapshot and BlockOrderChanged, depend on the order of their steps.
 */
#include "shell/ProcessingLink.h"

#include "app/AppLibraries.h"
#include "app/AppReferenceBlock.h"
#include "app/QuorXPSApp.h"
#include "elements/ElementLib.h"
#include "settings/FitSettings.h"
#include "shell/BrowserPane.h"
#include "shell/MainFrame.h"
#include "shell/QuantLink.h"
#include "shell/QuorXPSDoc.h"
#include "pages/quant/QuantifyDlg.h"
#include "browser/BrowserView.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"
#include "view/QuorXPSView.h"

// The cast gives null both when no spectrum view is active and when the active one is of another
// class, so callers have one case to test.
CQuorXPSView* CProcessingLink::View() const
{
    return dynamic_cast<CQuorXPSView*>(m_frame.GetActiveSpectrumView());
}

CQuorXPSDoc* CProcessingLink::Document() const
{
    return m_frame.GetActiveVamasDocument();
}

// The frame's browser view is a pane that holds the real browser, so the pane is cast first and
// the browser inside it is returned.
CBrowserView* CProcessingLink::Browser() const
{
    auto* pane = dynamic_cast<CBrowserPane*>(m_frame.GetActiveBrowserView());
    return pane ? &pane->Browser() : nullptr;
}

CVamasBlock* CProcessingLink::GetActiveBlock()
{
    // Starts as null so that the result is defined when there is no view to fill it in.
    CVamasBlock* block = nullptr;
    if (const CQuorXPSView* view = View())
        view->GetActiveBlock(block);
    return block;
}

CVamasFile* CProcessingLink::GetCurrentFile()
{
    const CQuorXPSDoc* doc = Document();
    return doc ? doc->GetVamasFile() : nullptr;
}

// The result says only whether a view was there to ask. What the view's own call returns is not
// passed on.
bool CProcessingLink::GetActiveTransform(CBlockTransform& transform)
{
    const CQuorXPSView* view = View();
    if (!view)
        return false;
    view->GetActiveTileTransform(transform);
    return true;
}

// True means that a view was asked, so the caller must still look at the list to learn whether it
// holds blocks.
bool CProcessingLink::GetActiveTileBlockIndices(std::vector<int>& blocks)
{
    const CQuorXPSView* view = View();
    if (!view)
        return false;
    view->GetActiveTileBlockIndices(blocks);
    return true;
}

bool CProcessingLink::GetAllTileBlockIndices(std::vector<std::vector<int>>& tiles)
{
    const CQuorXPSView* view = View();
    if (!view)
        return false;
    // Sized before the loop because each tile fills its own entry. With three tiles the result has
    // three lists, and tiles[1] holds the blocks of the second. If a tile fails, the call returns
    // false and the lists filled so far stay in place, so the caller should use them only on true.
    tiles.assign(static_cast<std::size_t>(view->GetTileCount()), {});
    for (int t = 0; t < view->GetTileCount(); ++t)
        if (!view->GetTileBlockIndices(t, tiles[static_cast<std::size_t>(t)]))
            return false;
    return true;
}

bool CProcessingLink::GetBrowserSelection(std::vector<int>& blocks)
{
    const CBrowserView* browser = Browser();
    if (!browser)
        return false;
    browser->GetSelectedBlocks(blocks, false);
    return true;
}

bool CProcessingLink::GetRowBlocks(int block, std::vector<int>& blocks)
{
    const CBrowserView* browser = Browser();
    return browser && browser->GetRowBlocks(block, blocks) != 0;
}

void CProcessingLink::SaveTileList()
{
    if (CQuorXPSView* view = View())
        view->SaveTileList(4);
}

void CProcessingLink::RescaleActiveTile()
{
    if (CQuorXPSView* view = View()) {
        // The new scale is set before the repaint is requested, so the tile is drawn with it.
        view->RescaleActiveTile();
        view->Invalidate();
    }
}

void CProcessingLink::RescaleAllTiles()
{
    if (CQuorXPSView* view = View()) {
        view->RescaleAllTiles(false);
        view->Invalidate();
    }
}

void CProcessingLink::RefreshAllTiles()
{
    if (CQuorXPSView* view = View())
        view->RefreshAllTiles();
}

void CProcessingLink::RefreshActiveTile()
{
    if (CQuorXPSView* view = View())
        view->RefreshActiveTile();
}

void CProcessingLink::InvalidateView(bool erase)
{
    if (CQuorXPSView* view = View())
        view->Invalidate(erase);
}

void CProcessingLink::SetModified()
{
    if (CQuorXPSDoc* doc = Document())
        doc->SetModifiedFlag(true);
}

bool CProcessingLink::IsWorkerRunning() const
{
    const CQuorXPSView* view = View();
    return view && view->IsWorkerRunning();
}

void CProcessingLink::RefreshQuantificationSheet()
{
    m_frame.UpdateQuantificationSheet();
}

// Refreshes the quantification sheet as well as the annotation sheet, so a caller need not call
// RefreshQuantificationSheet first.
void CProcessingLink::RefreshOtherSheets()
{
    m_frame.UpdateQuantificationSheet();
    m_frame.RefreshAnnotationSheet();
}

bool CProcessingLink::GetSelectedQuantComponent(std::string& name, std::string& position, int& index)
{
    CQuantifyDlg* sheet = m_frame.GetQuantificationSheet();
    // The sheet can exist while its components page has no window, so both are checked before the
    // list is asked.
    if (!sheet || !sheet->GetComponentsPage().HasWindow())
        return false;
    // The list writes to locals, and the caller's arguments are set only after success. On false
    // they keep the values they came with.
    std::string n, p;
    int i = -1;
    // A negative return means that no component is current.
    if (sheet->GetComponentsPage().GetCompList().GetCurrentComponent(n, p, i) < 0)
        return false;
    name = n;
    position = p;
    index = i;
    return true;
}

bool CProcessingLink::GetSelectedQuantRegion(std::string& name, std::string& position)
{
    CQuantifyDlg* sheet = m_frame.GetQuantificationSheet();
    // The same two checks as for components, here on the regions page.
    if (!sheet || !sheet->GetRegionsPage().HasWindow())
        return false;
    std::string n, p;
    if (sheet->GetRegionsPage().GetRegionsList().GetCurrentRegionNameAndPosition(n, p) < 0)
        return false;
    name = n;
    position = p;
    return true;
}

// An empty name and a null pointer are sent to the element library sheet in place of an element.
void CProcessingLink::ClearElementLibraryLines()
{
    m_frame.UpdateElementLibrarySheet(std::string(), nullptr);
}

bool CProcessingLink::GetLibraryEnergy(const std::string& name, double& energy)
{
    CElementLib* library = GetAppElementLibrary();
    return library && library->GetEnergyByName(name, energy);
}

std::string CProcessingLink::GetDocumentTitle()
{
    const CQuorXPSDoc* doc = Document();
    return doc ? doc->GetTitle() : std::string();
}

bool CProcessingLink::OpenNewDocument(std::unique_ptr<CVamasFile> file, const std::string& name)
{
    // The quantification link opens documents the same way.
    return CQuantLink(m_frame).OpenNewDocument(std::move(file), name);
}

void CProcessingLink::SetCurrentFilePath(const std::string& path)
{
    if (CQuorXPSApp* app = GetQuorXPSApp())
        app->SetCurrentFilePath(path);
}

double CProcessingLink::GetDefaultReferenceEnergy()
{
    const CFitSettings* settings = GetFitSettings();
    // 285.0 is used only when no fit settings are available.
    return settings ? settings->m_default_charge_reference_be : 285.0;
}

const CVamasBlock* CProcessingLink::GetReferenceBlock()
{
    return GetAppReferenceBlock();
}

// Rearranges the browser around the mean energy variable while keeping the tile list. The tiles
// are saved before the selection and block order change, and restored after the reordering.
bool CProcessingLink::PrepareSnapshot()
{
    CQuorXPSView* view = View();
    CBrowserView* browser = Browser();
    CVamasFile* file = GetCurrentFile();
    // Everything needed is checked before the first change, so a false return leaves the view, the
    // browser and the file as they were. The block count matters because block 0 is selected
    // below.
    if (!view || !browser || !file || file->GetNumberOfBlocks() < 1)
        return false;
    view->SaveTileList(2);
    browser->SetMeanEnergyVariable();
    file->SetLabelVariableNameAndUnits("Mean BE", kUnitsDimensionless);
    browser->ClearSelection(false);
    browser->SelectBlocks({0}, true);
    browser->ReorderBlocks(browser->GetDocument(), 2);
    // Uses the same number, 2, as the SaveTileList call above, so that the list saved there is the
    // one brought back.
    view->RestoreTileList(2, -1);
    return true;
}

// The document is marked as modified first, then the browser's document is told of the new order,
// and the views are updated last so that they redraw from the changed state.
void CProcessingLink::BlockOrderChanged()
{
    CQuorXPSDoc* doc = Document();
    if (!doc)
        return;
    doc->SetModifiedFlag(true);
    if (CBrowserView* browser = Browser(); browser && browser->GetDocument())
        browser->GetDocument()->BlocksChanged();
    doc->UpdateAllViews(nullptr);
}
