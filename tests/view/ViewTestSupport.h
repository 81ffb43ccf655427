// The document of the spectrum-view tests: a file of synthetic XPS blocks
// (none when `blocks` is 0), its path and error text; a browser that
// records its marks; a view hosted headless on both.
#pragma once

#include "../tiles/TileTestSupport.h"
#include "platform/headless/HeadlessViewHost.h"
#include "view/QuorXPSView.h"
#include "view/SelectionSource.h"
#include "view/ViewDocument.h"
#include "view/ViewSheets.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace view_test {

class CTestDocument : public IViewDocument {
public:
    explicit CTestDocument(int blocks = 2)
    {
        if (blocks > 0)
            file = tile_test::MakeXpsFile(blocks);
    }
    CVamasFile* GetVamasFile() override { return file.get(); }
    std::string GetErrorText() const override { return error; }
    std::string GetPathName() const override { return path; }
    bool IsModified() const override { return modified; }
    void SetModified(bool m) override { modified = m; }
    void UpdateAllViews() override {}
    int GetFileIndex() const override { return file_index; }
    std::unique_ptr<CVamasFile> file;
    int file_index = 0;
    std::string path = "/data/sample.vms";
    std::string error;
    bool modified = false;
};

class CTestBrowser : public ISelectionSource {
public:
    std::vector<int> GetSelectedBlocks() const override { return selected; }
    std::vector<int> GetSelectedBlocksInSelectionOrder() const override
    {
        return in_selection_order.empty() ? selected : in_selection_order;
    }
    std::vector<int> GetSelectedBlocksByRow() const override
    {
        return by_row.empty() ? ISelectionSource::GetSelectedBlocksByRow() : by_row;
    }
    std::vector<int> GetSelectedBlocksByColumn() const override
    {
        return by_column.empty() ? ISelectionSource::GetSelectedBlocksByColumn() : by_column;
    }
    bool MarkDisplayedBlocks(const std::vector<int>& blocks, const std::vector<qx::COLORREF>& colours, bool select,
                             bool deselect) override
    {
        marked = blocks;
        marked_colours = colours;
        return true;
    }
    void Repaint() override { ++repaints; }
    void ToggleBlockSelection(int block) override { toggled.push_back(block); }
    bool IsControlKeyDown() const override { return control; }
    bool control = false;  // Ctrl as the browsers track it
    std::vector<int> toggled;
    std::vector<int> selected;
    std::vector<int> in_selection_order;  // empty: as `selected`
    std::vector<int> by_row, by_column;   // rows or columns closed by -1; empty: one row
    std::vector<int> marked;
    std::vector<qx::COLORREF> marked_colours;
    int repaints = 0;
};

// The main frame's sheets as the tests set them: which pages are in front,
// a report text to hand out, and what the view sent to them.
class CTestSheets : public IViewSheets {
public:
    bool IsRegionsPageActive() const override { return regions; }
    bool IsComponentsPageActive() const override { return components; }
    bool IsAnnotationHistoryPageActive() const override { return history; }
    bool IsCalculatorPageActive() const override { return calculator; }
    bool IsCalibrationPageActive() const override { return calibration; }
    void SetCalibrationFromView(double measured, double cursor, bool ask) override
    {
        calibrations.push_back({measured, cursor, ask ? 1.0 : 0.0});
    }
    bool IsElementTablePageActive() const override { return elements; }
    bool IsDynamicSIMSCalibrationPageActive() const override { return sims; }
    void SetDynamicSIMSMarkers(double x2, double x1, double y2, double y1) override { boxes.push_back({x2, x1, y2, y1}); }
    void SelectDynamicSIMSCycles(double point, double start, double end) override
    {
        cycles.push_back({point, start, end});
    }
    void SelectQuantificationRows(int region, int component, bool refresh) override
    {
        rows.push_back({region, component, refresh ? 1 : 0});
    }
    void UpdateSheets() override {}
    bool TakeDifferentDocumentActivated() override { return false; }
    void UpdateImageProcessingSheet(const std::string& text, double x, double y) override
    {
        texts.push_back(text);
        positions.push_back({x, y});
    }
    bool ReportAllFilesConcentration(int kind, std::string& text) override
    {
        report_kinds.push_back(kind);
        text = report;
        return !report.empty();
    }
    void ShowReport(const std::string& text) override { shown_reports.push_back(text); }
    bool regions = false, history = false, calculator = false, components = false;
    bool calibration = false, elements = false, sims = false;
    std::vector<std::vector<double>> calibrations, boxes, cycles;  // what the pages received
    std::vector<std::vector<int>> rows;  // quantification rows chosen: region, component, refresh
    std::vector<std::string> texts;  // image-processing read-outs
    std::vector<std::pair<double, double>> positions;  // and the two values passed with each
    std::string report = "Atomic Concentration [%]";
    std::vector<int> report_kinds;
    std::vector<std::string> shown_reports;
};

// One tile per block 0 .. n-1 on a page of n tiles, the first active, laid
// out and scaled to its data.
inline void OneBlockPerTile(CQuorXPSView& view, int n)
{
    view.m_tiles.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        view.m_tiles[static_cast<std::size_t>(i)].SetBlockIndices({i});
    view.m_page_format = CTileFormat(n);
    view.SetPageCount(1);
    view.RelayoutTiles();
    view.RescaleAllTiles(true);
    view.SetActiveTile(0, 0, 0);
}

// The device point of the stored values (x, y) in the active tile.
inline qx::CPoint DevicePointAt(CQuorXPSView& view, double x, double y)
{
    CBlockTransform t;
    view.GetActiveTileTransform(t);
    auto dc = view.GetClientDC();
    view.OnPrepareDC(*dc, nullptr);
    return dc->LPtoDP(qx::CPoint(t.XToClient(x), t.YToClient(y)));
}

// Keeps the view's default tile display (the look of new tiles) as it was.
struct DefaultTileGuard {
    DefaultTileGuard() = default;
    DefaultTileGuard(const DefaultTileGuard&) = delete;
    DefaultTileGuard& operator=(const DefaultTileGuard&) = delete;
    ~DefaultTileGuard()
    {
        CQuorXPSView::DefaultTileDisplay = saved;
        CQuorXPSView::HasDefaultTileDisplay = had;
    }
    CTileDisplay saved = CQuorXPSView::DefaultTileDisplay;
    bool had = CQuorXPSView::HasDefaultTileDisplay;
};

struct HostedView {
    explicit HostedView(int blocks, std::vector<int> selection = {})
    {
        document.file = blocks > 0 ? tile_test::MakeXpsFile(blocks) : nullptr;
        browser.selected = std::move(selection);
        view.SetViewDocument(&document);
        view.SetSelectionSource(&browser);
        view.AttachHost(&host);
        view.OnInitialUpdate();
    }
    ~HostedView() { view.AttachHost(nullptr); }
    CTestDocument document;
    CTestBrowser browser;
    CQuorXPSView view;
    qx::CHeadlessViewHost host{view};
};

}  // namespace view_test
