// The spectrum view's mass-window and list-file commands in the running
// shell on the headless desktop: the mass interval widths in turn, steps
// of one mass unit, and list files turned into images, look-up-zone spectra
// and profiles that open as new documents.
#include "ShellFixture.h"
#include "formats/sims/TRIFTFile.h"
#include "formats_sims/SimsFixtures.h"
#include "pages/elements/MSThresholdDlg.h"
#include "pages/sims/MSToFSplitAMUDlg.h"
#include "pages/sims/NoMassBinsDlg.h"
#include "pages/sims/KoreProfileParamDlg.h"
#include "platform/DesktopServices.h"
#include "platform/headless/DialogDriver.h"
#include "processing/ReadVamasFile.h"
#include "tiles/TileDisplay.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "view/QuorXPSView.h"
#include "view/ToFProfileReaders.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

// A calibrated time-bin spectrum of n channels: mass = 1e-7 t^2 + 1e-3 t + 0.4.
void WriteToFSpectrum(const std::string& path, int n)
{
    CVamasFile file;
    file.SetNumberOfBlocks(1);
    CVamasBlock& b = *file.GetBlock(0);
    b.SetTechnique(kTechniqueSIMS);
    b.SetBlockIdentifier("spectrum");
    b.SetSampleIdentifier("wafer");
    b.SetAbscissaLabel("Time Bin");
    b.SetAbscissaStart(0.0);
    b.SetAbscissaIncrement(1.0);
    b.SetNumberOfCorrespondingVariables(1);
    b.SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
    b.AllocateOrdinates(n);
    int count = 0;
    double* y = nullptr;
    b.GetOrdinateArray(0, count, y);
    for (int i = 0; i < n; ++i)
        y[i] = 10.0 + static_cast<double>((7919LL * i) % 13);
    b.SetToFMassCalibration(1e-7, 1e-3, 0.4);
    ASSERT_TRUE(file.Write(path).Ok());
}

class ToFViewCommands : public app_sims_test::ShellFixture {
protected:
    bool Start(const std::string& path)
    {
        if (!ShellFixture::Start({path}))
            return false;
        FocusSpectrumView();
        return true;
    }
    CQuorXPSView* View() { return dynamic_cast<CQuorXPSView*>(Main().GetActiveSpectrumView()); }
    CVamasFile* ActiveFile() { return Doc(DocumentCount() - 1)->GetVamasFile(); }
    // The active tile's abscissa window in mass units.
    void MassWindow(double& m1, double& m2)
    {
        double t1 = 0.0, t2 = 0.0;
        ASSERT_TRUE(View()->GetActiveTile()->GetAbscissaRange(t1, t2));
        const CVamasBlock& b = *ActiveFile()->GetBlock(0);
        m1 = b.TimeBinToMass(t1);
        m2 = b.TimeBinToMass(t2);
    }
};

TEST_F(ToFViewCommands, MassIntervalWidthsInTurnAndStepsOfOneMassUnit)
{
    const std::string path = m_dir.Path("tof.vms");
    WriteToFSpectrum(path, 70000);
    ASSERT_TRUE(Start(path));
    ASSERT_NE(View(), nullptr);
    ASSERT_TRUE(ActiveFile()->GetBlock(0)->IsToFTimeBinSpectrum());
    double start = 0.0, end = 0.0;
    MassWindow(start, end);
    for (const double width : {5.0, 10.0, 25.0, 50.0, 100.0, 5.0}) {
        ASSERT_TRUE(Main().RouteCommand(32875));
        double m1 = 0.0, m2 = 0.0;
        MassWindow(m1, m2);
        EXPECT_NEAR(m1, start, 1e-6);
        EXPECT_NEAR(m2 - m1, width, 0.01) << width;
    }
    // Right one mass unit, twice, then left once: the window keeps its width.
    ASSERT_TRUE(Main().RouteCommand(32887));
    ASSERT_TRUE(Main().RouteCommand(32887));
    ASSERT_TRUE(Main().RouteCommand(32888));
    double m1 = 0.0, m2 = 0.0;
    MassWindow(m1, m2);
    EXPECT_NEAR(m1, start + 1.0, 0.01);
    EXPECT_NEAR(m2 - m1, 5.0, 0.01);
    // Steps left past the start of the data stop there; the window keeps
    // the width in time bins it had before the step, which spans fewer mass
    // units at the start.
    ASSERT_TRUE(Main().RouteCommand(32888));
    double t1 = 0.0, t2 = 0.0;
    ASSERT_TRUE(View()->GetActiveTile()->GetAbscissaRange(t1, t2));
    ASSERT_TRUE(Main().RouteCommand(32888));
    MassWindow(m1, m2);
    EXPECT_NEAR(m1, start, 1e-6);
    EXPECT_LT(m2 - m1, 4.99);
    double u1 = 0.0, u2 = 0.0;
    ASSERT_TRUE(View()->GetActiveTile()->GetAbscissaRange(u1, u2));
    EXPECT_NEAR(u2 - u1, t2 - t1, 1e-6);
}

TEST_F(ToFViewCommands, ListFileImagesAndProfileOpenAsNewDocuments)
{
    const std::string list = m_dir.Path("run.grd");
    {
        std::ofstream out(list, std::ios::binary);
        out << simstest::GrdFixture();
    }
    std::string converted = list;
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertGrd(converted), 1);
    // The sum spectrum with two mass windows, saved where the shell opens it.
    {
        CVamasFile sum;
        ASSERT_TRUE(ReadVamasFile(sum, converted) != 0);
        simstest::AddRegion(*sum.GetBlock(0), "A", 5, 20);
        simstest::AddRegion(*sum.GetBlock(0), "B", 15, 35);
        ASSERT_TRUE(sum.Write(converted).Ok());
    }
    ASSERT_TRUE(Start(converted));
    ASSERT_EQ(DocumentCount(), 1);

    ASSERT_TRUE(Main().RouteCommand(32936));
    ASSERT_EQ(DocumentCount(), 2);
    CVamasFile* images = ActiveFile();
    ASSERT_EQ(images->GetNumberOfBlocks(), 2);
    EXPECT_EQ(images->GetBlock(0)->GetBlockIdentifier(), "A");

    // The image's look-up zones, as the false-colour display leaves them in
    // the application's zone map, give one spectrum per zone.
    {
        simstest::ZoneMapScope zones(4, 4, {0, 0, 1, 1, 0, 0, 1, 1, -1, -1, 1, 1, -1, -1, 1, 1});
        FocusSpectrumView();  // the new window starts in its browser
        ASSERT_TRUE(Main().RouteCommand(32937));
    }
    ASSERT_EQ(DocumentCount(), 3);
    CVamasFile* lut = ActiveFile();
    EXPECT_EQ(lut->GetFileName(), m_dir.Path("run_LUTSpectra.vms"));
    ASSERT_EQ(lut->GetNumberOfBlocks(), 2);
    EXPECT_EQ(lut->GetBlock(1)->GetBlockIdentifier(), "LUT 1");

    // Back in the sum spectrum: the IonToF profile takes no dialog.
    Activate(0);
    FocusSpectrumView();
    ASSERT_TRUE(Main().RouteCommand(32938));
    EXPECT_EQ(DocumentCount(), 4);
    EXPECT_EQ(m_desktop.WaitCursorDepth(), 0);
}

TEST_F(ToFViewCommands, ListFileCommandsWithoutSourceOrWithFailingReaderOpenNothing)
{
    // A spectrum whose identifier names no list file.
    const std::string path = m_dir.Path("tof.vms");
    WriteToFSpectrum(path, 2000);
    ASSERT_TRUE(Start(path));
    for (int id : {32936, 32937, 32938, 32939}) {
        ASSERT_TRUE(Main().RouteCommand(id));
        EXPECT_EQ(DocumentCount(), 1) << id;
    }
    // A ToF SIMS list file that is not there: the profile dialog is asked
    // for first, its Cancel keeps the remembered values, OK remembers them;
    // the reader's failure opens nothing.
    std::string identifier = std::string(CTRIFTFile::kLstTag) + m_dir.Path("missing.lst");
    ActiveFile()->GetExperiment().SetExperimentIdentifier(identifier);
    const int cycles = CKoreProfileParamDlg::RememberedCyclesPerLayer();
    m_desktop.QueueDialog([](qx::CDialogDriver& d) {
        d.SetText(CKoreProfileParamDlg::kCyclesPerLayer, "77");
        d.Close();
    });
    ASSERT_TRUE(Main().RouteCommand(32938));
    EXPECT_EQ(CKoreProfileParamDlg::RememberedCyclesPerLayer(), cycles);
    m_desktop.QueueDialog([](qx::CDialogDriver& d) {
        d.SetText(CKoreProfileParamDlg::kCyclesPerLayer, "77");
        d.Click(qx::IDOK);
    });
    ASSERT_TRUE(Main().RouteCommand(32938));
    EXPECT_EQ(CKoreProfileParamDlg::RememberedCyclesPerLayer(), 77);
    EXPECT_EQ(DocumentCount(), 1);
    EXPECT_EQ(m_desktop.WaitCursorDepth(), 0);
    CKoreProfileParamDlg::RememberedCyclesPerLayer() = cycles;
}

// Records the reader calls; the n-th call "writes" the file results[n].
class CFakeProfileReaders : public IToFProfileReaders {
public:
    int Record(const std::string& call, std::string& path)
    {
        calls.push_back(call + " " + path);
        path = results.at(calls.size() - 1);
        return 1;
    }
    int ProfileFromFiles(std::string& path, const CVamasBlock*, double threshold) override
    {
        return Record("spc " + std::to_string(static_cast<int>(threshold)), path);
    }
    int ProfileFromXytFiles(std::string& path, const CVamasBlock*, double threshold, int open) override
    {
        return Record("xyt " + std::to_string(static_cast<int>(threshold)) + " " + std::to_string(open), path);
    }
    int ProfileReportFromFiles(std::string& path, CVamasFile*) override { return Record("report", path); }
    int ProfileReportFromTrfFiles(std::string& path, CVamasFile*) override { return Record("trf", path); }
    int ProfileReportFromSums(std::string& path, CVamasFile*) override { return Record("sums", path); }
    int ProfileReportFromComponents(std::string& path) override { return Record("components", path); }
    int ConvertFolderToLutSpectra(std::string& path) override { return Record("lut", path); }
    int ConvertFolderToImage(std::string& path, const CVamasBlock*) override { return Record("image", path); }
    std::vector<std::string> calls;
    std::vector<std::string> results;
};

TEST_F(ToFViewCommands, ProfileFromFilesAndFolderCommandsByExtension)
{
    const std::string path = m_dir.Path("tof.vms");
    WriteToFSpectrum(path, 2000);
    ASSERT_TRUE(Start(path));
    // The shell installs its readers; without them the commands are disabled.
    IToFProfileReaders* const installed = CQuorXPSView::ToFProfileReaders;
    EXPECT_NE(installed, nullptr);
    CQuorXPSView::ToFProfileReaders = nullptr;
    for (int id : {32941, 32943, 32944})
        EXPECT_FALSE(Main().UpdateCommand(id).IsEnabled()) << id;
    CFakeProfileReaders readers;
    for (int i = 0; i < 5; ++i) {
        readers.results.push_back(m_dir.Path("made" + std::to_string(i) + ".vms"));
        WriteToFSpectrum(readers.results.back(), 100);
    }
    CQuorXPSView::ToFProfileReaders = &readers;
    EXPECT_TRUE(Main().UpdateCommand(32941).IsEnabled());

    // Opened results take the focus: every command runs in the first window.
    const auto Route = [this](int id) {
        Activate(0);
        FocusSpectrumView();
        return Main().RouteCommand(id);
    };
    // SPC in capitals asks for the threshold and opens the result.
    m_desktop.QueueOpenFiles({"/data/series.SPC"});
    m_desktop.QueueDialog([](qx::CDialogDriver& d) {
        d.SetText(CMSThresholdDlg::kThreshold, "9");
        d.Click(qx::IDOK);
    });
    ASSERT_TRUE(Route(32941));
    // A threshold dialog cancelled, a name without a dot, an unknown
    // extension: nothing is read.
    m_desktop.QueueOpenFiles({"/data/run.xyt"});
    m_desktop.QueueDialog([](qx::CDialogDriver& d) { d.Close(); });
    ASSERT_TRUE(Route(32941));
    m_desktop.QueueOpenFiles({"/data/series"});
    ASSERT_TRUE(Route(32941));
    m_desktop.QueueOpenFiles({"/data/series.abc"});
    ASSERT_TRUE(Route(32941));
    // ".wmc" needs no dialog and opens nothing; ".fit" opens its report.
    m_desktop.QueueOpenFiles({"/data/series.wmc"});
    ASSERT_TRUE(Route(32941));
    m_desktop.QueueOpenFiles({"/data/series.fit"});
    ASSERT_TRUE(Route(32941));
    // The folder commands act on ".xyt" only.
    m_desktop.QueueOpenFiles({"/data/run.lst"});
    ASSERT_TRUE(Route(32943));
    m_desktop.QueueOpenFiles({"/data/run.xyt"});
    ASSERT_TRUE(Route(32943));
    m_desktop.QueueOpenFiles({"/data/run.XYT"});
    ASSERT_TRUE(Route(32944));
    CQuorXPSView::ToFProfileReaders = installed;

    EXPECT_EQ(readers.calls, std::vector<std::string>({"spc 9 /data/series.SPC", "xyt 0 0 /data/series.wmc",
                                                       "sums /data/series.fit", "lut /data/run.xyt",
                                                       "image /data/run.XYT"}));
    EXPECT_EQ(DocumentCount(), 3);
    EXPECT_EQ(m_desktop.WaitCursorDepth(), 0);
}

}  // namespace

// "Create Mass Bins from Time Bins for selection" from the browser: the
// selected time-bin spectrum, the remembered number of bins, and the mass
// spectra open as a new document.
TEST_F(ToFViewCommands, BrowserTimeToMassOpensTheMassSpectraOfTheSelection)
{
    const std::string path = m_dir.Path("tof.vms");
    WriteToFSpectrum(path, 5000);
    ASSERT_TRUE(ShellFixture::Start({path}));
    qx::CFrameWnd* frame = Main().GetActiveFrame();
    frame->SetActiveView(frame->GetPane(1));
    std::vector<int> selected;
    ASSERT_EQ(Browser(0).GetSelectedBlocks(selected, false), 1);
    bool asked = false;
    m_desktop.QueueDialog([&asked](qx::CDialogDriver& d) {
        asked = true;
        EXPECT_EQ(d.Text(CNoMassBinsDlg::kBins), "250000");
        d.SetText(CNoMassBinsDlg::kBins, "1000");
        d.Click(qx::IDOK);
    });
    ASSERT_TRUE(Main().RouteCommand(32900));
    EXPECT_TRUE(asked) << "the number of bins is asked";
    ASSERT_EQ(DocumentCount(), 2);
    const CVamasFile* masses = Doc(1)->GetVamasFile();
    ASSERT_NE(masses, nullptr);
    ASSERT_EQ(masses->GetNumberOfBlocks(), 1);
}

namespace {

// The unit-mass split opens an unsaved document titled after the file, its
// file named so with ".vms" and no folder.
TEST_F(ToFViewCommands, UnitMassSpectraOpenAsAnUnsavedDocumentNamedAfterTheFile)
{
    const std::string path = m_dir.Path("tof run.vms");
    WriteToFSpectrum(path, 5000);
    ASSERT_TRUE(Start(path));
    m_desktop.QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDOK); });
    ASSERT_TRUE(Main().RouteCommand(32954));
    ASSERT_EQ(DocumentCount(), 2);
    EXPECT_EQ(Doc(1)->GetTitle(), "tof run_unit_amu");
    ASSERT_NE(Doc(1)->GetVamasFile(), nullptr);
    EXPECT_EQ(Doc(1)->GetVamasFile()->GetFileName(), "tof run_unit_amu.vms");
    EXPECT_GT(Doc(1)->GetVamasFile()->GetNumberOfBlocks(), 1);
}

}  // namespace
