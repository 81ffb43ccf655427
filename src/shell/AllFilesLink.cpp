/*
 * Resolves plain indices to live documents, browser panes and spectrum views, and passes each
 * operation on to the object found. A document number is a position in the shell's VAMAS document
 * list; a browser number counts the browser panes of all those documents in one run. Both are
 * valid only until a document or pane opens or closes, so a caller must not keep them across such
 * a change. An index that finds nothing makes a command do nothing and a query answer null, empty,
 * false or -1.
 */
#include "shell/AllFilesLink.h"

#include "shell/BrowserPane.h"
#include "shell/DataOpsLink.h"
#include "shell/MainFrame.h"
#include "shell/QuorXPSDoc.h"
#include "shell/QuorXPSShell.h"
#include "platform/FrameWnd.h"
#include "vamas/VamasFile.h"
#include "view/QuorXPSView.h"

bool CAllFilesLink::HasVamasTemplate() const
{
    return m_shell.FindDocTemplate("QuorXP") != nullptr;
}

std::vector<CQuorXPSDoc*> CAllFilesLink::Documents() const
{
    return m_shell.GetVamasDocuments();
}

CQuorXPSDoc* CAllFilesLink::Document(int document) const
{
    const std::vector<CQuorXPSDoc*> documents = Documents();
    // The sign is tested before the cast, because a negative index cast to size_t would become a
    // huge position. With 3 documents, 0 to 2 are found; -1 and 3 give null.
    return document >= 0 && document < static_cast<int>(documents.size()) ? documents[static_cast<size_t>(document)]
                                                                           : nullptr;
}

int CAllFilesLink::DocumentCount() const
{
    return static_cast<int>(Documents().size());
}

CVamasFile* CAllFilesLink::DocumentFile(int document)
{
    CQuorXPSDoc* doc = Document(document);
    return doc ? doc->GetVamasFile() : nullptr;
}

std::string CAllFilesLink::DocumentTitle(int document) const
{
    CQuorXPSDoc* doc = Document(document);
    return doc ? doc->GetTitle() : std::string();
}

void CAllFilesLink::SetDocumentModified(int document)
{
    if (CQuorXPSDoc* doc = Document(document))
        doc->SetModifiedFlag(true);
}

std::string CAllFilesLink::DocumentBatchMark(int document) const
{
    CQuorXPSDoc* doc = Document(document);
    return doc ? doc->GetBatchMark() : std::string();
}

void CAllFilesLink::SetDocumentBatchMark(int document, const std::string& mark)
{
    if (CQuorXPSDoc* doc = Document(document))
        doc->SetBatchMark(mark);
}

void CAllFilesLink::UpdateDocumentViews(int document)
{
    if (CQuorXPSDoc* doc = Document(document))
        doc->UpdateAllViews(nullptr);
}

void CAllFilesLink::CloseDocument(int document)
{
    CQuorXPSDoc* doc = Document(document);
    CMainFrame* main = m_shell.GetMainFrame();
    // Both objects are needed before anything changes: without a main frame the document keeps its
    // modified flag.
    if (doc == nullptr || main == nullptr)
        return;
    // Clearing the flag first means the document no longer counts as changed when the main frame
    // closes it, so a caller that wants the edits kept must save them beforehand.
    doc->SetModifiedFlag(false);
    main->CloseDocument(doc);
}

// Builds the numbering that the browser calls share. Views that are not browser panes are skipped
// and take no number. If document 0 has two browser panes and document 1 has one, the entries
// carry documents 0, 0, 1, so browser 2 belongs to document 1.
std::vector<CAllFilesLink::Entry> CAllFilesLink::Browsers() const
{
    std::vector<Entry> browsers;
    const std::vector<CQuorXPSDoc*> documents = Documents();
    for (size_t d = 0; d < documents.size(); ++d)
        for (qx::CView* view : documents[d]->GetViews())
            if (auto* pane = dynamic_cast<CBrowserPane*>(view))
                browsers.push_back({pane, static_cast<int>(d)});
    return browsers;
}

CBrowserPane* CAllFilesLink::Pane(int browser) const
{
    const std::vector<Entry> browsers = Browsers();
    return browser >= 0 && browser < static_cast<int>(browsers.size()) ? browsers[static_cast<size_t>(browser)].pane
                                                                       : nullptr;
}

int CAllFilesLink::BrowserCount() const
{
    return static_cast<int>(Browsers().size());
}

int CAllFilesLink::BrowserDocument(int browser) const
{
    // Reads the owning document from the same list Pane() uses, so both agree on what a browser
    // number means.
    const std::vector<Entry> browsers = Browsers();
    return browser >= 0 && browser < static_cast<int>(browsers.size()) ? browsers[static_cast<size_t>(browser)].document
                                                                       : -1;
}

std::vector<int> CAllFilesLink::SelectedBlocks(int browser) const
{
    std::vector<int> blocks;
    if (CBrowserPane* pane = Pane(browser))
        pane->Browser().GetSelectedBlocks(blocks, false);
    return blocks;
}

std::vector<int> CAllFilesLink::SelectedBlocksInRow(int browser, int block) const
{
    std::vector<int> blocks;
    if (CBrowserPane* pane = Pane(browser))
        pane->Browser().GetSelectedBlocksInRow(block, blocks);
    return blocks;
}

void CAllFilesLink::ClearSelection(int browser, bool reset_anchor)
{
    if (CBrowserPane* pane = Pane(browser)) {
        pane->Browser().ClearSelection(reset_anchor);
        // The browser changes only its selection data here; the pane is repainted separately to
        // show it.
        pane->Repaint();
    }
}

void CAllFilesLink::AddToSelection(int browser, const std::vector<int>& blocks)
{
    if (CBrowserPane* pane = Pane(browser)) {
        pane->Browser().SelectBlocks(blocks, false);
        pane->Repaint();
    }
}

void CAllFilesLink::KeyDown(int browser, int virtual_key)
{
    // No repaint is requested for a key, unlike for the selection calls above; RepaintBrowser()
    // does that.
    if (CBrowserPane* pane = Pane(browser))
        pane->Browser().KeyDown(virtual_key);
}

void CAllFilesLink::KeyUp(int browser, int virtual_key)
{
    if (CBrowserPane* pane = Pane(browser))
        pane->Browser().KeyUp(virtual_key);
}

void CAllFilesLink::RepaintBrowser(int browser)
{
    if (CBrowserPane* pane = Pane(browser))
        pane->Repaint();
}

void CAllFilesLink::LoadSelectionColours(int browser)
{
    if (CBrowserPane* pane = Pane(browser))
        pane->Browser().LoadSelectionColours();
}

// Goes from the browser pane to its parent frame and takes the frame's pane 0. The answer is null
// if the browser number is out of range, the pane has no frame, or pane 0 is absent or another
// kind of view.
CQuorXPSView* CAllFilesLink::SpectrumView(int browser) const
{
    CBrowserPane* pane = Pane(browser);
    qx::CFrameWnd* frame = pane ? pane->GetParentFrame() : nullptr;
    return frame ? dynamic_cast<CQuorXPSView*>(frame->GetPane(0)) : nullptr;
}

bool CAllFilesLink::HasSpectrumView(int browser) const
{
    return SpectrumView(browser) != nullptr;
}

void CAllFilesLink::DisplayOnePerTile(int browser)
{
    if (CQuorXPSView* view = SpectrumView(browser)) {
        view->DisplayOnePerTile(true, false, true);
        view->Invalidate();
    }
}

void CAllFilesLink::DisplayManyPerTile(int browser)
{
    if (CQuorXPSView* view = SpectrumView(browser)) {
        view->DisplayManyPerTile(true, false);
        view->Invalidate();
    }
}

CVamasBlock* CAllFilesLink::GetActiveBlock(int browser)
{
    // Starts as null so that a browser without a spectrum view answers null.
    CVamasBlock* block = nullptr;
    if (CQuorXPSView* view = SpectrumView(browser))
        view->GetActiveBlock(block);
    return block;
}

std::vector<int> CAllFilesLink::LeadBlocks(int browser)
{
    std::vector<int> blocks;
    if (CQuorXPSView* view = SpectrumView(browser))
        view->GetLeadBlockIndices(blocks);
    return blocks;
}

void CAllFilesLink::RepaintSpectrumView(int browser)
{
    if (CQuorXPSView* view = SpectrumView(browser))
        view->Invalidate();
}

void CAllFilesLink::RescaleAllTiles(int browser)
{
    if (CQuorXPSView* view = SpectrumView(browser)) {
        view->RescaleAllTiles(false);
        view->Invalidate();
    }
}

void CAllFilesLink::LoadPageLayout(int browser, const std::string& path)
{
    if (CQuorXPSView* view = SpectrumView(browser)) {
        view->LoadPageLayoutFile(path);
        view->Invalidate();
    }
}

int CAllFilesLink::ActiveTileFirstBlock(int browser)
{
    std::vector<int> blocks;
    CQuorXPSView* view = SpectrumView(browser);
    // The order of the tests matters: the view is checked before it is called, and the list is
    // known to hold something before front() reads it. All three failures give -1, which cannot be
    // mistaken for block 0.
    if (view == nullptr || !view->GetActiveTileBlockIndices(blocks) || blocks.empty())
        return -1;
    return blocks.front();
}

std::unique_ptr<IBlockGrid> CAllFilesLink::BlockGrid(int browser)
{
    CBrowserPane* pane = Pane(browser);
    return pane ? CDataOpsLink::MakeGrid(pane->Browser()) : nullptr;
}

bool CAllFilesLink::OpenNewDocument(std::unique_ptr<CVamasFile> file, const std::string& title)
{
    if (!file)
        return false;
    // The name is copied out while `file` still owns the object; after the move below the pointer
    // can be empty.
    const std::string path = file->GetFileName();
    return CDataOpsLink::OpenNewDocument(std::move(file), title, path);
}
