/*
 * Checks the links between a block's fit components and the commands that create, resolve and
 * maintain them. A link makes an area, FWHM or position follow another component by index, and an
 * area can also be a weighted sum of several. Resolving computes the values, while flattening
 * points chains straight at their final target; both refuse cycles. Because links are stored as
 * indices, changes to the component list must renumber them. The fixture builds a predictable
 * block that each test then links up.
 */
#include "fit/Component.h"
#include "fit/blocks/BlockComponentLinks.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A block with n unlinked components at positions 100, 110, ..., areas 10,
// 20, ..., FWHMs 1, 2, ..., all limits wide open.
class BlockComponentsTest : public ::testing::Test {
protected:
    // Builds on the current list, so tests that start over call ClearComponents first to drop old
    // links. The wide limits keep them from clipping a resolved value.
    void Make(int n)
    {
        b.SetNumberOfComponents(n);
        for (int i = 0; i < n; ++i) {
            CComponent& c = At(i);
            c.SetName(std::string(1, static_cast<char>('A' + i)));
            c.SetParameter(CComponent::PARAM_AREA, 10.0 * (i + 1), 0.0);
            c.SetParameter(CComponent::PARAM_AREA_LIMITS, 0.0, 1e6);
            c.SetParameter(CComponent::PARAM_FWHM, 1.0 * (i + 1), 0.0);
            c.SetParameter(CComponent::PARAM_FWHM_LIMITS, 0.1, 100.0);
            c.SetParameter(CComponent::PARAM_POSITION, 100.0 + 10.0 * i, 0.0);
            c.SetParameter(CComponent::PARAM_POSITION_LIMITS, 0.0, 1000.0);
        }
    }
    // The pointer is not checked, so the index must exist. Fetch the component again after a call
    // that changes the list.
    CComponent& At(int i) { return *b.GetComponent(i); }

    // Declared before the block, so it is built first and destroyed after it.
    CScopedSettings settings;
    CVamasBlock b;
    // -1 is no valid index, so a test can tell whether a call reported a component.
    int failing = -1;
};

TEST_F(BlockComponentsTest, PositionChainsResolveAndFlatten)
{
    Make(3);
    At(2).SetLink(7, 1.0, 1);  // C follows B by 1
    At(1).SetLink(7, 2.0, 0);  // B follows A by 2
    // B becomes 100 + 2 = 102 and C becomes 102 + 1 = 103, so B has to be resolved before C.
    ASSERT_TRUE(ApplyComponentConstraints(b, failing));
    EXPECT_EQ(At(1).GetPosition(), 102.0);
    EXPECT_EQ(At(2).GetPosition(), 103.0);
    // C's offset from A is the sum along the chain, 1 + 2 = 3. B already follows an unlinked
    // component and stays as it is.
    ASSERT_TRUE(b.FlattenComponentLinks(failing));
    EXPECT_EQ(At(2).GetPositionLinkIndex(), 0);
    EXPECT_EQ(At(2).GetPositionLinkOffset(), 3.0);
    EXPECT_EQ(At(1).GetPositionLinkIndex(), 0);
}

TEST_F(BlockComponentsTest, EveryCycleIsRefused)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> links;  // (component, target)
        int code;                                 // 3 area, 5 FWHM, 7 position
    };
    // In the A->B->C->B rows A is not part of the loop, so a walk that only watches for its
    // starting point would never end.
    const Case cases[] = {
        {"A<->B positions", {{0, 1}, {1, 0}}, 7},
        {"A->B->C->B positions, not through the start", {{0, 1}, {1, 2}, {2, 1}}, 7},
        {"A->B->C->B FWHM", {{0, 1}, {1, 2}, {2, 1}}, 5},
        {"A->B->C->B areas", {{0, 1}, {1, 2}, {2, 1}}, 3},
        {"self link", {{1, 1}}, 7},
        {"link beyond the list", {{0, 9}}, 7},
    };
    for (const Case& k : cases) {
        // Clearing removes the links of the previous case, which would otherwise add a cycle of
        // their own.
        b.ClearComponents();
        Make(4);
        for (const auto& [from, to] : k.links)
            At(from).SetLink(k.code, 1.0, to);
        failing = -1;
        EXPECT_FALSE(ApplyComponentConstraints(b, failing)) << k.what;
        EXPECT_GE(failing, 0) << k.what;
        EXPECT_LT(failing, 4) << k.what;
        failing = -1;
        EXPECT_FALSE(b.FlattenComponentLinks(failing)) << k.what;
    }
    // The failing index names the component that points back.
    b.ClearComponents();
    Make(2);
    At(0).SetLink(7, 1.0, 1);
    At(1).SetLink(7, 1.0, 0);
    EXPECT_FALSE(ApplyComponentConstraints(b, failing));
    // The walk from A reaches B, whose link leads back to A, so B's index 1 is reported.
    EXPECT_EQ(failing, 1);
    b.ClearComponents();
    EXPECT_FALSE(ApplyComponentConstraints(b, failing)) << "no components";
}

TEST_F(BlockComponentsTest, FwhmLinksAndAreasResolveInBothModes)
{
    Make(4);
    // Mode 0 adds the link value and mode 1 multiplies by it: B = 1 + 0.5 = 1.5, then C = 1.5 x 2
    // = 3.
    At(1).SetFwhmLinkMode(0);
    At(1).SetLink(5, 0.5, 0);  // B = A + 0.5
    At(2).SetFwhmLinkMode(1);
    At(2).SetLink(5, 2.0, 1);  // C = B x 2, resolved after B in a later sweep order
    // D depends on C, which in turn depends on A: C = 2 x 10 = 20, then D = 20 x 0.25 = 5.
    At(3).SetLink(3, 0.25, 2);  // D area = C area / 4
    At(2).SetLink(3, 2.0, 0);   // C area = 2 A
    ASSERT_TRUE(ApplyComponentConstraints(b, failing));
    EXPECT_EQ(At(1).GetFwhm(), 1.5);
    EXPECT_EQ(At(2).GetFwhm(), 3.0);
    EXPECT_EQ(At(2).GetArea(), 20.0);
    EXPECT_EQ(At(3).GetArea(), 5.0);

    // A FWHM chain that mixes the modes cannot be flattened.
    EXPECT_FALSE(b.FlattenComponentLinks(failing)) << "C multiplies B, which adds to A";
    EXPECT_EQ(At(2).GetFwhmLinkIndex(), 1);
    // With both links multiplying, the chain folds into one factor, 2 x 3 = 6. The area chain
    // becomes 0.25 x 2 = 0.5 of A.
    At(1).SetFwhmLinkMode(1);
    At(1).SetLink(5, 3.0, 0);
    ASSERT_TRUE(b.FlattenComponentLinks(failing));
    EXPECT_EQ(At(2).GetFwhmLinkIndex(), 0);
    EXPECT_EQ(At(2).GetFwhmLinkValue(), 6.0);
    EXPECT_EQ(At(3).GetAreaLinkIndex(), 0);
    EXPECT_EQ(At(3).GetAreaLinkFactor(), 0.5);
}

TEST_F(BlockComponentsTest, AreaSumsAndTheirChecks)
{
    Make(3);
    // The two lists run in parallel: factor i belongs to the component at index i of the first
    // list.
    At(2).m_area_sum_index = {0, 1};
    At(2).m_area_sum_factor = {0.5, 2.0};
    ASSERT_TRUE(ApplyComponentConstraints(b, failing));
    EXPECT_EQ(At(2).GetArea(), 0.5 * 10.0 + 2.0 * 20.0);

    // C = A + B with A area-linked to B: refused although there is no loop.
    At(0).SetLink(3, 1.0, 1);
    EXPECT_FALSE(CheckAreaLinks(b));
    EXPECT_FALSE(ApplyComponentConstraints(b, failing));
    // An index of -1 removes the link, so the next check fails for its own reason alone.
    At(0).SetLinkIndex(3, -1);
    At(2).m_area_sum_index = {0, 2};
    EXPECT_FALSE(CheckAreaLinks(b)) << "a term naming its own component";
    At(2).m_area_sum_index = {0, 7};
    EXPECT_FALSE(CheckAreaLinks(b));
    At(2).m_area_sum_index = {0, 1};
    // C still sums A and B, so giving B a sum over C closes a loop through two sums.
    At(1).m_area_sum_index = {2};
    At(1).m_area_sum_factor = {1.0};
    EXPECT_FALSE(CheckAreaLinks(b)) << "two sums that name each other";
}

TEST_F(BlockComponentsTest, RemovingAndAppendingKeepLinksOnTheirComponents)
{
    Make(5);
    At(4).SetLink(7, 1.0, 3);
    At(0).SetLink(5, 1.0, 2);
    // A component that others refer to cannot be removed, and the list stays unchanged.
    EXPECT_FALSE(b.RemoveComponent(2)) << "A's FWHM follows C";
    EXPECT_EQ(b.GetNumberOfComponents(), 5);
    At(0).SetLinkIndex(5, -1);
    // Letters in the text stand for list positions, not names. After the removal E and D sit at 3
    // and 2, so the text becomes D and C, while the component itself keeps the name "E".
    At(1).m_area_sum_text = "E*1 + D*0.5";
    At(1).m_area_sum_index = {4, 3};
    At(1).m_area_sum_factor = {1.0, 0.5};
    ASSERT_TRUE(b.RemoveComponent(2));
    EXPECT_EQ(At(3).GetName(), "E");
    EXPECT_EQ(At(3).GetPositionLinkIndex(), 2);
    EXPECT_EQ(At(2).GetName(), "D");
    EXPECT_EQ(At(1).m_area_sum_index, (std::vector<int>{3, 2}));
    EXPECT_EQ(At(1).m_area_sum_text, "D*1 + C*0.5") << "the text names the same components";
    EXPECT_FALSE(b.RemoveComponent(2)) << "named by an area sum";
    EXPECT_FALSE(b.RemoveComponent(9));

    b.ClearComponents();
    Make(3);
    At(0).SetShift(2.0);
    std::vector<CComponent> extra(2);
    // Links inside the appended list count from its own start. They move up by the three
    // components already present, so 1 becomes 4 and 0 becomes 3.
    extra[0].SetLink(7, 1.0, 1);
    extra[1].SetLink(3, 2.0, 0);
    extra[1].m_area_sum_index = {0};
    extra[1].m_area_sum_factor = {1.0};
    extra[0].SetShift(5.0);
    EXPECT_EQ(b.AppendComponents(extra), 2);
    EXPECT_EQ(At(3).GetPositionLinkIndex(), 4);
    EXPECT_EQ(At(4).GetAreaLinkIndex(), 3);
    EXPECT_EQ(At(4).m_area_sum_index[0], 3);
    // The appended component keeps neither its own shift of 5 nor the 2 of the block's first
    // component.
    EXPECT_EQ(At(3).GetShift(), 0.0);
    // Source and destination are the same list here, so growing it must not disturb what is still
    // being read. The copy of component 3 lands at 8 and its link 4 becomes 9.
    EXPECT_EQ(b.AppendComponents(b.GetComponents()), 5) << "appending the block's own list";
    EXPECT_EQ(b.GetNumberOfComponents(), 10);
    EXPECT_EQ(At(8).GetPositionLinkIndex(), 9);

    EXPECT_EQ(b.IndexOfComponent(&At(7)), 7);
    const CComponent outside;
    // Lookup goes by address, so a component outside the block is not found.
    EXPECT_EQ(b.IndexOfComponent(&outside), -1);
    EXPECT_EQ(b.IndexOfComponent(nullptr), -1);
}

TEST_F(BlockComponentsTest, InsertSlotAndCopyFlattened)
{
    Make(3);
    ASSERT_TRUE(b.InsertComponentSlot(1));
    ASSERT_EQ(b.GetNumberOfComponents(), 4);
    EXPECT_EQ(At(1).GetName(), "B") << "the slot keeps a duplicate of the next one";
    EXPECT_EQ(At(2).GetName(), "B");
    EXPECT_EQ(At(3).GetName(), "C");
    // A position past the end adds a default component at the end, index 4, without leaving a gap.
    EXPECT_TRUE(b.InsertComponentSlot(9));
    EXPECT_EQ(At(4).GetName(), "No Name");
    EXPECT_FALSE(b.InsertComponentSlot(-1));

    b.ClearComponents();
    Make(3);
    At(2).SetLink(3, 2.0, 1);
    At(1).SetLink(3, 3.0, 0);
    std::vector<CComponent> copy;
    // The copies come out flattened: C = 2 x B and B = 3 x A give C = 6 x A.
    EXPECT_EQ(b.CopyComponents(copy), 3);
    EXPECT_EQ(copy[2].GetAreaLinkIndex(), 0);
    EXPECT_EQ(copy[2].GetAreaLinkFactor(), 6.0);
}

TEST_F(BlockComponentsTest, BulkLinkCommandsActOnTheCompIndexGroup)
{
    Make(5);
    // C is left out of the group on purpose, to show which commands reach beyond it.
    for (int i : {0, 1, 3, 4})
        At(i).SetCompIndex(2);
    At(2).SetCompIndex(5);

    // Each factor is the component's area over that of reference B: 10 / 20 = 0.5 for A and 50 /
    // 20 = 2.5 for E. The last argument 0 keeps to the reference's group.
    ASSERT_TRUE(LockAreaRatios(b, 1, 0));
    EXPECT_EQ(At(0).GetAreaLinkIndex(), 1);
    EXPECT_EQ(At(0).GetAreaLinkFactor(), 0.5);
    EXPECT_EQ(At(4).GetAreaLinkFactor(), 2.5);
    EXPECT_EQ(At(2).GetAreaLinkIndex(), -1) << "another Comp Index";
    EXPECT_EQ(At(1).GetAreaLinkIndex(), -1);

    // The last argument 1 covers components of any Comp Index, so C is linked too, with 3 / 1 = 3.
    ASSERT_TRUE(LockFwhmRatios(b, 0, 1));
    EXPECT_EQ(At(2).GetFwhmLinkValue(), 3.0);
    EXPECT_EQ(At(2).GetFwhmLinkMode(), 1);
    // This sets plain equality, factor 1, within the group; C keeps its link to A from the command
    // before.
    ASSERT_TRUE(LinkFwhmToComponent(b, 4, 0));
    EXPECT_EQ(At(0).GetFwhmLinkIndex(), 4);
    EXPECT_EQ(At(0).GetFwhmLinkValue(), 1.0);
    EXPECT_EQ(At(2).GetFwhmLinkIndex(), 0);

    // D lies 20 above B, and the third argument turns the sign to -20.
    ASSERT_TRUE(LockPositionOffsets(b, 1, 1, 0));
    EXPECT_EQ(At(3).GetPositionLinkOffset(), -20.0) << "reversed";
    EXPECT_EQ(At(3).GetPositionMin(), 0.0);

    ASSERT_TRUE(UnlinkComponents(b, 1, 0));
    EXPECT_EQ(At(0).GetAreaLinkIndex(), -1);
    EXPECT_EQ(At(3).GetPositionLinkIndex(), -1);
    EXPECT_EQ(At(2).GetFwhmLinkIndex(), 0) << "another Comp Index keeps its links";
    EXPECT_EQ(At(0).GetAreaLinkFactor(), 0.5) << "link values stay";

    At(1).SetParameter(CComponent::PARAM_AREA, 0.0, 0.0);
    EXPECT_FALSE(LockAreaRatios(b, 1, 0)) << "no ratio to a zero area";
    EXPECT_FALSE(LockPositionOffsets(b, 7, 0, 0));
}

TEST_F(BlockComponentsTest, SpreadOffsetsAndFactorsAroundTheReference)
{
    Make(5);
    ASSERT_TRUE(SpreadPositionOffsets(b, 2, 0.5));
    // Before the reference the multiples count up from the start of the list, 0.5 then 1.0; after
    // it they run -0.5, -1.0. The 0.0 is the reference's own slot, which the loop skips.
    const double offsets[] = {0.5, 1.0, 0.0, -0.5, -1.0};
    for (int i : {0, 1, 3, 4}) {
        EXPECT_EQ(At(i).GetPositionLinkIndex(), 2);
        EXPECT_EQ(At(i).GetPositionLinkOffset(), offsets[i]) << i;
        EXPECT_EQ(At(i).GetPositionMax(), 0.0);
    }
    ASSERT_TRUE(SpreadAreaFactors(b, 2, 6.0));
    // The value is divided by the same count on each side: 6 / 1 = 6, then 6 / 2 = 3.
    const double factors[] = {6.0, 3.0, 0.0, 6.0, 3.0};
    for (int i : {0, 1, 3, 4})
        EXPECT_EQ(At(i).GetAreaLinkFactor(), factors[i]) << i;
    EXPECT_EQ(At(2).GetAreaLinkIndex(), -1);
}

TEST_F(BlockComponentsTest, CompIndexCommandsStayInsideTheColourTable)
{
    Make(18);
    // Indices run from 0 to 15 and then wrap, so components 16 and 17 get 0 and 1 again. A last
    // argument of 0 sets them all to -1 instead.
    ASSERT_TRUE(StepCompIndices(b, 0, 1));
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(At(i).GetCompIndex(), i % 16) << i;
    ASSERT_TRUE(StepCompIndices(b, 0, 0));
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(At(i).GetCompIndex(), -1);

    // From Comp Index 15 the next indices wrap to 0.
    At(0).SetCompIndex(15);
    At(1).SetCompIndex(15);
    At(2).SetCompIndex(15);
    ASSERT_TRUE(StepCompIndices(b, 0, 1));
    EXPECT_EQ(At(1).GetCompIndex(), 0);
    EXPECT_EQ(At(2).GetCompIndex(), 1);

    // Visited from the reference cyclically, groups of the given size: the
    // first keeps the reference's index (0 without one), each further group
    // takes the next.
    const struct {
        int start;  // the six components' Comp Index before
        int size;
        int groups[6];
    } grouping[] = {
        {3, 2, {5, 5, 3, 3, 4, 4}},
        {3, 1, {7, 8, 3, 4, 5, 6}},
        {-1, 1, {4, 5, 0, 1, 2, 3}},
        {15, 1, {3, 4, 15, 0, 1, 2}},
        {-1, 2, {2, 2, 0, 0, 1, 1}},  // C with D, then E F, then A B
    };
    for (const auto& g : grouping) {
        b.ClearComponents();
        Make(6);
        for (int i = 0; i < 6; ++i)
            At(i).SetCompIndex(g.start);
        // The reference is C. With start 3 and size 2, C and D keep 3, E and F get 4, and the walk
        // wraps round to give A and B 5.
        ASSERT_TRUE(GroupCompIndices(b, 2, g.size));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(At(i).GetCompIndex(), g.groups[i]) << "start " << g.start << " size " << g.size << " at " << i;
    }
    // A group size of 0 is refused.
    EXPECT_FALSE(GroupCompIndices(b, 0, 0));

    // The last grouping left A and B sharing index 2, so both change to 7, while F keeps its 1.
    ASSERT_TRUE(SetGroupCompIndex(b, 0, 7));
    EXPECT_EQ(At(0).GetCompIndex(), 7);
    EXPECT_EQ(At(1).GetCompIndex(), 7);
    EXPECT_EQ(At(5).GetCompIndex(), 1);

    // Here 1 limits the command to the reference's group and 0 reaches every component, the
    // opposite sense of the last argument of LockFwhmRatios.
    ASSERT_TRUE(SetComponentTags(b, 0, "bulk", 1));
    EXPECT_EQ(At(1).GetTag(), "bulk");
    EXPECT_EQ(At(5).GetTag(), "NoTag");
    ASSERT_TRUE(SetComponentTags(b, 1, "all", 0));
    EXPECT_EQ(At(5).GetTag(), "all");
    // The block has six components, so index 6 is just past the end and is refused.
    EXPECT_FALSE(SetComponentTags(b, 6, "x", 0));
}

}  // namespace
