// The spectrum view's mass-window and list-file commands in the running
// shell on the headless desktop: the mass interval widths in turn, steps
// of one mass unit, and list files turned into images and profiles that
// open as new documents.
#include "app/QuorXPSApp.h"
#include "app/shell/MainFrame.h"
#include "app/shell/QuorXPSDoc.h"
#include "app/shell/QuorXPSShell.h"
#include "formats/sims/TRIFTFile.h"
#include "formats_sims/SimsFixtures.h"
#include "pages/sims/KoreProfileParamDlg.h"
#include "platform/DesktopServices.h"
#include "platform/FrameWnd.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/TempDir.h"
#include "tiles/TileDisplay.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "view/QuorXPSView.h"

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
    ASSERT_TRUE(file.Write(path) != 0);
}

class ToFViewCommands : public ::testing::Test {
protected:
    void SetUp() override { qx::SetDesktop(&m_desktop); }
    void TearDown() override
    {
        m_shell.reset();
        qx::SetDesktop(nullptr);
    }
    bool Start(const std::string& path)
    {
        m_shell = std::make_unique<CQuorXPSShell>(m_app);
        CQuorXPSShell::StartupOptions options;
        options.files = {path};
        options.profile_path = m_dir.Path("QuorXPS.ini");
        options.show = false;
        if (!m_shell->InitInstance(options))
            return false;
        FocusSpectrumView();
        return true;
    }
    // The spectrum view of the active frame takes the commands.
    void FocusSpectrumView()
    {
        qx::CFrameWnd* frame = Main().GetActiveFrame();
        frame->SetActiveView(frame->GetPane(0));
    }
    CMainFrame& Main() { return *m_shell->GetMainFrame(); }
    CQuorXPSView* View() { return dynamic_cast<CQuorXPSView*>(Main().GetActiveSpectrumView()); }
    CVamasFile* ActiveFile() { return m_shell->GetVamasDocuments().back()->GetVamasFile(); }
    // The active tile's abscissa window in mass units.
    void MassWindow(double& m1, double& m2)
    {
        double t1 = 0.0, t2 = 0.0;
        ASSERT_TRUE(View()->GetActiveTile()->GetAbscissaRange(t1, t2));
        const CVamasBlock& b = *ActiveFile()->GetBlock(0);
        m1 = b.TimeBinToMass(t1);
        m2 = b.TimeBinToMass(t2);
    }

    qx::CHeadlessDesktop m_desktop;
    qxtest::CTempDir m_dir;
    CQuorXPSApp m_app;
    std::unique_ptr<CQuorXPSShell> m_shell;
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
    // Steps left past the start of the data stop there (the window keeps
    // its width in time bins, which is wider in mass at the start).
    ASSERT_TRUE(Main().RouteCommand(32888));
    ASSERT_TRUE(Main().RouteCommand(32888));
    MassWindow(m1, m2);
    EXPECT_NEAR(m1, start, 1e-6);
    EXPECT_GT(m2 - m1, 4.99);
}

TEST_F(ToFViewCommands, ListFileImagesAndProfileOpenAsNewDocuments)
{
    const std::string list = m_dir.Path("run.grd");
    {
        std::ofstream out(list, std::ios::binary);
        out << simstest::GrdFixture();
    }
    std::string converted = list;
    ASSERT_EQ(CTRIFTFile().ConvertGrd(converted), 1);
    // The sum spectrum with two mass windows, saved where the shell opens it.
    {
        CVamasFile sum;
        ASSERT_TRUE(sum.Read(converted, 0) != 0);
        simstest::AddRegion(*sum.GetBlock(0), "A", 5, 20);
        simstest::AddRegion(*sum.GetBlock(0), "B", 15, 35);
        ASSERT_TRUE(sum.Write(converted) != 0);
    }
    ASSERT_TRUE(Start(converted));
    ASSERT_EQ(m_shell->GetVamasDocuments().size(), 1u);

    ASSERT_TRUE(Main().RouteCommand(32936));
    ASSERT_EQ(m_shell->GetVamasDocuments().size(), 2u);
    CVamasFile* images = ActiveFile();
    ASSERT_EQ(images->GetNumberOfBlocks(), 2);
    EXPECT_EQ(images->GetBlock(0)->GetBlockIdentifier(), "A");

    // Back in the sum spectrum: the IonToF profile takes no dialog.
    m_shell->GetVamasDocuments().front()->GetFrames().front()->Activate();
    FocusSpectrumView();
    ASSERT_TRUE(Main().RouteCommand(32938));
    EXPECT_EQ(m_shell->GetVamasDocuments().size(), 3u);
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
        EXPECT_EQ(m_shell->GetVamasDocuments().size(), 1u) << id;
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
    EXPECT_EQ(m_shell->GetVamasDocuments().size(), 1u);
    EXPECT_EQ(m_desktop.WaitCursorDepth(), 0);
    CKoreProfileParamDlg::RememberedCyclesPerLayer() = cycles;
}

}  // namespace
