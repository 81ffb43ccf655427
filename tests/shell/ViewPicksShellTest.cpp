// Positions picked with the mouse in the spectrum view reach each page of
// the option sheets in the scale that page works in, whether the tile shows
// binding energy (the stored kinetic energy reversed about the source
// energy) or kinetic energy: the calibration page, the data editor, the
// test-data page's gain and offset, annotations, region limits and the
// element table.
#include "annotations/Annotate.h"
#include "support/TestEnvironment.h"
#include "app/QuorXPSApp.h"
#include "shell/MainFrame.h"
#include "shell/QuorXPSShell.h"
#include "shell/SpectrumPane.h"
#include "elements/ElLibEntry.h"
#include "elements/ElementLib.h"
#include "pages/annotations/AnnotationPrSh.h"
#include "pages/dataops/DataEditor.h"
#include "pages/dataops/TestDataPage.h"
#include "pages/elements/ElEditor.h"
#include "pages/elements/ElementPrSh.h"
#include "pages/processing/CalibPrPage.h"
#include "pages/processing/ProcessingPrSh.h"
#include "pages/quant/QuantifyDlg.h"
#include "platform/FrameWnd.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "quant/QuantRegion.h"
#include "support/TempDir.h"
#include "support/ViewMouse.h"
#include "support/TestPaths.h"
#include "tiles/TileDisplay.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Parameter: the tile shows binding energy.
class ViewPicks : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        qx::SetDesktop(&m_desktop);
        // New tiles as a fresh program makes them, whatever default an
        // earlier test of this process left (the geometry below depends on it).
        CQuorXPSView::HasDefaultTileDisplay = false;
        m_shell = std::make_unique<CQuorXPSShell>(m_app);
        CQuorXPSShell::StartupOptions options;
        options.files = {std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms"};
        options.data_directory = std::string(QUORXPS_SOURCE_DIR) + "/data";
        options.profile_path = m_dir.Path("QuorXPS.ini");
        options.show = false;
        ASSERT_TRUE(m_shell->InitInstance(options));
        m_pane = dynamic_cast<CSpectrumPane*>(Main().GetActiveFrame()->GetPane(0));
        ASSERT_TRUE(m_pane);
        // The C 1s narrow scan alone in the active tile.
        CTileDisplay* tile = m_pane->GetActiveTile();
        ASSERT_TRUE(tile);
        CVamasFile* file = nullptr;
        ASSERT_TRUE(m_pane->GetVamasFile(file) && file);
        for (int i = 0; i < file->GetNumberOfBlocks(); ++i) {
            const CVamasBlock* b = file->GetBlock(i);
            if (b->GetNumberOfRegions() == 1 && b->GetRegion(0)->GetName() == "C 1s")
                tile->SetBlockIndices({i});
        }
        tile->m_abscissa_type = BindingEnergy() ? 0 : 1;
        m_pane->RescaleAllTiles(true);
        ASSERT_TRUE(m_pane->GetActiveBlock(m_block) && m_block);
        ASSERT_EQ(m_block->GetRegion(0)->GetName(), "C 1s");
        CBlockTransform t;
        ASSERT_TRUE(m_pane->GetActiveTileTransform(t));
        ASSERT_EQ(t.IsReversed() != 0, BindingEnergy());
        // The channel of the highest count.
        const double* y = nullptr;
        int n = 0;
        ASSERT_TRUE(m_block->GetOrdinateArray(m_block->GetActiveVariableIndex(), n, y) && n > 10);
        m_peak_channel = static_cast<int>(std::max_element(y, y + n) - y);
        m_peak_counts = y[m_peak_channel];
        m_block->GetAbscissa(m_start, m_step, n, 0);
    }
    void TearDown() override
    {
        m_shell.reset();
        test::RestoreEnvironmentDesktop();
    }
    static bool BindingEnergy() { return GetParam(); }
    CMainFrame& Main() { return *m_shell->GetMainFrame(); }

    // Stored abscissa of a channel, and the same as the tile shows it.
    double Stored(int channel) const { return m_start + channel * m_step; }
    double Shown(double stored) const
    {
        CBlockTransform t;
        m_pane->GetActiveTileTransform(t);
        return t.ToDataX(stored);
    }
    // The device point of stored (x, y), and back.
    qx::CPoint At(double x, double y) const
    {
        CBlockTransform t;
        EXPECT_TRUE(m_pane->GetActiveTileTransform(t));
        auto dc = m_pane->GetClientDC();
        m_pane->OnPrepareDC(*dc, nullptr);
        return dc->LPtoDP(qx::CPoint(t.XToClient(x), t.YToClient(y)));
    }
    double StoredAt(qx::CPoint device) const
    {
        CBlockTransform t;
        m_pane->GetActiveTileTransform(t);
        auto dc = m_pane->GetClientDC();
        m_pane->OnPrepareDC(*dc, nullptr);
        return t.ClientToX(dc->DPtoLP(device).x);
    }
    // The abscissa covered by one pixel.
    double Pixel() const { return std::fabs(StoredAt(qx::CPoint(101, 100)) - StoredAt(qx::CPoint(100, 100))); }

    void Drag(qx::CPoint from, qx::CPoint to, bool shift = false, bool ctrl = false)
    {
        qxtest::DragMouse(*m_pane, from, to, shift, ctrl);
    }
    void Click(qx::CPoint at, bool shift = false, bool ctrl = false) { Drag(at, at, shift, ctrl); }

    qx::CHeadlessDesktop m_desktop;
    qxtest::CTempDir m_dir;
    CQuorXPSApp m_app;
    std::unique_ptr<CQuorXPSShell> m_shell;
    CSpectrumPane* m_pane = nullptr;
    CVamasBlock* m_block = nullptr;
    int m_peak_channel = 0;
    double m_peak_counts = 0.0;
    double m_start = 0.0, m_step = 1.0;
};

INSTANTIATE_TEST_SUITE_P(Displays, ViewPicks, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "BindingEnergy" : "KineticEnergy";
                         });

// A click on the peak fills "Measured" with the energy the axis shows there;
// Apply then moves the peak to the true energy typed beside it.
TEST_P(ViewPicks, CalibrationMeasuresOnTheShownScale)
{
    ASSERT_TRUE(Main().RouteCommand(32791));
    CProcessingPrSh* sheet = Main().GetProcessingSheet();
    ASSERT_TRUE(sheet);
    CCalibPrPage& page = sheet->GetCalibrationPage();
    ASSERT_TRUE(sheet->SetActivePage(&page));

    const double peak = Stored(m_peak_channel);
    const qx::CPoint at = At(peak, 0.5 * m_peak_counts);
    Click(at);
    double measured = 0.0;
    ASSERT_TRUE(qx::ParseDouble(page.m_measured, measured)) << page.m_measured;
    EXPECT_NEAR(measured, Shown(peak), 2.0 * Pixel());
    EXPECT_NEAR(measured, Shown(StoredAt(at)), 1e-5 * std::fabs(measured)) << "\"%lg\" of the energy clicked";

    page.UserSetText(CCalibPrPage::kTrue, qx::Format("%lg", measured + 0.5));
    page.UserClick(CCalibPrPage::kApply);
    std::string line;
    ASSERT_TRUE(m_block->GetHistoryEntry(m_block->GetNumberOfHistoryEntries() - 1, line));
    EXPECT_EQ(line, qx::Format("Calib M = %lg A = %lg", measured, measured + 0.5) +
                        (BindingEnergy() ? " BE ADD" : " ADD"));
    // The peak is shown 0.5 eV further along the axis.
    EXPECT_NEAR(m_block->GetCalibrationShift(), BindingEnergy() ? -0.5 : 0.5, 1e-9);
    EXPECT_NEAR(Shown(Stored(m_peak_channel) + m_block->GetCalibrationShift()), Shown(peak) + 0.5, 1e-9);
}

// Shift-click sets the count of the channel under the cursor.
TEST_P(ViewPicks, DataEditorSetsThePointUnderTheCursor)
{
    ASSERT_TRUE(Main().RouteCommand(32779));
    CQuantifyDlg* sheet = Main().GetQuantificationSheet();
    ASSERT_TRUE(sheet && sheet->GetDataEditorPage());
    ASSERT_TRUE(sheet->SetActivePage(sheet->GetDataEditorPage()));

    const int channel = m_peak_channel + 7;
    const qx::CPoint at = At(Stored(channel), 0.3 * m_peak_counts);
    ASSERT_LT(std::fabs(StoredAt(at) - Stored(channel)), 0.5 * m_step) << "the click is nearest the channel";
    CBlockTransform t;
    m_pane->GetActiveTileTransform(t);
    auto dc = m_pane->GetClientDC();
    m_pane->OnPrepareDC(*dc, nullptr);
    const double counts = t.ClientToY(dc->DPtoLP(at).y);
    const double* y = nullptr;
    int n = 0;
    ASSERT_TRUE(m_block->GetOrdinateArray(m_block->GetActiveVariableIndex(), n, y));
    std::vector<double> expected(y, y + n);
    expected[static_cast<std::size_t>(channel)] = counts;

    Click(at, true);
    ASSERT_TRUE(m_block->GetOrdinateArray(m_block->GetActiveVariableIndex(), n, y));
    EXPECT_EQ(std::vector<double>(y, y + n), expected);
}

// Gain and offset picked as pairs (press: true, release: measured) remap
// the abscissa so that the measured peak lands on the true energy.
TEST_P(ViewPicks, TestDataGainAndOffsetMoveThePeakToThePress)
{
    ASSERT_TRUE(Main().RouteCommand(32791));
    CProcessingPrSh* sheet = Main().GetProcessingSheet();
    ASSERT_TRUE(sheet);
    CTestDataPage* page = nullptr;
    for (int i = 0; i < sheet->GetPageCount() && !page; ++i)
        page = dynamic_cast<CTestDataPage*>(sheet->GetPage(i));
    ASSERT_TRUE(page);
    ASSERT_TRUE(sheet->SetActivePage(page));

    const double y = 0.5 * m_peak_counts;
    const qx::CPoint peak = At(Stored(m_peak_channel), y);
    const qx::CPoint target = At(Stored(m_peak_channel + 20), y);
    const qx::CPoint fixed = At(Stored(m_peak_channel - 60), y);
    m_desktop.QueueAnswer(qx::MsgAnswer::Yes);
    Drag(target, peak, true);
    m_desktop.QueueAnswer(qx::MsgAnswer::Yes);
    Click(fixed, false, true);
    EXPECT_NEAR(CTestDataPage::s_m1, StoredAt(peak), 1e-9);
    EXPECT_NEAR(CTestDataPage::s_t1, StoredAt(target), 1e-9);

    page->UserClick(CTestDataPage::kApply);
    const double* values = nullptr;
    int n = 0;
    ASSERT_TRUE(m_block->GetOrdinateArray(m_block->GetActiveVariableIndex(), n, values));
    const int moved = static_cast<int>(std::max_element(values, values + n) - values);
    EXPECT_NEAR(Stored(moved), StoredAt(target), 1.5 * m_step);
}

// An annotation dragged by its anchor is drawn where it was dropped.
TEST_P(ViewPicks, AnnotationsFollowTheDrag)
{
    const double x = Stored(m_peak_channel);
    m_block->InsertAnnotation(0, qx::Format("annot text Data %lg %lg RGB(0,0,0) Font(9,0,400,0,Arial)", x,
                                            m_peak_counts),
                              "C-C");
    ASSERT_TRUE(Main().RouteCommand(32796));
    CAnnotationPrSh* sheet = Main().GetAnnotationSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->SetActivePage(&sheet->GetHistoryPage()));

    const qx::CPoint drop = At(Stored(m_peak_channel + 25), 0.6 * m_peak_counts);
    Drag(At(x, m_peak_counts), drop);
    ASSERT_GE(m_block->GetNumberOfAnnotations(), 1);
    ASSERT_EQ(m_block->GetAnnotation(0)->GetText(), "C-C") << "the annotation moved comes first";
    std::string command = m_block->GetAnnotation(0)->GetCommand();
    CBlockTransform t;
    m_pane->GetActiveTileTransform(t);
    int px = 0, py = 0, is_data = 0;
    ASSERT_TRUE(CAnnotate::ParsePosition(command, t, px, py, is_data));
    auto dc = m_pane->GetClientDC();
    m_pane->OnPrepareDC(*dc, nullptr);
    const qx::CPoint drawn = dc->LPtoDP(qx::CPoint(px, py));
    EXPECT_LE(std::abs(drawn.x - drop.x), 1);
    EXPECT_LE(std::abs(drawn.y - drop.y), 1);
}

// A region limit dragged across the tile stops where the mouse is released.
TEST_P(ViewPicks, RegionLimitsFollowTheDrag)
{
    ASSERT_GE(m_block->GetNumberOfRegions(), 1);
    CQuantRegion& region = *m_block->GetRegion(0);
    ASSERT_TRUE(Main().RouteCommand(32779));
    CQuantifyDlg* sheet = Main().GetQuantificationSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->SetActivePage(&sheet->GetRegionsPage()));

    const double width = region.GetEnd() - region.GetStart();
    const double start = region.GetStart();
    const qx::CPoint press = At(region.GetEnd() - 0.05 * width, 0.2 * m_peak_counts);
    const qx::CPoint release = At(region.GetEnd() - 0.3 * width, 0.2 * m_peak_counts);
    Drag(press, release);
    EXPECT_NEAR(region.GetEnd(), StoredAt(release), 1e-9);
    EXPECT_NEAR(region.GetStart(), start, Pixel());
}

// A click in the spectrum selects the library line nearest the energy the
// axis shows there and writes that energy in the page's read-out.
TEST_P(ViewPicks, TheElementTableScrollsToTheShownEnergy)
{
    ASSERT_TRUE(Main().RouteCommand(32790));
    CElementPrSh* sheet = Main().GetElementSheet();
    ASSERT_TRUE(sheet && sheet->IsElementTablePageActive());
    const CElementLib& library = *m_app.GetElementLibrary();
    ASSERT_GT(library.GetIndexCount(), 1);

    const qx::CPoint at = At(Stored(m_peak_channel), 0.5 * m_peak_counts);
    Click(at);
    const double shown = Shown(StoredAt(at));
    EXPECT_EQ(sheet->m_element_table.m_position_text.rfind(qx::Format("%.4f : ", shown), 0), 0u)
        << sheet->m_element_table.m_position_text;
    std::string text;
    ASSERT_TRUE(library.GetIndexedFieldText(sheet->m_element_table.m_selected_line, kElFieldEnergy, text));
    double line = 0.0;
    ASSERT_TRUE(qx::ParseDouble(text, line)) << text;
    // The nearest line: no other lies closer to the click.
    for (int i = 0; i < library.GetIndexCount(); ++i) {
        std::string other;
        double energy = 0.0;
        if (library.GetIndexedFieldText(i, kElFieldEnergy, other) && qx::ParseDouble(other, energy)) {
            ASSERT_GE(std::fabs(energy - shown) + 1e-6, std::fabs(line - shown) - 2.0) << other;
        }
    }
    EXPECT_NEAR(line, shown, 5.0);
}

}  // namespace
