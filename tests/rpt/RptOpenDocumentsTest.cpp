// A report template over open documents: documents with a selected block
// are marked and reported in document order, each re-marked "Done".
#include "rpt/RptOpenDocuments.h"

#include "dataops/OpenBrowsers.h"
#include "support/TempDir.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Only the document, mark, browser and selection queries carry data. The remaining overrides do
// nothing or return an empty answer, just to satisfy the interface.
class CFakeOpenBrowsers : public IOpenBrowsers {
public:
    struct Document {
        // Owned here and null for a document without a file; DocumentFile lends out the raw
        // pointer.
        std::unique_ptr<CVamasFile> file;
        std::string mark;
    };
    std::vector<Document> documents;
    // Refers to documents by index, so the order of the documents vector must not change once
    // browsers exist.
    std::vector<std::pair<int, std::vector<int>>> browsers;  // document, selection

    // Adds a document together with one browser on it. The sample name is used only when there is
    // a file, whose single block 0 then answers vb0;sampleid.
    void Add(const char* sample, bool with_file, std::vector<int> selected)
    {
        Document d;
        if (with_file) {
            d.file = std::make_unique<CVamasFile>();
            d.file->SetNumberOfBlocks(1);
            d.file->GetBlock(0)->SetSampleIdentifier(sample);
        }
        documents.push_back(std::move(d));
        // Runs after the push_back, so size minus one is the index of the document just added.
        browsers.emplace_back(static_cast<int>(documents.size()) - 1, std::move(selected));
    }

    int DocumentCount() const override { return static_cast<int>(documents.size()); }
    CVamasFile* DocumentFile(int d) override { return documents[d].file.get(); }
    std::string DocumentTitle(int) const override { return {}; }
    void SetDocumentModified(int) override {}
    std::string DocumentBatchMark(int d) const override { return documents[d].mark; }
    void SetDocumentBatchMark(int d, const std::string& mark) override { documents[d].mark = mark; }
    void UpdateDocumentViews(int) override {}
    void CloseDocument(int) override {}
    int BrowserCount() const override { return static_cast<int>(browsers.size()); }
    int BrowserDocument(int b) const override { return browsers[b].first; }
    std::vector<int> SelectedBlocks(int b) const override { return browsers[b].second; }
    std::vector<int> SelectedBlocksInRow(int, int) const override { return {}; }
    void ClearSelection(int, bool) override {}
    void AddToSelection(int, const std::vector<int>&) override {}
    void KeyDown(int, int) override {}
    void KeyUp(int, int) override {}
    void RepaintBrowser(int) override {}
    void LoadSelectionColours(int) override {}
    bool HasSpectrumView(int) const override { return false; }
    void DisplayOnePerTile(int) override {}
    void DisplayManyPerTile(int) override {}
    CVamasBlock* GetActiveBlock(int) override { return nullptr; }
    std::vector<int> LeadBlocks(int) override { return {}; }
    void RepaintSpectrumView(int) override {}
    void RescaleAllTiles(int) override {}
    void LoadPageLayout(int, const std::string&) override {}
};

TEST(RptOpenDocuments, GeneratesOneRowPerSelectedDocument)
{
    qxtest::CTempDir dir;
    // The header and newline lines yield the title row once, and the last line yields one sample
    // name per reported file.
    const std::string path = dir.Write("report.rpt", "header;Sample\nnewline\nvb0;sampleid\n");
    const std::string empty = dir.Write("empty.rpt", "");

    CFakeOpenBrowsers open;
    open.Add("first", true, {0});
    open.Add("unselected", true, {});
    open.Add("no file", false, {0});
    open.Add("second", true, {0});
    // A mark left from an earlier run. This document has no selection, so it must stay out of the
    // report and keep its mark.
    open.documents[1].mark = "Done";

    std::string report;
    // An empty template and a missing one both fail, and neither may mark a document. These calls
    // come before the successful one, while the first mark is still blank.
    EXPECT_FALSE(rpt::GenerateRptReport(open, empty, {}, report));
    EXPECT_FALSE(rpt::GenerateRptReport(open, dir.Path("missing.rpt"), {}, report));
    EXPECT_EQ(open.documents[0].mark, "");

    ASSERT_TRUE(rpt::GenerateRptReport(open, path, {}, report));
    EXPECT_EQ(report, "Sample\t\r\nfirst\t\r\nsecond\t\r\n");
    EXPECT_EQ(open.documents[0].mark, "Done");
    EXPECT_EQ(open.documents[1].mark, "Done");
    // Selected, but without a file, so it gives no row and is not marked "Done".
    EXPECT_EQ(open.documents[2].mark, "");
    EXPECT_EQ(open.documents[3].mark, "Done");

    // Nothing selected anywhere: an empty report, still shown.
    for (auto& browser : open.browsers)
        browser.second.clear();
    // The string still holds the first report, so the empty result shows that it is replaced. The
    // "Done" marks from that run bring no document back in.
    ASSERT_TRUE(rpt::GenerateRptReport(open, path, {}, report));
    EXPECT_EQ(report, "");
}

} // namespace
