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

#include <algorithm>

namespace {

using images_test::Documents;
using images_test::Values;

struct ImageCommandsView {
    explicit ImageCommandsView(std::unique_ptr<CVamasFile> file, std::vector<int> shown)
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
    ~ImageCommandsView() { view.AttachHost(nullptr); }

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
        view.GetActiveTile()->m_zoom_transform.SetLinePoints(dc->DPtoLP(PixelPoint(a.x, a.y)), dc->DPtoLP(PixelPoint(b.x, b.y)));
    }

    view_test::CTestDocument document{0};
    view_test::CTestBrowser browser;
    Documents documents;
    CQuorXPSView view;
    qx::CHeadlessViewHost host{view};
};

std::unique_ptr<CVamasFile> ImageCommandsMap()
{
    return images_test::MakeImageFile({images_test::Img(12, 8), images_test::Img(12, 8), images_test::Img(12, 8)});
}

TEST(QuorXPSViewImageCommands, TheDraggedLineInImagePixels)
{
    ImageCommandsView v(ImageCommandsMap(), {0, 1});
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
    qx::CHeadlessDesktopScope desktop;
    ImageCommandsView v(ImageCommandsMap(), {0, 1});
    // Without a line drawn on the image each command says what it needs and makes nothing.
    for (int mode : {0, 1})
        v.view.RotateOrShiftImages(mode);
    EXPECT_TRUE(v.documents.files.empty());
    ASSERT_EQ(desktop->Messages().size(), 2u);
    EXPECT_NE(desktop->Messages()[0].find("Draw a line across the active image first"), std::string::npos);
    EXPECT_NE(desktop->Messages()[1].find("Drag across the active image first"), std::string::npos);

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
    ImageCommandsView v(ImageCommandsMap(), {0, 1, 2});
    v.Drag({1, 1}, {4, 3});
    v.view.RotateOrShiftImages(2);
    EXPECT_TRUE(v.documents.files.empty());
}

TEST(QuorXPSViewImageCommands, ZoneLineScansCountTheZones)
{
    ImageCommandsView v(ImageCommandsMap(), {0, 1});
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
    ImageCommandsView v(std::move(file), {0, 1});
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

}  // namespace

namespace {

TEST(QuorXPSViewImageCommands, ZonesAndLookupRangesFromTheDrag)
{
    qx::CHeadlessDesktopScope desktop;
    ImageCommandsView v(ImageCommandsMap(), {0});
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

    // The bi-colour scale takes its colours from the LUT band scale.
    desktop->QueueDialog([&](qx::CDialogDriver& d) {
        d.SetText(CLUTRangeDlg::kIntensity1, "1");
        d.SetText(CLUTRangeDlg::kIntensity2, "3");
        d.SetText(CLUTRangeDlg::kSteps, "2");
        d.Click(CLUTRangeDlg::kBiColour);
        d.Click(qx::IDOK);
    });
    v.view.AddImageLutRanges(0.0, 1.0);
    CTileDisplay::ColourScale bands{};
    CTileDisplay::BuildLutBandScale(bands);
    const auto rgb = [](qx::COLORREF c) {
        return qx::Format("RGB(%d,%d,%d)", qx::GetRValue(c), qx::GetGValue(c), qx::GetBValue(c));
    };
    const auto bicolour = images_test::History(image);
    ASSERT_EQ(bicolour.size(), lines.size() + 2);
    // Two equalised ranges: the first and the last colour of the table.
    const auto ends_with = [](const std::string& line, const std::string& tail) {
        return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
    };
    EXPECT_TRUE(ends_with(bicolour[bicolour.size() - 2], rgb(bands[0]))) << bicolour[bicolour.size() - 2];
    EXPECT_TRUE(ends_with(bicolour.back(), rgb(bands[254]))) << bicolour.back();

    // Cancel writes nothing.
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDCANCEL); });
    v.view.AddImageLutRanges(0.0, 1.0);
    EXPECT_EQ(images_test::History(image).size(), bicolour.size());
}

}  // namespace

namespace {

TEST(QuorXPSViewImageCommands, LineScanLinePlacement)
{
    ImageCommandsView v(ImageCommandsMap(), {0});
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
    // "Create Line Scan" with a click scans every row and every column.
    v.Drag({5, 3}, {5, 3});
    ASSERT_TRUE(v.view.PlaceImageLineScan(false, true));
    EXPECT_EQ(tile.m_line_scan_end, qx::CPoint(5, 3));
    EXPECT_EQ(v.documents.titles, (std::vector<std::string>{"map_LineScanByRows", "map_LineScanByColumns"}));
}

}  // namespace

namespace {

// Device pixels of the drawn image of the active tile: its origin and the
// drawn size of one image pixel.
struct ImageCommandsPlacement {
    qx::CPoint origin;
    double scale = 1.0;
    int drawn_w = 0, drawn_h = 0;
    qx::CPoint At(int x, int y) const
    {
        return {origin.x + static_cast<int>(scale * x), origin.y + static_cast<int>(scale * y)};
    }
};

ImageCommandsPlacement ImageCommandsPlace(ImageCommandsView& v)
{
    auto dc = v.view.GetClientDC();
    v.view.OnPrepareDC(*dc, nullptr);
    CVamasFile* file = v.document.file.get();
    ImageCommandsPlacement p;
    int columns = 0, rows = 0;
    EXPECT_TRUE(v.view.GetActiveTile()->GetImageOrigin(dc.get(), file, p.origin.x, p.origin.y));
    EXPECT_TRUE(v.view.GetActiveTile()->GetImageDrawnSize(dc.get(), file, p.drawn_w, p.drawn_h));
    EXPECT_TRUE(file->GetBlock(0)->GetImageDimensions(columns, rows));
    p.scale = static_cast<double>(p.drawn_w) / columns;
    return p;
}

// Press on pixel a, move to and release on pixel b, as the user drags.
void ImageCommandsMouseDrag(ImageCommandsView& v, qx::CPoint a, qx::CPoint b)
{
    const qx::CPoint from = v.PixelPoint(a.x, a.y), to = v.PixelPoint(b.x, b.y);
    v.view.OnLButtonDown({}, from);
    v.view.OnMouseMove({}, to);
    v.view.OnLButtonUp({}, to);
}

// An image set as the tiles draw it: scanned as a map.
std::unique_ptr<CVamasFile> ImageCommandsMapping(std::unique_ptr<CVamasFile> file)
{
    file->GetExperiment().SetScanMode(kScanMapping);
    return file;
}

std::vector<qx::DrawCall> ImageCommandsLinesIn(const std::vector<qx::DrawCall>& calls, qx::COLORREF colour)
{
    std::vector<qx::DrawCall> lines;
    for (const qx::DrawCall& c : calls)
        if (c.op == "LineTo" && c.pen.style == qx::PenStyle::Solid && c.pen.colour == colour)
            lines.push_back(c);
    return lines;
}

TEST(QuorXPSViewImageCommands, MouseLineDrawsTheProfileAndTheLineOverTheImage)
{
    qx::CHeadlessDesktopScope desktop;
    ImageCommandsView v(ImageCommandsMapping(ImageCommandsMap()), {0});
    CTileDisplay& tile = *v.view.GetActiveTile();
    ImageCommandsMouseDrag(v, {0, 1}, {11, 6});
    int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    ASSERT_TRUE(v.view.GetDraggedImagePoints(x1, y1, x2, y2));
    EXPECT_EQ(qx::CPoint(x1, y1), qx::CPoint(0, 1));
    EXPECT_EQ(qx::CPoint(x2, y2), qx::CPoint(11, 6));
    ASSERT_TRUE(v.view.PlaceImageLineScan(false));
    const qx::COLORREF green = qx::RGB(0, 180, 80);

    // Both switches off: no overlay.
    EXPECT_TRUE(ImageCommandsLinesIn(v.host.Paint(), green).empty());

    // The line: its path runs from the pixel of the second sample to the last.
    tile.m_display_line = 1;
    const std::vector<qx::DrawCall> line = ImageCommandsLinesIn(v.host.Paint(), green);
    const ImageCommandsPlacement p = ImageCommandsPlace(v);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line[0].pen.width, std::max(2, static_cast<int>(p.scale / 1.5)));
    const auto starts = [&](qx::CPoint at) {
        return std::any_of(line.begin(), line.end(), [&](const qx::DrawCall& c) { return c.points[0] == at; });
    };
    const auto ends = [&](qx::CPoint at) {
        return std::any_of(line.begin(), line.end(), [&](const qx::DrawCall& c) { return c.points[1] == at; });
    };
    EXPECT_TRUE(starts(p.At(0, 1)));
    EXPECT_TRUE(ends(p.At(11, 6)));

    // The profile instead: every point within the drawn image.
    tile.m_display_line = 0;
    tile.m_display_linescan = 1;
    tile.m_histogram_active = 1;  // no limit lines
    const std::vector<qx::DrawCall> profile = ImageCommandsLinesIn(v.host.Paint(), green);
    ASSERT_GT(profile.size(), 100u);
    const int r = static_cast<int>(2.0 * p.scale) + tile.m_line_width;
    for (const qx::DrawCall& c : profile)
        for (const qx::CPoint& q : c.points) {
            EXPECT_GE(q.x, p.origin.x - r);
            EXPECT_LE(q.x, p.origin.x + p.drawn_w + r);
            EXPECT_GE(q.y, p.origin.y - r);
            EXPECT_LE(q.y, p.origin.y + p.drawn_h + r);
        }

    // A line of 10 pixels or less draws nothing.
    tile.SetLineScanPoints(qx::CPoint(0, 0), qx::CPoint(6, 8));
    tile.m_display_line = 1;
    EXPECT_TRUE(ImageCommandsLinesIn(v.host.Paint(), green).empty());
}

TEST(QuorXPSViewImageCommands, MouseZoneDrawsTheZoneSpectrumOfThreeImages)
{
    // Images of about 10, 30 and 20 counts a pixel at labels 0, 1, 2.
    std::vector<images_test::Grid> grids;
    for (const double level : {10.0, 30.0, 20.0}) {
        images_test::Grid g{12, 8, {}};
        for (int p = 0; p < 96; ++p)
            g.values.push_back(level + p % 3);
        grids.push_back(g);
    }
    qx::CHeadlessDesktopScope desktop;
    ImageCommandsView v(ImageCommandsMapping(images_test::MakeImageFile(grids)), {0, 1, 2});
    CTileDisplay& tile = *v.view.GetActiveTile();
    ImageCommandsMouseDrag(v, {2, 1}, {9, 6});
    ASSERT_TRUE(v.view.PlaceImageLineScan(false));
    tile.m_display_spectrum = 1;
    const std::vector<qx::DrawCall> calls = v.host.Paint();
    const ImageCommandsPlacement p = ImageCommandsPlace(v);

    // The zone's outline.
    const std::vector<qx::DrawCall> outline = ImageCommandsLinesIn(calls, qx::RGB(160, 70, 0));
    ASSERT_FALSE(outline.empty());
    const auto near = [](qx::CPoint a, qx::CPoint b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; };
    EXPECT_TRUE(std::any_of(outline.begin(), outline.end(), [&](const qx::DrawCall& c) {
        return near(c.points[0], p.At(2, 1)) && near(c.points[1], p.At(9, 1));
    }));

    // Three points, highest label first, the largest sum at the top of the image.
    const std::vector<qx::DrawCall> spectrum = ImageCommandsLinesIn(calls, tile.m_colour_3d_fill);
    ASSERT_EQ(spectrum.size(), 2u);
    const qx::CPoint label2 = spectrum[0].points[0], label1 = spectrum[0].points[1], label0 = spectrum[1].points[1];
    EXPECT_NEAR(label1.y, p.origin.y, 1);
    EXPECT_NEAR(label0.y, p.origin.y + p.drawn_h, 1);
    EXPECT_GT(label2.y, label1.y);
    EXPECT_LT(label2.y, label0.y);
    // XPS images: high to low label across the image; flipped: low to high.
    EXPECT_NEAR(label2.x, p.origin.x, 1);
    EXPECT_GT(label0.x, label2.x);
    tile.m_flip_direction = 1;
    const std::vector<qx::DrawCall> flipped = ImageCommandsLinesIn(v.host.Paint(), tile.m_colour_3d_fill);
    ASSERT_EQ(flipped.size(), 2u);
    EXPECT_GT(flipped[0].points[0].x, flipped[1].points[1].x);

    // Two images: no zone spectrum.
    v.view.DisplayBlocksInActiveTile({0, 1});
    v.view.GetActiveTile()->m_display_spectrum = 1;
    EXPECT_TRUE(ImageCommandsLinesIn(v.host.Paint(), v.view.GetActiveTile()->m_colour_3d_fill).empty());
}

TEST(QuorXPSViewImageCommands, LineScanOfTheDraggedLineShowsOnADistanceAxis)
{
    ImageCommandsView v(ImageCommandsMap(), {0});
    v.document.file->GetBlock(0)->SetTechnique(kTechniqueXPS);
    v.document.file->GetBlock(0)->SetSourceEnergy(1486.6);
    ImageCommandsMouseDrag(v, {0, 1}, {11, 6});
    ASSERT_TRUE(v.view.PlaceImageLineScan(false, true));
    ASSERT_EQ(v.documents.files.size(), 1u);
    CVamasFile& scan = *v.documents.files[0];
    tile_test::MetricContext dc;
    CTileDisplay tile;
    tile_test::LayOut(tile, dc, scan, {0});
    EXPECT_EQ(tile.m_abscissa_type, 1);
    EXPECT_EQ(tile.GetAbscissaLabel(&scan, tile.m_blocks[0]), "Distance");
    // Left to right from distance 0.
    EXPECT_NEAR(tile.m_min_abscissa, 0.0, 1e-9);
    EXPECT_LT(tile.m_blocks[0].GetTransform().XToClient(0.0), tile.m_blocks[0].GetTransform().XToClient(1.0));
}

}  // namespace
