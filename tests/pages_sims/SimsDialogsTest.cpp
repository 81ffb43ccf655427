// The small SIMS, ISS and dynamic SIMS dialogs: their ranges refuse OK,
// their values reach the callers and what the program remembers.
#include "pages/elements/MSThresholdDlg.h"
#include "pages/sims/DSIMSCycleCalibDlg.h"
#include "pages/sims/DSIMSRefSignalDlg.h"
#include "pages/sims/DSIMSSputterRateDlg.h"
#include "pages/sims/ISSInformation.h"
#include "pages/sims/KoreProfileParamDlg.h"
#include "pages/sims/MSToFSplitAMUDlg.h"
#include "pages/sims/NoMassBinsDlg.h"
#include "pages/sims/OrderRegions.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Types `text` into edit `id` of `dialog` and presses OK: whether it closed.
bool TypeAndOk(qx::CDialog& dialog, int id, const std::string& text)
{
    // DoModal blocks until the dialog closes, so the script has to be queued before it. The script
    // holds text and ended by reference, and both live until DoModal has returned.
    qx::CHeadlessDesktopScope desktop;
    bool ended = false;
    desktop->QueueDialog([&](qx::CDialogDriver& d) {
        d.SetText(id, text);
        d.Click(qx::IDOK);
        // Read between OK and Cancel: after the Cancel a refused dialog has ended too, and the two
        // outcomes could not be told apart. The Cancel is there so that DoModal can return.
        ended = d.Ended();
        if (!ended)
            d.Click(qx::IDCANCEL);
    });
    dialog.DoModal();
    return ended;
}

}  // namespace

TEST(SimsDialogs, RangesRefuseOk)
{
    // Holds a maker rather than a dialog, so that each row starts from a fresh one and no typed
    // text carries over to the next row. The function type also turns the different dialog
    // pointers into one base pointer.
    struct Case {
        std::function<std::unique_ptr<qx::CDialog>()> make;
        int id;
        const char* text;
        bool accepted;
    };
    // Fills both fields, because OK looks at more than the one typed into. With 5e22 already in
    // place, typing the depth 500 is accepted, so the refusal of 0 is down to the depth.
    const auto cycle = [] {
        auto d = std::make_unique<CDSIMSCycleCalibDlg>();
        d->m_depth_nm = 250.0;
        d->m_atom_density = 5e22;
        return d;
    };
    // Rows sit on both sides of a bound where it matters. The bin count takes 100 up to 2000001
    // and refuses 99 and 2000002; the signal takes 0 but not -1, while the sputter rate refuses 0.
    const Case cases[] = {
        {cycle, CDSIMSCycleCalibDlg::kDepth, "0", false},
        {cycle, CDSIMSCycleCalibDlg::kDepth, "500", true},
        {cycle, CDSIMSCycleCalibDlg::kAtomDensity, "abc", false},
        {[] { return std::make_unique<CDSIMSRefSignalDlg>(); }, CDSIMSRefSignalDlg::kSignal, "0", true},
        {[] { return std::make_unique<CDSIMSRefSignalDlg>(); }, CDSIMSRefSignalDlg::kSignal, "-1", false},
        {[] { return std::make_unique<CDSIMSSputterRateDlg>(); }, CDSIMSSputterRateDlg::kRate, "0", false},
        {[] { return std::make_unique<CDSIMSSputterRateDlg>(); }, CDSIMSSputterRateDlg::kRate, "12.5", true},
        {[] { return std::make_unique<CNoMassBinsDlg>(); }, CNoMassBinsDlg::kBins, "99", false},
        {[] { return std::make_unique<CNoMassBinsDlg>(); }, CNoMassBinsDlg::kBins, "100", true},
        {[] { return std::make_unique<CNoMassBinsDlg>(); }, CNoMassBinsDlg::kBins, "2000000", true},
        {[] { return std::make_unique<CNoMassBinsDlg>(); }, CNoMassBinsDlg::kBins, "2000001", true},
        {[] { return std::make_unique<CNoMassBinsDlg>(); }, CNoMassBinsDlg::kBins, "2000002", false},
        {[] { return std::make_unique<CKoreProfileParamDlg>(); }, CKoreProfileParamDlg::kCyclesPerLayer, "0", false},
        {[] { return std::make_unique<CKoreProfileParamDlg>(); }, CKoreProfileParamDlg::kEtchTime, "1000000000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.id));
        auto dialog = c.make();
        EXPECT_EQ(TypeAndOk(*dialog, c.id, c.text), c.accepted);
    }
    // A cycle of -1 can only be cancelled.
    CDSIMSCycleCalibDlg none;
    // Depth and density are positive, and so is the depth of 2 typed below, which leaves the cycle
    // as the cause of the refusal.
    none.m_cycle = -1;
    none.m_depth_nm = 1.0;
    none.m_atom_density = 1.0;
    EXPECT_FALSE(TypeAndOk(none, CDSIMSCycleCalibDlg::kDepth, "2"));
}

// Values go from the first block into the dialog, are partly edited there, and go out to both
// blocks. The second block starts unset, so whatever it holds at the end came through the dialog.
TEST(SimsDialogs, IssInformationFromAndToBlocks)
{
    CVamasBlock first, second;
    first.SetAnalyserTakeOffAzimuth(90.0);
    first.SetSputteringIonAtomicNumber(2);
    first.SetSputteringIonAtomCount(1);
    first.SetAnalyserTakeOffPolarAngle(0.0);
    first.SetSourceAzimuth(0.0);
    first.SetSourcePolarAngle(45.0);
    CISSInformation dialog;
    dialog.LoadFrom(first);
    EXPECT_EQ(dialog.m_source_energy, 0.0) << "unset energy";
    qx::CHeadlessDesktopScope desktop;
    // One script covers the refusal and the correction: 104 keeps the dialog open, and the same
    // dialog then takes 10 and closes on the second OK.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Text(CISSInformation::kAnalyserAzimuth), "90");
        d.SetText(CISSInformation::kIonAtomicNumber, "104");
        d.Click(qx::IDOK);
        EXPECT_FALSE(d.Ended());
        d.SetText(CISSInformation::kIonAtomicNumber, "10");
        d.SetText(CISSInformation::kSourceEnergy, "1000");
        d.Click(qx::IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), qx::IDOK);
    dialog.ApplyTo({&first, &second});
    // The typed 10 replaces the 2 that was loaded. The azimuth of 90 was not typed, so it shows
    // that untouched fields are carried over as well.
    EXPECT_EQ(second.GetSputteringIonAtomicNumber(), 10);
    EXPECT_EQ(second.GetAnalyserTakeOffAzimuth(), 90.0);
    double energy = 0.0;
    // The getter reports through its result whether an energy is set, so a set energy can be told
    // from an unset one, which the dialog showed as 0.
    ASSERT_TRUE(second.GetSourceEnergy(energy));
    EXPECT_EQ(energy, 1000.0);
}

// Remembered values outlive the dialogs, so this test checks the starting values first and puts
// the changed ones back for the tests that run after it in the same process.
TEST(SimsDialogs, RememberedValues)
{
    qx::CHeadlessDesktopScope desktop;
    CScopedSettings settings;
    {
        // The block destroys this dialog before the next one is made, so the 20 found afterwards
        // can only come from what Remember stored.
        CKoreProfileParamDlg dialog;
        EXPECT_EQ(dialog.m_etch_time_us, 100);
        EXPECT_EQ(dialog.m_cycles_per_layer, 10000);
        dialog.m_cycles_per_layer = 20;
        dialog.Remember();
    }
    EXPECT_EQ(CKoreProfileParamDlg().m_cycles_per_layer, 20);
    CKoreProfileParamDlg::RememberedCyclesPerLayer() = 10000;

    CMSToFSplitAMUDlg split;
    EXPECT_EQ(split.m_factor, 250.0);
    EXPECT_EQ(split.m_row, 1);
    EXPECT_EQ(split.m_time_bins, 0);
    // 2001 is refused and 300 accepted. A negative offset is valid, and choosing kTimeBins goes
    // with rebin being false in the accepted options.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.SetText(CMSToFSplitAMUDlg::kFactor, "2001");
        d.Click(qx::IDOK);
        EXPECT_FALSE(d.Ended());
        d.SetText(CMSToFSplitAMUDlg::kFactor, "300");
        d.SetText(CMSToFSplitAMUDlg::kOffset, "-20");
        d.Click(CMSToFSplitAMUDlg::kTimeBins);
        d.Click(qx::IDOK);
    });
    ASSERT_EQ(split.DoModal(), qx::IDOK);
    // Accept both returns the options and stores them: the factor of 300 is found in the settings,
    // the rebin choice in Remembered.
    const SUnitMassSplitOptions options = split.Accept();
    EXPECT_EQ(options.dm_factor, 300.0);
    EXPECT_EQ(options.offset_percent, -20.0);
    EXPECT_FALSE(options.rebin);
    EXPECT_EQ(settings.m_tof_dm_factor, 300.0);
    EXPECT_FALSE(SUnitMassSplitOptions::Remembered().rebin);
    SUnitMassSplitOptions::Remembered() = SUnitMassSplitOptions();

    COrderRegions order;
    // A new dialog holds -1, which Apply refuses, although the remembered order is 2.
    EXPECT_EQ(order.m_order, -1);
    EXPECT_EQ(COrderRegions::RememberedOrder(), 2);
    CVamasBlock block;
    EXPECT_FALSE(COrderRegions::Apply(block, -1));
    EXPECT_TRUE(COrderRegions::Apply(block, 3));
}

// Two labels keep the spellings the program has always shown.
TEST(SimsDialogs, LabelsReadWordForWord)
{
    // Compares the whole text of each control, so a changed letter or a lost colon makes the test
    // fail.
    const auto shows = [](qx::CDialog& dialog, const std::string& text) {
        for (std::size_t i = 0; i < dialog.ControlCount(); ++i) {
            if (dialog.ControlAt(i).text == text)
                return true;
        }
        return false;
    };
    CKoreProfileParamDlg kore;
    EXPECT_TRUE(shows(kore, "Cyles Per Layer:"));
    CMSThresholdDlg threshold;
    EXPECT_TRUE(shows(threshold, "Peak Position Backgound Type"));
    // The caption line at the top is shown, not edited.
    threshold.m_caption = "From Selected VAMAS Blocks";
    qx::CHeadlessDesktopScope desktop;
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Text(CMSThresholdDlg::kCaption), "From Selected VAMAS Blocks");
        EXPECT_FALSE(d.Enabled(CMSThresholdDlg::kCaption));
        d.Click(qx::IDCANCEL);
    });
    threshold.DoModal();
}
