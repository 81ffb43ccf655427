/*
 * Answers the reports' requests by looking up the main frame's active views at each call and
 * casting them to the program's own classes. A dynamic_cast of a null pointer gives null, so one
 * test covers both a missing view and a view of another class. Reports open as new frames on the
 * document of the active browser, and the frame chooses its view from the document name. Nothing
 * found is kept between calls; the main frame reference is the only state.
 */
#include "shell/ReportLink.h"

#include "app/ApplicationShell.h"
#include "shell/BrowserPane.h"
#include "shell/MainFrame.h"
#include "shell/PlaceholderView.h"
#include "shell/QuorXPSDoc.h"
#include "platform/FrameWnd.h"
#include "reports/BrowserQuantSelection.h"
#include "reports/FullReportView.h"
#include "reports/QReportView.h"
#include "view/QuorXPSView.h"

namespace {

// A report frame whose view is settled by the constructor's two values. The kind is tested first,
// so the custom flag matters only when the kind is negative; with neither, a placeholder is shown.
class CQuantReportFrame : public qx::CFrameWnd {
public:
    explicit CQuantReportFrame(int kind, bool custom) : m_kind(kind), m_custom(custom) {}
    bool OnCreateClient(qx::CDocument&) override
    {
        if (m_kind >= 0)
            SetView(std::make_unique<CFullReportView>(m_kind));
        else if (m_custom)
            SetView(std::make_unique<CQReportView>());
        else
            SetView(std::make_unique<CPlaceholderView>(CPlaceholderView::Role::Report));
        // Pane 0 holds the view set just above, so this has to follow SetView.
        SetActiveView(GetPane(0));
        return true;
    }

private:
    int m_kind;
    bool m_custom;
};

// Gives the name from which MakeReportFrame works out the kind again. An unknown kind gives null,
// which OpenQuantReport takes as a refusal.
const char* DocumentNameOfKind(int kind)
{
    switch (kind) {
    case CFullReportView::KIND_REGIONS: return "RQuant";
    case CFullReportView::KIND_COMPONENTS: return "CQuant";
    case CFullReportView::KIND_BOTH: return "Quant";
    case CFullReportView::KIND_TAGS: return "BQuant";
    default: return nullptr;
    }
}

}  // namespace

std::unique_ptr<qx::CFrameWnd> CReportLink::MakeReportFrame(const std::string& document_name)
{
    return std::make_unique<CQuantReportFrame>(CFullReportView::KindOfDocumentName(document_name),
                                               document_name == "Report");
}

// On false the caller's selection is left as it was.
bool CReportLink::GetActiveSelection(QuantSelection& selection)
{
    auto* pane = dynamic_cast<CBrowserPane*>(m_frame.GetActiveBrowserView());
    if (pane == nullptr)
        return false;
    selection = MakeQuantSelection(pane->Browser());
    return true;
}

bool CReportLink::GetActiveTransform(CBlockTransform& transform)
{
    const auto* view = dynamic_cast<CQuorXPSView*>(m_frame.GetActiveSpectrumView());
    if (view == nullptr)
        return false;
    view->GetActiveTileTransform(transform);
    return true;
}

CVamasFile* CReportLink::GetDocumentFile(qx::CDocument* document)
{
    const auto* doc = dynamic_cast<CQuorXPSDoc*>(document);
    return doc != nullptr ? doc->GetVamasFile() : nullptr;
}

bool CReportLink::OpenQuantReport(int kind)
{
    qx::CView* browser = m_frame.GetActiveBrowserView();
    const char* name = DocumentNameOfKind(kind);
    // All three are checked before the frame is made, since the name goes into a std::string and
    // the document is dereferenced.
    if (browser == nullptr || browser->GetDocument() == nullptr || name == nullptr)
        return false;
    return m_frame.OpenFrame(MakeReportFrame(name), *browser->GetDocument()) != nullptr;
}

void CReportLink::SetActiveDocumentModified()
{
    if (qx::CView* browser = m_frame.GetActiveBrowserView())
        if (qx::CDocument* document = browser->GetDocument())
            document->SetModifiedFlag(true);
}

// Gives one entry for each browser pane, so a document with two panes appears twice. Documents
// without a VAMAS file are passed over.
std::vector<OpenBrowser> CReportLink::GetOpenBrowsers()
{
    std::vector<OpenBrowser> browsers;
    for (qx::CDocument* document : m_frame.GetDocuments()) {
        const auto* doc = dynamic_cast<CQuorXPSDoc*>(document);
        if (doc == nullptr || doc->GetVamasFile() == nullptr)
            continue;
        for (qx::CView* view : doc->GetViews()) {
            auto* pane = dynamic_cast<CBrowserPane*>(view);
            if (pane == nullptr)
                continue;
            OpenBrowser browser;
            browser.selection = MakeQuantSelection(pane->Browser());
            // The spectrum view belonging to this pane, not the active one. Without it the entry
            // is still added, with has_spectrum_view false and its transform not filled in.
            const auto* spectrum = dynamic_cast<CQuorXPSView*>(m_frame.GetSpectrumViewOf(view));
            browser.has_spectrum_view = spectrum != nullptr;
            if (spectrum != nullptr)
                spectrum->GetActiveTileTransform(browser.transform);
            browsers.push_back(std::move(browser));
        }
    }
    return browsers;
}

IExportHost* CReportLink::GetActiveExportHost()
{
    return dynamic_cast<CBrowserPane*>(m_frame.GetActiveBrowserView());
}

// has_browser is written even when the result is false, while blocks is cleared only once a
// spectrum view is found.
bool CReportLink::GetActiveTileBlocks(std::vector<int>& blocks, CSpectrumClipboardText::TileOptions& options,
                                      bool& has_browser)
{
    has_browser = false;
    const auto* view = dynamic_cast<CQuorXPSView*>(m_frame.GetActiveSpectrumView());
    if (view == nullptr)
        return false;
    blocks.clear();
    view->GetActiveTileBlockIndices(blocks);
    has_browser = view->GetBrowserView() != nullptr;
    // The options come from the frame's active browser, whereas has_browser speaks of the spectrum
    // view's own. Without an active browser pane the caller's options stay unchanged, and the
    // result is still true.
    if (const auto* pane = dynamic_cast<CBrowserPane*>(m_frame.GetActiveBrowserView()))
        options = pane->GetActiveTileOptions();
    return true;
}

// The document is reached through the active browser view, so with no such view there is no active
// document here, even if a spectrum view is active.
CQuorXPSDoc* CReportLink::ActiveDocument() const
{
    qx::CView* browser = m_frame.GetActiveBrowserView();
    return browser != nullptr ? dynamic_cast<CQuorXPSDoc*>(browser->GetDocument()) : nullptr;
}

CVamasFile* CReportLink::GetActiveFile()
{
    CQuorXPSDoc* document = ActiveDocument();
    return document != nullptr ? document->GetVamasFile() : nullptr;
}

CVamasFile* CReportLink::GetActiveMainFile()
{
    CQuorXPSDoc* document = ActiveDocument();
    return document != nullptr ? document->GetMainVamasFile() : nullptr;
}

// Takes ownership in every case: without an active document the unique_ptr destroys the file on
// return.
bool CReportLink::SetActiveSecondFile(std::unique_ptr<CVamasFile> file)
{
    CQuorXPSDoc* document = ActiveDocument();
    if (document == nullptr)
        return false;
    document->SetModifiedFlag(true);
    // release() gives up ownership, so from here on the document answers for the file.
    document->SetSecondVamasFile(file.release());
    document->UpdateAllViews(nullptr);
    return true;
}

CVamasFile* CReportLink::GetDocumentMainFile(qx::CDocument* document)
{
    const auto* doc = dynamic_cast<CQuorXPSDoc*>(document);
    return doc != nullptr ? doc->GetMainVamasFile() : nullptr;
}

bool CReportLink::OpenCustomReport()
{
    qx::CView* browser = m_frame.GetActiveBrowserView();
    if (browser == nullptr || browser->GetDocument() == nullptr)
        return false;
    return m_frame.OpenFrame(MakeReportFrame("Report"), *browser->GetDocument()) != nullptr;
}

qx::CDocument* CReportLink::NewVamasDocument()
{
    return NewAppVamasDocument();
}

// Unlike SetActiveSecondFile, this neither marks the document modified nor updates its views; a
// caller that needs either must do it. On false the file is destroyed with the parameter.
bool CReportLink::SetDocumentFile(qx::CDocument* document, std::unique_ptr<CVamasFile> file, bool second)
{
    auto* doc = dynamic_cast<CQuorXPSDoc*>(document);
    if (doc == nullptr)
        return false;
    if (second)
        doc->SetSecondVamasFile(file.release());
    else
        doc->SetMainVamasFile(file.release());
    return true;
}

void CReportLink::RepaintActiveSpectrumView()
{
    if (qx::CView* view = m_frame.GetActiveSpectrumView())
        view->Invalidate();
}
