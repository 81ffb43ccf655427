// The view's image commands on a small image document hosted headless: the
// dragged line in image pixels, shifts and rotations by it, zone line scans
// and the joining of each tile's blocks into new documents.
#include "ViewTestSupport.h"
#include "images/ImageShift.h"
#include "images/ImageTestSupport.h"
#include "images/ui/LUTRangeDlg.h"
#include "platform/StringUtil.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"

#include <gtest/gtest.h>

namespace {

using images_test::Documents;
using images_test::Values;

struct ImageView {
    explicit ImageView(std::unique_ptr<CVamasFile> file, std::vector<int> shown)
    {
        document.file = std::move(file);
        document.path = "/data/map.vms";
        browser.selected = shown;
        view.SetViewDocument(&document);
        view.SetSelectionSource(&browser);
        view.SetImageDocuments(&documents);
        view.AttachHost(&host);
        host.Resize(qx::CSize(800, 600));
        view.OnInitialUpdate();
        view.DisplayBlocksInActiveTile(shown);
        host.Paint();  // the image is drawn and sized
    }
    ~ImageView() { view.AttachHost(nullptr); }

    // The device point at the centre of pixel (x, y) of the active image.
    qx::CPoint PixelPoint(int x, int y)
    {
        auto dc = view.GetClientDC();
        view.OnPrepareDC(*dc, nullptr);
        CVamasFile* file = document.file.get();
        CTileDisplay* tile = view.GetActiveTile();
        int ox = 0, oy = 0, w = 0, h = 0, columns = 0, rows = 0;
        EXPECT_TRUE(tile->GetImageOrigin(dc.get(), file, ox, oy));
        EXPECT_TRUE(tile->GetImageDrawnSize(dc.get(), file, w, h));
        EXPECT_TRUE(file->GetBlock(0)->GetImageDimensions(columns, rows));
        return {ox + static_cast<int>((x + 0.5) * w / columns), oy + static_cast<int>((y + 0.5) * h / rows)};
    }
    // Records a drag from pixel a to pixel b as the tile's last drag.
    void Drag(qx::CPoint a, qx::CPoint b)
    {
        auto dc = view.GetClientDC();
        view.OnPrepareDC(*dc, nullptr);
        view.GetActiveTile()->SetZoomBoxOriginalRect(dc->DPtoLP(PixelPoint(a.x, a.y)), dc->DPtoLP(PixelPoint(b.x, b.y)));
    }

    view_test::CTestDocument document{0};
    view_test::CTestBrowser browser;
    Documents documents;
    CQuorXPSView view;
    qx::CHeadlessViewHost host{view};
};

std::unique_ptr<CVamasFile> Map()
{
    return images_test::MakeImageFile({images_test::Img(12, 8), images_test::Img(12, 8), images_test::Img(12, 8)});
}

TEST(QuorXPSViewImageCommands, TheDraggedLineInImagePixels)
{
    ImageView v(Map(), {0, 1});
    v.Drag({2, 1}, {9, 6});
    int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    ASSERT_TRUE(v.view.GetDraggedImagePoints(x1, y1, x2, y2));
    EXPECT_EQ(x1, 2);
    EXPECT_EQ(y1, 1);
    EXPECT_EQ(x2, 9);
    EXPECT_EQ(y2, 6);

    // Not a map: nothing.
    v.document.file->GetExperiment().SetExperimentMode(kModeNORM);
    EXPECT_FALSE(v.view.GetDraggedImagePoints(x1, y1, x2, y2));
}

TEST(QuorXPSViewImageCommands, ShiftAndRotateByTheDraggedLine)
{
    ImageView v(Map(), {0, 1});
    v.Drag({1, 1}, {4, 3});
    v.view.RotateOrShiftImages(1);
    ASSERT_EQ(v.documents.files.size(), 1u);
    EXPECT_EQ(v.documents.titles[0], "map_Shifted");
    // The same as the shift by (3, 2) itself.
    Documents direct;
    ASSERT_TRUE(images::ShiftImages(false, images_test::Source(*v.document.file, direct, "map.vms"), {0, 1}, 1, 1, 4,
                                    3, 0.0, 0.0));
    ASSERT_EQ(v.documents.Last().GetNumberOfBlocks(), 2);
    EXPECT_EQ(Values(*v.documents.Last().GetBlock(1)), Values(*direct.Last().GetBlock(1)));

    v.Drag({1, 1}, {9, 6});
    v.view.RotateOrShiftImages(0);
    ASSERT_EQ(v.documents.files.size(), 2u);
    EXPECT_EQ(v.documents.titles[1], "map_Rotated");

    // The linear shift needs exactly two tile blocks; it shifts the browser's selection.
    v.browser.selected = {0, 1, 2};
    v.view.RotateOrShiftImages(2);
    ASSERT_EQ(v.documents.files.size(), 3u);
    EXPECT_EQ(v.documents.Last().GetNumberOfBlocks(), 3);
    v.browser.selected.clear();
    v.view.RotateOrShiftImages(2);
    EXPECT_EQ(v.documents.files.size(), 3u);
}

TEST(QuorXPSViewImageCommands, LinearShiftWithThreeTileBlocksDoesNothing)
{
    ImageView v(Map(), {0, 1, 2});
    v.Drag({1, 1}, {4, 3});
    v.view.RotateOrShiftImages(2);
    EXPECT_TRUE(v.documents.files.empty());
}

TEST(QuorXPSViewImageCommands, ZoneLineScansCountTheZones)
{
    ImageView v(Map(), {0, 1});
    EXPECT_EQ(v.view.LineScanFromZones(), 0);
    EXPECT_TRUE(v.documents.files.empty());
    CVamasBlock& first = *v.document.file->GetBlock(0);
    first.InsertHistoryEntry(first.GetNumberOfHistoryEntries(), "Image ZONE (1,1) (5,3)");
    first.InsertHistoryEntry(first.GetNumberOfHistoryEntries(), "Image ZONE (2,4) (8,6)");
    EXPECT_EQ(v.view.LineScanFromZones(), 2);
    ASSERT_EQ(v.documents.files.size(), 1u);
    EXPECT_EQ(v.documents.titles[0], "map_LineScan");
}

TEST(QuorXPSViewImageCommands, BlocksOfEachTileJoined)
{
    auto file = images_test::MakeImageFile({images_test::Img(4, 3), images_test::Img(4, 3), images_test::Img(4, 3)});
    file->GetExperiment().SetExperimentMode(kModeNORM);
    ImageView v(std::move(file), {0, 1});
    // One document per tile, each block of the tile a variable.
    const int tiles = v.view.GetTileCount();
    ASSERT_GE(tiles, 1);
    v.view.ConvertBlocksToVariables();
    ASSERT_EQ(v.documents.files.size(), static_cast<std::size_t>(tiles));
    EXPECT_EQ(v.documents.titles[0], "map_VB_CV");
    for (int t = 0; t < tiles; ++t) {
        std::vector<int> shown;
        ASSERT_TRUE(v.view.GetTileBlockIndices(t, shown));
        EXPECT_EQ(v.documents.files[t]->GetBlock(0)->GetNumberOfCorrespondingVariables(),
                  static_cast<int>(shown.size()));
    }
    v.documents.files.clear();
    v.documents.titles.clear();

    // An irregular file gives none.
    v.document.file->GetExperiment().SetScanMode(kScanIrregular);
    v.view.ConvertBlocksToVariables();
    EXPECT_TRUE(v.documents.files.empty());
}

TEST(QuorXPSViewImageCommands, CopiesAndReferenceSpectra)
{
    ImageView v(Map(), {0});
    ASSERT_TRUE(v.view.CopyFileToNormDocument());
    EXPECT_EQ(v.documents.titles.back(), "map_Norm");
    // The first tile block has fewer than three regions.
    EXPECT_FALSE(v.view.RegionCentresToSpectrum());
    v.view.SetImageDocuments(nullptr);
    EXPECT_FALSE(v.view.CopyFileToNormDocument());
}

}  // namespace

namespace {

TEST(QuorXPSViewImageCommands, ZonesAndLookupRangesFromTheDrag)
{
    qx::CHeadlessDesktopScope desktop;
    ImageView v(Map(), {0});
    v.Drag({2, 1}, {6, 4});
    qx::CPoint c1, c2;
    ASSERT_TRUE(v.view.DefineImageZone(c1, c2, false));
    EXPECT_EQ(c1, qx::CPoint(2, 1));
    EXPECT_EQ(c2, qx::CPoint(6, 4));
    CVamasBlock& image = *v.document.file->GetBlock(0);
    EXPECT_EQ(images_test::History(image).back(), "Image ZONE (2,1) (6,4)");

    // The dialog proposes the values at the ends of the drag.
    const auto values = Values(image, 0);
    desktop->QueueDialog([&](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Text(CLUTRangeDlg::kIntensity1), qx::Format("%lg", values[1 * 12 + 2]));
        EXPECT_EQ(d.Text(CLUTRangeDlg::kIntensity2), qx::Format("%lg", values[4 * 12 + 6]));
        d.SetText(CLUTRangeDlg::kIntensity1, "1");
        d.SetText(CLUTRangeDlg::kIntensity2, "3");
        d.SetText(CLUTRangeDlg::kSteps, "2");
        d.Click(CLUTRangeDlg::kBiColour + 2);
        d.Click(qx::IDOK);
    });
    // The extremes of the last drawing stay for the page until the next one.
    v.view.GetActiveTile()->m_image_max = 40.0;
    v.view.GetActiveTile()->m_image_min = -5.0;
    v.view.AddImageLutRanges(0.0, 1.0);
    EXPECT_EQ(v.view.GetActiveTile()->m_image_max, 40.0);
    EXPECT_EQ(v.view.GetActiveTile()->m_image_min, -5.0);
    const auto lines = images_test::History(image);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].substr(0, 19), "Image LUT 1 , 2 RGB");
    EXPECT_EQ(lines.back().substr(0, 19), "Image LUT 2 , 3 RGB");

    // Cancel writes nothing.
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDCANCEL); });
    v.view.AddImageLutRanges(0.0, 1.0);
    EXPECT_EQ(images_test::History(image).size(), lines.size());
}

}  // namespace

namespace {

TEST(QuorXPSViewImageCommands, LineScanLinePlacement)
{
    ImageView v(Map(), {0});
    CTileDisplay& tile = *v.view.GetActiveTile();
    // A click: the row across the whole image.
    v.Drag({5, 3}, {5, 3});
    ASSERT_TRUE(v.view.PlaceImageLineScan(false));
    EXPECT_EQ(tile.m_line_scan_start, qx::CPoint(0, 3));
    EXPECT_EQ(tile.m_line_scan_end, qx::CPoint(12, 3));
    // A line from (1, 1) to (5, 3), then shifted to start at (0, 4).
    v.Drag({1, 1}, {5, 3});
    ASSERT_TRUE(v.view.PlaceImageLineScan(false));
    EXPECT_EQ(tile.m_line_scan_end, qx::CPoint(5, 3));
    v.Drag({0, 4}, {0, 4});
    ASSERT_TRUE(v.view.PlaceImageLineScan(true));
    EXPECT_EQ(tile.m_line_scan_start, qx::CPoint(0, 4));
    EXPECT_EQ(tile.m_line_scan_end, qx::CPoint(4, 6));
}

}  // namespace
