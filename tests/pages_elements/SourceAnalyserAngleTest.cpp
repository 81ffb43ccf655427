// "Edit Source Analyser Angle" on the Element Table page: the angle reaches
// the experiment (degrees) and the file (radians), the correction switch
// follows the box, an out-of-range or unset angle is refused, Cancel keeps all.
#include "FakeElementTarget.h"

#include "pages/elements/ElEditor.h"
#include "pages/elements/SourceAnalyserAngleDlg.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

TEST(SourceAnalyserAngle, OkSetsAngleAndSwitchCancelKeepsThem)
{
    qx::CHeadlessDesktopScope desktop;
    CScopedSettings settings;
    settings.m_rsf_source_angle_54_44 = true;
    test::CFakeElementTarget view;
    CElEditor page;
    test::RunPage(page, *desktop, [&](qx::CDialogDriver& d) {
        desktop->QueueDialog([](qx::CDialogDriver& a) {
            // The file has no angle yet: the unset value is refused.
            a.Click(qx::IDOK);
            EXPECT_FALSE(a.Ended());
            a.SetText(CSourceAnalyserAngleDlg::kAngle, "181");
            a.Click(qx::IDOK);
            EXPECT_FALSE(a.Ended());
            a.SetText(CSourceAnalyserAngleDlg::kAngle, "54.7");
            a.Click(CSourceAnalyserAngleDlg::kCorrection);
            a.Click(qx::IDOK);
        });
        desktop->QueueAnswer(qx::MsgAnswer::No);
        d.Click(CElEditor::kEditSourceAnalyserAngle);
        desktop->QueueDialog([](qx::CDialogDriver& a) {
            EXPECT_EQ(a.Text(CSourceAnalyserAngleDlg::kAngle), "54.7");
            a.SetText(CSourceAnalyserAngleDlg::kAngle, "10");
            a.Click(CSourceAnalyserAngleDlg::kCorrection);
            a.Click(qx::IDCANCEL);
        });
        d.Click(CElEditor::kEditSourceAnalyserAngle);
    });
    EXPECT_DOUBLE_EQ(view.file.GetExperiment().GetSourceAnalyserAngle(), 54.7);
    EXPECT_NEAR(view.file.GetSourceAnalyserAngle(), 54.7 * std::numbers::pi / 180.0, 1e-12);
    EXPECT_TRUE(settings.m_correct_angular_distribution);
    EXPECT_FALSE(settings.m_rsf_source_angle_54_44);
    EXPECT_EQ(view.modifications, 1);
    EXPECT_EQ(desktop->Messages().back(), "Update RSFs in Regions and Components?");
}

}  // namespace
