// The "Exact Mass" page's ToF commands and the "MS Peak Threshold" dialog:
// peaks found as regions and read back as lines with their time bins, the
// misses that stop the walk, the values "Create Peaks" keeps, and what the
// dialog keeps between uses.
#include "FakeElementTarget.h"

#include "app/QuorXPSApp.h"
#include "elements/ElementLib.h"
#include "pages/elements/ExactMassPropPage.h"
#include "pages/elements/MSThresholdDlg.h"
#include "platform/headless/HeadlessDesktop.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasVocabulary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// mass = 1e-6 t^2: C at t 3464.1, O at 4000, Si at 5291.5 (NIST masses).
constexpr double kAlpha = 1e-6;
struct Peak {
    const char* formula;
    double mass;
};
// The entries stand in order of rising mass, and so of rising time. The tests rely on this when
// they compare library line i with kPeaks[i].
constexpr Peak kPeaks[] = {{"C", 12.0}, {"O", 15.994915}, {"Si", 27.976927}};

struct ExactMassToFFixture {
    ExactMassToFFixture()
    {
        view.transform.emplace();
        view.transform->SetDataMapping(0, 0.0, 0, 1.0);
        view.transform->SetRescaleXAxis(0);
        CVamasBlock& b = block();
        b.SetTechnique(kTechniqueSIMS);
        b.SetAbscissaLabel("Time Bin");
        b.SetNumberOfCorrespondingVariables(1);
        // 8000 bins reach a mass of 1e-6 * 8000^2 = 64, well past Si.
        b.InitialiseOrdinates(8000);
        b.SetAbscissaStart(0.0);
        b.SetAbscissaIncrement(1.0);
        // A ToF time-bin spectrum needs a nonzero offset term.
        b.SetToFMassCalibration(kAlpha, 0.0, 1e-9);
        int count = 0;
        double* y = nullptr;
        // y is set to the block's own ordinates, so the loop below writes the spectrum in place.
        b.GetOrdinateArray(0, count, y);
        for (int i = 0; i < count; ++i) {
            y[i] = 2.0;
            for (const Peak& p : kPeaks) {
                const double t = std::sqrt(p.mass / kAlpha);
                // A Gaussian of height 5000 with a sigma of 3 bins (9 is its square) on a level of
                // 2. It passes the threshold of 100 used below for about 8.4 bins on either side
                // of its top.
                y[i] += 5000.0 * std::exp(-0.5 * (i - t) * (i - t) / 9.0);
            }
        }
    }
    CVamasBlock& block() { return *view.GetActiveBlock(); }
    CElementLib& exact() { return *app.GetExactMassLibrary(); }
    // Runs "Find Peaks" with the threshold and names each region after the
    // peak its left marker lies on.
    void FindAndNamePeaks(CExactMassPropPage& page)
    {
        // OnFindPeaks opens the threshold dialog itself, so the answer has to be waiting before
        // the call.
        desktop->QueueDialog([](qx::CDialogDriver& d) {
            d.SetText(CMSThresholdDlg::kThreshold, "100");
            d.Click(qx::IDOK);
        });
        page.OnFindPeaks();
        for (int i = 0; i < block().GetNumberOfRegions(); ++i) {
            CQuantRegion& r = *block().GetRegion(i);
            double left = 0.0, right = 0.0;
            r.GetMarkers(left, right);
            // The left marker lies a little below the peak's top, hence the window of 0.3 u, which
            // is about 43 bins at C and 28 at Si. The three masses are about 4 u or more apart, so
            // at most one name fits a region.
            for (const Peak& p : kPeaks)
                if (std::fabs(block().TimeBinToMass(left) - p.mass) < 0.3)
                    r.SetName(p.formula);
        }
    }
    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    test::CFakeElementTarget view;
};

TEST(ExactMassToF, FoundPeaksBecomeLinesWithTheirTimeBins)
{
    ExactMassToFFixture f;
    CExactMassPropPage page;
    test::RunPage(page, *f.desktop, [&](qx::CDialogDriver&) {
        f.FindAndNamePeaks(page);
        ASSERT_EQ(f.block().GetNumberOfRegions(), 3);
        // The sheet is refreshed once for the whole search, not once per region.
        EXPECT_EQ(f.view.quant_refreshes, 1);
        f.desktop->QueueAnswer(qx::MsgAnswer::Yes);
        page.OnLoadRegions();
    });
    ASSERT_EQ(f.exact().m_entries.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const CElLibEntry& e = f.exact().m_entries[i];
        EXPECT_EQ(e.m_name, kPeaks[i].formula);
        // The mass is that of the formula in the region's name and is held to 1e-4, about a
        // hundredth of a bin at C. The time bin comes from the spectrum, so it may be up to 20
        // bins off.
        EXPECT_NEAR(e.m_energy, kPeaks[i].mass, 1e-4);
        EXPECT_NEAR(e.m_fwhm, std::sqrt(kPeaks[i].mass / kAlpha), 20.0);
    }
}

TEST(ExactMassToF, LoadRegionsStopsAfterTwoMissesAndNoChangesOnNo)
{
    ExactMassToFFixture f;
    CExactMassPropPage page;
    test::RunPage(page, *f.desktop, [&](qx::CDialogDriver&) {
        f.FindAndNamePeaks(page);
        ASSERT_EQ(f.block().GetNumberOfRegions(), 3);
        // CH matches none of the three regions, so its presence shows whether the old table was
        // kept or replaced.
        f.exact().AddEntry("CH", "CH", 13.007825, "Any", " ", -1.0);
        // Answered No: the table stays.
        f.desktop->QueueAnswer(qx::MsgAnswer::No);
        page.OnLoadRegions();
        EXPECT_EQ(f.exact().m_entries.size(), 1u);
        // Two misses in a row end the walk before the one good region.
        f.block().GetRegion(0)->SetName("N");
        // N at 14.003 and F at 18.998 are proper formulae, but they lie 2 to 3 u from the C and O
        // peaks of these regions. Both count as misses, and region 2, still named Si, is not
        // reached.
        f.block().GetRegion(1)->SetName("F");
        page.OnLoadRegions();
        EXPECT_EQ(f.exact().m_entries.size(), 1u);
        // A name that is no formula is reported but is no miss.
        f.block().GetRegion(0)->SetName("C");
        // Only region 1 is bad this time, so the walk goes on to region 2 and brings in Si as well
        // as C.
        f.block().GetRegion(1)->SetName("peak");
        f.desktop->QueueAnswer(qx::MsgAnswer::Yes);
        page.OnLoadRegions();
    });
    // On Yes the table is replaced, not extended: CH is gone and the two good regions are all that
    // is left.
    ASSERT_EQ(f.exact().m_entries.size(), 2u);
    EXPECT_EQ(f.exact().m_entries[0].m_name, "C");
    EXPECT_EQ(f.exact().m_entries[1].m_name, "Si");
}

TEST(ExactMassToF, CreatePeaksKeepsItsValuesWithinTheirLimits)
{
    // What is typed and what must be kept: 0 is kept as 1 and 8 as 9, while 250 and 21 come back
    // unchanged.
    struct Case {
        const char* threshold;
        const char* width;
        double kept_threshold;
        int kept_width;
    };
    const Case cases[] = {{"0", "8", 1.0, 9}, {"250", "21", 250.0, 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        ExactMassToFFixture f;
        CExactMassPropPage page;
        // It starts false, so the check below also fails if the dialog never opens.
        bool noise_shown = false;
        test::RunPage(page, *f.desktop, [&](qx::CDialogDriver&) {
            f.desktop->QueueDialog([&](qx::CDialogDriver& d) {
                // "Create Peaks" opens the dialog with its noise fields in use; opened on its own,
                // as in the last test here, the dialog hides them.
                noise_shown = d.Visible(CMSThresholdDlg::kNoiseWidth) && d.Enabled(CMSThresholdDlg::kNoiseDepth);
                d.SetText(CMSThresholdDlg::kThreshold, c.threshold);
                d.SetText(CMSThresholdDlg::kNoiseWidth, c.width);
                d.SetText(CMSThresholdDlg::kNoiseDepth, "3");
                d.Click(qx::IDOK);
            });
            page.OnCreatePeaks();
        });
        EXPECT_TRUE(noise_shown);
        // The kept values are static and pass from one case to the next. Both cases type all three
        // fields, so neither depends on the other.
        EXPECT_DOUBLE_EQ(CExactMassPropPage::s_create_threshold, c.kept_threshold);
        EXPECT_EQ(CExactMassPropPage::s_create_width, c.kept_width);
        EXPECT_EQ(CExactMassPropPage::s_create_depth, 3);
        EXPECT_EQ(f.view.modifications, 1);
    }
}

// Six blocks or more step a 20-pixel bar across the browser once per block; fewer show none.
TEST(ExactMassToF, CreatePeaksShowsProgressFromSixBlocks)
{
    // 5 and 6 lie on either side of the limit, and 9 shows that the number of steps follows the
    // number of blocks.
    for (const int blocks : {5, 6, 9}) {
        SCOPED_TRACE(blocks);
        ExactMassToFFixture f;
        // The fixture's view already shows block 0; without clearing, that block would be listed
        // twice and the step count would be one too high.
        f.view.tile_blocks.clear();
        f.view.file.SetNumberOfBlocks(blocks);
        for (int i = 0; i < blocks; ++i)
            f.view.tile_blocks.push_back(i);
        CExactMassPropPage page;
        test::RunPage(page, *f.desktop, [&](qx::CDialogDriver&) {
            f.desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDOK); });
            page.OnCreatePeaks();
        });
        int created = 0, steps = 0, destroyed = 0, upper = -1;
        for (const qx::DesktopCall& call : f.desktop->Calls()) {
            if (call.kind == "ProgressCreate") {
                ++created;
                // The fake view passes the requested bar height on to the desktop, which records
                // it in b. For "ProgressRange" the same field holds the upper end.
                EXPECT_EQ(call.b, 20);
            }
            // The comparison counts as 0 or 1, so these sums count the calls of each kind.
            steps += call.kind == "ProgressStepIt";
            destroyed += call.kind == "ProgressDestroy";
            if (call.kind == "ProgressRange")
                upper = call.b;
        }
        EXPECT_EQ(created, blocks >= 6 ? 1 : 0);
        // A bar that is created must also be destroyed, and without a bar there is nothing to
        // destroy.
        EXPECT_EQ(destroyed, created);
        EXPECT_EQ(steps, blocks >= 6 ? blocks : 0);
        if (created) {
            EXPECT_EQ(upper, blocks);
        }
    }
}

TEST(MSThresholdDlg, KeepsThresholdAndChoiceOnlyOnOK)
{
    qx::CHeadlessDesktopScope desktop;
    // Both values are static and may have been changed by an earlier test, so they are set to
    // known ones first.
    CMSThresholdDlg::s_threshold = 6;
    CMSThresholdDlg::s_peak_position = 0;
    // It starts true because false is expected: the script has to run to clear it.
    bool noise_shown = true;
    desktop->QueueDialog([&](qx::CDialogDriver& d) {
        noise_shown = d.Visible(CMSThresholdDlg::kNoiseWidth);
        EXPECT_EQ(d.Text(CMSThresholdDlg::kThreshold), "6");
        d.SetText(CMSThresholdDlg::kThreshold, "-1");
        d.Click(qx::IDOK);
        // A threshold of -1 is refused and the dialog stays open, which lets the same script
        // correct the value and press OK again.
        EXPECT_FALSE(d.Ended());
        d.SetText(CMSThresholdDlg::kThreshold, "40");
        d.Click(CMSThresholdDlg::kCentroidZero);
        d.Click(qx::IDOK);
    });
    CMSThresholdDlg first;
    ASSERT_EQ(first.DoModal(), qx::IDOK);
    EXPECT_FALSE(noise_shown);
    // The background type follows from the peak position chosen: kCentroidZero, stored as choice
    // 2, gives 67.
    EXPECT_EQ(first.PeakPositionBackgroundType(), 67);
    EXPECT_EQ(CMSThresholdDlg::s_threshold, 40);

    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Text(CMSThresholdDlg::kThreshold), "40");
        EXPECT_EQ(d.Checked(CMSThresholdDlg::kCentroidZero), 1);
        d.SetText(CMSThresholdDlg::kThreshold, "7");
        d.Click(CMSThresholdDlg::kCentroid);
        d.Click(qx::IDCANCEL);
    });
    CMSThresholdDlg second;
    EXPECT_EQ(second.DoModal(), qx::IDCANCEL);
    // Cancel drops both the 7 and the other choice, so the values from the first dialog still
    // stand.
    EXPECT_EQ(CMSThresholdDlg::s_threshold, 40);
    EXPECT_EQ(CMSThresholdDlg::s_peak_position, 2);
}

}  // namespace
