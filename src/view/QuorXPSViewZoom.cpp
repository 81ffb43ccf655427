/*
 * Changes the ranges and display switches of the active tile: zooming, stepping, scaling and the
 * toggles. Most commands hand a small action to WithActiveTile, which supplies the tile, the file
 * and a drawing context, then ends a pending zoom box and repaints. Toggles also copy their
 * setting to the defaults for new tiles and then refresh the display switch. The Ctrl key, tracked
 * by the key handlers at the end, changes the direction or reach of several commands.
 */
#include "view/QuorXPSView.h"

#include "app/AppOpenBrowsers.h"
#include "commands/CommandIds.h"
#include "vamas/VamasFile.h"
#include "view/SelectionSource.h"
#include "view/ViewSheets.h"

#include <algorithm>

// Returns true only when the action has run. Nothing is repainted otherwise, and callers use the
// result to skip the work that should follow a change.
bool CQuorXPSView::WithActiveTile(const std::function<void(CTileDisplay&, CVamasFile*, qx::CDrawContext*)>& action)
{
    CVamasFile* file = nullptr;
    CTileDisplay* tile = GetActiveTile();
    auto dc = PreparedClientDC();
    if (!m_view_document || !GetVamasFile(file) || !tile || !dc)
        return false;
    action(*tile, file, dc.get());
    // The ranges or the picture changed: a pending zoom box is over.
    tile->m_zoomed = 0;
    Invalidate();
    return true;
}

void CQuorXPSView::RegisterZoomCommands()
{
    // These three stay enabled without an active tile; WithActiveTile then simply does nothing.
    auto always = [](qx::CCmdUI& ui) { ui.Enable(true); };
    AddCommand(cmd::kZoomIn, [this] { OnZoomIn(); }, always);
    AddCommand(cmd::kZoomOut, [this] { OnZoomOut(); }, always);
    AddCommand(cmd::kResetZoom, [this] { OnResetZoom(); }, always);
    AddCommand(cmd::kStepLeft, [this] { StepActiveTile(-0.5, true); });
    AddCommand(cmd::kStepRight, [this] { StepActiveTile(0.5, true); });
    AddCommand(cmd::kStepLeftKeepOrdinate, [this] { StepActiveTile(-0.5, false); });
    AddCommand(cmd::kStepRightKeepOrdinate, [this] { StepActiveTile(0.5, false); });
    // Ctrl is read when the command runs, not when it is registered.
    AddCommand(cmd::kAutoscaleOrdinate, [this] { OnAutoscaleOrdinate(IsControlDown()); });
    AddCommand(cmd::kExpandInterval, [this] {
        WithActiveTile([this](CTileDisplay& t, CVamasFile* f, qx::CDrawContext* dc) {
            // Ctrl reverses the change by using a factor below 1. The variant that keeps the
            // ordinate works in finer steps, 1.1 and 0.9 in place of 1.2 and 0.8.
            t.ExpandAbscissa(f, dc, IsControlDown() ? 0.8 : 1.2, 1, 0, 0);
        });
    });
    AddCommand(cmd::kExpandIntervalKeepOrdinate, [this] {
        WithActiveTile([this](CTileDisplay& t, CVamasFile* f, qx::CDrawContext* dc) {
            t.ExpandAbscissa(f, dc, IsControlDown() ? 0.9 : 1.1, 0, 1, 1);
        });
    });
    // Ctrl reverses the step here, and ScaleActiveOrdinate reads it once more to decide about the
    // lower limit. The second argument does not depend on Ctrl; it is used only for tiles with
    // independent intensity ranges.
    AddCommand(cmd::kExpandOrdinate, [this] { ScaleActiveOrdinate(IsControlDown() ? -0.1 : 0.1, -1); });
    AddCommand(cmd::kReduceOrdinate, [this] { ScaleActiveOrdinate(IsControlDown() ? 0.1 : -0.1, 1); });
    AddCommand(cmd::kToggleZeroBaseline, [this] {
        if (WithActiveTile([](CTileDisplay& t, CVamasFile* f, qx::CDrawContext* dc) {
                t.m_zero_baseline = !t.m_zero_baseline;
                // Copies this one setting to the defaults, where the toggles below pass on the
                // tile's look through SetDefaultTileDisplay.
                DefaultTileDisplay.m_zero_baseline = t.m_zero_baseline;
                t.CalcRanges(t.m_tile_index, dc, f, 0);
            }))
            RefreshDisplaySwitch();
    });
    AddCommand(cmd::kToggleLogScale, [this] { OnToggleLogScale(); });
    // Display toggles: the tile's switch (then its layout and ranges again),
    // the tile's look for new tiles, and the display switch's copies.
    auto toggle = [this](int id, std::function<void(CTileDisplay&)> flip, bool relayout) {
        // The function is captured by value in both lambdas, because the stored command is run
        // long after this registration has returned.
        AddCommand(id, [this, flip, relayout] {
            if (!WithActiveTile([flip, relayout](CTileDisplay& t, CVamasFile* f, qx::CDrawContext* dc) {
                    flip(t);
                    // Switches that alter the axes or the arrangement need a new layout and then
                    // new ranges. The four registered with false get by with the repaint that
                    // WithActiveTile requests.
                    if (relayout) {
                        t.CalcLayout(dc, f);
                        t.CalcRanges(t.m_tile_index, dc, f, 0);
                    }
                    SetDefaultTileDisplay(t, true);
                }))
                return;
            RefreshDisplaySwitch();
        }, [](qx::CCmdUI&) {});
    };
    toggle(cmd::kToggleGeometry, [](CTileDisplay& t) { t.CycleGeometry(0); }, true);
    toggle(cmd::kToggleIntensityType, [](CTileDisplay& t) { t.CycleOrdinateType(); }, true);
    toggle(cmd::kToggleOffset, [](CTileDisplay& t) { t.CycleOffsetPlot(); }, true);
    toggle(cmd::kToggleComponents, [](CTileDisplay& t) { t.ToggleComponents(); }, false);
    toggle(cmd::kToggleBackground, [](CTileDisplay& t) { t.ToggleBackground(); }, false);
    toggle(cmd::kToggleRegions, [](CTileDisplay& t) { t.ToggleRegions(); }, false);
    toggle(cmd::kToggleResidual, [](CTileDisplay& t) { t.ToggleResidual(); }, false);
    AddCommand(cmd::kToggleEnergyType, [this] {
        if (!WithActiveTile([](CTileDisplay& t, CVamasFile* f, qx::CDrawContext* dc) {
                t.ToggleAbscissaType();
                t.CalcLayout(dc, f);
                t.CalcRanges(t.m_tile_index, dc, f, 0);
                SetDefaultTileDisplay(t, true);
            }))
            return;
        // The regions and components tables show positions on the new scale.
        if (m_sheets)
            m_sheets->SelectQuantificationRows(-1, -1, false);
        RefreshDisplaySwitch();
    }, [](qx::CCmdUI&) {});
    AddCommand(cmd::kToggleBgSubtracted, [this] {
        if (!WithActiveTile([](CTileDisplay& t, CVamasFile* f, qx::CDrawContext* dc) {
                t.ToggleBackgroundSubtracted();
                t.CalcLayout(dc, f);
                // The ranges follow the subtracted data.
                t.SetBlocks(t.m_tile_index, dc, f, t.GetBlockIndices(), 1);
                SetDefaultTileDisplay(t, true);
            }))
            return;
        RefreshDisplaySwitch();
    }, [](qx::CCmdUI&) {});
}

// An ordinary tile flips its own flag and the default for new tiles. A tile with a toggle label
// belongs to the display switch, and there the option is toggled instead.
void CQuorXPSView::OnToggleLogScale()
{
    CTileDisplay* tile = GetActiveTile();
    if (!tile)
        return;
    // The option tile is made the active one before the option is toggled, provided that its index
    // lies within the current tiles.
    if (!tile->GetToggleLabel().empty()) {
        // The display switch: the "Log Scale" option tile flips on every tile.
        if (tile->m_log_scale_toggle >= 0 && tile->m_log_scale_toggle < GetTileCount())
            m_active_tile = tile->m_log_scale_toggle;
        ToggleDisplaySwitchOption();
        return;
    }
    tile->m_use_log_scale = !tile->m_use_log_scale;
    DefaultTileDisplay.m_use_log_scale = tile->m_use_log_scale;
    // Finds an ordinate range for the new scale and repaints. Passing false leaves out the extra
    // pass for labels, even if Ctrl is held.
    OnAutoscaleOrdinate(false);
}

void CQuorXPSView::OnZoomIn()
{
    WithActiveTile([](CTileDisplay& t, CVamasFile* f, qx::CDrawContext* dc) {
        // A zoom level is stored only when ranges could be set from the box, so a failed attempt
        // leaves no entry for OnZoomOut to return to.
        if (t.SetRangesFromTransform(f, dc))
            t.PushZoom();
        t.SetDrawLastRegionMarker(0);
    });
}

void CQuorXPSView::OnZoomOut()
{
    WithActiveTile([](CTileDisplay& t, CVamasFile* f, qx::CDrawContext* dc) {
        t.ZoomOut(f, dc);
        t.SetDrawLastRegionMarker(1);
    });
}

void CQuorXPSView::OnResetZoom()
{
    WithActiveTile([](CTileDisplay& t, CVamasFile* f, qx::CDrawContext* dc) {
        // The scan mode decides what the full range is taken from: segments for mode 1, regions
        // for the others.
        if (f->GetExperiment().GetScanMode() == 1)
            t.ResetZoomToSegments(f, dc);
        else
            t.ResetZoomToRegions(f, dc);
        t.SetDrawLastRegionMarker(0);
    });
}

// A negative fraction steps left, a positive one right. The rescale flag sets three arguments
// together: 1, 0 and 0.1 to fit the ordinate again, or 0, 1 and 0.0 to keep it.
void CQuorXPSView::StepActiveTile(double fraction, bool rescale_ordinate)
{
    WithActiveTile([fraction, rescale_ordinate](CTileDisplay& t, CVamasFile* f, qx::CDrawContext* dc) {
        t.StepAbscissa(f, dc, fraction, rescale_ordinate ? 1 : 0, rescale_ordinate ? 0 : 1,
                       rescale_ordinate ? 0.1 : 0.0, 0, 0, 0);
    });
}

void CQuorXPSView::OnAutoscaleOrdinate(bool repeat_for_labels)
{
    WithActiveTile([repeat_for_labels](CTileDisplay& t, CVamasFile* f, qx::CDrawContext* dc) {
        // A step of 0.0 leaves the abscissa where it is and uses only the rescaling part, with the
        // same arguments as StepActiveTile(0.0, true).
        t.StepAbscissa(f, dc, 0.0, 1, 0, 0.1, 0, 0, 0);
        if (repeat_for_labels)
            t.AutoscaleOrdinate(f, dc);
        // Runs after the rescaling because it tests the new lower limit. On a log scale a limit
        // of, say, -20 turns the zero baseline on, for this tile and for new ones.
        if (t.m_use_log_scale && t.m_min_ordinate < 0.0)
            t.m_zero_baseline = DefaultTileDisplay.m_zero_baseline = 1;
    });
}

// Has two ways to work. Tiles with independent intensity ranges change their percentage offset by
// offset_change and ignore the step; other tiles scale the ordinate by the step and ignore
// offset_change.
void CQuorXPSView::ScaleActiveOrdinate(double step, int offset_change)
{
    const bool lower_too = IsControlDown();
    WithActiveTile([step, offset_change, lower_too](CTileDisplay& t, CVamasFile* f, qx::CDrawContext* dc) {
        if (t.m_independent_intensity_range) {
            t.StepPercentageOffset(offset_change);
            t.CalcRanges(t.m_tile_index, dc, f, 0);
            SetDefaultTileDisplay(t, true);
            return;
        }
        // The abscissa step is 0.0, so only the ordinate changes; the last argument is 1 when Ctrl
        // was held.
        t.StepAbscissa(f, dc, 0.0, 0, 1, step, 0, 1, lower_too ? 1 : 0);
    });
}

// The browser's key state takes precedence when there is a browser. The view's own flag, kept by
// OnKeyDown and OnKeyUp, serves only without one.
bool CQuorXPSView::IsControlDown() const
{
    return m_browser ? m_browser->IsControlKeyDown() : m_control_down;
}

// The browsers of every open document follow the keys (Ctrl changes what
// their commands and the display shortcuts do).
void CQuorXPSView::OnKeyDown(int key, qx::Modifiers modifiers)
{
    if (key == qx::VK_CONTROL)
        m_control_down = true;
    // Sent for every key and not just Ctrl, with 2 for a key going down and 1 for a key released.
    BroadcastAppKeyState(key, 2);
}

void CQuorXPSView::OnKeyUp(int key, qx::Modifiers modifiers)
{
    if (key == qx::VK_CONTROL)
        m_control_down = false;
    BroadcastAppKeyState(key, 1);
}
