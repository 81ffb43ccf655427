// Element markers from the shipped library, found peaks, block labels,
// the normalisation marker and the dragged outline.
#include "BlockDisplayTestSupport.h"

#include "app/QuorXPSApp.h"
#include "elements/ElementLib.h"
#include "elements/blocks/BlockElementMarkers.h"
#include "platform/headless/HeadlessDesktop.h"
#include "platform/headless/RecordingDrawContext.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using display_test::BlockScene;

// A kinetic-energy XPS block around C 1s and O 1s with Al K alpha: 900..1250 eV.
std::unique_ptr<BlockScene> XpsScene()
{
    // The 351 values at 1 eV steps cover 900..1250 exactly, and a flat 100 in a 0..200 view sits
    // at client y 250, so a line that ends at the data is easy to check.
    std::vector<double> y(351, 100.0);
    auto s = std::make_unique<BlockScene>(y, 900.0, 1.0, CDataPoint(900, 1250), CDataPoint(0, 200));
    // The source energy turns library energies into kinetic ones: a line at 400 eV lands at 1486.6
    // - 400 = 1086.6 eV, inside the block's range.
    s->Block().SetSourceEnergy(1486.6);
    return s;
}

// GetElementMarkerPositions gives the names the drawing is held to, so both must find the same
// lines in the same order.
TEST(Markers, ElementLinesOfTheShippedLibraryWithSeparatedLabels)
{
    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    CElementLib& lib = *app.GetElementLibrary();
    // An assertion, because all that follows reads the loaded entries.
    ASSERT_EQ(lib.LoadLibrary(std::string(QUORXPS_SOURCE_DIR) + "/data/QuorXPS.lib"), 1);
    // The index has to be built before positions are asked for; its mapping carries the same
    // 1486.6 eV as the block.
    CBlockTransform al;
    al.SetDataMapping(1, 1486.6, 0, 1.0);
    al.SetRescaleXAxis(0);
    lib.BuildIndex("Al", &al);

    auto s = XpsScene();
    s->Block().AddElementMarker("C");
    s->Block().AddElementMarker("O");
    std::vector<std::string> names;
    std::vector<double> positions, values;
    const int n = GetElementMarkerPositions(s->Block(), &lib, names, positions, values);
    // At least two lines are needed for the separation check to compare a pair.
    ASSERT_GT(n, 1);

    qx::CRecordingDrawContext dc;
    dc.SetMapMode(qx::MapMode::LoMetric);
    s->display.DrawElementMarkers(&s->file, &dc, 1);
    const auto labels = dc.CallsOf("DrawText");
    ASSERT_EQ(labels.size(), static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i].text, names[i]);
        EXPECT_EQ(labels[i].flags, 0x925u);
        // Each label is compared with those drawn before it, so a pair is met once. The
        // comparisons are strict, so rectangles that share just an edge do not overlap. Only the
        // first four labels (i up to 3) must be clear of the earlier ones; later ones may overlap
        // on a crowded plot.
        for (std::size_t j = 0; j < i; ++j) {
            const qx::CRect& a = labels[i].rect;
            const qx::CRect& b = labels[j].rect;
            const bool overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
            EXPECT_FALSE(overlap && i <= 3) << names[i] << " over " << names[j];
        }
    }
    // A transparent mode left behind would change how later text on this context is drawn.
    EXPECT_EQ(dc.GetBkMode(), qx::BkMode::Opaque);
}

// Builds one library line for the Al source. The name is the element, a space and the transition,
// so "Xa" and "1s" give "Xa 1s", the text by which the test below finds the label again.
CElLibEntry Line(const std::string& element, const std::string& transition, double energy, double rsf)
{
    CElLibEntry entry;
    entry.m_element = element;
    entry.m_transition = transition;
    entry.m_name = element + " " + transition;
    entry.m_energy = energy;
    entry.m_rsf = rsf;
    entry.m_source = "Al";
    return entry;
}

TEST(Markers, StackedLabelsTicksAndBars)
{
    CQuorXPSApp app;
    CElementLib& lib = *app.GetElementLibrary();
    // Three lines share 400 eV so that their labels must stack. Xd has the largest RSF but lies
    // out of view: were it counted in the scale, Xa's bar would reach 400 * 2.5 / 9, about 111,
    // instead of 400.
    lib.m_entries = {Line("Xa", "1s", 400.0, 2.5), Line("Xb", "1s", 400.0, 0.0), Line("Xc", "1s", 400.0, 1.0),
                     Line("Xd", "1s", 1000.0, 9.0)};
    CBlockTransform al;
    al.SetDataMapping(1, 1486.6, 0, 1.0);
    al.SetRescaleXAxis(0);
    lib.BuildIndex("Al", &al);
    auto s = XpsScene();
    for (const char* e : {"Xa", "Xb", "Xc", "Xd"})
        s->Block().AddElementMarker(e);
    qx::CRecordingDrawContext dc;
    dc.SetMapMode(qx::MapMode::LoMetric);
    s->display.DrawElementMarkers(&s->file, &dc, 1);
    const auto labels = dc.CallsOf("DrawText");
    // Xd is labelled too, although its energy lies outside the view.
    ASSERT_EQ(labels.size(), 4u);
    // Measured on the drawing's own context, so the expected spacing follows the font instead of a
    // fixed number.
    const int h = dc.GetTextExtent("Xa 1s").cy;
    std::map<std::string, qx::CRect> at;
    for (const qx::DrawCall& c : labels)
        at[c.text] = c.rect;
    EXPECT_EQ(at["Xb 1s"].top, at["Xa 1s"].top - h) << "one height lower";
    EXPECT_EQ(at["Xc 1s"].top, at["Xa 1s"].top - 2 * h) << "two heights lower";

    // Ticks: RSF 0 spans the whole height, others a tenth; bars scale by the visible lines only
    // (Xd at 486.6 eV kinetic lies outside 900..1250).
    int full = 0, tenth = 0, bar_top = 0;
    // The pen colour tells ticks from bars: ticks use the spectrum colour. A tick of 500 units
    // counts as full and one of 50 as a tenth; any other length adds nothing, so the totals below
    // would fall short.
    for (const qx::DrawCall& c : dc.CallsOf("LineTo")) {
        const int len = std::abs(c.points[1].y - c.points[0].y);
        if (c.pen.colour == s->display.m_spectrum_colour)
            (len == 500 ? full : tenth) += (len == 500 || len == 50) ? 1 : 0;
        else if (c.points[0].x == s->display.m_transform.XToClient(1086.6))
            bar_top = std::max(bar_top, c.points[1].y);
    }
    // The full tick is Xb's, whose RSF is 0; the three short ones belong to Xa, Xc and Xd.
    EXPECT_EQ(full, 1);
    EXPECT_EQ(tenth, 3);
    // Bars at 1086.6 eV share one x, so the maximum keeps the tallest: 500 * 4 / 5 = 400 for Xa.
    EXPECT_EQ(bar_top, 400) << "the strongest visible line reaches four fifths";
}

TEST(Markers, FoundPeaksEndAtTheData)
{
    auto s = XpsScene();
    // With 351 points, 500 is past the end and -3 is before the start, which leaves 10 and 20. The
    // companions are sized to match the four indices.
    s->Block().m_peak_indices = {10, 500, -3, 20};
    s->Block().m_peak_companions.resize(4);
    qx::CRecordingDrawContext dc;
    s->display.DrawFoundPeaks(&s->file, &dc, 1, 0);
    const auto lines = dc.CallsOf("LineTo");
    ASSERT_EQ(lines.size(), 2u) << "indices outside the data are skipped";
    EXPECT_EQ(lines[0].points[1].y, s->display.m_transform.YToClient(100.0));
    EXPECT_EQ(lines[0].pen.colour, qx::RGB(255, 0, 0));
}

TEST(Labels, NormaliseMarkerScreenOnlyAndShiftedBySourceEnergy)
{
    auto s = XpsScene();
    s->display.SetSymbolStyle(qx::RGB(255, 0, 0), 0, 0);
    // The marker colour is derived from the symbol colour: pure red has its zero channels raised
    // to 60, while a near-white grey is darkened to 200.
    EXPECT_EQ(s->display.MarkerColour(), qx::RGB(255, 60, 60));
    s->display.SetSymbolStyle(qx::RGB(250, 250, 250), 0, 0);
    EXPECT_EQ(s->display.MarkerColour(), qx::RGB(200, 200, 200));
    qx::CRecordingDrawContext dc;
    s->display.DrawNormaliseMarker(&s->file, &dc, 1000.0, 1253.6, 0.0, 0);
    auto lines = dc.CallsOf("LineTo");
    ASSERT_EQ(lines.size(), 1u);
    // The position was given for a 1253.6 eV source, so it moves by 1486.6 - 1253.6 = 233 eV on
    // this block, from 1000 to 1233.
    EXPECT_EQ(lines[0].points[1].x, s->display.m_transform.XToClient(1000.0 + 1486.6 - 1253.6));

    qx::CRecordingDrawContext printer(qx::CRecordingDrawContext::PrinterCaps());
    s->display.DrawNormaliseMarker(&s->file, &printer, 1000.0, 1486.6, 0.0, 0);
    s->display.DrawIndependentRangeMarkers(&s->file, &printer, 0);
    EXPECT_TRUE(printer.Calls().empty());
    // The last argument decides whether the range markers reach a printer: nothing with 0, two
    // lines with 1.
    s->display.DrawIndependentRangeMarkers(&s->file, &printer, 1);
    EXPECT_EQ(printer.CallsOf("LineTo").size(), 2u);
}

TEST(Labels, SampleIdSpectrumIndexAndBlockLabel)
{
    auto s = XpsScene();
    qx::CRecordingDrawContext dc;
    s->Block().SetSampleIdentifier("");
    s->display.DrawSampleIdLabel(&s->file, &dc, 1, 0, 0, 0, 1, 600);
    EXPECT_TRUE(dc.Calls().empty()) << "an empty sample identifier";
    s->Block().SetSampleIdentifier("Si wafer");
    s->display.DrawSampleIdLabel(&s->file, &dc, 1, 1, 0, 1, 1, 600);
    const auto texts = dc.CallsOf("DrawText");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].flags & qx::DT_RIGHT, qx::DT_RIGHT);
    EXPECT_EQ(texts[1].rect.top, 0) << "centred on the block's height";

    dc.ClearCalls();
    s->display.DrawSpectrumIndexLabel(&s->file, &dc, 1, 0);
    ASSERT_EQ(dc.CallsOf("DrawText").size(), 1u);
    EXPECT_EQ(dc.CallsOf("DrawText")[0].text, " Spectrum Index [vb0 , 0]");

    dc.ClearCalls();
    s->Block().SetBlockIdentifier("C 1s");
    s->display.DrawBlockLabel(&s->file, &dc, qx::LogFont{}, qx::RGB(1, 2, 3), 10, 20, 7, 9, "ignored");
    // The label can be written in several TextOut calls, so the pieces are joined before the
    // comparison.
    std::string drawn;
    for (const qx::DrawCall& c : dc.CallsOf("TextOut"))
        drawn += c.text;
    EXPECT_EQ(drawn, "C 1s") << "other kinds take the block identifier";
    // The colour passed in, (1, 2, 3), must not stay on the context after the label.
    EXPECT_EQ(dc.GetTextColor(), qx::RGB(0, 0, 0));
}

TEST(Labels, ShiftedTraceIsXorFriendlyAndRefusesWildData)
{
    auto s = XpsScene();
    qx::CRecordingDrawContext dc;
    s->display.DrawShiftedTrace(&s->file, &dc, 0, 10.0);
    const auto lines = dc.CallsOf("Polyline");
    ASSERT_EQ(lines.size(), 1u);
    // The shift is in data units: the first point, at 900, is drawn at 910.
    EXPECT_EQ(lines[0].points.front().x, s->display.m_transform.XToClient(910.0));
    (*s->Block().m_ordinates[0])[5] = 1e12;
    // Cleared so that the check below sees the second draw alone; one value of 1e12 in a 0..200
    // view must suppress the whole trace.
    dc.ClearCalls();
    s->display.DrawShiftedTrace(&s->file, &dc, 0, 10.0);
    EXPECT_TRUE(dc.Calls().empty());
}

}  // namespace
