// Axis ticks and labels on the displayed scale of a block transform.
#include "BlockDisplayTestSupport.h"
#include "geometry/BlockTransform.h"
#include "platform/headless/RecordingDrawContext.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Draws axes into a recording context and checks the recorded calls instead of pixels. An Axis
// joins such a context to a transform from a data rectangle onto a client rectangle; a test draws
// through the transform, then reads texts back from TextOut calls and tick lengths from LineTo
// calls. Recorded calls pile up, so a test that draws again on the same context clears them first.
// Passing size pointers to the tick methods makes them measure without drawing.
struct Axis {
    qx::CRecordingDrawContext dc;
    CBlockTransform t;
    Axis(double x1, double x2, double y1, double y2, int width = 1000)
        : t(qx::CPoint(0, 0), qx::CPoint(width, 500), CDataPoint(x1, y1), CDataPoint(x2, y2))
    {
        // In this mode y grows upwards, so text below the axis has a negative y and later ordinate
        // labels have larger ones.
        dc.SetMapMode(qx::MapMode::LoMetric);
        qx::LogFont font;
        font.height = -20;
        // The font must be chosen before drawing, since tick lengths are derived from its text
        // height and label positions from its text widths.
        dc.SelectFont(font);
        // Rescaling and reversal are turned off with offset 0 and factor 1, so labels show the
        // plain data values unless a test sets another mapping.
        t.SetRescaleXAxis(0);
        t.SetDataMapping(0, 0.0, 0, 1.0);
    }
    std::vector<std::string> Labels()
    {
        std::vector<std::string> out;
        // Texts come in drawing order, and an exponent is a text of its own, so a power of ten
        // takes two entries.
        for (const qx::DrawCall& c : dc.CallsOf("TextOut"))
            out.push_back(c.text);
        return out;
    }
    // Lines of a given length (ticks), by their LineTo calls.
    int Ticks(int length)
    {
        int n = 0;
        // Adding the x and y distances gives the length of a horizontal or a vertical tick alike,
        // so one count serves both axes.
        for (const qx::DrawCall& c : dc.CallsOf("LineTo"))
            if (c.points.size() == 2 &&
                std::abs(c.points[1].x - c.points[0].x) + std::abs(c.points[1].y - c.points[0].y) == length)
                ++n;
        return n;
    }
};

using Labels = std::vector<std::string>;

TEST(AxisTicks, AbscissaStepChoice)
{
    {
        Axis a(0, 1000, 0, 1);
        a.t.DrawAbscissaTicks(&a.dc, 0, nullptr, nullptr, nullptr, 1);
        EXPECT_EQ(a.Labels(), (Labels{"0", "200", "400", "600", "800", "1000"}));
        const int L = static_cast<int>(0.6 * a.dc.GetTextMetrics().height);
        // Minor ticks are half as long as L and are drawn under the major ones too: 1000 / 50 + 1
        // = 21.
        EXPECT_EQ(a.Ticks(L / 2), 21) << "minors every 50";
    }
    {
        Axis a(280, 300, 0, 1);
        a.t.DrawAbscissaTicks(&a.dc, 0, nullptr, nullptr, nullptr, 1);
        // A range of 20 is split into five steps of 4.
        EXPECT_EQ(a.Labels(), (Labels{"280", "284", "288", "292", "296", "300"}));
    }
    {
        Axis a(2.8, 3.0, 0, 1);
        a.t.DrawAbscissaTicks(&a.dc, 0, nullptr, nullptr, nullptr, 1);
        EXPECT_EQ(a.Labels().front(), "2.8");
        // The digits match 280 to 300 at a hundredth of the size, but the step is 0.02 where plain
        // scaling would give 0.04.
        EXPECT_EQ(a.Labels()[1], "2.82") << "r = 2: 4 and 3 need a step of at least 1";
    }
    {
        Axis a(0, 1000, 0, 1);
        a.t.SetMajorTicks(1, 6);
        a.t.DrawAbscissaTicks(&a.dc, 1, nullptr, nullptr, nullptr, 1);
        // The forced major step is 600 here, so the next label, 1200, would lie beyond the axis.
        EXPECT_EQ(a.Labels(), (Labels{"0", "600"}));
    }
    {
        // Binding energy: kinetic 1186.6 .. 1486.6 shown reversed from 300 down to 0.
        Axis a(1186.6, 1486.6, 0, 1);
        // The displayed value is 1486.6 minus the kinetic energy: 1186.6 becomes 300 at the left
        // edge and 1486.6 becomes 0 at the right.
        a.t.SetDataMapping(1, 1486.6, 0, 1.0);
        a.t.DrawAbscissaTicks(&a.dc, 0, nullptr, nullptr, nullptr, 1);
        EXPECT_EQ(a.Labels(), (Labels{"300", "250", "200", "150", "100", "50", "0"}));
        const qx::DrawCall second = a.dc.CallsOf("TextOut")[1];
        // A text's point is its left edge, so half its width is added to get the centre; one unit
        // of tolerance covers rounding.
        EXPECT_NEAR(second.points[0].x + a.dc.GetTextExtent("250").cx / 2.0, a.t.DataXToClient(250.0), 1.0)
            << "centred on its tick";
    }
}

TEST(AxisTicks, LabelsNeverOverlapNorPrintMinusZero)
{
    // The fixed seed repeats the same axes on each run, so the trial number printed on failure is
    // enough to find the case again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int trial = 0; trial < 300; ++trial) {
        // The half range runs from 0.001 to 1000 around a centre within 3 of zero, so many axes
        // cross zero, where a rounded tick value could print as "-0".
        const double centre = u(rng) * 3, half = std::pow(10.0, 3 * u(rng));
        const int width = 80 + static_cast<int>(std::fabs(u(rng)) * 1500);
        Axis a(centre - half, centre + half * (1 + std::fabs(u(rng))), centre - half, centre + half, width);
        a.t.DrawAbscissaTicks(&a.dc, trial % 4, nullptr, nullptr, nullptr, 1);
        const auto texts = a.dc.CallsOf("TextOut");
        // Starts far to the left so that the first label passes; after that each label must begin
        // beyond the right edge of the one before.
        int right = -100000000;
        for (const qx::DrawCall& c : texts) {
            EXPECT_NE(c.text, "-0") << trial;
            const int w = a.dc.GetTextExtent(c.text).cx;
            EXPECT_GT(c.points[0].x, right) << trial << " " << c.text;
            right = c.points[0].x + w;
        }
        a.dc.ClearCalls();
        a.t.DrawOrdinateTicks(&a.dc, 0, trial % 2, trial % 4, nullptr, nullptr, nullptr);
        int top = -100000000;
        for (const qx::DrawCall& c : a.dc.CallsOf("TextOut")) {
            EXPECT_NE(c.text, "-0") << trial;
            // Ordinate labels stand left of the axis, at negative x, so text at x 0 or more is not
            // one of them. Skipped texts have still been checked for "-0".
            if (c.text == "x 10" || c.points[0].x >= 0 || trial % 2)
                continue;  // the power of ten; scientific labels overlay their exponents
            // Labels are drawn from the bottom up, and each must lie more than one ascent above
            // the one before.
            EXPECT_GT(c.points[0].y, top) << trial << " " << c.text;
            top = c.points[0].y + a.dc.GetTextMetrics().ascent;
        }
    }
}

TEST(AxisTicks, OrdinateStepsPowerOfTenAndLogDecades)
{
    {
        Axis a(0, 1, 0, 150000);
        // 150000 is split as 15 x 10^4, so the labels count in units of 10000.
        EXPECT_EQ(a.t.GetOrdinateExponent(), 4.0);
        EXPECT_DOUBLE_EQ(a.t.GetOrdinateMantissa(), 15.0);
        a.t.DrawOrdinateTicks(&a.dc, 0, 0, 0, nullptr, nullptr, nullptr);
        const Labels l = a.Labels();
        ASSERT_GE(l.size(), 3u);
        // The factor comes first, as "x 10" and its exponent "4", followed by the tick labels.
        // With a step of 2 the last one is 14, as 16 would pass the mantissa of 15.
        EXPECT_EQ(l[0], "x 10");
        EXPECT_EQ(l[1], "4");
        EXPECT_EQ(l[2], "0");
        EXPECT_EQ(l.back(), "14");
        a.dc.ClearCalls();
        // A 1 here leaves out the common factor, so the first text is already a tick label.
        a.t.DrawOrdinateTicks(&a.dc, 1, 0, 0, nullptr, nullptr, nullptr);
        EXPECT_EQ(a.Labels().front(), "0") << "the factor goes with the label";
        a.dc.ClearCalls();
        a.t.DrawOrdinateTicks(&a.dc, 0, 1, 0, nullptr, nullptr, nullptr);
        const Labels sci = a.Labels();
        EXPECT_EQ(sci[0], "0");
        // In scientific form each nonzero label carries its own power: "2x10" with a separate "4"
        // stands for 20000, while zero has none.
        EXPECT_EQ(sci[1], "2x10");
        EXPECT_EQ(sci[2], "4");
    }
    {
        Axis a(0, 1, 0, 0.8);
        EXPECT_EQ(a.t.GetOrdinateExponent(), 0.0);
        a.t.DrawOrdinateTicks(&a.dc, 0, 0, 0, nullptr, nullptr, nullptr);
        const Labels l = a.Labels();
        EXPECT_EQ(l[0], "0");
        EXPECT_TRUE(l[1] == "0.05" || l[1] == "0.1") << l[1];
        // Comparing three characters accepts a last label with further decimals, such as "0.80",
        // since either step above is allowed.
        EXPECT_EQ(l.back().substr(0, 3), "0.8");
    }
    {
        Axis a(0, 1, 50, 20000);
        a.t.SetLogScale(1);
        ASSERT_TRUE(a.t.IsLogScale());
        a.t.DrawOrdinateTicks(&a.dc, 0, 0, 0, nullptr, nullptr, nullptr);
        // Labels on the log scale are the exponents of the decades within 50 to 20000: 100, 1000
        // and 10000.
        EXPECT_EQ(a.Labels(), (Labels{"2", "3", "4"}));
        const int L = static_cast<int>(0.4 * a.dc.GetTextMetrics().height);
        // Minor ticks stand at 50 to 90 (5), 200 to 900 (8), 2000 to 9000 (8) and 20000 (1), 22 in
        // all.
        EXPECT_EQ(a.Ticks(L / 2), 5 + 8 + 8 + 1);
    }
    {
        Axis a(0, 1, 0, 100);
        int w = 0, h = 0, l = 0;
        a.t.DrawOrdinateTicks(&a.dc, 0, 0, 0, &w, &h, &l);
        EXPECT_TRUE(a.dc.Calls().empty()) << "measuring draws nothing";
        EXPECT_GT(w, 0);
        EXPECT_GT(h, 0);
        int half = 0, height = 0, tick = 0;
        a.t.DrawAbscissaTicks(&a.dc, 0, &half, &height, &tick, 1);
        EXPECT_TRUE(a.dc.Calls().empty());
        // A label is centred on its tick, so the widest one sticks out by half its width, rounded
        // up.
        EXPECT_EQ(half, (a.dc.GetTextExtent("100").cx + 1) / 2);
    }
}

TEST(AxisTicks, AxisTitlesAndPowerOfTenForms)
{
    Axis a(0, 1, 0, 150000);
    qx::LogFont label, tick;
    label.height = -30;
    tick.height = -20;
    a.t.DrawOrdinateLabel(&a.dc, label, tick, qx::RGB(1, 2, 3), "Counts %s / s", 1, 0, 0, 1);
    // The "%s" is replaced by the power of ten, which splits the title into four texts so that the
    // exponent can be raised.
    EXPECT_EQ(a.Labels(), (Labels{"Counts ", "10", "4", " / s"}));
    {
        // Turned text runs up from its reference point: the parts follow
        // each other towards larger y, the first centred on the axis.
        const std::vector<qx::DrawCall> parts = a.dc.CallsOf("TextOut");
        // Escapement is in tenths of a degree, so this is a quarter turn.
        EXPECT_EQ(parts[0].font.escapement, -900);
        // Widths have to be measured in the title's own font; the earlier font is put back before
        // the checks.
        const qx::LogFont before = a.dc.SelectFont(parts[0].font);
        const int w = a.dc.GetTextExtent("Counts ").cx;
        const int ten = a.dc.GetTextExtent("10").cx;
        const int h = a.dc.GetTextExtent("Counts ").cy;
        a.dc.SelectFont(before);
        // The axis is 500 high, so its middle is 250. The first part is centred there by itself,
        // and the other parts follow from its end at 250 + w / 2.
        EXPECT_EQ(parts[0].points[0].y, 250 - w / 2);
        EXPECT_EQ(parts[1].points[0].y, 250 + w / 2);
        EXPECT_EQ(parts[2].points[0].y, 250 + w / 2 + ten);
        EXPECT_GT(parts[3].points[0].y, parts[2].points[0].y);
        EXPECT_LT(parts[2].points[0].x, parts[1].points[0].x) << "the exponent raised towards the letter tops";
        EXPECT_EQ(parts[1].points[0].x, parts[0].points[0].x);
        EXPECT_LT(parts[0].points[0].x + h, 0) << "left of the axis";
    }
    a.dc.ClearCalls();
    a.t.DrawOrdinateLabel(&a.dc, label, tick, qx::RGB(1, 2, 3), "Counts / s", 1, 0, 0, 1);
    // Without "%s" the factor is appended to the title with the exponent negated, as the numbers
    // shown are the data times 10^-4.
    EXPECT_EQ(a.Labels(), (Labels{"Counts / s", " x 10", "-4"}));
    a.dc.ClearCalls();
    a.t.DrawOrdinateLabel(&a.dc, label, tick, 0, "CPS", 0, 0, 0, 1);
    // With the flag after the title at 0, no power of ten is added.
    EXPECT_EQ(a.Labels(), (Labels{"CPS"}));
    EXPECT_EQ(a.dc.GetFont().height, -20) << "fonts restored";
    a.dc.ClearCalls();
    a.t.DrawAbscissaLabel(&a.dc, label, tick, 0, "Binding Energy (eV)", 0);
    ASSERT_EQ(a.Labels().size(), 1u);
    EXPECT_LT(a.dc.CallsOf("TextOut")[0].points[0].y, 0) << "below the axis";
}

// The ordinate title turns the other way on a printer with the printer
// compensation ("hp text bug", the "Printer" box) and in a metafile copy with
// the metafile compensation.
TEST(AxisTicks, TitleTurnsTheOtherWayUnderTheCompensations)
{
    // The sign turns positive when a compensation flag meets its own situation: the printer flag
    // while printing, or the metafile flag during a metafile copy. A flag or a situation alone
    // keeps -900.
    struct Case {
        bool printer_flag, printing, emf_flag, emf_copy;
        int escapement;
    } cases[] = {
        {false, true, false, false, -900}, {true, true, false, false, 900}, {true, false, false, false, -900},
        {false, false, true, true, 900},   {false, false, true, false, -900}, {false, false, false, true, -900},
    };
    for (const Case& c : cases) {
        // Created inside the loop so that each case gets its own settings scope.
        CScopedSettings settings;
        settings.m_hp_text_compensation = c.printer_flag;
        settings.m_emf_text_compensation = c.emf_flag;
        settings.m_emf_copy_in_progress = c.emf_copy;
        // The device capabilities tell the drawing code whether it is printing.
        qx::CRecordingDrawContext dc(c.printing ? qx::CRecordingDrawContext::PrinterCaps() : qx::CRecordingDrawContext::ScreenCaps());
        dc.SetMapMode(qx::MapMode::LoMetric);
        CBlockTransform t(qx::CPoint(0, 0), qx::CPoint(1000, 500), CDataPoint(0, 0), CDataPoint(1, 100));
        qx::LogFont label, tick;
        t.DrawOrdinateLabel(&dc, label, tick, 0, "Counts", 0, 0, 0, 1);
        ASSERT_FALSE(dc.CallsOf("TextOut").empty());
        EXPECT_EQ(dc.CallsOf("TextOut")[0].font.escapement, c.escapement)
            << c.printer_flag << c.printing << c.emf_flag << c.emf_copy;
    }
}

}  // namespace

namespace {

// The mass axis of a time-of-flight spectrum takes the abscissa steps on
// the mass scale and places each tick at the time bin of its mass.
TEST(AxisTicks, TheMassAxisStepsInMassAndPlacesTicksAtTheirTimeBins)
{
    // m = 1e-5 t^2 + 1e-4 t + 1e-6: 0 to about 200 amu over time bins 0 to 4472.
    display_test::BlockScene scene(std::vector<double>(4473, 1.0), 0.0, 1.0, CDataPoint(0, 4472), CDataPoint(0, 2));
    CVamasBlock& block = scene.Block();
    block.SetTechnique(kTechniqueSIMS);
    block.SetAbscissaLabel("Time Bin");
    block.SetToFMassCalibration(1e-5, 1e-4, 1e-6);
    // Stops the test here if the block does not count as a time-bin spectrum, because the mass
    // scale checked below depends on that.
    ASSERT_TRUE(block.IsToFTimeBinSpectrum());
    qx::CRecordingDrawContext dc;
    qx::LogFont font;
    font.height = -20;
    dc.SelectFont(font);
    const CWinPosition position(qx::CPoint(0, 0), qx::CPoint(1000, 500));
    scene.display.DrawAbscissaAxis(&scene.file, &dc, position, 0, nullptr, nullptr, nullptr);

    // 1e-6 to about 200 amu: e = 1, M = 20, so majors every 40 amu from 40 with four
    // minor intervals; bin 0 lies just above 0 amu, so 0 is not on the axis.
    std::vector<std::string> labels;
    for (const qx::DrawCall& c : dc.CallsOf("TextOut")) {
        labels.push_back(c.text);
        const double mass = std::stod(c.text);
        const int w = dc.GetTextExtent(c.text).cx;
        // Mass is not linear in time: 40 amu falls near bin 1995, about 446 units across, where a
        // linear mass axis would put it near 200.
        EXPECT_EQ(c.points[0].x, static_cast<int>(scene.display.m_transform.DataXToClient(block.MassToTimeBin(mass)) -
                                                  0.5 * w))
            << c.text << " centred on the time bin of its mass";
    }
    EXPECT_EQ(labels, (Labels{"40", "80", "120", "160", "200"}));
    const int L = static_cast<int>(0.6 * dc.GetTextMetrics().height);
    int minors = 0;
    for (const qx::DrawCall& c : dc.CallsOf("LineTo"))
        if (c.points.size() == 2 && c.points[0].x == c.points[1].x && std::abs(c.points[1].y - c.points[0].y) == L / 2)
            ++minors;
    // These are 10, 20 and so on up to 200, with the places of the major ticks included.
    EXPECT_EQ(minors, 20) << "a minor tick every 10 amu";

    // The room measured on each side is half the widest label.
    int half = 0, height = 0;
    scene.display.DrawAbscissaAxis(&scene.file, &dc, position, 0, &half, &height, nullptr);
    EXPECT_EQ(half, (dc.GetTextExtent("200").cx + 1) / 2);
}

}  // namespace
