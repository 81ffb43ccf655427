// Form layouts planned from declarations: fields, tall fields under their
// labels, explicit and implicit groups, columns, rows and the button row.
#include "platform/FormLayout.h"

#include <gtest/gtest.h>

#include "support/DialogFixtures.h"

namespace {

using Kind = qx::FormNode::Kind;

// Lists the direct children only, so nested groups and columns are checked one level at a time.
std::vector<Kind> Kinds(const qx::FormNode& node)
{
    std::vector<Kind> kinds;
    for (const qx::FormNode& c : node.children)
        kinds.push_back(c.kind);
    return kinds;
}

TEST(FormLayout, GroupsColumnsRowsAndTallFields)
{
    test::CFitOptionsDlg dialog;
    const qx::DialogTemplate& t = dialog.Template();
    // Nodes refer to controls by their index in the template, which is why the checks look up
    // t.controls to find an id.
    const qx::FormNode plan = qx::PlanFormLayout(t);
    // This has to stop the test on failure, because the lines below index the children by
    // position.
    ASSERT_EQ(Kinds(plan), (std::vector<Kind>{Kind::Field, Kind::Field, Kind::Group, Kind::Columns, Kind::Row, Kind::Buttons}));
    EXPECT_TRUE(plan.children[0].below) << "a list goes under its label";
    EXPECT_EQ(t.controls[static_cast<std::size_t>(plan.children[1].control)].id, test::kComment);
    EXPECT_TRUE(plan.children[1].below);
    ASSERT_EQ(plan.children[2].children.size(), 1u);
    EXPECT_EQ(plan.children[2].children[0].children.size(), 3u) << "the three radio buttons inside the group";
    const qx::FormNode& columns = plan.children[3];
    ASSERT_EQ(columns.children.size(), 2u);
    EXPECT_EQ(columns.children[0].children.size(), 2u);
    ASSERT_EQ(columns.children[1].children.size(), 1u);
    const qx::FormNode& iterations = columns.children[1].children[0];
    // Label and spin are indexes too, so zero or more means that the node has one.
    EXPECT_GE(iterations.label, 0);
    EXPECT_FALSE(iterations.below);
    ASSERT_GE(iterations.spin, 0) << "the spin sits inside its edit";
    EXPECT_EQ(t.controls[static_cast<std::size_t>(iterations.spin)].id, test::kIterationsSpin);
    EXPECT_EQ(plan.children[4].children.size(), 4u) << "From: [ ] To: [ ] on one row";
    const qx::FormNode& buttons = plan.children[5];
    ASSERT_EQ(buttons.children.size(), 2u);
    // The button row keeps Cancel last.
    EXPECT_EQ(t.controls[static_cast<std::size_t>(buttons.children[1].control)].id, qx::IDCANCEL);
}

TEST(FormLayout, AGroupBoxWithoutEndFramesUpToTheNextGroup)
{
    test::CLimitsDlg dialog;
    const qx::DialogTemplate& t = dialog.Template();
    // Nothing marks the end of the Mode group in this dialog, so the plan has to work out where it
    // stops.
    const qx::FormNode plan = qx::PlanFormLayout(t);
    // Width, Scale, Name, the Mode group (three radios), Fill Below, the combo, then the buttons.
    ASSERT_EQ(Kinds(plan), (std::vector<Kind>{Kind::Field, Kind::Field, Kind::Field, Kind::Group, Kind::Field,
                                              Kind::Field, Kind::Buttons}));
    // The group holds one node, and the three radio buttons are that node's children.
    EXPECT_EQ(plan.children[3].children[0].children.size(), 3u);
    // The check box declared after the radios must come out as a field of its own beside the
    // group, not inside it.
    EXPECT_EQ(t.controls[static_cast<std::size_t>(plan.children[4].control)].id, test::kFlag);
    // Other buttons first, OK and Cancel last.
    std::vector<int> ids;
    // The ids are collected in planned order, so the comparison checks the sequence as well as the
    // set of buttons.
    for (const qx::FormNode& b : plan.children[6].children)
        ids.push_back(t.controls[static_cast<std::size_t>(b.control)].id);
    EXPECT_EQ(ids, (std::vector<int>{test::kApplyNow, test::kFwhm, qx::IDOK, qx::IDCANCEL}));
}

}  // namespace
