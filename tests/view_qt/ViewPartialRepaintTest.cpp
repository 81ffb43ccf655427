// The spectrum view on the Qt backend repaints part of its page: a region
// dragged in the active tile redraws the tiles that show its block, and the
// other tiles keep the picture they had.
#include "../support/ViewMouse.h"
#include "../view/ViewTestSupport.h"
#include "platform_qt/QtHostedView.h"

#include "app/QuorXPSApp.h"
#include "platform/qt/QtViewWidget.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "view/QuorXPSView.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

struct PagedView {
    PagedView() : hosted(QSize(800, 600))
    {
        hosted.view.SetViewDocument(&document);
        hosted.view.SetViewSheets(&sheets);
        sheets.regions = true;
        // Block 0; blocks 1 and 0 overlaid; block 1 twice.
        hosted.view.m_tiles.resize(4);
        hosted.view.m_tiles[0].SetBlockIndices({0});
        hosted.view.m_tiles[1].SetBlockIndices({1, 0});
        hosted.view.m_tiles[2].SetBlockIndices({1});
        hosted.view.m_tiles[3].SetBlockIndices({1});
        hosted.view.m_page_format = CTileFormat(4);
        hosted.view.SetPageCount(1);
        hosted.view.RelayoutTiles();
        hosted.view.RescaleAllTiles(true);
        hosted.view.SetActiveTile(0, 0, 0);
    }
    // The window's picture once what is pending is painted.
    QImage Picture()
    {
        hosted.host->UpdateNow();
        QApplication::processEvents();
        auto* widget = dynamic_cast<qx::qt::CQtViewWidget*>(hosted.host->Widget());
        return widget ? widget->Buffer().copy() : QImage();
    }
    QRect TileRect(int index)
    {
        auto dc = hosted.view.GetClientDC();
        hosted.view.OnPrepareDC(*dc, nullptr);
        qx::CRect r = dc->LPtoDP(hosted.view.m_tiles[static_cast<std::size_t>(index)].m_tile_rect);
        r.NormalizeRect();
        return QRect(r.left, r.top, r.Width(), r.Height());
    }
    CQuorXPSApp app;
    view_test::CTestDocument document{2};
    view_test::CTestSheets sheets;
    test::CHostedView<CQuorXPSView> hosted;
};

}  // namespace

TEST(QuorXPSViewPartialRepaint, ARegionDragRedrawsTheTilesOfItsBlockOnly)
{
    PagedView p;
    CQuorXPSView& view = p.hosted.view;
    CVamasBlock* block = p.document.file->GetBlock(0);
    const CTileDisplay& tile = view.m_tiles[0];
    const double x0 = tile.m_min_abscissa, w = tile.m_max_abscissa - x0;
    const double y = tile.m_min_ordinate + 0.5 * (tile.m_max_ordinate - tile.m_min_ordinate);
    block->AddRegion(vamas_test::FitRegion(CQuantRegion::BG_LINEAR, x0 + 0.3 * w, x0 + 0.5 * w));
    CalculateBackground(*block);
    view.Invalidate();
    const QImage before = p.Picture();
    ASSERT_FALSE(before.isNull());

    // Block 1's counts halve behind the view's back: a tile that is drawn
    // again shows it, one that keeps its picture does not.
    CVamasBlock* other = p.document.file->GetBlock(1);
    int n = 0;
    double* counts = nullptr;
    ASSERT_TRUE(other->GetOrdinateArray(other->GetActiveVariableIndex(), n, counts) && counts && n > 0);
    for (int i = 0; i < n; ++i)
        counts[i] *= 0.5;

    const double start = block->GetRegion(0)->GetStart();
    qxtest::DragMouse(view, view_test::DevicePointAt(view, x0 + 0.4 * w, y),
                      view_test::DevicePointAt(view, x0 + 0.6 * w, y));
    ASSERT_NEAR(block->GetRegion(0)->GetStart(), start + 0.2 * w, 0.02 * w) << "the region moved";
    const QImage after = p.Picture();
    view.Invalidate();
    const QImage whole = p.Picture();

    for (const int t : {0, 1}) {
        const QRect r = p.TileRect(t);
        EXPECT_NE(after.copy(r), before.copy(r)) << "tile " << t << " shows the moved region";
        EXPECT_EQ(after.copy(r), whole.copy(r)) << "tile " << t << " as a whole repaint draws it";
    }
    for (const int t : {2, 3}) {
        const QRect r = p.TileRect(t);
        EXPECT_EQ(after.copy(r), before.copy(r)) << "tile " << t << " keeps its picture";
        EXPECT_NE(whole.copy(r), before.copy(r)) << "tile " << t << " drawn again shows the halved counts";
    }
}
