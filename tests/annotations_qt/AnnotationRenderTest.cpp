// Annotations drawn on a tile by the Qt backend: text, peak label, formula,
// chemical formula, wrapped text and a regions table in one picture, and
// markup text measured at the same size on screen, in SVG and in PDF.
//
// With QUORXPS_TILE_PICTURES=<folder> the picture is also written there.
#include "../tiles/TileTestSupport.h"

#include "annotations/Annotate.h"
#include "platform/qt/QtImageDrawContext.h"
#include "quant/QuantRegion.h"
#include "settings/Settings.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kDpi = 96.0;
const qx::COLORREF kText = qx::RGB(0, 0, 200);
const qx::COLORREF kFormula = qx::RGB(0, 150, 0);
const qx::COLORREF kTable = qx::RGB(160, 0, 160);

int Logical(int pixels) { return static_cast<int>(std::lround(pixels / kDpi * 254.0)); }

std::string Style(const char* head, qx::COLORREF colour, int height, const char* tail = "")
{
    std::string command = head;
    CAnnotate::AppendRGB(command, colour);
    qx::LogFont font;
    font.height = -height;
    font.weight = 400;
    font.face = "DejaVu Sans";
    CAnnotate::AppendFont(command, font, false);
    command += tail;
    return command;
}

void AddRegion(CVamasBlock& block, const char* name, const char* tag, double area)
{
    CQuantRegion r;
    r.m_name = name;
    r.SetTag(tag);
    r.m_area = area;
    r.m_rsf = 1.0;
    r.m_start = 1240.0;
    r.m_end = 1250.0;
    r.SetConcentration(90.0);
    block.AddRegion(r);
}

int CountColour(const QImage& image, qx::COLORREF colour, int tolerance)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qx::GetRValue(colour)) <= tolerance &&
                std::abs(qGreen(p) - qx::GetGValue(colour)) <= tolerance &&
                std::abs(qBlue(p) - qx::GetBValue(colour)) <= tolerance)
                ++n;
        }
    return n;
}

TEST(AnnotationRender, TextFormulaAndTableOnATile)
{
    CScopedSettings settings;
    auto file = tile_test::MakeXpsFile(1, 401);
    CVamasBlock& block = file->m_blocks[0];
    AddRegion(block, "Si 2p", "Si*1", 30.0);
    AddRegion(block, "O 1s", "O", 60.0);
    block.InsertAnnotation(-1, Style("annot text Display 0.55 0.12", kText, 40, " LineBra 0.5 0.3 LineKet"),
                           "Plain text, C*6 as written");
    block.InsertAnnotation(-1, Style("annot text peak Display 0.3 0.08", kText, 35), "Si 2p");
    block.InsertAnnotation(-1, Style("annot text formula Display 0.55 0.25", kFormula, 50), "Fe*2O*3+Fe<3+>");
    block.InsertAnnotation(-1, Style("annot text chemformula useregions Display 0.55 0.38", kFormula, 50), "");
    block.InsertAnnotation(-1,
                           Style("annot text wrap Display 0.55 0.5", kText, 35, " LineBra 0.95 0.5 LineKet"),
                           "A wrapped paragraph breaks at the width dragged out by its LineBra point.");
    block.InsertAnnotation(-1, Style("annot regions v2315 InRatio Display 0.05 0.45", kTable, 35), "");

    const int width = 1000, height = 640;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    CTileDisplay tile;
    {
        qx::qt::CQtImageDrawContext dc(image, kDpi);
        dc.SetMapMode(qx::MapMode::LoMetric);
        const int margin = Logical(10);
        tile_test::LayOut(tile, dc, *file, {0}, qx::CRect(margin, -Logical(height) + margin, Logical(width) - margin, -margin));
        // The peak label is stored in data units, as the pages place it.
        block.GetAnnotation(1)->ConvertPositionUnits(tile.m_blocks[0].m_transform, 1);
        tile.Draw(&dc, file.get(), 0, TileDrawSwitches{});
    }
    EXPECT_EQ(block.GetAnnotation(3)->GetText(), "Si*1O*2") << "the formula follows the regions";
    if (const char* folder = std::getenv("QUORXPS_TILE_PICTURES"); folder && *folder) {
        QDir().mkpath(folder);
        image.save(QString::fromUtf8(folder) + "/annotations_tile.png");
    }
    EXPECT_GT(CountColour(image, kText, 40), 200);
    EXPECT_GT(CountColour(image, kFormula, 40), 100);
    EXPECT_GT(CountColour(image, kTable, 40), 100);
}

TEST(AnnotationRender, VerticalMarkupRunsUpInTheOrderItIsRead)
{
    // A vertical label is drawn a character at a time, each further up the
    // page: every glyph must read upwards too, or the label reads backwards
    // ("s1 O" for "O 1s"). Narrow glyphs show it: turned the wrong way each
    // hangs below and left of where it starts.
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    int width = 0;
    {
        qx::qt::CQtImageDrawContext dc(image, kDpi);
        dc.SetMapMode(qx::MapMode::LoMetric);
        dc.SetTextColor(kText);
        qx::LogFont font;
        font.height = -Logical(40);
        font.face = "DejaVu Sans";
        const qx::CPoint anchor = dc.DPtoLP(qx::CPoint(150, 250));
        CAnnotate::DrawMarkupText(&dc, anchor.x, anchor.y, font, "IIIIIIIIIIII", width, 0, 1);
    }
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0);
    EXPECT_GE(left, 149) << "the glyphs lie right of the anchor, their tops facing left";
    EXPECT_LE(bottom, 251) << "they run up from the anchor";
    EXPECT_GT(bottom - top, 3 * (right - left));
}

}  // namespace
