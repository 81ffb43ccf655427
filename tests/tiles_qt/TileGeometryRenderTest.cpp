// Small golden pictures of the geometries beyond 2D drawn by the Qt backend:
// the 3D stack of the SiOx depth-profile example, a factor space, a scatter
// plot with its principal axes and ellipses, and a slide show of the
// shipped slides. Regenerate as the README of tests/tiles/golden says.
#include "../tiles/TileTestSupport.h"
#include "TileGoldenSupport.h"

#include "app/QuorXPSApp.h"
#include "platform/qt/QtImageDrawContext.h"
#include "processing/ReadVamasFile.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// Draws four tile geometries into small images on the Qt raster backend and compares each with a
// stored picture. Every case builds its own file and a fresh tile, sets the geometry and its
// switches, then goes through Render, which lays the tile out and draws it. The image then goes to
// the optional picture folder and on to either the golden file or the comparison. One application
// object stays alive across the cases.
constexpr double kDpi = 96.0;

// Pixels to 0.1 mm units: 480 pixels give 480 / 96 * 254 = 1270, and 300 give 793.75, rounded to
// 794.
int Logical(int pixels) { return static_cast<int>(std::lround(pixels / kDpi * 254.0)); }

QImage Render(CTileDisplay& tile, CVamasFile& file, const std::vector<int>& blocks, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so without the fill the comparison would read noise
    // wherever the tile paints nothing.
    image.fill(Qt::white);
    qx::qt::CQtImageDrawContext dc(image, kDpi);
    dc.SetMapMode(qx::MapMode::LoMetric);
    const int margin = Logical(std::min(width, height) / 40);
    // LoMetric counts y upwards from the top of the page, so the page lies at negative y. For 480
    // x 300 the margin is 7 pixels or 19 units, and the rectangle is (19, -775, 1251, -19).
    tile_test::LayOut(tile, dc, file, blocks,
                      qx::CRect(margin, -Logical(height) + margin, Logical(width) - margin, -margin));
    tile.Draw(&dc, &file, 0, TileDrawSwitches{});
    return image;
}

std::unique_ptr<CVamasFile> DepthProfile()
{
    auto file = std::make_unique<CVamasFile>();
    // The reader returns 1 on success; anything else becomes a null pointer, which the test
    // reports under the case's name.
    if (ReadVamasFile(*file, std::string(QUORXPS_SOURCE_DIR) + "/examples/SiOx-depth-profile.vms") != 1)
        return nullptr;
    return file;
}

// Three factor blocks and five points whose loadings spread over the cube.
std::unique_ptr<CVamasFile> FactorSpace()
{
    auto file = tile_test::MakeXpsFile(8, 201);
    file->GetBlock(0)->SetFactorLoadings(2.0, {3, 4, 5, 6, 7}, {1, 2, 3, 4, 5});
    const double loadings[5][3] = {{0.9, 0.1, -0.2}, {0.4, 0.8, 0.1}, {-0.3, 0.5, 0.7}, {-0.8, -0.4, 0.2},
                                   {0.1, -0.7, -0.6}};
    // Blocks 3 to 7 are the points, hence the 8 blocks made above. Indices 8 and 9 carry a loading
    // of 0.
    for (int j = 0; j < 5; ++j)
        file->GetBlock(3 + j)->SetFactorLoadings(1.0, {0, 1, 2, 8, 9},
                                                 {loadings[j][0], loadings[j][1], loadings[j][2], 0.0, 0.0});
    return file;
}

// Three correlated value blocks of 60 channels.
std::unique_ptr<CVamasFile> Cloud()
{
    auto file = std::make_unique<CVamasFile>();
    std::vector<std::vector<double>> columns(3);
    for (int i = 0; i < 60; ++i) {
        // Fixed sines instead of random numbers keep the picture repeatable. The shared t makes
        // the columns rise together; at i = 0 they start at 10.0, 6.8 and 4.2.
        const double t = i / 59.0, wobble = std::sin(7.3 * i), other = std::cos(5.1 * i);
        columns[0].push_back(10.0 + 8.0 * t + 1.5 * wobble);
        columns[1].push_back(6.0 + 5.0 * t - 1.0 * wobble + 0.8 * other);
        columns[2].push_back(3.0 + 2.0 * t + 1.2 * other);
    }
    for (int b = 0; b < 3; ++b)
        tile_test::AddXpsBlock(*file, columns[b], 100.0, 1.0, "Value " + std::to_string(b));
    return file;
}

TEST(TileGeometryGolden, SmallPicturesMatch)
{
    CQuorXPSApp app;  // the colour tables and the slides
    app.SetInstallDirectory(std::string(QUORXPS_SOURCE_DIR) + "/data");
    app.LoadMessageBitmaps();
    struct Case {
        const char* name;
        int geometry;
        std::function<std::unique_ptr<CVamasFile>()> make;
        std::function<void(CTileDisplay&)> set_up;
    };
    const Case cases[] = {
        {"tile-3d.png", 1, DepthProfile, [](CTileDisplay&) {}},
        {"tile-factor-space.png", 2, FactorSpace, [](CTileDisplay& t) { t.m_scatter_rot_y = -0.4; }},
        {"tile-scatter.png", 3, Cloud,
         [](CTileDisplay& t) {
             t.m_draw_points = 1;
             t.m_display_principal_axes = 1;
             t.m_display_ellipsoids = 1;
             t.m_draw_major_axes_lines = 1;
             t.m_scatter_rot_y = -0.4;
         }},
        {"tile-slide-show.png", 5, [] { return tile_test::MakeXpsFile(1, 41); }, [](CTileDisplay&) {}},
    };
    const bool regenerate = std::getenv("QUORXPS_REGENERATE_GOLDEN") != nullptr;
    for (const Case& c : cases) {
        std::unique_ptr<CVamasFile> file = c.make();
        ASSERT_TRUE(file) << c.name;
        CTileDisplay tile;
        tile.m_tile_geometry = c.geometry;
        c.set_up(tile);
        // The 3D stack takes up to 100 blocks and the others at most 3, so the factor space passes
        // only blocks 0 to 2 of its 8, and the slide show its single one.
        const QImage image = Render(tile, *file, tile_test::FirstBlocks(std::min(file->GetNumberOfBlocks(),
                                                                                 c.geometry == 1 ? 100 : 3)),
                                    480, 300);
        tile_golden::Keep(image, c.name);
        const std::string path = tile_golden::GoldenPath(c.name);
        if (regenerate) {
            ASSERT_TRUE(image.save(QString::fromStdString(path)));
            continue;
        }
        QImage golden(QString::fromStdString(path));
        ASSERT_FALSE(golden.isNull()) << "missing golden " << path;
        // Of the 144000 pixels fewer than 2880 may differ. A golden of another size counts as
        // wholly different.
        EXPECT_LT(tile_golden::DifferingShare(image.convertToFormat(QImage::Format_RGB32),
                                              golden.convertToFormat(QImage::Format_RGB32)),
                  0.02)
            << c.name;
    }
}

}  // namespace
