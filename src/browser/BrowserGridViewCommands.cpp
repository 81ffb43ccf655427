#include "browser/BrowserGridView.h"

#include "browser/BrowserSpectrumView.h"
#include "platform/DesktopServices.h"
#include "vamas/VamasFile.h"

namespace {
// Commands whose work belongs to block editing, exports and dialogs not yet
// in the program: disabled while the browser is active.
constexpr int kBrowserCommandsNotYetServed[] = {
    32820, 32865, 32831, 32832, 32917, 32950, 32900,         // block editing
    32909,                                                   // copy blocks
    32811, 32835, 32864, 32871, 32897, 32962, 32868, 32963,  // exports
    32911,                                                   // comment search
};
// Commands the browser never serves; the spectrum view does when it is active.
constexpr int kBrowserCommandsNever[] = {32829, 32830, 32907};
}  // namespace

void CBrowserGridView::AddBrowserCommands()
{
    const auto reset_order_state = [this] {
        if (CVamasFile* file = m_browser.GetVamasFile())
            file->GetExperiment().SetBrowserOrderState(0);
    };

    // Display and order switches: rebuild keeping the selection and the tiles.
    AddCommand(
        32948, [this] { RebuildKeepingSelection([this] { m_browser.ToggleShowBlockIndex(); }); },
        [this](qx::CCmdUI& ui) { ui.SetCheck(m_browser.GetShowBlockIndex() ? 1 : 0); });
    AddCommand(
        32969,
        [this, reset_order_state] {
            reset_order_state();
            RebuildKeepingSelection([this] { m_browser.ToggleShowSampleId(); });
        },
        [this](qx::CCmdUI& ui) { ui.SetCheck(m_browser.GetShowSampleId() ? 1 : 0); });
    AddCommand(
        32972, [this] { RebuildKeepingSelection([this] { m_browser.ToggleShowBlockOrder(); }); },
        [this](qx::CCmdUI& ui) { ui.SetCheck(m_browser.GetShowBlockOrder() ? 1 : 0); });
    AddCommand(
        32984,
        [this, reset_order_state] {
            reset_order_state();
            RebuildKeepingSelection([this] { m_browser.ToggleShowExpVariable(); });
        },
        [this](qx::CCmdUI& ui) { ui.SetCheck(m_browser.GetShowExpVariable() ? 1 : 0); });
    for (const auto& [id, order] : {std::pair{32977, 2}, std::pair{32981, 4}, std::pair{32982, 3}}) {
        AddCommand(
            id,
            [this, reset_order_state, order = order] {
                reset_order_state();
                RebuildKeepingSelection([this, order] { m_browser.SetColumnOrder(order); });
            },
            [this, order = order](qx::CCmdUI& ui) { ui.SetCheck(m_browser.GetColumnOrder() == order ? 1 : 0); });
    }
    AddCommand(32999, [this] {
        if (m_browser.GetHeaderClicks().empty()) {
            m_browser.ReorderRegionsByHeaderClicks();  // only resets the order state
            return;
        }
        RebuildKeepingSelection([this] { m_browser.ReorderRegionsByHeaderClicks(); });
    });
    AddCommand(32902, [this] {
        if (CVamasFile* file = m_browser.GetVamasFile()) {
            RebuildKeepingSelection([file] { file->NextLabelVariable(); });
            if (m_spectrum != nullptr)
                m_spectrum->RefreshAllTiles();
        }
    });
    AddCommand(32903, [this] {
        if (CVamasFile* file = m_browser.GetVamasFile())
            RebuildKeepingSelection([file] { file->PreviousLabelVariable(); });
    });
    AddCommand(
        32866,
        [this] {
            if (CVamasFile* file = m_browser.GetVamasFile())
                RebuildKeepingSelection([file] { file->m_row_label_mode = file->m_row_label_mode != 0 ? 0 : 1; });
        },
        [this](qx::CCmdUI& ui) { ui.Enable(HasFile()); });

    // Selections.
    AddCommand(32929, [this] {
        for (CBrowserView* view : CBrowserView::AllBrowserViews()) {
            view->SelectAll(true);
            view->SelectionChanged();
        }
    });
    for (const auto& [id, mode] : {std::pair{32930, 0}, std::pair{32933, 1}, std::pair{32975, 2}, std::pair{32968, 4}}) {
        AddCommand(id, [this, mode = mode] {
            if (!m_browser.SelectMatchingBlocksAllFiles(mode))
                qx::Desktop().Message("Too many selected blocks!", qx::MsgButtons::Ok, qx::MsgIcon::Warning);
        });
    }
    AddCommand(32910, [this] {
        if (m_browser.DeleteSelectedBlocks() > 0)
            OnUpdate(nullptr, 0);
    });
    AddCommand(32958, [this] { m_browser.SelectBlocksWithComponents(true); });
    AddCommand(32961, [this] { m_browser.SelectBlocksWithFitMarker(); });
    AddCommand(32980, [this] { m_browser.SelectBlocksWithRegions(true); });
    AddCommand(33094, [this] { m_browser.SelectProcessedBlocks(); });

    for (int id : kBrowserCommandsNotYetServed)
        AddUpdate(id, [](qx::CCmdUI& ui) { ui.Enable(false); });
    for (int id : kBrowserCommandsNever)
        AddUpdate(id, [](qx::CCmdUI& ui) { ui.Enable(false); });
}
