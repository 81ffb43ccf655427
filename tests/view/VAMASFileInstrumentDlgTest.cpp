// The "VAMAS File Instrument" dialog driven headless: its declaration, the
// texts loaded from the members, saved on OK and kept on Cancel.
#include "view/VAMASFileInstrumentDlg.h"

#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Dlg = CVAMASFileInstrumentDlg;

// Checks the dialog's control list and the transfer of text between its edits and its members. The
// edit ids here and the pointers from Members are in the same order, so one index names an edit
// and the member behind it; a new field has to go at the same place in both.
const int kEdits[] = {Dlg::kInstrumentEdit, Dlg::kOperatorEdit, Dlg::kInstitutionEdit, Dlg::kExperimentEdit,
                      Dlg::kQuantificationEdit};

// The pointers lead into `dlg` itself, so they serve for reading and writing but only while it
// lives.
std::vector<std::string*> Members(Dlg& dlg)
{
    return {&dlg.m_instrument_model_identifier, &dlg.m_operator_identifier, &dlg.m_institution_identifier,
            &dlg.m_experiment_identifier, &dlg.m_quantification_description};
}

}  // namespace

TEST(VAMASFileInstrumentDlg, DeclaresFiveLabelledEditsOnTemplate242)
{
    Dlg dlg;
    EXPECT_EQ(dlg.Template().id, 242);
    EXPECT_EQ(dlg.GetCaption(), "VAMAS File Instrument");
    // Each -1 is a label placed before its edit, so position 8, counted from 0, is the label of
    // the fifth edit, 1718.
    EXPECT_EQ(dlg.ControlIds(), (std::vector<int>{-1, 1714, -1, 1715, -1, 1716, -1, 1717, -1, 1718, 1, 2}));
    EXPECT_EQ(dlg.ControlAt(8).decl.text, "VAMAS File Quantification Description:");
    for (std::string* member : Members(dlg))
        EXPECT_TRUE(member->empty());
}

TEST(VAMASFileInstrumentDlg, LoadsTheTextsAndStoresThemOnOKOnly)
{
    for (int button : {qx::IDOK, qx::IDCANCEL}) {
        qx::CHeadlessDesktopScope desktop;
        Dlg dlg;
        const std::vector<std::string> before{"ESCA 5", "jdoe", "Lab", "Run 7", "Survey"};
        for (std::size_t i = 0; i < before.size(); ++i)
            *Members(dlg)[i] = before[i];
        desktop->QueueDialog([&](qx::CDialogDriver& d) {
            for (std::size_t i = 0; i < before.size(); ++i)
                EXPECT_EQ(d.Text(kEdits[i]), before[i]);
            // Typing changes only the controls. For index 2, OK then stores "new 2", while Cancel
            // leaves "Lab".
            for (std::size_t i = 0; i < before.size(); ++i)
                d.SetText(kEdits[i], "new " + std::to_string(i));
            d.Click(button);
        });
        EXPECT_EQ(dlg.DoModal(), button);
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(*Members(dlg)[i], button == qx::IDOK ? "new " + std::to_string(i) : before[i]);
    }
}
