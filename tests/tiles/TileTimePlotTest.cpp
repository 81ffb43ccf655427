// The shipped ToF-SIMS example: a time-bin spectrum of 100,000 channels with
// three regions, drawn through the recording context.
#include "TileTestSupport.h"

#include "processing/ReadVamasFile.h"
#include "settings/Settings.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

using tile_test::MetricContext;

struct TimePlot : ::testing::Test {
    CScopedSettings settings;
    std::unique_ptr<CVamasFile> file = std::make_unique<CVamasFile>();
    CTileDisplay tile;
    MetricContext dc;

    void SetUp() override
    {
        ASSERT_EQ(ReadVamasFile(*file, std::string(QUORXPS_SOURCE_DIR) + "/examples/ToF-SIMS-spectrum.vms"), 1);
        ASSERT_EQ(file->GetNumberOfBlocks(), 1);
        ASSERT_EQ(file->GetBlock(0)->GetNumberOfRegions(), 3);
        ASSERT_TRUE(file->GetBlock(0)->IsToFTimeBinSpectrum());
        tile_test::LayOut(tile, dc, *file, {0});
    }
    void Draw(const TileDrawSwitches& switches)
    {
        dc.ClearCalls();
        tile.Draw(&dc, file.get(), 0, switches);
    }
    // Client x of vertical lines that run over the whole height of the data area.
    std::vector<int> FullHeightLinesInside() const
    {
        const qx::CPoint a = tile.m_graph_position.m_corner1, b = tile.m_graph_position.m_corner2;
        const int low = std::min(a.y, b.y), high = std::max(a.y, b.y);
        std::vector<int> xs;
        for (const qx::DrawCall& c : dc.CallsOf("LineTo")) {
            const qx::CPoint p = c.points[0], q = c.points[1];
            if (p.x == q.x && p.x > std::min(a.x, b.x) + 2 && p.x < std::max(a.x, b.x) - 2 &&
                std::min(p.y, q.y) <= low && std::max(p.y, q.y) >= high)
                xs.push_back(p.x);
        }
        return xs;
    }
};

// The autoscaled range tops the data maximum (2976 counts in one second) by
// 15 %; the spectrum, regions included, stays under it, and the regions'
// limit and position lines are drawn only while the regions page shows.
TEST_F(TimePlot, RegionsDrawUnderTheAutoscaledTopUnlessTheRegionsPageShows)
{
    EXPECT_NEAR(tile.m_max_ordinate, 2976.0 * 1.15, 1e-6);
    Draw(TileDrawSwitches{});
    EXPECT_TRUE(FullHeightLinesInside().empty());

    // The spectrum's highest point: the Na peak, 2976 / 3422.4 of the height.
    const qx::CPoint a = tile.m_graph_position.m_corner1, b = tile.m_graph_position.m_corner2;
    const int low = std::min(a.y, b.y), high = std::max(a.y, b.y);
    int top = std::numeric_limits<int>::min();
    for (const qx::DrawCall& c : dc.CallsOf("Polyline"))
        if (c.points.size() > 100 && !c.in_path)
            for (const qx::CPoint& p : c.points)
                top = std::max(top, p.y);
    EXPECT_NEAR(top, low + (high - low) / 1.15, 2.0);

    TileDrawSwitches regions;
    regions.regions_page = 1;
    Draw(regions);
    // Two limits and a position line for each of the three regions.
    EXPECT_GE(FullHeightLinesInside().size(), 3u);
}

}  // namespace
