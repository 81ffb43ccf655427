// What the element library pages ask of the active spectrum view and of the
// main frame: the active block and file, the blocks of the active tile,
// zooming, region and component creation from a library line, and the
// refreshes after a change. The view (or the main frame on its behalf)
// installs it while a spectrum view is active; without one every page
// command does nothing.
#pragma once

#include "platform/Colour.h"
#include "platform/DesktopServices.h"
#include "platform/LogFont.h"

#include <memory>
#include <string>
#include <vector>

class CVamasBlock;
class CVamasFile;

class IElementPagesTarget {
public:
    virtual ~IElementPagesTarget() = default;
    // The first block of the active tile; null when none.
    virtual CVamasBlock* GetActiveBlock() = 0;
    // The document's current file; null when none.
    virtual CVamasFile* GetActiveFile() = 0;
    // File indices of the blocks the active tile shows.
    virtual std::vector<int> GetActiveTileBlockIndices() = 0;
    // The abscissa of the active tile becomes [low, high], the ordinate scaled to the data.
    virtual void ZoomActiveTile(double low, double high) = 0;
    // The quantification sheet is open on its regions (components) page.
    virtual bool IsRegionsPageActive() = 0;
    virtual bool IsComponentsPageActive() = 0;
    virtual void CreateRegionFromLibraryLine(double energy) = 0;
    virtual void CreateComponentFromLibraryLine(double energy, bool use_library_fwhm) = 0;
    // Steps the view's stored tile formats forward or backward.
    virtual void StepTileFormatIndex(bool forward) = 0;
    // The document was changed (marked modified); `labels`: block labels
    // changed, so the spectral region list and the browser are rebuilt.
    virtual void DocumentModified(bool labels) = 0;
    // Repaints and refreshes.
    virtual void RepaintView() = 0;
    virtual void UpdateQuantificationSheet() = 0;
    virtual void UpdateAnnotationSheet() = 0;
    virtual void RefreshPeakLabelsPage() = 0;
    // The font and colour of new region tables (the default tile display's
    // "Data Area Font"); false when there are none.
    virtual bool GetRegionTableFont(qx::LogFont& /*font*/, qx::COLORREF& /*colour*/) { return false; }
    // The displayed abscissa range of the active tile; false without one.
    virtual bool GetActiveTileAbscissaRange(double& /*low*/, double& /*high*/) { return false; }
    // The quantification sheet's regions page creates a region of that name
    // over [start, end] unless the block has one of that name already.
    virtual void CreateNamedRegion(const std::string& /*name*/, double /*start*/, double /*end*/) {}
    // "Component Constraints" over the blocks of the active tile.
    virtual void AdjustPeakConstraints() {}
    // The position of the quantification sheet's current component in the
    // active block's components; -1 when there is none.
    virtual int GetCurrentComponent() { return -1; }
    // The blocks selected in the view's browser, in row order.
    virtual std::vector<int> GetBrowserSelectedBlocks() { return {}; }
    // Shows `blocks` one per tile (`one_per_tile`) or all in the active tile,
    // and makes them the browser's selection.
    virtual void DisplayLinkedBlocks(const std::vector<int>& /*blocks*/, bool /*one_per_tile*/) {}
    // The active tile rebuilt for changed data and repainted.
    virtual void RescaleActiveTile() { RepaintView(); }
    // A bar `height` pixels high across the top of the browser beside the active view; null without one.
    virtual std::unique_ptr<qx::IProgress> CreateBrowserProgress(int /*height*/) { return nullptr; }
};

// The target of the active spectrum view, or null; not owned.
IElementPagesTarget* GetElementPagesTarget();
void SetElementPagesTarget(IElementPagesTarget* target);
