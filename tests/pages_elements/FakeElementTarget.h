// A file of blocks standing in for the active spectrum view: installed as
// the element pages' target and the library's active view for its
// lifetime, it records what the pages ask of the view.
#pragma once

#include "geometry/BlockTransform.h"
#include "elements/ElLibEntry.h"
#include "elements/ElActiveView.h"
#include "pages/elements/ElementPagesTarget.h"
#include "platform/PropertySheet.h"
#include "platform/headless/HeadlessDesktop.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test {

// The constructor installs the object in two global places and the destructor sets both to null
// without restoring an earlier target. Keep one alive at a time, and let it outlive the pages that
// call it.
class CFakeElementTarget : public IElementPagesTarget, public CElActiveView {
public:
    explicit CFakeElementTarget(int blocks = 1)
    {
        file.SetNumberOfBlocks(blocks);
        for (int i = 0; i < blocks; ++i) {
            file.GetBlock(i)->SetAnalysisSourceLabel("Al");
            file.GetBlock(i)->SetSourceEnergy(1486.6);
        }
        // The active tile starts out showing all blocks in file order; a test may replace
        // tile_blocks to show others.
        for (int i = 0; i < blocks; ++i)
            tile_blocks.push_back(i);
        // Installed last, when the file and its blocks are ready to be asked for.
        SetElementPagesTarget(this);
        CElActiveView::Set(this);
    }
    ~CFakeElementTarget() override
    {
        SetElementPagesTarget(nullptr);
        CElActiveView::Set(nullptr);
    }

    // The active block is the first one in the tile, and null when the tile is empty. The entries
    // of tile_blocks are indices into the file.
    CVamasBlock* GetActiveBlock() override { return tile_blocks.empty() ? nullptr : file.GetBlock(tile_blocks[0]); }
    const CVamasBlock* GetActiveBlock() const override
    {
        return tile_blocks.empty() ? nullptr : file.GetBlock(tile_blocks[0]);
    }
    CVamasFile* GetActiveFile() override { return &file; }
    const CVamasFile* GetActiveFile() const override { return &file; }
    bool GetActiveTileTransform(CBlockTransform& out) const override
    {
        // Until a test fills in transform there is no mapping: the call fails and leaves out
        // untouched.
        if (!transform)
            return false;
        out = *transform;
        return true;
    }
    std::vector<int> GetActiveTileBlockIndices() override { return tile_blocks; }
    void ZoomActiveTile(double low, double high) override { zooms.emplace_back(low, high); }
    bool IsRegionsPageActive() override { return regions_page; }
    bool IsComponentsPageActive() override { return components_page; }
    void CreateRegionFromLibraryLine(double energy) override { created_regions.push_back(energy); }
    void CreateComponentFromLibraryLine(double energy, bool) override { created_components.push_back(energy); }
    void StepTileFormatIndex(bool forward) override { steps.push_back(forward); }
    // Each call counts in one place only, label_changes for a change of labels and modifications
    // otherwise.
    void DocumentModified(bool labels) override { ++(labels ? label_changes : modifications); }
    void RepaintView() override { ++repaints; }
    void UpdateQuantificationSheet() override { ++quant_refreshes; }
    void UpdateAnnotationSheet() override { ++annotation_refreshes; }
    void RefreshPeakLabelsPage() override { ++peak_label_refreshes; }
    int GetCurrentComponent() override { return current_component; }
    bool GetRegionTableFont(qx::LogFont& font, qx::COLORREF& colour) override
    {
        font = table_font;
        colour = table_colour;
        return true;
    }
    std::vector<int> GetBrowserSelectedBlocks() override { return browser_selection; }
    void DisplayLinkedBlocks(const std::vector<int>& blocks, bool one_per_tile) override
    {
        displayed.emplace_back(blocks, one_per_tile);
    }
    std::unique_ptr<qx::IProgress> CreateBrowserProgress(int height) override
    {
        qx::ProgressSpec spec;
        // The width is fixed, but the height is the caller's, so a test can read it back from the
        // recorded "ProgressCreate" call.
        spec.rect = qx::CRect(0, 0, 300, height);
        return qx::Desktop().CreateProgress(spec);
    }

    CVamasFile file;
    std::optional<CBlockTransform> transform;
    // Tests set this state before a page asks for it; the lists and counters further down are
    // filled by the calls and read afterwards.
    std::vector<int> tile_blocks;
    bool regions_page = false;
    bool components_page = false;
    int current_component = -1;
    qx::LogFont table_font;
    qx::COLORREF table_colour = 0;
    std::vector<int> browser_selection;
    std::vector<std::pair<std::vector<int>, bool>> displayed;
    std::vector<std::pair<double, double>> zooms;
    std::vector<double> created_regions;
    std::vector<double> created_components;
    std::vector<bool> steps;
    int modifications = 0;
    int label_changes = 0;
    int repaints = 0;
    int quant_refreshes = 0;
    int annotation_refreshes = 0;
    int peak_label_refreshes = 0;
};

// A line of the Al source as a library holds it.
inline CElLibEntry LibraryLine(const std::string& element, const std::string& transition, double energy, double rsf)
{
    CElLibEntry e;
    e.m_element = element;
    e.m_transition = transition;
    // Element and transition joined by one blank, as in "Fe 2p", the form in which the tests look
    // for names.
    e.m_name = element + " " + transition;
    e.m_energy = energy;
    e.m_fwhm = 1.5;
    e.m_rsf = rsf;
    e.m_source = "Al";
    e.m_line_shape = "GL(30)";
    e.m_kind = 0;
    return e;
}

// `page` alone in a sheet, with `script` run on it.
inline void RunPage(qx::CPropertyPage& page, qx::CHeadlessDesktop& desktop,
                    const std::function<void(qx::CDialogDriver&)>& script)
{
    qx::CPropertySheet sheet("Element Library");
    sheet.AddPage(page);
    // DoModal returns only when the sheet is closed, so the script is queued first and runs inside
    // it. The captured references stay valid because DoModal is called before this function
    // returns.
    desktop.QueueSheet([&](qx::CSheetDriver& s) {
        qx::CDialogDriver d = s.Page();
        script(d);
        // Closes the sheet so that DoModal can return. It is reached even when a failed ASSERT
        // leaves the script early.
        s.Cancel();
    });
    sheet.DoModal();
}

}  // namespace test
