/*
 * Carries out the requests of the element library and its pages on whatever the main frame has
 * active at that moment. View() and Document() do the lookup, and the methods test their result
 * for null, so a call with nothing open gives an empty answer or does nothing. Regions and
 * components are made through the lists of the quantification sheet, while zooming, rescaling and
 * block display go to the view, which is then invalidated to repaint.
 */
#include "shell/ElementLink.h"

#include "app/AppLibraries.h"
#include "shell/MainFrame.h"
#include "shell/QuorXPSDoc.h"
#include "elements/ElementLib.h"
#include "shell/DisplayDefaultsLink.h"
#include "shell/QuantLink.h"
#include "pages/annotations/AnnotationPrSh.h"
#include "tiles/TileDisplay.h"
#include "pages/quant/ConstraintAdjustDlg.h"
#include "pages/quant/QuantifyDlg.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "view/QuorXPSView.h"
#include "view/SelectionSource.h"

#include "platform/StringUtil.h"

// Null when no spectrum view is active or when the active one is of another class.
CQuorXPSView* CElementLink::View() const
{
    return dynamic_cast<CQuorXPSView*>(m_frame.GetActiveSpectrumView());
}

CQuorXPSDoc* CElementLink::Document() const
{
    return m_frame.GetActiveVamasDocument();
}

CVamasBlock* CElementLink::GetActiveBlock()
{
    // Starts as null because the view fills it by reference; without a view the caller gets null.
    CVamasBlock* block = nullptr;
    if (const CQuorXPSView* view = View())
        view->GetActiveBlock(block);
    return block;
}

CVamasFile* CElementLink::GetActiveFile()
{
    const CQuorXPSDoc* doc = Document();
    return doc ? doc->GetVamasFile() : nullptr;
}

std::vector<int> CElementLink::GetActiveTileBlockIndices()
{
    std::vector<int> blocks;
    if (const CQuorXPSView* view = View())
        view->GetActiveTileBlockIndices(blocks);
    return blocks;
}

void CElementLink::ZoomActiveTile(double low, double high)
{
    if (CQuorXPSView* view = View()) {
        view->ZoomActiveTile(low, high);
        view->Invalidate();
    }
}

bool CElementLink::IsRegionsPageActive()
{
    return m_frame.ViewSheets().IsRegionsPageActive();
}

bool CElementLink::IsComponentsPageActive()
{
    return m_frame.ViewSheets().IsComponentsPageActive();
}

void CElementLink::CreateRegionFromLibraryLine(double)
{
    // The regions list takes the marked line of the element table itself.
    if (CQuantifyDlg* sheet = m_frame.GetQuantificationSheet())
        sheet->GetRegionsPage().GetRegionsList().CreateRegion();
}

// Needs both an open quantification sheet and an active block. The energy is not used, as the line
// comes from the element table or the block's labels. Without an element library a single
// component is made.
void CElementLink::CreateComponentFromLibraryLine(double, bool use_library_fwhm)
{
    CQuantifyDlg* sheet = m_frame.GetQuantificationSheet();
    CVamasBlock* block = GetActiveBlock();
    if (!sheet || !block)
        return;
    // A doublet pair when the line to use (the one marked in the element
    // table, else the one named like the block's species) has a doublet.
    bool doublet = false;
    if (const CElementLib* library = GetAppElementLibrary()) {
        // A negative position means no line is marked, and then the block's labels are looked up.
        // Species "C" and transition "1s" give "C 1s"; the trim removes the space left over when
        // one label is empty.
        int position = m_frame.GetElementTableSelection(true);
        if (position < 0) {
            std::string species, transition;
            block->GetSpeciesLabel(species);
            block->GetTransitionLabel(transition);
            // Resetting to -1 keeps the doublet test below from using whatever a failed lookup
            // left in the position.
            if (!library->FindIndexByName(qx::Trim(species + " " + transition), position))
                position = -1;
        }
        doublet = position >= 0 && library->IndexedEntryHasDoublet(position);
    }
    CCompList& list = sheet->GetComponentsPage().GetCompList();
    if (doublet)
        list.CreateComponentPair(use_library_fwhm ? 1 : 0);
    else
        list.CreateComponent(use_library_fwhm ? 1 : 0);
}

void CElementLink::StepTileFormatIndex(bool forward)
{
    if (CQuorXPSView* view = View())
        view->StepTileFormatIndex(forward);
}

// The document is marked modified in either case; its views are updated only when labels is set.
void CElementLink::DocumentModified(bool labels)
{
    CQuorXPSDoc* doc = Document();
    if (!doc)
        return;
    doc->SetModifiedFlag(true);
    if (labels)
        doc->UpdateAllViews(nullptr);
}

void CElementLink::RepaintView()
{
    if (CQuorXPSView* view = View())
        view->Invalidate();
}

void CElementLink::UpdateQuantificationSheet()
{
    m_frame.UpdateQuantificationSheet();
}

void CElementLink::UpdateAnnotationSheet()
{
    m_frame.RefreshAnnotationSheet();
}

void CElementLink::RefreshPeakLabelsPage()
{
    if (CAnnotationPrSh* sheet = m_frame.GetAnnotationSheet())
        sheet->RefreshPeakLabelsPage();
}

// The font and colour come from the default tile display, not from the active tile, so this
// succeeds even with no view open.
bool CElementLink::GetRegionTableFont(qx::LogFont& font, qx::COLORREF& colour)
{
    const CTileDisplay& defaults = CDisplayDefaultsLink::DefaultTile();
    font = defaults.m_data_area_font;
    colour = defaults.m_data_area_colour;
    return true;
}

// The const twin of the lookup above; a change to one belongs in the other too.
const CVamasBlock* CElementLink::GetActiveBlock() const
{
    CVamasBlock* block = nullptr;
    if (const CQuorXPSView* view = View())
        view->GetActiveBlock(block);
    return block;
}

const CVamasFile* CElementLink::GetActiveFile() const
{
    const CQuorXPSDoc* doc = Document();
    return doc ? doc->GetVamasFile() : nullptr;
}

// Without a view this returns false and leaves the transform untouched, so callers must check the
// result before using it.
bool CElementLink::GetActiveTileTransform(CBlockTransform& transform) const
{
    const CQuorXPSView* view = View();
    return view && view->GetActiveTileTransform(transform) != 0;
}

bool CElementLink::GetActiveTileAbscissaRange(double& low, double& high)
{
    const CQuorXPSView* view = View();
    return view && view->GetActiveTileAbscissaRange(low, high) != 0;
}

void CElementLink::CreateNamedRegion(const std::string& name, double start, double end)
{
    if (CQuantifyDlg* sheet = m_frame.GetQuantificationSheet())
        sheet->GetRegionsPage().CreateNamedRegion(name, start, end);
}

// The context lives only for this call. The sheet is updated afterwards so that it shows the
// constraints as they now stand.
void CElementLink::AdjustPeakConstraints()
{
    CQuantLink context(m_frame);
    CConstraintAdjustDlg::AdjustTileConstraints(context);
    m_frame.UpdateQuantificationSheet();
}

void CElementLink::RescaleActiveTile()
{
    if (CQuorXPSView* view = View()) {
        view->RescaleActiveTile();
        view->Invalidate();
    }
}

// Returns -1 when the sheet is closed or its components page has no window yet; the list is not
// asked before that window exists. The name, position and index it fills in are dropped, and only
// its return value is passed on.
int CElementLink::GetCurrentComponent()
{
    CQuantifyDlg* sheet = m_frame.GetQuantificationSheet();
    if (!sheet || !sheet->GetComponentsPage().HasWindow())
        return -1;
    std::string name, position;
    int comp_index = 0;
    return sheet->GetComponentsPage().GetCompList().GetCurrentComponent(name, position, comp_index);
}

std::vector<int> CElementLink::GetBrowserSelectedBlocks()
{
    const CQuorXPSView* view = View();
    const ISelectionSource* browser = view ? view->GetBrowserView() : nullptr;
    return browser ? browser->GetSelectedBlocks() : std::vector<int>();
}

// Shows the blocks first, then makes them the browser's only selection so that both windows agree.
// An empty list changes nothing, which keeps the current tiles and selection.
void CElementLink::DisplayLinkedBlocks(const std::vector<int>& blocks, bool one_per_tile)
{
    CQuorXPSView* view = View();
    if (!view || blocks.empty())
        return;
    if (one_per_tile)
        view->DisplayBlocksOnePerTile(blocks);
    else
        view->DisplayBlocksInActiveTile(blocks);
    // A view may have no browser; the blocks are still shown and the view repainted.
    if (ISelectionSource* browser = view->GetBrowserView()) {
        browser->SelectOnly(blocks);
        browser->Repaint();
    }
    view->Invalidate();
}

// Makes a progress bar across the top of the browser, owned by the caller, or returns null when
// there is no browser. For a client area 300 wide and a height of 16 the rectangle is (0, 0, 300,
// 16).
std::unique_ptr<qx::IProgress> CElementLink::CreateBrowserProgress(int height)
{
    CQuorXPSView* view = View();
    // The selection source is cast across to its window class; a null source stays null, so the
    // one test below covers a missing view, a missing browser and a source that is no window.
    const auto* browser = view ? dynamic_cast<const qx::CView*>(view->GetBrowserView()) : nullptr;
    if (!browser)
        return nullptr;
    qx::ProgressSpec spec;
    spec.owner = browser;
    spec.rect = qx::CRect(0, 0, browser->GetClientRect().Width(), height);
    return qx::Desktop().CreateProgress(spec);
}
