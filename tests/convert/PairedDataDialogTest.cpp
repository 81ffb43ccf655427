// The paired-data settings dialog, driven headless.
#include "convert/InputFilter.h"
#include "support/TestEnvironment.h"

#include "convert/InputFilterDlg.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

namespace {

// Each test queues a script that plays the user, runs the dialog through a filter built on the
// fixture's settings, and then checks what OK or Cancel left in those settings. Every test has its
// own desktop and settings, so nothing carries over.
class PairedDataDialog : public ::testing::Test {
protected:
    PairedDataDialog() { qx::SetDesktop(&desktop); }
    // The destructor body runs before the members are destroyed, so the desktop is put back while
    // the headless one still exists.
    ~PairedDataDialog() override { test::RestoreEnvironmentDesktop(); }
    int Run(std::function<void(qx::CDialogDriver&)> script)
    {
        // The script has to be waiting before the dialog runs, because the test gets control back
        // only with the dialog's result: 1 after OK, 0 after Cancel.
        desktop.QueueDialog(std::move(script));
        CInputFilter filter(settings, ShownReporter());
        return filter.RunPairedDataDialog(1);
    }

    qx::CHeadlessDesktop desktop;
    CInputFilterSettings settings;
};

TEST_F(PairedDataDialog, OkWithoutChangesKeepsAlAndTurnsUnlistedStatesIntoXps)
{
    settings.FilterTechniqueState = 5;
    EXPECT_EQ(Run([](qx::CDialogDriver& d) {
                  EXPECT_EQ(d.Checked(1647), 1);
                  EXPECT_EQ(d.Checked(1653), 1);
                  EXPECT_EQ(d.Checked(1651), 1);
                  d.Click(qx::IDOK);
              }),
              1);
    EXPECT_EQ(settings.FilterTechniqueState, 2);
    EXPECT_EQ(settings.FilterSourceLabel, "Al");
    // The Al energy is not narrowed to single precision: 1486.6f widens to about 1486.599976,
    // which this comparison would refuse.
    EXPECT_DOUBLE_EQ(settings.FilterExcitationEnergy, 1486.6);
    EXPECT_EQ(settings.FilterSourceChoice, 0);
}

TEST_F(PairedDataDialog, OtherSourceStoresTheLabelAndTheSinglePrecisionEnergy)
{
    Run([](qx::CDialogDriver& d) {
        d.Click(1655);
        d.SetText(1656, "Ti");
        d.SetText(1657, "4510.9");
        d.Click(qx::IDOK);
    });
    EXPECT_EQ(settings.FilterSourceChoice, 2);
    EXPECT_EQ(settings.FilterSourceLabel, "Ti");
    // An exact comparison: 4510.9f widens to 4510.89990234375, so comparing with the double 4510.9
    // would fail.
    EXPECT_EQ(settings.FilterExcitationEnergy, static_cast<double>(4510.9f));
}

// The single-precision energy is shown as typed, not widened to its
// double digits ("1253.59997558594").
TEST_F(PairedDataDialog, TheEnergyFieldShowsTheSourceEnergyAsEntered)
{
    struct Case {
        int choice;
        double energy;
        const char* shown;
    };
    // The first two cases store 0.0, so the energy shown must come from the choice; only choice 2
    // shows the stored energy.
    for (const Case& c : {Case{0, 0.0, "1486.6"}, Case{1, 0.0, "1253.6"}, Case{2, 5414.7, "5414.7"}}) {
        settings.FilterSourceChoice = c.choice;
        settings.FilterExcitationEnergy = c.energy;
        std::string shown;
        Run([&shown](qx::CDialogDriver& d) {
            shown = d.Text(1657);
            d.Click(qx::IDOK);
        });
        EXPECT_EQ(shown, c.shown) << c.choice;
    }
    EXPECT_EQ(settings.FilterExcitationEnergy, static_cast<double>(5414.7f));
}

TEST_F(PairedDataDialog, XrdMovesTheScaleToIncreasingAtOnce)
{
    Run([](qx::CDialogDriver& d) {
        d.Click(1658);
        EXPECT_EQ(d.Checked(1652), 1);
        d.Click(1647);
        // Going back to the first technique does not undo the scale that the click on 1658 had
        // set.
        EXPECT_EQ(d.Checked(1652), 1);
        d.Click(1658);
        d.Click(qx::IDOK);
    });
    EXPECT_EQ(settings.FilterTechniqueState, 7);
    EXPECT_EQ(settings.FilterIncreasingScale, 1);
    EXPECT_EQ(settings.FilterSourceLabel, "XRD");
}

TEST_F(PairedDataDialog, AugerWithAlKeepsTheSourceAndCancelKeepsEverything)
{
    settings.FilterSourceLabel = "Zr";
    settings.FilterExcitationEnergy = 2042.4;
    // Choice 0 stores Al in the first test; here, after the click on 1648, OK must leave Zr and
    // its energy alone.
    settings.FilterSourceChoice = 0;
    Run([](qx::CDialogDriver& d) {
        d.Click(1648);
        d.Click(qx::IDOK);
    });
    EXPECT_EQ(settings.FilterTechniqueState, 3);
    EXPECT_EQ(settings.FilterSourceLabel, "Zr");
    EXPECT_DOUBLE_EQ(settings.FilterExcitationEnergy, 2042.4);

    const CInputFilterSettings before = settings;
    EXPECT_EQ(Run([](qx::CDialogDriver& d) {
                  d.Click(1649);
                  d.Click(qx::IDCANCEL);
              }),
              0);
    EXPECT_EQ(settings.FilterTechniqueState, before.FilterTechniqueState);
    EXPECT_EQ(settings.FilterSourceLabel, before.FilterSourceLabel);
}

}  // namespace
