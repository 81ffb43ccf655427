#include "shell/ChildFrame.h"

#include "app/ApplicationShell.h"
#include "settings/DisplaySettings.h"
#include "commands/CommandIds.h"
#include "shell/BrowserPane.h"
#include "shell/MainFrame.h"
#include "shell/QuorXPSShell.h"
#include "pages/annotations/AnnotationPrSh.h"
#include "shell/SpectrumPane.h"
#include "platform/View.h"

#include <cmath>

namespace {

double SplitRatio()
{
    const CDisplaySettings* settings = GetDisplaySettings();
    return settings ? settings->m_split_ratio : -2.0;
}

// The annotation sheet shows its history page: the spectrum pane is then
// square, the shape of the pictures that page frames.
bool AnnotationHistoryShown()
{
    const auto* shell = dynamic_cast<const CQuorXPSShell*>(GetAppShell());
    const CMainFrame* main = shell ? shell->GetMainFrame() : nullptr;
    const CAnnotationPrSh* sheet = main ? main->GetAnnotationSheet() : nullptr;
    return sheet && sheet->IsActivePage(CAnnotationPrSh::kHistory);
}

// Width times a fraction, truncated, in [0, width].
int Fraction(int width, double fraction)
{
    const double w = std::floor(static_cast<double>(width) * fraction);
    return w <= 0.0 ? 0 : (w >= width ? width : static_cast<int>(w));
}

}  // namespace

CChildFrame::CChildFrame()
{
    // The browser's display commands act on the spectrum view whichever pane is active.
    AddCommand(cmd::kDisplayOnePerTile, [this] {
        if (auto* view = dynamic_cast<CSpectrumPane*>(GetPane(0)))
            view->DisplayOnePerTile();
    });
    AddCommand(cmd::kDisplayManyPerTile, [this] {
        if (auto* view = dynamic_cast<CSpectrumPane*>(GetPane(0)))
            view->OverlaySelection();
    });
    // The display settings and the printed or saved pictures of the spectrum
    // view, also while the browser is active.
    for (const int id : {cmd::kPageTileFormat, cmd::kTileDisplay, cmd::kPrintFootnote, cmd::kVerticalText, cmd::kPrint,
                         cmd::kPrintPreview, cmd::kSavePicture})
        AddCommand(id, [this, id] {
            if (qx::CView* view = GetPane(0))
                view->OnCmdMsg(id);
        }, [this](qx::CCmdUI& ui) {
            if (qx::CView* view = GetPane(0))
                view->OnUpdateCmdUI(ui);
            else
                ui.Enable(false);
        });
}

int CChildFrame::InitialLeftWidth(int width, double ratio)
{
    if (ratio >= 0.0 && ratio <= 1.0)
        return Fraction(width, ratio);
    if (ratio >= -1.0 && ratio < 0.0)
        return Fraction(width, -ratio);
    return Fraction(width, 0.6);  // below -1, above 1 or not a number
}

int CChildFrame::LayoutLeftWidth(int width, double ratio)
{
    if (!(ratio > 0.0 && ratio <= 1.0))
        return -1;
    return Fraction(width, ratio);
}

bool CChildFrame::OnCreateClient(qx::CDocument&)
{
    std::unique_ptr<qx::CView> spectrum =
        std::make_unique<CSpectrumPane>();
    std::unique_ptr<qx::CView> browser = std::make_unique<CBrowserPane>();
    if (!spectrum || !browser)
        return false;
    const int width = GetClientSize().cx;
    SetSplitViews(std::move(spectrum), std::move(browser), InitialLeftWidth(width, SplitRatio()));
    // Every new frame starts in its browser.
    SetActiveView(GetPane(1));
    m_splitter_ready = true;
    return true;
}

void CChildFrame::RecalcLayout()
{
    if (!m_splitter_ready)
        return;
    const qx::CSize size = GetClientSize();
    if (AnnotationHistoryShown()) {
        if (size.cx >= size.cy && size.cy > 0)
            SetColumnWidths(size.cy, size.cx - size.cy, 50);
        return;
    }
    const int left = LayoutLeftWidth(size.cx, SplitRatio());
    if (left >= 0)
        SetColumnWidths(left, std::max(0, size.cx - left), 50);
}
