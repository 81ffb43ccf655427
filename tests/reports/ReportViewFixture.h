// A quantification report view over the example file's narrow scans, served
// by a host that stands in for the main frame.
#pragma once

#include "support/TestPaths.h"

#include "geometry/BlockTransform.h"
#include "processing/ReadVamasFile.h"
#include "reports/FullReportView.h"
#include "reports/QuantReportHost.h"
#include "settings/Settings.h"
#include "vamas/VamasFile.h"

#include <memory>
#include <string>
#include <vector>

namespace report_view_test {

// Answers the report views' questions about the application from public fields that a test sets,
// and records requests such as opened reports and modified marks so that a test can check them.
// The file pointer is borrowed, so the file must outlive the host's use. ExampleReport loads the
// example file, offers one selection line of three cells through such a host, and registers that
// host with CFullReportView for as long as it lives.
class CFakeReportHost : public IQuantReportHost {
public:
    bool GetActiveSelection(QuantSelection& out) override
    {
        // The selection is copied out even when browser is false, so the return value alone tells
        // the caller whether a browser is active.
        out = selection;
        return browser;
    }
    bool GetActiveTransform(CBlockTransform&) override { return browser; }
    CVamasFile* GetDocumentFile(qx::CDocument*) override { return file; }
    bool OpenQuantReport(int kind) override
    {
        opened.push_back(kind);
        return true;
    }
    void SetActiveDocumentModified() override { ++modified; }
    bool GetActiveTileBlocks(std::vector<int>& blocks, CSpectrumClipboardText::TileOptions&,
                             bool& has_browser) override
    {
        blocks = tile_blocks;
        has_browser = true;
        return spectrum_view;
    }
    CVamasFile* GetActiveFile() override { return file; }
    CVamasFile* GetActiveMainFile() override { return file; }
    bool SetActiveSecondFile(std::unique_ptr<CVamasFile> profile) override
    {
        // Ownership moves to the host; a profile handed over earlier is destroyed here.
        second = std::move(profile);
        return true;
    }

    CVamasFile* file = nullptr;
    QuantSelection selection;
    bool browser = true;
    std::vector<int> opened;
    int modified = 0;
    bool spectrum_view = true;
    std::vector<int> tile_blocks;
    std::unique_ptr<CVamasFile> second;
};

struct ExampleReport {
    ExampleReport()
    {
        settings.m_order_by_position = false;
        ReadVamasFile(file, std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms");
        host.file = &file;
        host.selection.file = &file;
        QuantSelectionLine line;
        for (int b : {1, 2, 3})
            line.cells.push_back({b, 0, "0"});
        host.selection.lines.push_back(line);
        CFullReportView::SetHost(&host);
    }
    // Runs before the members are destroyed, so the views' static host pointer is cleared while
    // host still exists.
    ~ExampleReport() { CFullReportView::SetHost(nullptr); }

    CScopedSettings settings;
    CVamasFile file;
    CFakeReportHost host;
};

}  // namespace report_view_test
