/*
 * Serves the SIMS sheet by finding the active spectrum view, document and browser anew for each
 * request. Three private lookups do the finding and give null when there is nothing suitable; the
 * public calls turn that into false, an empty string or no action. The document and the browser
 * are looked up separately, so one can be present without the other.
 */
#include "shell/SimsLink.h"

#include "app/AppOpenBrowsers.h"
#include "shell/BrowserPane.h"
#include "shell/MainFrame.h"
#include "shell/QuantLink.h"
#include "shell/QuorXPSDoc.h"
#include "browser/BrowserView.h"
#include "browser/dialogs/EditBlockCommentDlg.h"
#include "platform/DesktopServices.h"
#include "vamas/VamasFile.h"
#include "view/QuorXPSView.h"

#include <algorithm>

CQuorXPSView* CSimsLink::View() const
{
    return dynamic_cast<CQuorXPSView*>(m_frame.GetActiveSpectrumView());
}

CQuorXPSDoc* CSimsLink::Document() const
{
    return m_frame.GetActiveVamasDocument();
}

CBrowserView* CSimsLink::Browser() const
{
    auto* pane = dynamic_cast<CBrowserPane*>(m_frame.GetActiveBrowserView());
    return pane ? &pane->Browser() : nullptr;
}

CVamasFile* CSimsLink::GetCurrentFile()
{
    const CQuorXPSDoc* doc = Document();
    return doc ? doc->GetVamasFile() : nullptr;
}

bool CSimsLink::GetActiveTileBlockIndices(std::vector<int>& blocks)
{
    const CQuorXPSView* view = View();
    return view && view->GetActiveTileBlockIndices(blocks);
}

bool CSimsLink::GetRowBlocks(int block, std::vector<int>& row)
{
    // Cleared first, so a failed lookup does not leave the blocks of an earlier call behind.
    row.clear();
    const CBrowserView* browser = Browser();
    if (browser == nullptr || browser->GetRowBlocks(block, row) == 0)
        return false;
    // Negative entries are not block indices and are dropped: 4, -1, 7 becomes 4, 7. A row of
    // negatives only ends up empty and gives false.
    row.erase(std::remove_if(row.begin(), row.end(), [](int b) { return b < 0; }), row.end());
    return !row.empty();
}

bool CSimsLink::GetSelectedBlocks(std::vector<int>& blocks)
{
    const CBrowserView* browser = Browser();
    return browser && browser->GetSelectedBlocks(blocks, false) > 0;
}

std::string CSimsLink::GetDocumentTitle()
{
    const CQuorXPSDoc* doc = Document();
    return doc ? doc->GetTitle() : std::string();
}

bool CSimsLink::OpenNewDocument(std::unique_ptr<CVamasFile> file, const std::string& name)
{
    // The quantification link opens result documents the same way.
    return CQuantLink(m_frame).OpenNewDocument(std::move(file), name);
}

void CSimsLink::SetModified()
{
    if (CQuorXPSDoc* doc = Document())
        doc->SetModifiedFlag(true);
}

void CSimsLink::InvalidateView()
{
    if (CQuorXPSView* view = View())
        view->Invalidate(true);
}

void CSimsLink::RefreshTiles()
{
    if (CQuorXPSView* view = View())
        view->RefreshAllTiles();
}

// Works on the dialog's copy of the text; the caller's string changes only on OK.
bool CSimsLink::EditComment(std::string& text)
{
    CEditBlockCommentDlg dialog("Edit VAMAS Block Comment Preview");
    dialog.m_text = text;
    if (dialog.DoModal() != qx::IDOK)
        return false;
    text = dialog.m_text;
    return true;
}

void CSimsLink::SelectMatchingBlocks(bool display)
{
    CBrowserView* browser = Browser();
    if (browser == nullptr)
        return;
    // A false result ends the command here, before any display is changed.
    if (!browser->SelectMatchingBlocksAllFiles(0)) {
        qx::Desktop().Message("Too many selected blocks!", qx::MsgButtons::Ok, qx::MsgIcon::Warning);
        return;
    }
    IOpenBrowsers* open = GetAppOpenBrowsers();
    if (!display || open == nullptr)
        return;
    // Goes through the browsers of all open files, not just the active one, and skips those
    // without a spectrum view to draw in.
    for (int i = 0; i < open->BrowserCount(); ++i)
        if (open->HasSpectrumView(i))
            open->DisplayManyPerTile(i);
}

void CSimsLink::UpdateDocumentViews()
{
    CBrowserView* browser = Browser();
    // The browser's document is told of the change if there is one. Only otherwise are the active
    // document's views updated directly, so the two routes are never both taken.
    if (IBrowserDocument* blocks = browser ? browser->GetDocument() : nullptr)
        blocks->BlocksChanged();
    else if (CQuorXPSDoc* doc = Document())
        doc->UpdateAllViews(nullptr);
}
