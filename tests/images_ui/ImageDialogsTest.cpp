// The small dialogs of the image pages: their exchange, ranges and the
// program-wide values that two of them exchange directly.
#include "images/ui/ChangeImageSize.h"
#include "images/ui/ChemStatePeakModel.h"
#include "images/ui/HillEquationDlg.h"
#include "images/ui/ImageThresholdLimit.h"
#include "images/ui/LUTRangeDlg.h"
#include "images/ui/PixelRangeDlg.h"
#include "images/ui/SelectFalseColourTemplate.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageDialogs, HillParametersAreTheProgramsValues)
{
    qx::CHeadlessDesktopScope desktop;
    // The parameters are static and outlive each dialog, so the test sets them before the first
    // one and puts the same values back at its end. Otherwise the result would depend on which
    // tests ran earlier.
    CHillEquationDlg::s_parameters = {1.0, 0.0};
    CHillEquationDlg cancelled;
    // The script is queued before DoModal because DoModal returns only when the dialog has ended;
    // the queued steps run while it is open.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Text(CHillEquationDlg::kLength), "1");
        d.SetText(CHillEquationDlg::kLength, "3");
        d.Click(qx::IDCANCEL);
    });
    EXPECT_EQ(cancelled.DoModal(), qx::IDCANCEL);
    EXPECT_EQ(CHillEquationDlg::s_parameters.length, 1.0);
    // An angle that is no number refuses OK after the length was stored.
    CHillEquationDlg refused;
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        // Fields are exchanged one after the other, straight into the static values. The length 2
        // is stored before the angle "x" fails, and Cancel does not take it back, so the next
        // dialog opens with 2 while the angle stays 0.
        d.SetText(CHillEquationDlg::kLength, "2");
        d.SetText(CHillEquationDlg::kAngle, "x");
        d.Click(qx::IDOK);
        EXPECT_FALSE(d.Ended());
        // A refused OK leaves the dialog open, so the script has to close it itself for DoModal to
        // return.
        d.Click(qx::IDCANCEL);
    });
    EXPECT_EQ(refused.DoModal(), qx::IDCANCEL);
    EXPECT_EQ(CHillEquationDlg::s_parameters.length, 2.0);
    EXPECT_EQ(CHillEquationDlg::s_parameters.angle_degrees, 0.0);
    CHillEquationDlg accepted;
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Text(CHillEquationDlg::kLength), "2");
        d.SetText(CHillEquationDlg::kLength, "3");
        d.SetText(CHillEquationDlg::kAngle, "45");
        d.Click(qx::IDOK);
    });
    EXPECT_EQ(accepted.DoModal(), qx::IDOK);
    EXPECT_EQ(CHillEquationDlg::s_parameters.length, 3.0);
    EXPECT_EQ(CHillEquationDlg::s_parameters.angle_degrees, 45.0);
    CHillEquationDlg::s_parameters = {1.0, 0.0};
}

TEST(ImageDialogs, ThresholdPercentageRangeAndTheRefusedValue)
{
    struct Case {
        const char* text;
        bool accepted;
    };
    // The limits belong to the range: 0 and 100 pass, while -1 and 101 just outside are refused.
    for (const Case& c : {Case{"101", false}, Case{"-1", false}, Case{"0", true}, Case{"100", true}}) {
        SCOPED_TRACE(c.text);
        // A new desktop per case starts the message list empty, so the count at the end of the
        // loop body belongs to this case alone.
        qx::CHeadlessDesktopScope desktop;
        CImageThresholdLimit::s_threshold_percent = 25.0;
        CImageThresholdLimit dialog;
        desktop->QueueDialog([&](qx::CDialogDriver& d) {
            EXPECT_EQ(d.Text(CImageThresholdLimit::kThreshold), "25");
            d.SetText(CImageThresholdLimit::kThreshold, c.text);
            d.Click(qx::IDOK);
            EXPECT_EQ(d.Ended(), c.accepted);
            if (!d.Ended())
                d.Click(qx::IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), c.accepted ? qx::IDOK : qx::IDCANCEL);
        // The exchange stores the value before its range is tested: a
        // refused one stays in the program's percentage after Cancel.
        EXPECT_EQ(CImageThresholdLimit::s_threshold_percent, std::stod(c.text));
        // A refused value raises exactly one message, and an accepted one raises none.
        EXPECT_EQ(desktop->Messages().size(), c.accepted ? 0u : 1u);
    }
    CImageThresholdLimit::s_threshold_percent = 0.0;
}

TEST(ImageDialogs, LookupRangeStepsAndExchange)
{
    // Zero and 65 steps are refused and 64 is accepted, which makes 64 the largest count allowed.
    for (const char* steps : {"0", "65", "64"}) {
        SCOPED_TRACE(steps);
        qx::CHeadlessDesktopScope desktop;
        CLUTRangeDlg dialog;
        dialog.m_colour = qx::RGB(1, 2, 3);
        dialog.m_intensity1 = 10.0;
        dialog.m_intensity2 = 50.0;
        dialog.m_steps = 4;
        dialog.m_equalise = true;
        dialog.m_scale = CLUTRangeDlg::kScaleSingle;
        const bool accepted = std::string(steps) == "64";
        desktop->QueueDialog([&](qx::CDialogDriver& d) {
            EXPECT_EQ(d.Text(CLUTRangeDlg::kIntensity2), "50");
            EXPECT_EQ(d.Checked(CLUTRangeDlg::kEqualise), 1);
            // The scale buttons are consecutive ids from kBiColour: offset 2 is checked for
            // kScaleSingle, and clicking offset 1 below must give kScaleSpectrum. The ids and the
            // scale values have to keep the same order.
            EXPECT_EQ(d.Checked(CLUTRangeDlg::kBiColour + 2), 1);
            d.Click(CLUTRangeDlg::kColour);  // the chooser is cancelled: the colour stays
            d.SetText(CLUTRangeDlg::kSteps, steps);
            d.Click(CLUTRangeDlg::kBiColour + 1);
            d.Click(qx::IDOK);
            if (!d.Ended())
                d.Click(qx::IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), accepted ? qx::IDOK : qx::IDCANCEL);
        EXPECT_EQ(dialog.m_colour, qx::RGB(1, 2, 3));
        // Steps and scale are compared only after an accepted OK; for a refused one the test makes
        // no promise about them.
        if (accepted) {
            EXPECT_EQ(dialog.m_steps, 64);
            EXPECT_EQ(dialog.m_scale, CLUTRangeDlg::kScaleSpectrum);
        }
    }
}

TEST(ImageDialogs, SizeChoicePeakModelAndPixelRangeExchange)
{
    qx::CHeadlessDesktopScope desktop;
    CChangeImageSize size;
    // The choice is the button's offset from kFirstChoice, so 3 must show button kFirstChoice + 3
    // checked and clicking offset 7 must come back as 7. ChoiceName uses the same numbers.
    size.m_size_choice = 3;
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Checked(CChangeImageSize::kFirstChoice + 3), 1);
        d.Click(CChangeImageSize::kFirstChoice + 7);
        d.Click(qx::IDOK);
    });
    EXPECT_EQ(size.DoModal(), qx::IDOK);
    EXPECT_EQ(size.m_size_choice, 7);
    EXPECT_STREQ(CChangeImageSize::ChoiceName(7), "MAF Shift x 2");

    CChemStatePeakModel model;
    model.m_message = "You are about to Paste and Fit 3 Spectral Blocks.";
    model.m_use_peak_models = true;
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Text(CChemStatePeakModel::kMessage), "You are about to Paste and Fit 3 Spectral Blocks.");
        // The box starts checked from the member, so one click clears it, and OK carries that
        // back.
        d.Click(CChemStatePeakModel::kUsePeakModels);
        d.Click(qx::IDOK);
    });
    EXPECT_EQ(model.DoModal(), qx::IDOK);
    EXPECT_FALSE(model.m_use_peak_models);

    CPixelRangeDlg range;
    range.m_use_selection = true;
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        // Column 4 to column 2 is given in falling order on purpose. The dialog hands both numbers
        // back as typed, so ordering them is left to whoever uses the range.
        d.SetText(CPixelRangeDlg::kColumn1, "4");
        d.SetText(CPixelRangeDlg::kColumn2, "2");
        d.SetText(CPixelRangeDlg::kRow1, "1");
        d.SetText(CPixelRangeDlg::kRow2, "5");
        d.Click(CPixelRangeDlg::kUseSelection);
        d.Click(qx::IDOK);
    });
    EXPECT_EQ(range.DoModal(), qx::IDOK);
    EXPECT_EQ(range.m_column1, 4);
    EXPECT_EQ(range.m_column2, 2);
    EXPECT_EQ(range.m_row1, 1);
    EXPECT_EQ(range.m_row2, 5);
    EXPECT_FALSE(range.m_use_selection);
}

TEST(ImageDialogs, FalseColourTemplateList)
{
    qx::CHeadlessDesktopScope desktop;
    CSelectFalseColourTemplate dialog;
    // The list has 8 entries, so valid indices are 0 to 7. Index 8 lies just past the end and
    // leaves the earlier 5 in place.
    dialog.SetTemplateIndex(5);
    dialog.SetTemplateIndex(8);  // ignored
    EXPECT_EQ(dialog.GetTemplateIndex(), 5);
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.List(CSelectFalseColourTemplate::kList).GetItemCount(), 8);
        d.Click(qx::IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), qx::IDOK);
    // OK without touching the list must return the index set before, which shows that opening the
    // dialog selects that entry and does not fall back to the first.
    EXPECT_EQ(dialog.GetTemplateIndex(), 5);
}

}  // namespace
