/*
 * Runs the data operations on whatever spectrum view is active in the main frame, and gives them
 * the blocks, tiles and browser selection they ask for. View, document and file are looked up
 * again on each call, so a change of window is followed. Operations that change blocks in place
 * end in Refresh, which marks the document modified and redraws; those that build a new file pass
 * it through Finish into a document of its own. Without an active view or file a command returns
 * without a word.
 */
#include "shell/DataOpsLink.h"

#include "app/ApplicationShell.h"
#include "shell/DisplayDefaultsLink.h"
#include "shell/MainFrame.h"
#include "shell/QuorXPSDoc.h"
#include "browser/BrowserGridView.h"
#include "dataops/Alignment.h"
#include "dataops/BlockGrid.h"
#include "dataops/DifferenceList.h"
#include "dataops/LineShapeBlocks.h"
#include "dataops/MergeIrregular.h"
#include "dataops/RebinColumns.h"
#include "dataops/SpectrumSums.h"
#include "geometry/BlockTransform.h"
#include "pages/processing/ProcessingPrSh.h"
#include "platform/DesktopServices.h"
#include "tiles/TileDisplay.h"
#include "vamas/VamasFile.h"
#include "view/QuorXPSView.h"

namespace data_ops_link {

// The browser's grid queries as the data operations ask for them.
class CBrowserBlockGrid : public IBlockGrid {
public:
    explicit CBrowserBlockGrid(const CBrowserView& browser) : m_browser(browser) {}
    std::vector<int> GetSelectedBlocks() const override
    {
        std::vector<int> blocks;
        m_browser.GetSelectedBlocks(blocks, false);
        return blocks;
    }
    std::vector<int> GetSelectedBlocksByColumn() const override
    {
        std::vector<int> blocks;
        m_browser.GetSelectedBlocksByColumn(blocks);
        return blocks;
    }
    std::vector<int> GetSelectedBlocksByRow() const override
    {
        std::vector<int> blocks;
        m_browser.GetSelectedBlocksByRow(blocks);
        return blocks;
    }
    // The browser answers with an int; any value but zero counts as true. The same holds for the
    // three queries below.
    bool GetRowBlocks(int block, std::vector<int>& blocks) const override
    {
        return m_browser.GetRowBlocks(block, blocks) != 0;
    }
    bool GetColumnBlocks(int block, std::vector<int>& blocks) const override
    {
        return m_browser.GetColumnBlocks(block, blocks) != 0;
    }
    bool GetSelectedBlocksInRow(int block, std::vector<int>& blocks) const override
    {
        return m_browser.GetSelectedBlocksInRow(block, blocks) != 0;
    }
    bool GetSelectedBlocksInColumn(int block, std::vector<int>& blocks) const override
    {
        return m_browser.GetSelectedBlocksInColumn(block, blocks) != 0;
    }

private:
    // Only a reference: the grid must not be used after the browser it was made from is gone.
    const CBrowserView& m_browser;
};

void ShowMessage(const std::string& text)
{
    if (!text.empty())
        qx::Desktop().MessageBox(text, "QuorXPS", qx::MsgButtons::Ok, qx::MsgIcon::Warning);
}

}  // namespace data_ops_link

CQuorXPSView* CDataOpsLink::View() const
{
    return dynamic_cast<CQuorXPSView*>(m_frame.GetActiveSpectrumView());
}

// A document counts only while a spectrum view is active. A non-null Document() or File()
// therefore implies a non-null View(), and the commands below rely on this when they test the file
// alone.
CQuorXPSDoc* CDataOpsLink::Document() const
{
    return View() ? m_frame.GetActiveVamasDocument() : nullptr;
}

CVamasFile* CDataOpsLink::File() const
{
    const CQuorXPSDoc* doc = Document();
    return doc ? doc->GetVamasFile() : nullptr;
}

// Null when no spectrum view is active or its browser is not the grid kind; callers must test for
// it.
std::unique_ptr<IBlockGrid> CDataOpsLink::Grid() const
{
    const CQuorXPSView* view = View();
    auto* browser = view ? dynamic_cast<CBrowserGridView*>(view->GetBrowserView()) : nullptr;
    if (browser == nullptr)
        return nullptr;
    return MakeGrid(browser->GetBrowser());
}

std::unique_ptr<IBlockGrid> CDataOpsLink::MakeGrid(const CBrowserView& browser)
{
    return std::make_unique<data_ops_link::CBrowserBlockGrid>(browser);
}

bool CDataOpsLink::OpenNewDocument(std::unique_ptr<CVamasFile> file, const std::string& name, const std::string& path,
                                   bool modified)
{
    IApplicationShell* shell = GetAppShell();
    // The file is tested before the shell is asked, so a null file never leaves an empty document
    // behind. When no document comes back, the file is destroyed with the parameter.
    CQuorXPSDoc* doc = (file && shell) ? CQuorXPSDoc::From(shell->NewVamasDocument()) : nullptr;
    if (doc == nullptr)
        return false;
    file->SetPath(path);
    if (!name.empty())  // else the title a new document gets
        doc->SetTitle(name);
    // A result exists only in memory: closing it asks before it is lost,
    // unless the operation that made it says otherwise.
    doc->SetModifiedFlag(modified);
    // release() hands the file to the document and leaves the pointer null, so the path has to be
    // set before this.
    doc->SetMainVamasFile(file.release());
    doc->UpdateAllViews(nullptr);
    return true;
}

CVamasBlock* CDataOpsLink::GetActiveBlock()
{
    CVamasBlock* block = nullptr;
    if (const CQuorXPSView* view = View())
        view->GetActiveBlock(block);
    return block;
}

bool CDataOpsLink::GetActiveTileBlockIndices(std::vector<int>& blocks)
{
    const CQuorXPSView* view = View();
    return view && view->GetActiveTileBlockIndices(blocks);
}

// Entry t of the result belongs to tile t; without a view the list is empty.
std::vector<std::vector<int>> CDataOpsLink::GetTileBlockIndices()
{
    std::vector<std::vector<int>> tiles;
    if (const CQuorXPSView* view = View()) {
        for (int t = 0; t < view->GetTileCount(); ++t) {
            std::vector<int> blocks;
            // One tile that cannot answer empties the whole result. With three tiles and a failure
            // at tile 1, leaving that one out would put tile 2's blocks at index 1.
            if (!view->GetTileBlockIndices(t, blocks))
                return {};
            tiles.push_back(std::move(blocks));
        }
    }
    return tiles;
}

const IBlockGrid* CDataOpsLink::GetGrid()
{
    // The link owns the grid so that the caller can use a plain pointer. The next call replaces
    // it, so a pointer from an earlier call must not be kept.
    m_grid = Grid();
    return m_grid.get();
}

bool CDataOpsLink::GetActiveTransform(CBlockTransform& transform)
{
    const CQuorXPSView* view = View();
    // Without a view the answer is false and the caller's transform is left as it was.
    return view && view->GetActiveTileTransform(transform) != 0;
}

std::string CDataOpsLink::GetDocumentTitle()
{
    const CQuorXPSDoc* doc = Document();
    return doc ? doc->GetTitle() : std::string();
}

bool CDataOpsLink::OpenNewDocument(CNewFileResult& result)
{
    // The file is moved out, so result.file is null afterwards, whether or not a document could be
    // opened.
    return OpenNewDocument(std::move(result.file), result.name, result.path, result.modified);
}

void CDataOpsLink::ApplyToActiveBlock(const std::string& text)
{
    // The pages that compose history lines live in the processing sheet,
    // whose routine applies, records, refreshes the open sheets and redraws.
    if (CProcessingPrSh* sheet = m_frame.GetProcessingSheet()) {
        std::string line = text;
        sheet->ApplyToActiveBlock(line);
    }
}

void CDataOpsLink::GetDataAreaFont(qx::LogFont& font, qx::COLORREF& colour)
{
    // Taken from the default tile, not the active one, so this works with no view open.
    const CTileDisplay& defaults = CDisplayDefaultsLink::DefaultTile();
    font = defaults.m_data_area_font;
    colour = defaults.m_data_area_colour;
}

int CDataOpsLink::GetSelectedCompIndex()
{
    CProcessingPrSh* sheet = m_frame.GetProcessingSheet();
    std::string position, library;
    int index = -1;
    if (sheet == nullptr || !sheet->GetSelectedComponentEnergies(position, library, index))
        return -1;
    return index;
}

// Last step of the operations that build a new file. The message comes first and does not rule out
// a file: a result may carry both, either or neither.
void CDataOpsLink::Finish(CNewFileResult& result)
{
    data_ops_link::ShowMessage(result.message);
    if (result.file)
        OpenNewDocument(std::move(result.file), result.name, result.path);
}

// Common start of the redraw methods: returns the view to redraw, and marks the document only when
// view and document both exist. A null return means that nothing was marked.
CQuorXPSView* CDataOpsLink::MarkedView(bool modified) const
{
    CQuorXPSView* view = View();
    CQuorXPSDoc* doc = Document();
    if (doc == nullptr || view == nullptr)
        return nullptr;
    if (modified)
        doc->SetModifiedFlag(true);
    return view;
}

void CDataOpsLink::Refresh(bool modified)
{
    CQuorXPSView* view = MarkedView(modified);
    if (view == nullptr)
        return;
    // The open sheets are brought up to date as well as the tiles, which Redraw and
    // ActiveTileChanged do not do. An operation that alters values the sheets show needs this
    // method.
    m_frame.UpdateQuantificationSheet();
    m_frame.UpdateProcessingSheet();
    view->RescaleAllTiles(false);
    view->Invalidate();
}

void CDataOpsLink::Redraw(bool modified)
{
    if (CQuorXPSView* view = MarkedView(modified))
        view->Invalidate();
}

void CDataOpsLink::ActiveTileChanged(bool modified, bool relayout)
{
    CQuorXPSView* view = MarkedView(modified);
    if (view == nullptr)
        return;
    // Only the active tile is worked out anew: refreshed when its layout is affected, otherwise
    // just rescaled.
    if (relayout)
        view->RefreshActiveTile();
    else
        view->RescaleActiveTile();
    view->Invalidate();
}

void CDataOpsLink::BlocksAdded()
{
    CQuorXPSView* view = MarkedView(true);
    if (view == nullptr)
        return;
    // Document() needs no test here, since MarkedView returned a view only after finding a
    // document.
    Document()->UpdateAllViews(nullptr);
    view->Invalidate();
}

void CDataOpsLink::GenerateDifferenceSpectra()
{
    const CQuorXPSView* view = View();
    const CVamasFile* file = File();
    if (view == nullptr || file == nullptr)
        return;
    std::vector<int> tile;
    // The return value is not tested, so the operation receives the list even when the tile gave
    // no blocks, and can answer through its message.
    view->GetActiveTileBlockIndices(tile);
    CNewFileResult result = dataops::GenerateDifferenceSpectra(*file, tile, Document()->GetTitle());
    Finish(result);
}

void CDataOpsLink::RebinSelectedSpectra()
{
    const CVamasFile* file = File();
    std::unique_ptr<IBlockGrid> grid = Grid();
    if (file == nullptr || !grid)
        return;
    // The source file is only read. The blocks are passed in the browser's column order, not in
    // the order of GetSelectedBlocks.
    CNewFileResult result = dataops::RebinSelectedSpectra(*file, grid->GetSelectedBlocksByColumn(), 0,
                                                          dataops::RebinReference::kFirstBlock, nullptr, true);
    Finish(result);
}

void CDataOpsLink::AlignEnergyScales()
{
    const CQuorXPSView* view = View();
    CVamasFile* file = File();
    std::unique_ptr<IBlockGrid> grid = Grid();
    if (view == nullptr || file == nullptr || !grid)
        return;
    CBlockTransform transform;
    // If the view has no transform to give, the default-constructed one decides the direction
    // passed on.
    view->GetActiveTileTransform(transform);
    const dataops::CAlignResult result =
        dataops::AlignEnergyScales(*file, *grid, grid->GetSelectedBlocks(), transform.IsReversed() != 0);
    data_ops_link::ShowMessage(result.message);
    // The alignment works on the file in place. A refusal that only brings a message leaves the
    // document unmarked.
    if (result.changed)
        Refresh(true);
}

void CDataOpsLink::NormaliseTileSpectra()
{
    const CQuorXPSView* view = View();
    CVamasFile* file = File();
    // The grid is made only to see that there is a browser, then dropped; the blocks come from the
    // active tile.
    if (view == nullptr || file == nullptr || !Grid())
        return;
    std::vector<int> tile;
    if (!view->GetActiveTileBlockIndices(tile))
        return;
    dataops::NormaliseTileSpectra(*file, tile);
    // The values changed: closing must not lose them silently.
    Refresh(true);
}

void CDataOpsLink::SumColumnsBySampleId()
{
    const CVamasFile* file = File();
    std::unique_ptr<IBlockGrid> grid = Grid();
    if (file == nullptr || !grid)
        return;
    std::vector<std::string> identifiers;
    std::vector<int> firsts;
    // Without a single sample identifier there is nothing to sum by, and the command ends without
    // a message.
    if (file->GetDistinctSampleIdentifiers(identifiers, firsts) < 1)
        return;
    CNewFileResult result =
        dataops::SumBlocksByColumnAndSampleId(*file, *grid, identifiers, firsts, Document()->GetTitle(), true);
    Finish(result);
}

void CDataOpsLink::MergeIrregularSpectra(bool ask)
{
    const CQuorXPSView* view = View();
    const CVamasFile* file = File();
    if (view == nullptr || file == nullptr)
        return;
    // The question is asked only when the caller wants it; with ask false the merge starts at
    // once.
    if (ask && qx::Desktop().MessageBox("Merge VAMAS Blocks displayed overlaid in Scrolled-List.\n\nContinue?",
                                        "QuorXPS", qx::MsgButtons::YesNo,
                                        qx::MsgIcon::Question) != qx::MsgAnswer::Yes)
        return;
    // The operation gets one list of blocks for each tile, or an empty list if any tile could not
    // give its own.
    CNewFileResult result = dataops::MergeIrregularSpectra(*file, GetTileBlockIndices(), Document()->GetTitle());
    Finish(result);
}

void CDataOpsLink::CreateLineShapeBlocks()
{
    CQuorXPSView* view = View();
    CQuorXPSDoc* doc = Document();
    CVamasFile* file = File();
    auto* grid = view ? dynamic_cast<CBrowserGridView*>(view->GetBrowserView()) : nullptr;
    // The view and document need no test of their own: grid is set only from a view, and a file is
    // found only through a document.
    if (file == nullptr || grid == nullptr)
        return;
    CBrowserView& browser = grid->GetBrowser();
    std::vector<int> selected;
    browser.GetSelectedBlocks(selected, false);
    // The operation leaves the copying to the browser through this callback, which reports success
    // when CopyBlocks returns more than zero.
    const std::vector<int> created = dataops::CreateLineShapeBlocks(
        *file, selected, [&browser](CVamasFile&) { return browser.CopyBlocks(true, false) > 0; });
    if (created.empty()) {
        // The background subtraction stays even when nothing was copied.
        if (!selected.empty())
            Refresh(true);
        return;
    }
    // The browser rebuilds its grid for the new blocks before they are selected.
    if (IBrowserDocument* blocks = browser.GetDocument())
        blocks->BlocksChanged();
    else
        doc->UpdateAllViews(nullptr);
    // The old selection is cleared first, so that the new blocks alone are selected when the tiles
    // are laid out below.
    browser.ClearSelection(false);
    browser.SelectBlocks(created, false);
    view->DisplayOnePerTile(true, false, false);
    // Comes last, so that the rescaling covers the tiles just laid out; it also marks the document
    // modified.
    Refresh(true);
}
