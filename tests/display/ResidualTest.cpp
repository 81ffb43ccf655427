// The residual band and its statistics, against tests/tools/residual_reference.py.
#include "BlockDisplayTestSupport.h"

#include "fit/Component.h"
#include "fit/LineShape.h"
#include "platform/StringUtil.h"
#include "platform/headless/RecordingDrawContext.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

using display_test::BlockScene;

// Normalised to its area, this is the analytic value that drawn curves are compared with. At x =
// position + fwhm / 2, u is 0.5 and the exponent is -ln2, which gives half the maximum. The
// maximum is about 0.9394 * area / fwhm, so area 100 and width 1 peak at 93.9. fwhm is a divisor
// and must not be 0.
double Gaussian(double x, double area, double position, double fwhm)
{
    const double ln2 = std::numbers::ln2;
    const double u = (x - position) / fwhm;
    return area / fwhm * 2.0 * std::sqrt(ln2 / std::numbers::pi) * std::exp(-4.0 * ln2 * u * u);
}

// The fitted example of the reference script: data, background, model.
struct FittedExample {
    // Parallel vectors indexed by channel: energy, data, background, and the model as peaks
    // without background. The constructor fills all four to the same length, so an index into one
    // is valid in the others.
    std::vector<double> x, d, b, m;
    FittedExample()
    {
        // 201 channels in steps of 0.1 run from 280.0 to 300.0, so channel 30 is 283.0 and channel
        // 170 is 297.0. Scene() passes the same start and step to its block, and the two must stay
        // in agreement.
        for (int i = 0; i < 201; ++i) {
            const double xi = 280.0 + 0.1 * i;
            x.push_back(xi);
            // The sine and cosine terms act as noise but are deterministic, so the statistics can
            // be compared with fixed constants.
            d.push_back(100.0 + 2.0 * (xi - 280.0) + Gaussian(xi, 500, 290, 1.5) + Gaussian(xi, 200, 292.5, 1.2) +
                        3.0 * std::sin(1.7 * i) + 2.0 * std::cos(0.37 * i));
            // The model's parameters differ slightly from those of the data (area 480 against 500,
            // position 290.05 against 290), which leaves a residual that is not zero.
            m.push_back(Gaussian(xi, 480, 290.05, 1.55) + Gaussian(xi, 210, 292.45, 1.18));
        }
        // Starting from a copy of the data makes data minus background 0 outside channels 30 to
        // 170. Inside, a straight line replaces it. Its fraction is 0 at channel 30 and 1 at
        // channel 170, so it meets the data at both ends. Of the 141 channels in the region, 139
        // lie between those ends, which is the value of kCounted.
        b = d;
        for (int i = 30; i <= 170; ++i)
            b[static_cast<std::size_t>(i)] = d[30] + (d[170] - d[30]) * (x[static_cast<std::size_t>(i)] - x[30]) / (x[170] - x[30]);
    }
};

// From tests/tools/residual_reference.py.
constexpr int kCounted = 139;
constexpr double kStd = 0.5597505676791287;
constexpr double kRms = 8.742480037241393;
constexpr double kAbbe = 0.08203042353744311;

// The constants belong to exactly the numbers FittedExample produces, hence the tight tolerance.
// Changing a peak, the noise or the region there means computing the constants again.
TEST(Residual, StatisticsEqualTheNumpyReference)
{
    const FittedExample f;
    const auto s = CBlockDisplay::CalcResidualStatistics(f.d.data(), f.b.data(), f.m.data(), 201);
    EXPECT_EQ(s.counted, kCounted);
    EXPECT_NEAR(s.std, kStd, 1e-12);
    EXPECT_NEAR(s.rms, kRms, 1e-12);
    EXPECT_NEAR(s.abbe, kAbbe, 1e-12);

    // Residuals 1, -1, 1, -1 on four counted channels of data 1.
    const double d[4] = {1, 1, 1, 1}, b[4] = {2, 0, 2, 0}, m[4] = {0, 0, 0, 0};
    // The squares of the four residuals sum to 4. The standard deviation divides by n - 1, giving
    // sqrt(4/3), while the RMS divides by n, giving 1. The three steps between neighbours are 2 in
    // size, so their squares sum to 12, and half of 12 / 4 is the Abbe value 1.5.
    const auto four = CBlockDisplay::CalcResidualStatistics(d, b, m, 4);
    EXPECT_EQ(four.counted, 4);
    EXPECT_DOUBLE_EQ(four.std, std::sqrt(4.0 / 3.0));
    EXPECT_DOUBLE_EQ(four.rms, 1.0);
    EXPECT_DOUBLE_EQ(four.abbe, 1.5);
}

// Each test gets a new instance with its own settings scope and example data. The line shape list
// is reached through the class and not through an instance, so it is cleared on both sides of a
// test to keep entries from one out of the next.
class ResidualDrawing : public ::testing::Test {
protected:
    void SetUp() override { CLineShape::ClearList(); }
    void TearDown() override { CLineShape::ClearList(); }

    // A Gaussian component (GL(0)).
    static CComponent Peak(double area, double position, double fwhm)
    {
        CComponent c;
        c.m_lineshape_text = "GL(0)";
        // EXPECT_TRUE is used because ASSERT_TRUE needs a function returning void. A text that
        // fails to parse is recorded as a failure, and the component is still returned.
        EXPECT_TRUE(c.m_lineshape.SetFromText("GL(0)", true, false));
        c.SetParameter(CComponent::PARAM_AREA, area, 0.0);
        c.SetParameter(CComponent::PARAM_FWHM, fwhm, 0.0);
        c.SetParameter(CComponent::PARAM_POSITION, position, 0.0);
        return c;
    }
    // The fitted example as block 0, its background set, the model as two components.
    std::unique_ptr<BlockScene> Scene()
    {
        // The axis limits 280 to 300 and 0 to 500 enclose the whole example, so its peaks are not
        // cut off by the ordinate. The block receives its own copy of the background, which leaves
        // f unchanged for use as the reference.
        auto s = std::make_unique<BlockScene>(f.d, 280.0, 0.1, CDataPoint(280, 300), CDataPoint(0, 500));
        s->Block().m_background = std::make_unique<std::vector<double>>(f.b);
        s->Block().GetComponents() = {Peak(480, 290.05, 1.55), Peak(210, 292.45, 1.18)};
        return s;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    CScopedSettings m_settings;
    FittedExample f;
    // The band is 100 units high with its middle at y = 450, the row where the tests below expect
    // a zero residual.
    const CWinPosition m_band{qx::CPoint(0, 400), qx::CPoint(1000, 500)};
};

TEST_F(ResidualDrawing, StatisticsTextOfTheFittedBlock)
{
    const auto scene = Scene();
    BlockScene& s = *scene;
    qx::CRecordingDrawContext dc;
    // In this map mode y grows upwards, so 500 is the upper edge of the rectangle.
    dc.SetMapMode(qx::MapMode::LoMetric);
    qx::LogFont font;
    font.height = -10;
    s.display.DrawResidualStatistics(&s.file, &dc, CWinPosition(qx::CPoint(0, 0), qx::CPoint(1000, 500)), 8, 8, font,
                                     qx::RGB(0, 0, 0), 0, {});
    const auto texts = dc.CallsOf("TextOut");
    // This has to stop the test on failure, because both entries are indexed below.
    ASSERT_EQ(texts.size(), 2u);
    // The components are tabulated line shapes: within 0.5 % of the analytic reference.
    const std::string std_prefix = "Residual STD = ", rms_prefix = "Residual RMS = ", abbe_infix = " Residual Abbe = ";
    // rfind with start position 0 can only match at the beginning, so a result of 0 means the text
    // starts with the prefix.
    ASSERT_EQ(texts[0].text.rfind(std_prefix, 0), 0u);
    EXPECT_NEAR(std::stod(texts[0].text.substr(std_prefix.size())), kStd, 5e-3 * kStd);
    ASSERT_EQ(texts[1].text.rfind(rms_prefix, 0), 0u);
    const std::size_t abbe_at = texts[1].text.find(abbe_infix);
    ASSERT_NE(abbe_at, std::string::npos);
    // The second text holds two numbers. The RMS is cut out between its own prefix and the Abbe
    // infix, and the Abbe value is what follows the infix. The tolerance is relative, about 0.044
    // for the RMS of 8.74.
    EXPECT_NEAR(std::stod(texts[1].text.substr(rms_prefix.size(), abbe_at - rms_prefix.size())), kRms, 5e-3 * kRms);
    EXPECT_NEAR(std::stod(texts[1].text.substr(abbe_at + abbe_infix.size())), kAbbe, 5e-3 * kAbbe);
    // The y of 492 is the band's upper edge 500 less the offset of 8.
    EXPECT_EQ(texts[0].points[0], qx::CPoint(13, 492));
    EXPECT_EQ(texts[0].bk_mode, qx::BkMode::Opaque);
    EXPECT_EQ(dc.GetBkMode(), qx::BkMode::Opaque) << "the context's own default, restored";

    // The recorder accumulates calls, so it is emptied before each draw whose calls are counted.
    dc.ClearCalls();
    font.height = -30;
    s.display.DrawResidualStatistics(&s.file, &dc, m_band, 8, 8, font, 0, 1, {});
    ASSERT_EQ(dc.CallsOf("TextOut").size(), 1u) << "normalised: the STD line only";
    EXPECT_EQ(dc.CallsOf("TextOut")[0].points[0].y, 400) << "a small band: at its lower edge";
}

TEST_F(ResidualDrawing, BandRangeAndNormalisation)
{
    const auto scene = Scene();
    BlockScene& s = *scene;
    qx::CRecordingDrawContext dc;
    s.display.DrawResidual(&s.file, &dc, m_band, 1, qx::LogFont{}, 0, 1, 1, 0, 0, {});
    const auto lines = dc.CallsOf("Polyline");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].pen.colour, s.display.m_residual_colour);
    // The residual must stay inside the band, whatever its size in data units.
    for (const qx::CPoint& p : lines[0].points) {
        EXPECT_GE(p.y, 400);
        EXPECT_LE(p.y, 500);
    }
    // Outside the region the residual is 0: the middle of the band.
    EXPECT_EQ(lines[0].points.front().y, 450);

    // A block without regions or components: a flat line at zero.
    BlockScene flat(std::vector<double>(50, 10.0), 0.0, 1.0, CDataPoint(0, 49), CDataPoint(0, 20));
    dc.ClearCalls();
    flat.display.DrawResidual(&flat.file, &dc, m_band, 1, qx::LogFont{}, 0, 1, 0, 1, 0, {});
    const auto flat_lines = dc.CallsOf("Polyline");
    ASSERT_EQ(flat_lines.size(), 1u) << "one block, points only: still a line";
    for (const qx::CPoint& p : flat_lines[0].points)
        EXPECT_EQ(p.y, 450);
    dc.ClearCalls();
    // The flat block has no regions, so no channel enters the statistics. The whole call list is
    // checked, not only the text output.
    flat.display.DrawResidualStatistics(&flat.file, &dc, m_band, 0, 0, qx::LogFont{}, 0, 0, {});
    EXPECT_TRUE(dc.Calls().empty()) << "no counted channels";
}

TEST_F(ResidualDrawing, ComponentsEnvelopeAndProduct)
{
    const auto scene = Scene();
    BlockScene& s = *scene;
    qx::CRecordingDrawContext dc;
    const qx::COLORREF colours[3] = {qx::RGB(1, 0, 0), qx::RGB(2, 0, 0), qx::RGB(3, 0, 0)};
    // Each colour has a different red value, so a pen colour tells which list entry was used. The
    // second component is expected to take entry 1.
    s.display.SetComponentColours(colours, 3, 0);
    EXPECT_EQ(s.display.DrawComponents(&s.file, &dc, 0, 1, 0, {}, 0, 0), 2);
    auto lines = dc.CallsOf("Polyline");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].pen.colour, qx::RGB(2, 0, 0));
    // Background not subtracted: at 283 eV (channel 30) the component tail sits on the background.
    const int channel30 = s.display.m_transform.XToClient(283.0);
    for (const qx::CPoint& p : lines[0].points) {
        if (p.x == channel30) {
            EXPECT_NEAR(p.y, s.display.m_transform.YToClient(f.b[30] + Gaussian(283.0, 480, 290.05, 1.55)), 1);
        }
    }

    // Dashed components cycle dotted, dashed, ...; the ghost uses the current pen 4 units lower.
    dc.ClearCalls();
    s.display.SetLineStyle(1);
    s.display.DrawComponents(&s.file, &dc, 1, 1, 0, {}, 0, 0);
    EXPECT_EQ(dc.CallsOf("Polyline")[0].pen.style, qx::PenStyle::Dot);
    EXPECT_EQ(dc.CallsOf("Polyline")[1].pen.style, qx::PenStyle::Dash);
    // auto makes a copy of the recorded call, so it stays valid after the ClearCalls that follows
    // and can be compared with the ghost.
    const auto plain = dc.CallsOf("Polyline")[0];
    dc.ClearCalls();
    dc.SelectPen(qx::kWhitePen);
    s.display.DrawComponents(&s.file, &dc, 1, 0, 1, {}, 0, 0);
    const auto ghost = dc.CallsOf("Polyline")[0];
    EXPECT_EQ(ghost.pen, qx::kWhitePen);
    EXPECT_EQ(ghost.points[0].y, plain.points[0].y - 4);

    // High quality: the 0.05 grid gives twice the channel points before thinning.
    dc.ClearCalls();
    s.display.SetComponentColours(colours, 0, 1);
    // The expected result is 1, although the block still holds two components and the first draw
    // above returned 2. The return value therefore cannot be read as a plain component count.
    EXPECT_EQ(s.display.DrawComponents(&s.file, &dc, 1, 1, 0, {}, 0, 0), 1);

    // The envelope: the sum of the two, drawn only for two or more.
    dc.ClearCalls();
    s.display.SetComponentColours(colours, 0, 0);
    s.display.DrawEnvelope(&s.file, &dc, 1, 1, {});
    ASSERT_EQ(dc.CallsOf("Polyline").size(), 1u);
    EXPECT_EQ(dc.CallsOf("Polyline")[0].pen.colour, s.display.m_envelope_colour);
    dc.ClearCalls();
    // The list of one takes the place of the block's two components, which puts the count below
    // the two that an envelope needs.
    s.display.DrawEnvelope(&s.file, &dc, 1, 1, {Peak(100, 290, 1)});
    EXPECT_TRUE(dc.Calls().empty());

    // A list replaces the block's components; no components draw nothing.
    BlockScene empty(f.d, 280.0, 0.1, CDataPoint(280, 300), CDataPoint(0, 500));
    dc.ClearCalls();
    EXPECT_EQ(empty.display.DrawComponents(&empty.file, &dc, 1, 1, 0, {}, 0, 0), 0);
    EXPECT_TRUE(dc.CallsOf("Polyline").empty());
    EXPECT_EQ(empty.display.DrawComponents(&empty.file, &dc, 1, 1, 0, {Peak(100, 290, 1)}, 0, 0), 1);
    EXPECT_EQ(dc.CallsOf("Polyline").size(), 1u);

    // The product of two equal components has their height; two symbols mark its area.
    dc.ClearCalls();
    empty.display.SetShapeWidth(2);
    empty.display.DrawComponentProduct(&empty.file, &dc, 1, 1, {Peak(100, 290, 1), Peak(100, 290, 1)});
    ASSERT_EQ(dc.CallsOf("FillPath").size(), 3u);
    // y grows upwards here, so the maximum over the outline points is the peak. The start value
    // lies far below the rows the drawing uses.
    int top = -1000000;
    for (const qx::DrawCall& c : dc.CallsOf("Polyline"))
        for (const qx::CPoint& p : c.points)
            top = std::max(top, p.y);
    EXPECT_NEAR(top, empty.display.m_transform.YToClient(Gaussian(290, 100, 290, 1)), 2);

    // Eighty equal peaks of a height whose 80th power overflows a double:
    // the product still has their height.
    const double area = 2e5;
    dc.ClearCalls();
    empty.display.SetOrdinateRange(CDataPoint(0, 2 * Gaussian(290, area, 290, 1)));
    empty.display.DrawComponentProduct(&empty.file, &dc, 1, 1, std::vector<CComponent>(80, Peak(area, 290, 1)));
    top = -1000000;
    for (const qx::DrawCall& c : dc.CallsOf("Polyline"))
        for (const qx::CPoint& p : c.points)
            top = std::max(top, p.y);
    EXPECT_NEAR(top, empty.display.m_transform.YToClient(Gaussian(290, area, 290, 1)), 2);
}

TEST_F(ResidualDrawing, CombinedComponentsByCompIndex)
{
    const auto scene = Scene();
    BlockScene& s = *scene;
    std::vector<qx::COLORREF> colours;
    for (int i = 0; i < 16; ++i)
        colours.push_back(qx::RGB(i, 0, 0));
    s.display.SetComponentColours(colours.data(), 16, 0);
    std::vector<CComponent> list = {Peak(100, 285, 1), Peak(100, 287, 1), Peak(100, 290, 1)};
    list[0].m_comp_index = 3;
    list[1].m_comp_index = 3;
    list[2].m_comp_index = 5;
    qx::CRecordingDrawContext dc;
    // Three components are reported but only two curves are drawn, one for each index. The colour
    // follows m_comp_index and not the position in the list, so entries 3 and 5 appear.
    EXPECT_EQ(s.display.DrawCombinedComponents(&s.file, &dc, 1, 1, 0, list, 1, 0, 0, 0, 1, 0), 3);
    auto lines = dc.CallsOf("Polyline");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].pen.colour, qx::RGB(3, 0, 0));
    EXPECT_EQ(lines[1].pen.colour, qx::RGB(5, 0, 0));
    // The group of index 3 is the sum of its two members.
    int top = -1000000;
    for (const qx::CPoint& p : lines[0].points)
        top = std::max(top, p.y);
    // The peaks lie two widths apart, so the neighbour adds only 93.9 * 2^-16, about 0.0014, at
    // 285. The group's maximum is thus practically the height of one peak and not of two.
    EXPECT_NEAR(top, s.display.m_transform.YToClient(Gaussian(285, 100, 285, 1) + Gaussian(285, 100, 287, 1)), 2);

    // Filled, with the unindexed components as background and the outlines on top.
    list[2].m_comp_index = -1;
    dc.ClearCalls();
    s.display.DrawCombinedComponents(&s.file, &dc, 0, 1, 0, list, 1, 1, 1, 1, 0, 1);
    EXPECT_EQ(dc.CallsOf("FillPath").size(), 2u) << "group 3 and the background group";
    EXPECT_EQ(dc.CallsOf("FillPath")[0].rop, qx::RasterOp::NotXorPen);
    EXPECT_EQ(dc.CallsOf("Polyline").size(), 2u + 3u) << "two fill outlines in paths, three outlined components";
}

TEST_F(ResidualDrawing, ComponentLabelsAboveAndBelow)
{
    const auto scene = Scene();
    BlockScene& s = *scene;
    // The three cases are a normal peak, a negative one, and one at 350, beyond the axis end of
    // 300.
    std::vector<CComponent> list = {Peak(100, 285, 1), Peak(-50, 288, 1), Peak(100, 350, 1)};
    list[0].SetName("C-C");
    list[1].SetName("dip");
    list[2].SetName("far");
    qx::CRecordingDrawContext dc;
    dc.SetMapMode(qx::MapMode::LoMetric);
    qx::LogFont font;
    font.height = -20;
    s.display.DrawComponentLabels(&s.file, &dc, 1, 0, 1, font, list, 0, 0);
    EXPECT_TRUE(dc.CallsOf("TextOut").empty()) << "no label flags, not all labels";
    list[1].ToggleShowLabel();
    s.display.DrawComponentLabels(&s.file, &dc, 1, 0, 1, font, list, 0, 0);
    // The texts are joined before comparison, so the check does not depend on how many TextOut
    // calls make up a label.
    std::string flagged;
    for (const qx::DrawCall& c : dc.CallsOf("TextOut"))
        flagged += c.text;
    EXPECT_EQ(flagged, "c1: dip") << "the component's own flag labels it alone";
    // A second toggle takes the flag back, so the next draw depends on the all-labels argument
    // alone.
    list[1].ToggleShowLabel();
    dc.ClearCalls();
    s.display.DrawComponentLabels(&s.file, &dc, 1, 0, 1, font, list, 0, 1);
    std::string drawn;
    for (const qx::DrawCall& c : dc.CallsOf("TextOut"))
        drawn += c.text;
    EXPECT_EQ(drawn, "c0: C-Cc1: dip") << "the third lies outside the abscissa";
    const auto calls = dc.CallsOf("TextOut");
    EXPECT_GT(calls.front().points[0].y, s.display.m_transform.YToClient(Gaussian(285, 100, 285, 1))) << "above";
    // The negative peak hangs below the zero line, and its label has to lie below that line too.
    EXPECT_LT(calls.back().points[0].y, s.display.m_transform.YToClient(0.0)) << "a dip below";
    dc.ClearCalls();
    s.display.DrawComponentLabels(&s.file, &dc, 1, 1, 0, font, list, 0, 1);
    // Escapement counts tenths of a degree, as in a Windows LOGFONT, so -900 is a quarter turn.
    EXPECT_EQ(dc.CallsOf("TextOut")[0].font.escapement, -900);
}

TEST_F(ResidualDrawing, ParameterMarkersAndHighlight)
{
    const auto scene = Scene();
    BlockScene& s = *scene;
    // This is a reference to the block's own list, so the limits, link and index set below are
    // what the display draws from.
    std::vector<CComponent>& comps = s.Block().GetComponents();
    comps = {Peak(480, 290, 1.5), Peak(210, 292.5, 1.2), Peak(50, 295, 1)};
    comps[0].SetParameter(CComponent::PARAM_AREA_LIMITS, 0.0, 1e6);  // area free
    comps[0].SetParameter(CComponent::PARAM_FWHM_LIMITS, 0.1, 5.0);
    // The link is a zero-based position in the list and leads to the component at 295. That one
    // has m_comp_index 5, so the linked markers take colour entry 5, red 50, and not entry 2, red
    // 20.
    comps[0].m_fwhm_link = 2;             // FWHM linked to component 2
    comps[2].m_comp_index = 5;
    std::vector<qx::COLORREF> colours;
    for (int i = 0; i < 16; ++i)
        colours.push_back(qx::RGB(10 * i, 0, 0));
    s.display.SetComponentColours(colours.data(), 16, 0);
    s.display.SetShapeWidth(3);
    qx::CRecordingDrawContext dc;
    s.display.DrawParameterMarkers(&s.file, &dc, 1, 1, 1, 1, 0, 0, 0);
    // Component 0: the fixed position is the three-bar marker (three fills), the
    // linked FWHM ends diamonds in colour 5, the free area list entry 0.
    const auto fills = dc.CallsOf("FillPath");
    ASSERT_GE(fills.size(), 6u);
    EXPECT_EQ(fills[3].brush.colour, qx::RGB(50, 0, 0));
    EXPECT_EQ(fills[4].brush.colour, qx::RGB(50, 0, 0));
    EXPECT_EQ(dc.CallsOf("LineTo").size(), 3u) << "one position line per component";
    const std::size_t marker_fills = fills.size();

    // Width bars at 1/2, 1/5 and 1/12 of the height, labelled with their widths.
    dc.ClearCalls();
    s.display.DrawParameterMarkers(&s.file, &dc, 1, 1, 1, 1, 0, 0, 1);
    std::vector<std::string> texts;
    for (const qx::DrawCall& c : dc.CallsOf("TextOut"))
        texts.push_back(c.text);
    // At half height the bar is as wide as the component's FWHM, so these three texts can be
    // predicted from the parameters alone.
    for (const char* t : {"n=2(1.5eV)", "n=2(1.2eV)", "n=2(1eV)"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
    // Three components with three bars each give nine texts, and two end symbols per bar give 18
    // further fills.
    EXPECT_EQ(texts.size(), 9u);
    EXPECT_EQ(dc.CallsOf("FillPath").size(), marker_fills + 2 * 9) << "a symbol at both ends of every bar";

    dc.ClearCalls();
    s.display.DrawComponentHighlight(&s.file, &dc, 0, &comps[0], 0, 0);
    EXPECT_GE(dc.CallsOf("FillPath").size(), 1u);
    EXPECT_EQ(dc.CallsOf("FillPath")[0].brush.colour, qx::RGB(0, 0, 0));
    ASSERT_EQ(dc.CallsOf("LineTo").size(), 1u);
    EXPECT_EQ(dc.Calls().back().op, "LineTo") << "the position line is drawn over the markers";
    EXPECT_EQ(dc.Calls().back().pen.colour, s.display.m_spectrum_colour);
    dc.ClearCalls();
    // With an area of 1e-9 the peak is only about 9.4e-10 high.
    CComponent tiny = Peak(1e-9, 290, 1);
    s.display.DrawComponentHighlight(&s.file, &dc, 1, &tiny, 0, 0);
    EXPECT_TRUE(dc.CallsOf("FillPath").empty()) << "too few qualifying channels";
}

TEST_F(ResidualDrawing, BadComponentsAndValuesDrawWithoutCrashing)
{
    const auto scene = Scene();
    BlockScene& s = *scene;
    // These cover an overflowing area with zero width, a negative area and width, and a NaN area
    // with a position far off the axis. The calls below with an empty list draw from these
    // components.
    s.Block().GetComponents() = {Peak(1e300, 290, 0.0), Peak(-5, 291, -2), Peak(std::nan(""), 1e300, 1)};
    qx::CRecordingDrawContext dc;
    s.display.DrawComponents(&s.file, &dc, 0, 1, 0, {}, 0, 0);
    s.display.DrawEnvelope(&s.file, &dc, 0, 1, {});
    s.display.DrawComponentProduct(&s.file, &dc, 0, 1, {});
    s.display.DrawCombinedComponents(&s.file, &dc, 0, 1, 0, {}, 1, 1, 1, 1, 1, 1);
    s.display.DrawResidual(&s.file, &dc, m_band, 1, qx::LogFont{}, 0, 0, 1, 1, 1, {});
    s.display.DrawResidualStatistics(&s.file, &dc, m_band, 0, 0, qx::LogFont{}, 0, 0, {});
    for (const qx::DrawCall& c : dc.Calls())
        for (const qx::CPoint& p : c.points) {
            // This is the limit to which the transform clamps client coordinates. Converting an
            // unclamped double beyond the int range, or a NaN, to int would be undefined
            // behaviour.
            EXPECT_LE(std::abs(p.x), 327670000);
            EXPECT_LE(std::abs(p.y), 327670000);
        }
}

}  // namespace
