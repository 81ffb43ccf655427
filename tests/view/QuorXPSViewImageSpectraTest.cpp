// The view's conversions of spectra into images, of variables into blocks,
// its band line scan and field of view from the dragged box or line, on a
// small document hosted headless.
#include "ViewTestSupport.h"
#include "images/ImageTestSupport.h"
#include "images_ui/ImageViewTestSupport.h"
#include "platform/headless/HeadlessDesktop.h"
#include "quant/QuantRegion.h"

#include <gtest/gtest.h>

namespace {

struct SpectraView {
    SpectraView(std::unique_ptr<CVamasFile> file, std::vector<int> shown, std::vector<int> selected)
    {
        document.file = std::move(file);
        document.path = "/data/scan.vms";
        browser.selected = std::move(selected);
        view.SetViewDocument(&document);
        view.SetSelectionSource(&browser);
        view.SetImageDocuments(&documents);
        view.AttachHost(&host);
        host.Resize(qx::CSize(800, 600));
        view.OnInitialUpdate();
        view.DisplayBlocksInActiveTile(shown);
        host.Paint();
    }
    ~SpectraView() { view.AttachHost(nullptr); }

    // The drag from the centre of pixel a to that of pixel b on the active image.
    void Drag(qx::CPoint a, qx::CPoint b)
    {
        auto dc = view.GetClientDC();
        view.OnPrepareDC(*dc, nullptr);
        CTileDisplay* tile = view.GetActiveTile();
        int ox = 0, oy = 0, w = 0, h = 0, columns = 0, rows = 0;
        ASSERT_TRUE(tile->GetImageOrigin(dc.get(), document.file.get(), ox, oy));
        ASSERT_TRUE(tile->GetImageDrawnSize(dc.get(), document.file.get(), w, h));
        ASSERT_TRUE(document.file->GetBlock(0)->GetImageDimensions(columns, rows));
        auto at = [&](qx::CPoint p) {
            return dc->DPtoLP(qx::CPoint(ox + static_cast<int>((p.x + 0.5) * w / columns),
                                         oy + static_cast<int>((p.y + 0.5) * h / rows)));
        };
        tile->m_zoom_transform.SetLinePoints(at(a), at(b));
    }

    view_test::CTestDocument document{0};
    view_test::CTestBrowser browser;
    images_test::Documents documents;
    CQuorXPSView view;
    qx::CHeadlessViewHost host{view};
};

TEST(QuorXPSViewImageSpectra, TheAnswerChoosesSelectionOrTile)
{
    qx::CHeadlessDesktopScope desktop;
    SpectraView v(images_ui_test::Spectra(3, 4, 3), {0, 1, 2}, {2, 1, 0});
    // Yes: the browser selection, stacked in its order (block 0 the first row).
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    v.view.CreateImagesFromSpectra(1, 0.0);
    ASSERT_EQ(v.documents.titles, std::vector<std::string>{"scan_image"});
    EXPECT_EQ(images_test::Values(*v.documents.Last().GetBlock(0))[0], 1.0);
    // No: the displayed spectra, one image of rows per block.
    desktop->QueueAnswer(qx::MsgAnswer::No);
    v.view.CreateImagesFromSpectra(0, 0.0);
    ASSERT_EQ(v.documents.files.size(), 2u);
    EXPECT_EQ(v.documents.Last().GetNumberOfBlocks(), 3);
    // "Sp -> Images" (mode 9): one image per channel, pixel (variable v,
    // block j) at j x 3 + v.
    desktop->QueueAnswer(qx::MsgAnswer::No);
    v.view.CreateImagesFromSpectra(9, 0.0);
    ASSERT_EQ(v.documents.files.size(), 3u);
    EXPECT_EQ(v.documents.titles.back(), "scan_image");
    ASSERT_EQ(v.documents.Last().GetNumberOfBlocks(), 4);
    EXPECT_EQ(images_test::Values(*v.documents.Last().GetBlock(2))[1 * 3 + 2], 1.0 + 2.0 + 1.0 + 200.0);
    // An empty selection does nothing.
    v.browser.selected.clear();
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    v.view.CreateImagesFromSpectra(10, 0.0);
    EXPECT_EQ(v.documents.files.size(), 3u);

    // Each variable of the displayed blocks becomes a block.
    v.view.ConvertVariablesToBlocks();
    ASSERT_EQ(v.documents.files.size(), 4u);
    EXPECT_EQ(v.documents.titles.back(), "scan_CV");
    EXPECT_EQ(v.documents.Last().GetNumberOfBlocks(), 9);
}

TEST(QuorXPSViewImageSpectra, BandScanAndFieldOfViewFromTheDrag)
{
    qx::CHeadlessDesktopScope desktop;
    SpectraView v(images_test::MakeImageFile({images_test::Img(12, 8)}), {0}, {});
    v.Drag({9, 6}, {2, 2});
    ASSERT_TRUE(v.view.LineScanFromDrawnBand());
    ASSERT_EQ(v.documents.titles, std::vector<std::string>{"scan_LineScan"});
    const CVamasBlock& band = *v.documents.Last().GetBlock(0);
    std::vector<std::string> comments;
    band.GetCommentLines(comments);
    // The left corner first; 8 columns of 5 rows.
    EXPECT_EQ(comments.at(0), "Line Scan from (2,2) to (9,6)");
    EXPECT_EQ(images_test::Values(band).size(), 8u);
    EXPECT_EQ(band.GetNumberOfScans(), 5);

    // A horizontal drag of 6 pixels as 30 um on a 12-column image: 60 um.
    v.Drag({2, 3}, {8, 3});
    double x = 0, y = 0;
    ASSERT_TRUE(v.view.CalculateFieldOfView(30.0, x, y));
    EXPECT_EQ(x, 60.0);
    EXPECT_EQ(y, 60.0);
}

}  // namespace

namespace {

TEST(QuorXPSViewImageSpectra, SpectraFromRegionsMergeIntoOneDocument)
{
    qx::CHeadlessDesktopScope desktop;
    auto file = std::make_unique<CVamasFile>();
    file->SetPath("/data/scan 2.vms");
    file->SetNumberOfBlocks(2);
    for (int b = 0; b < 2; ++b) {
        CVamasBlock& block = *file->GetBlock(b);
        vamas_test::FillCounts(block, 100.0, 1.0, std::vector<double>(20, b + 1.0));
        block.SetTechnique(kTechniqueAESDir);
        CQuantRegion region;
        region.SetName("R");
        region.SetParameter(CQuantRegion::PARAM_START, 104.0);
        region.SetParameter(CQuantRegion::PARAM_END, 110.0);
        block.AddRegion(region);
    }
    SpectraView v(std::move(file), {0, 1}, {});
    v.view.CreateSpectraFromRegions();
    ASSERT_EQ(v.documents.files.size(), 1u);
    // Named after the file: blanks become "_", then the suffix and the time.
    EXPECT_EQ(v.documents.titles[0].rfind("scan_2_vb_regions-", 0), 0u) << v.documents.titles[0];
    EXPECT_EQ(v.documents.Last().GetNumberOfBlocks(), 2);
}

}  // namespace
