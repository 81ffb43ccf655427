// The read-out box over an image tile: the spectrum index (row, column) and
// the intensity under the cursor, passed on to the image-processing sheet.
#include "ViewTestSupport.h"
#include "images/ImageTestSupport.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "view/ViewSheets.h"

#include <gtest/gtest.h>

namespace {

using CImageSheets = view_test::CTestSheets;

}  // namespace

TEST(QuorXPSViewReadout, ImageTilesReadTheSpectrumIndexAndIntensity)
{
    qx::CHeadlessDesktopScope desktop;
    CImageSheets sheets;
    view_test::HostedView hosted(0, {0});
    view_test::CTestDocument& document = hosted.document;
    CQuorXPSView& view = hosted.view;
    document.file = images_test::MakeImageFile({images_test::Img(12, 8)});
    view.SetViewSheets(&sheets);
    hosted.host.Resize(qx::CSize(800, 600));
    view.DisplayBlocksInActiveTile({0});
    hosted.host.Paint();

    // The device point at the centre of pixel (column, row).
    auto dc = view.GetClientDC();
    view.OnPrepareDC(*dc, nullptr);
    CTileDisplay* tile = view.GetActiveTile();
    ASSERT_NE(tile, nullptr);
    int ox = 0, oy = 0, w = 0, h = 0;
    ASSERT_TRUE(tile->GetImageOrigin(dc.get(), document.file.get(), ox, oy));
    ASSERT_TRUE(tile->GetImageDrawnSize(dc.get(), document.file.get(), w, h));
    const auto at = [&](int column, int row) {
        return qx::CPoint(ox + static_cast<int>((column + 0.5) * w / 12), oy + static_cast<int>((row + 0.5) * h / 8));
    };
    const std::vector<double> values = images_test::Values(*document.file->GetBlock(0));
    const auto mouse = [&](qx::MouseKind kind, qx::CPoint p) {
        qx::MouseEvent e;
        e.kind = kind;
        e.point = p;
        e.left_down = kind != qx::MouseKind::LeftUp;
        view.OnMouse(e);
    };

    mouse(qx::MouseKind::LeftDown, at(3, 2));
    ASSERT_EQ(sheets.texts.size(), 1u);
    EXPECT_EQ(sheets.texts[0], qx::Format(" Spectrum Index [vb2,3] Intensity = %g", values[2 * 12 + 3]));
    mouse(qx::MouseKind::Move, at(7, 5));
    ASSERT_EQ(sheets.texts.size(), 2u);
    EXPECT_EQ(sheets.texts[1], qx::Format(" Spectrum Index [vb5,7] Intensity = %g {7,5}", values[5 * 12 + 7]));
    // Outside the image: the index alone.
    mouse(qx::MouseKind::Move, qx::CPoint(ox - w / 2, oy + h / 2));
    ASSERT_EQ(sheets.texts.size(), 3u);
    EXPECT_EQ(sheets.texts[2].find("Intensity"), std::string::npos) << sheets.texts[2];
    mouse(qx::MouseKind::LeftUp, at(7, 5));
    EXPECT_EQ(sheets.positions[1], (std::pair<double, double>(0.0, 0.0))) << "no histogram, no line scan";

    // With the histogram shown, the columns of the press and the cursor read
    // as intensities along it; with the line scan, the rows as heights on
    // the profile (through the image's drawing scale).
    tile->m_histogram_active = 1;
    tile->m_histogram_transform = CTransform(qx::CPoint(0, 8), qx::CPoint(12, 0), CDataPoint(100.0, 0.0), CDataPoint(220.0, 50.0));
    mouse(qx::MouseKind::LeftDown, at(3, 2));
    mouse(qx::MouseKind::Move, at(7, 5));
    mouse(qx::MouseKind::LeftUp, at(7, 5));
    EXPECT_EQ(sheets.positions.back(), (std::pair<double, double>(130.0, 170.0)));
    tile->m_histogram_active = 0;
    tile->m_display_linescan = 1;
    tile->m_histogram_transform = CTransform(qx::CPoint(0, h), qx::CPoint(w, 0), CDataPoint(0.0, 10.0), CDataPoint(w, 90.0));
    mouse(qx::MouseKind::LeftDown, at(3, 2));
    mouse(qx::MouseKind::Move, at(7, 5));
    mouse(qx::MouseKind::LeftUp, at(7, 5));
    const auto height = [&](int row) {
        return tile->m_histogram_transform.ClientToY(static_cast<int>(tile->m_image_transform.ClientToY(row)));
    };
    EXPECT_EQ(sheets.positions.back(), (std::pair<double, double>(height(2), height(5))));
    EXPECT_NE(height(2), height(5));
}
