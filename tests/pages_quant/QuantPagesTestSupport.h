// A window around the quantification pages for tests: a file of synthetic
// XPS blocks, the active block, the displayed range of the active tile and
// a record of repaints and modified marks.
#pragma once

#include "../tiles/TileTestSupport.h"
#include "dataops/OpenBrowsers.h"
#include "elements/ElementLib.h"
#include "app/QuorXPSApp.h"
#include "geometry/BlockTransform.h"
#include "pages/quant/QuantContext.h"
#include "platform/headless/HeadlessDesktop.h"
#include "quant/QuantRegion.h"
#include "tiles/TileDisplay.h"

#include <memory>
#include <vector>

namespace quant_pages_test {

// Stands in for the view the quantification pages talk to. Tests set the public fields to choose
// what the pages see, run a page action, and then read the counters and recorded values. Setting
// has_view to false plays the case without an open view: the queries then return false or null.
class CFakeQuantContext : public IQuantContext {
public:
    CFakeQuantContext() : file(tile_test::MakeXpsFile(3)) {}

    CVamasBlock* GetActiveBlock() override
    {
        // A negative active index also means no block, so a test can have a view and a file but
        // nothing active.
        return has_view && file && active >= 0 ? file->GetBlock(active) : nullptr;
    }
    bool GetActiveTransform(CBlockTransform& transform) override
    {
        // Starts from a fresh transform, so nothing the caller had in it survives. The transform
        // is filled in even when there is no view; callers have to go by the return value.
        transform = CBlockTransform();
        transform.SetRescaleXAxis(0);
        transform.SetDataMapping(reverse ? 1 : 0, reverse_offset, 0, 1.0);
        return has_view;
    }
    bool GetActiveTileAbscissaRange(double& minimum, double& maximum) override
    {
        minimum = range_min;
        maximum = range_max;
        return has_view;
    }
    bool GetActiveTileOrdinateRange(double& minimum, double& maximum) override
    {
        minimum = ordinate_min;
        maximum = ordinate_max;
        return has_view;
    }
    bool GetActiveTileBlockIndices(std::vector<int>& blocks) override
    {
        blocks = tile_blocks;
        return has_view;
    }
    bool GetComponentColours(qx::COLORREF* colours, int count, qx::COLORREF& background, int& by_index) override
    {
        // Gives each component its own colour by a green value of 10 times its index: component 3
        // gets 30. Indices up to 25 stay within a colour byte. The caller's array must have room
        // for count entries.
        for (int i = 0; i < count; ++i)
            colours[i] = qx::RGB(0, 10 * i, 0);
        background = qx::RGB(255, 255, 255);
        by_index = 0;
        return has_view;
    }
    bool GetRegionLimitColours(qx::COLORREF* colours, int count) override
    {
        // The same scheme in red, so a test can tell limit colours from component colours from
        // index 1 on; index 0 is black in both.
        for (int i = 0; i < count; ++i)
            colours[i] = qx::RGB(10 * i, 0, 0);
        return has_view;
    }
    void SetActiveTileLastRegionMarker(int flag) override { last_region_marker = flag; }
    void SetActiveTileAvWidthMarkers(int flag) override { av_width_markers = flag; }
    void SetActiveTileRange(double x1, double x2) override
    {
        // Writes the fields that GetActiveTileAbscissaRange reads, so a page sees its own change
        // on the next query. The two values are stored as they come, without being put in order.
        range_min = x1;
        range_max = x2;
    }
    CVamasFile* GetCurrentFile() override { return has_view ? file.get() : nullptr; }
    bool GetTilesBlockIndices(std::vector<std::vector<int>>& view_tiles) override
    {
        // Independent of tile_blocks, which describes the active tile alone. A test that changes
        // one has to change the other if they are to agree.
        view_tiles = tiles;
        return has_view;
    }
    bool GetLeadBlockIndices(std::vector<int>& blocks) override
    {
        blocks = leads;
        return has_view;
    }
    // Repaints, limit changes and modified marks are just counted, so a test can check that an
    // action caused them, or that it did not.
    void InvalidateView(bool) override { ++repaints; }
    void NotifyLimitsChanged() override { ++limits_changed; }
    void SetModified() override { ++modified; }
    bool IsWorkerRunning() const override { return worker_running; }
    int TakeElementTableSelection() override { return -1; }
    std::string GetDocumentTitle() override { return "sample.vms"; }
    bool OpenNewDocument(std::unique_ptr<CVamasFile> new_file, const std::string& name) override
    {
        // Takes over the new document and keeps it for inspection. A second call replaces the
        // first, so the last one opened is what remains.
        opened = std::move(new_file);
        opened_name = name;
        return true;
    }
    CTileDisplay* GetActiveTileDisplay() override { return has_view ? &tile : nullptr; }
    void MakeActiveTileDisplayTheDefault() override { ++defaults_taken; }
    // As the view's worker: the items run while IsWorkerRunning holds.
    int RunWorker(int items, const std::function<void(int item)>& step) override
    {
        // Runs the steps one after another in the caller's thread, so the work is finished when
        // the call returns. The flag is up during the steps, which lets a test see how code
        // behaves while a worker runs. Returning the full number reports that no item was left
        // out; a run with zero items still counts as a run.
        ++worker_runs;
        worker_items += items;
        worker_running = true;
        for (int i = 0; i < items; ++i)
            step(i);
        worker_running = false;
        return items;
    }

    std::unique_ptr<CVamasFile> file;
    int active = 0;
    bool has_view = true;
    bool reverse = false;          // the tile shows binding energy: reverse_offset - x
    // With this default and reverse on, an x of 1200 is shown as 1486.6 - 1200 = 286.6.
    double reverse_offset = 1486.6;
    bool worker_running = false;
    double range_min = 1200.0;
    double range_max = 1220.0;
    // The defaults here and in tiles fit the three blocks made in the constructor, one block to a
    // tile. A test with another file has to set them to match.
    std::vector<int> leads{0, 1, 2};
    std::vector<int> tile_blocks{0};
    // The block indices of every tile of the view.
    std::vector<std::vector<int>> tiles{{0}, {1}, {2}};
    double ordinate_min = 0.0;
    double ordinate_max = 5000.0;
    // -1 means that the page has not set the marker yet, which keeps this apart from a flag of 0.
    int last_region_marker = -1;
    int av_width_markers = -1;
    int repaints = 0;
    std::unique_ptr<CVamasFile> opened;
    std::string opened_name;
    int worker_runs = 0;
    int worker_items = 0;
    int modified = 0;
    CTileDisplay tile;
    int defaults_taken = 0;
    int limits_changed = 0;
    // The component colours last given to the active tile.
};

// One open document, `file`, whose browser selects `selected`: what the
// copies to the listed blocks reach. Installed in `app` for its lifetime.
class CFakeSelection : public IOpenBrowsers {
public:
    // Registers itself with the application and keeps references to it and to the file, so both
    // must outlive this object.
    CFakeSelection(CQuorXPSApp& app, CVamasFile& file, std::vector<int> selected)
        : m_app(app), m_file(file), m_selected(std::move(selected))
    {
        m_app.SetOpenBrowsers(this);
    }
    // Clears the registration instead of restoring an earlier one, so two of these should not be
    // nested on one application.
    ~CFakeSelection() override { m_app.SetOpenBrowsers(nullptr); }

    int DocumentCount() const override { return 1; }
    // With one document and one browser, the index arguments are ignored and lead to the same file
    // and selection.
    CVamasFile* DocumentFile(int) override { return &m_file; }
    std::string DocumentTitle(int) const override { return "sample.vms"; }
    void SetDocumentModified(int) override { ++modified; }
    std::string DocumentBatchMark(int) const override { return {}; }
    void SetDocumentBatchMark(int, const std::string&) override {}
    void UpdateDocumentViews(int) override {}
    void CloseDocument(int) override {}
    int BrowserCount() const override { return 1; }
    int BrowserDocument(int) const override { return 0; }
    std::vector<int> SelectedBlocks(int) const override { return m_selected; }
    std::vector<int> SelectedBlocksInRow(int, int) const override { return {}; }
    void ClearSelection(int, bool) override { m_selected.clear(); }
    void AddToSelection(int, const std::vector<int>& blocks) override
    {
        // Appends without looking for duplicates: a block added twice is listed twice.
        m_selected.insert(m_selected.end(), blocks.begin(), blocks.end());
    }
    void KeyDown(int, int) override {}
    void KeyUp(int, int) override {}
    void RepaintBrowser(int) override {}
    void LoadSelectionColours(int) override {}
    bool HasSpectrumView(int) const override { return true; }
    void DisplayOnePerTile(int) override { ++one_per_tile; }
    void DisplayManyPerTile(int) override {}
    // The active block is the first of the file, whatever is selected.
    CVamasBlock* GetActiveBlock(int) override { return m_file.GetBlock(0); }
    std::vector<int> LeadBlocks(int) override { return {}; }
    void RepaintSpectrumView(int) override {}
    void RescaleAllTiles(int) override {}
    void LoadPageLayout(int, const std::string&) override {}

    const std::vector<int>& Selected() const { return m_selected; }
    int modified = 0;
    int one_per_tile = 0;

private:
    CQuorXPSApp& m_app;
    CVamasFile& m_file;
    std::vector<int> m_selected;
};

// A region of the block from start to end through the default template.
inline CQuantRegion MakeRegion(const std::string& name, double start, double end)
{
    // The region is returned by value and is not yet part of a block. The caller adds it and then
    // calculates background and areas. Start and end are stored as given, and tests that need a
    // certain background set it afterwards.
    CQuantRegion r(2);
    r.SetName(name);
    r.SetParameter(CQuantRegion::PARAM_START, start);
    r.SetParameter(CQuantRegion::PARAM_END, end);
    r.SetAverageWidthMode(0);
    return r;
}

// Makes the application's element library hold one line, Fe 2p at 707 eV
// with sensitivity factor 16.5 for Al radiation.
inline void LibraryOfFe2p(CQuorXPSApp& app)
{
    CElLibEntry line;
    line.m_element = "Fe";
    line.m_transition = "2p";
    line.m_name = "Fe 2p";
    line.m_energy = 707.0;
    line.m_rsf = 16.5;
    line.m_source = "Al";
    line.m_kind = 0;
    CElementLib& library = *app.GetElementLibrary();
    // Replaces the entries instead of adding to them, so a search can find nothing but this line.
    // The index is built afterwards, since it has to reflect the new entries.
    library.m_entries = {line};
    library.BuildIndex(std::string(), nullptr);
}

}  // namespace quant_pages_test
