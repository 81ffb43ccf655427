// The component table headless: the constraint language of its cells (a
// table of typed texts and the links they give, every error case), the
// copy buffer and component creation.
#include "QuantPagesTestSupport.h"

#include "elements/ElActiveView.h"
#include "elements/ElementLib.h"

#include "browser/dialogs/CopyVamasBlocksDlg.h"
#include "fit/LineShape.h"
#include "pages/quant/CompList.h"
#include "pages/quant/ComponentPage.h"
#include "platform/ChildEdit.h"
#include "platform/ListCtrl.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using quant_pages_test::CFakeQuantContext;
using quant_pages_test::LibraryOfFe2p;
using quant_pages_test::MakeRegion;

namespace {

// Five GL(30) components A..E on block 0, all in Comp Index group 2:
// areas 200, 100, 300, 400, 500; positions 1210, 1211.5, 1213, 1214.5, 1216;
// FWHMs 1, 2, 3, 4, 5.
struct CompListFixture : ::testing::Test {
    // The order matters: the list gets its size so that cells have places to click, the table is
    // attached, the block receives its region and components, background and region areas are
    // calculated, and Fill comes last to show the finished block.
    CompListFixture()
    {
        list.SetViewGeometry(qx::CSize(1000, 400), 17, 20);
        comps.Attach(&list, &context);
        Block().AddRegion(MakeRegion("Peak", 1200.0, 1230.0));
        const double areas[] = {200, 100, 300, 400, 500};
        for (int i = 0; i < 5; ++i) {
            // All values follow from the index: for i = 2 the area is 300, the position 1210 + 3 =
            // 1213 and the FWHM 3. Tests below quote these numbers, so changing them here breaks
            // their expected ratios and offsets.
            CComponent c = vamas_test::FitPeak(areas[i], 1210.0 + 1.5 * i, 1.0 + i, 5.0);
            // The limits leave room on both sides of the widths 1 to 5, so linked widths such as
            // 1.5 are accepted.
            c.SetParameter(CComponent::PARAM_FWHM_LIMITS, 0.1, 10.0);
            // One common group lets the group keywords reach all five. Tests that need an outsider
            // move E to another index.
            c.SetCompIndex(2);
            Block().AppendComponents({c});
        }
        CalculateBackground(Block());
        CalculateRegionAreas(Block());
        std::string caption;
        comps.Fill(caption);
    }
    // Asks the context at each call, so Block() and Comp() follow when a test changes the active
    // block.
    CVamasBlock& Block() { return *context.GetActiveBlock(); }
    // The index must belong to an existing component, since the pointer is dereferenced unchecked.
    // Don't keep the reference across calls that add or clear components.
    CComponent& Comp(int i) { return *Block().GetComponent(i); }
    // Scrolls the component's column into view, as the user would, and clicks the cell.
    void ClickCell(int row, int component)
    {
        // Component c stands in column c + 1, after the labels. Scrolling by the widths of the
        // columns before it brings it to where the first component's column stands unscrolled; for
        // component 0 the offset is 0.
        int x = 0;
        for (int c = 1; c <= component; ++c)
            x += list.GetColumnWidth(c);
        list.SetScrollX(x);
        const qx::CRect r = list.GetSubItemRect(row, component + 1);
        // The right edge is cut at the client width so that the click lands on a visible point. In
        // a client area 1000 wide, a cell from 900 to 1275 is clicked at 950, where its true
        // centre 1087 would be outside.
        list.Click(qx::CPoint((r.left + std::min(r.right, list.GetClientSize().cx)) / 2, r.CenterPoint().y),
                   qx::ListMouse::LeftDown);
    }
    // Types `text` into the cell and presses Enter; the new message or "".
    std::string Commit(int row, int component, const std::string& text)
    {
        ClickCell(row, component);
        qx::CChildEdit* editor = comps.GetEditor();
        // gtest's ASSERT macros need a function that returns void. The failure is recorded with
        // EXPECT and the return below avoids using the null editor.
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return "no editor";
        // Counted after the click, so a message raised by opening the cell isn't taken for an
        // answer to the text. If the commit raises several messages, the last one is returned.
        const std::size_t messages = desktop->Messages().size();
        editor->UserSetText(text);
        editor->UserKey(qx::VK_RETURN, {});
        return desktop->Messages().size() > messages ? desktop->Messages().back() : std::string();
    }
    // Reads the text in the list, so a test can compare what is displayed with what the component
    // holds.
    std::string Cell(int row, int component) const { return list.GetItemText(row, component + 1); }

    // Order of declaration is order of construction, and destruction runs backwards. The desktop
    // is there before anything that may show a message, and comps, which was given pointers to the
    // list and the context, is destroyed before both.
    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    CFakeQuantContext context;
    qx::CListCtrl list;
    CCompList comps;
};

TEST(ConstraintTarget, NamesTheComponentOfAConstraintText)
{
    struct Case {
        const char* text;
        int index;
    };
    // Letters count from 0, so B is 1, and two letters go on after Z, so AA is 26. Case doesn't
    // matter. -1 means that no target was found: a lone letter, three letters, an empty text, one
    // without a letter, or a minus sign, which this function doesn't take.
    const Case cases[] = {{"B * 2", 1}, {"b*2", 1}, {"AA + 1", 26}, {"#0.5", -1}, {"A", -1},
                          {"ABC * 2", -1}, {"", -1}, {"C - 1.5", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(CCompList::ConstraintTargetIndex(c.text), c.index) << c.text;
    // Builds 1024 letters followed by " * 2", a well-formed ending behind a name far too long. It
    // must give -1 like the three-letter case.
    std::string long_text(1028, 'A');
    long_text.replace(1024, 4, " * 2");
    EXPECT_EQ(CCompList::ConstraintTargetIndex(long_text), -1);
}

TEST_F(CompListFixture, TableShowsComponentsAndCaption)
{
    // One column of labels and five of components.
    ASSERT_EQ(list.GetColumnCount(), 6);
    EXPECT_EQ(list.GetColumn(0).title, "Component");
    EXPECT_EQ(list.GetColumn(5).title, "E");
    // The last column is half as wide again as the first component's: 250 * 1.5 = 375.
    EXPECT_EQ(list.GetColumnWidth(1), 250);
    EXPECT_EQ(list.GetColumnWidth(5), 375);
    // The rows run from 0 to 12. The tests address them by number; 4, 6 and 8 are the constraints
    // of area, FWHM and position.
    ASSERT_EQ(list.GetItemCount(), 13);
    EXPECT_EQ(list.GetItemText(8, 0), "Pos. Constr.");
    EXPECT_EQ(Cell(10, 0), "2");

    // A cell shows at most the first 255 characters of a longer field.
    Comp(1).m_name = std::string(300, 'n');
    // The name was written straight into the component, so the table must be filled again to show
    // it.
    std::string caption;
    comps.Fill(caption);
    EXPECT_EQ(Cell(0, 1), std::string(255, 'n'));
}

TEST_F(CompListFixture, ConstraintLanguageGivesTheLinks)
{
    struct Case {
        int row;
        int component;
        const char* typed;
        const char* stored;  // the cell afterwards
    };
    // The cases run in this order on one table and build on each other. B's area 100 over A's 200
    // gives 0.5, its position 1211.5 - 1210 gives 1.5, and C's FWHM 3 over B's 2 gives 1.5. The
    // last case types a pair of limits instead of a link, and it comes back in a fixed number
    // format.
    const Case cases[] = {
        {4, 1, "A", "A * 0.5"},          // a lone letter keeps the present ratio
        {4, 1, " a*0.25 ", "A * 0.25"},  // blanks go, any case
        {8, 1, "A", "A + 1.5"},          // a lone letter keeps the present offset
        {6, 2, "b", "B * 1.5"},
        {6, 3, "A + 0.5", "A + 0.5"},
        {6, 4, "B - 0.5", "B - 0.5"},
        {4, 2, "1, 900", "1.0 , 900.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(Commit(c.row, c.component, c.typed), "");
        EXPECT_EQ(Cell(c.row, c.component), c.stored);
    }
    // Checked after the loop, so the links must also survive the later commits. B ends with the
    // factor 0.25 from the second case, not the 0.5 from the first.
    EXPECT_EQ(Comp(1).GetAreaLinkIndex(), 0);
    EXPECT_DOUBLE_EQ(Comp(1).GetArea(), 50.0) << "A * 0.25 of A's 200";
    EXPECT_EQ(Comp(1).GetPositionLinkIndex(), 0);
    EXPECT_DOUBLE_EQ(Comp(1).GetPosition(), 1211.5);
    EXPECT_EQ(Comp(2).GetFwhmLinkIndex(), 1);
    EXPECT_DOUBLE_EQ(Comp(2).GetFwhm(), 3.0);
    // D is A's 1 + 0.5 and E is B's 2 - 0.5, so both come to 1.5.
    EXPECT_DOUBLE_EQ(Comp(3).GetFwhm(), 1.5);
    EXPECT_DOUBLE_EQ(Comp(4).GetFwhm(), 1.5);
    EXPECT_GT(context.modified, 0) << "every change marks the document modified";
}

TEST_F(CompListFixture, PositionOffsetsFollowTheDisplayOrientation)
{
    context.reverse = true;
    std::string caption;
    comps.Fill(caption);
    // B lies 1.5 above A in kinetic energy, which on the reversed axis is 1.5 below. The sign in
    // the cell turns while the position itself stays.
    EXPECT_EQ(Commit(8, 1, "A"), "");
    EXPECT_EQ(Cell(8, 1), "A - 1.5") << "typed as A + -1.5 on the reversed axis";
    EXPECT_DOUBLE_EQ(Comp(1).GetPosition(), 1211.5);
    EXPECT_EQ(Commit(8, 2, "A + 1"), "");
    // The typed +1 turns into -1 in kinetic energy: 1210 - 1 = 1209.
    EXPECT_DOUBLE_EQ(Comp(2).GetPosition(), 1209.0) << "+1 on the binding-energy axis is -1 in kinetic energy";
}

TEST_F(CompListFixture, AreaSumFactorsAreEvaluated)
{
    EXPECT_EQ(Commit(4, 2, "A*2/3+B*1"), "");
    // 2/3 is worked out on commit and kept with six digits, so the area is 200 * 0.666667 + 100 =
    // 233.3334. The tolerance of 1e-3 below absorbs what that rounding costs.
    EXPECT_EQ(Comp(2).m_area_sum_text, "A * 0.666667 + B * 1");
    EXPECT_NEAR(Comp(2).GetArea(), 200.0 * 0.666667 + 100.0, 1e-3);
}

TEST_F(CompListFixture, BadConstraintsChangeNothing)
{
    // This link prepares the last case: C can't hang on B with + when B itself hangs on A with *.
    Commit(6, 1, "A * 2");  // B's FWHM is linked to A by a factor
    ASSERT_EQ(Comp(1).GetFwhmLinkIndex(), 0);
    struct Case {
        int row;
        int component;
        const char* typed;
        const char* message;
    };
    // Two kinds of refusal are covered. A text that can't be read as a value or constraint in its
    // row gives "Input Error". One that reads well but names a missing component or the component
    // itself fails later, when the constraints are calculated.
    const Case cases[] = {
        {4, 2, "A*", "Input Error"},
        {4, 2, "A * -2", "Input Error"},
        {4, 2, "nonsense", "Input Error"},
        {6, 2, "Lock", "Input Error"},
        {3, 2, "abc", "Input Error"},
        {3, 2, "0", "Input Error"},
        {7, 2, "5000", "Input Error"},            // outside the position limits
        {1, 2, "x", "Input Error"},
        {0, 2, "", "Input Error"},
        {10, 2, "set=16", "Input Error"},
        {2, 2, "NOSHAPE(", ""},                   // row 2's own message, checked below
        {4, 2, "Z * 2", "Error: Failed to calculate constraints!"},    // no such component
        {8, 2, "C + 1", "Error: Failed to calculate constraints!"},    // itself
        {6, 0, "A", "Error: Failed to calculate constraints!"},        // "A * 1" on A
        {6, 2, "B + 1", "Illegal mixing of * and + constraints!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A copy by value, since a reference would change along with the component and the
        // comparisons below would prove nothing.
        const CComponent before = Comp(c.component);
        const std::string cell = Cell(c.row, c.component);
        const int modified = context.modified;
        const std::string message = Commit(c.row, c.component, c.typed);
        // The row 2 message goes on with a suggested shape, so only its beginning is compared.
        // rfind with position 0 gives 0 exactly when the text starts with the prefix.
        if (c.row == 2)
            EXPECT_EQ(message.rfind(" Invalid Parameter:NOSHAPE(\n\nSuggested change = ", 0), 0u) << message;
        else
            EXPECT_EQ(message, c.message);
        const CComponent& after = Comp(c.component);
        // Exact equality is meant: a refused text must not even start a recalculation that moves a
        // value by a rounding error.
        EXPECT_EQ(after.GetArea(), before.GetArea());
        EXPECT_EQ(after.GetFwhm(), before.GetFwhm());
        EXPECT_EQ(after.GetPosition(), before.GetPosition());
        EXPECT_EQ(after.GetAreaLinkIndex(), before.GetAreaLinkIndex());
        EXPECT_EQ(after.GetFwhmLinkIndex(), before.GetFwhmLinkIndex());
        EXPECT_EQ(after.GetPositionLinkIndex(), before.GetPositionLinkIndex());
        EXPECT_EQ(after.GetCompIndex(), before.GetCompIndex());
        EXPECT_EQ(after.GetLineShapeText(), before.GetLineShapeText());
        EXPECT_EQ(Cell(c.row, c.component), cell);
        EXPECT_EQ(context.modified, modified);
        EXPECT_EQ(comps.GetCurrentRow(), c.row) << "the editor stays on its cell";
    }
}

TEST_F(CompListFixture, LinkCyclesAreRefused)
{
    // The shortest cycle: A hangs on B, so B may not hang on A. B must be left without a link, not
    // with half of one.
    EXPECT_EQ(Commit(4, 0, "B * 2"), "");
    EXPECT_EQ(Commit(4, 1, "A * 0.5"), "Error: Failed to calculate constraints!");
    EXPECT_EQ(Comp(1).GetAreaLinkIndex(), -1);
    EXPECT_EQ(Commit(8, 0, "C + 1"), "");
    // B hangs on A, which already hangs on C. Such a chain is allowed; the next commit, from C to
    // B, would close it into a ring of three and is refused.
    EXPECT_EQ(Commit(8, 1, "A + 1"), "");
    EXPECT_EQ(Commit(8, 2, "B - 1"), "Error: Failed to calculate constraints!");
    EXPECT_EQ(Comp(2).GetPositionLinkIndex(), -1);
}

TEST_F(CompListFixture, GroupKeywordsLinkTheOtherMembers)
{
    EXPECT_EQ(Commit(4, 2, "factor = 2"), "");
    // The other members take 2, 1, 2, 1 in table order, skipping C, to which they are linked. The
    // 0 at C's place is never read.
    const double factors[] = {2, 1, 0, 2, 1};
    for (int i : {0, 1, 3, 4}) {
        EXPECT_EQ(Comp(i).GetAreaLinkIndex(), 2) << i;
        EXPECT_DOUBLE_EQ(Comp(i).GetAreaLinkFactor(), factors[i]) << i;
    }
    EXPECT_EQ(Commit(8, 2, "offset = 1.5"), "");
    // Components before C get positive offsets, those after it negative ones. On both sides the
    // multiples of 1.5 count up in table order, so A gets 1.5 and its neighbour B 3.
    const double offsets[] = {1.5, 3, 0, -1.5, -3};
    for (int i : {0, 1, 3, 4}) {
        EXPECT_EQ(Comp(i).GetPositionLinkIndex(), 2) << i;
        EXPECT_DOUBLE_EQ(Comp(i).GetPositionLinkOffset(), offsets[i]) << i;
    }
    Comp(4).SetCompIndex(7);
    // The present ratios are kept: D's FWHM 4 over A's 1 gives 4. E has just left the group and
    // stays free.
    EXPECT_EQ(Commit(6, 0, "lock"), "");
    EXPECT_EQ(Comp(3).GetFwhmLinkIndex(), 0);
    EXPECT_DOUBLE_EQ(Comp(3).GetFwhmLinkValue(), 4.0);
    EXPECT_EQ(Comp(4).GetFwhmLinkIndex(), -1) << "another group";
    // With "all" the Comp Index no longer matters, so E is linked although it is in group 7.
    EXPECT_EQ(Commit(4, 0, "lock all"), "");
    EXPECT_EQ(Comp(4).GetAreaLinkIndex(), 0);
}

TEST(CompListAreaRow, LockAndLinkKeepTheGroupsAreaRatios)
{
    // One test needs a new fixture for each word, which TEST_F can't give. gtest's Test leaves
    // TestBody pure virtual, so the empty override is what makes the fixture usable as a plain
    // object.
    struct Fresh : CompListFixture {
        void TestBody() override {}
    };
    for (const char* word : {"lock", "link"}) {
        SCOPED_TRACE(word);
        Fresh f;
        f.Comp(4).SetCompIndex(7);
        EXPECT_EQ(f.Commit(4, 1, word), "");
        // Each factor is the member's area over B's 100: 200 gives 2, 300 gives 3, 400 gives 4.
        // The 0 stands at B's own place and is skipped.
        const double factors[] = {2, 0, 3, 4};
        for (int i : {0, 2, 3}) {
            EXPECT_EQ(f.Comp(i).GetAreaLinkIndex(), 1) << i;
            EXPECT_DOUBLE_EQ(f.Comp(i).GetAreaLinkFactor(), factors[i]) << i;
        }
        // The component that was edited is the reference, so it must not receive a link itself.
        EXPECT_EQ(f.Comp(1).GetAreaLinkIndex(), -1);
        EXPECT_EQ(f.Comp(4).GetAreaLinkIndex(), -1) << "another group";
    }
}

TEST_F(CompListFixture, CompIndexRowCommands)
{
    EXPECT_EQ(Commit(10, 1, "group=2"), "");
    // Starting from the edited component, B and C have 2, D and E the next number 3, and A, which
    // stands before B, takes 4.
    const int grouped[] = {4, 2, 2, 3, 3};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Comp(i).GetCompIndex(), grouped[i]) << i;
    EXPECT_EQ(comps.GetCurrentRow(), 0) << "a commit on Comp Index moves back to Name";
    // D and E, which both had index 3, lose it, while A keeps its 4.
    EXPECT_EQ(Commit(10, 3, "set=-1"), "");
    EXPECT_EQ(Comp(3).GetCompIndex(), -1);
    EXPECT_EQ(Comp(4).GetCompIndex(), -1);
    EXPECT_EQ(Comp(0).GetCompIndex(), 4);
    // Blanks around the word and its capital letter make no difference.
    EXPECT_EQ(Commit(10, 0, " Reset "), "");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Comp(i).GetCompIndex(), -1);
    // By now all five share the index -1, and the tag reaches all of them.
    EXPECT_EQ(Commit(9, 0, "Set = Bulk"), "");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Comp(i).GetTag(), "Bulk");
}

TEST_F(CompListFixture, NameAndLineShapeRows)
{
    // The question is asked inside the commit, so its answer has to be queued beforehand.
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    EXPECT_EQ(Commit(0, 2, ">Ti 2p"), "Update with suffix to Component Name for all components WITH THE SAME Comp "
                                      "Index?\n\n Name = Ti 2p");
    // The suffix is a letter by place in the table, a for the first component and e for the fifth.
    // The ">" and the blanks around the name are not part of it.
    EXPECT_EQ(Comp(0).m_name, "Ti 2p a");
    EXPECT_EQ(Comp(4).m_name, "Ti 2p e");

    // The short word is expanded into a full TP shape and also sets the FWHM to 100. The
    // parameters are left open: the text is only required to start with "TP(".
    EXPECT_EQ(Commit(2, 1, "tp"), "");
    EXPECT_DOUBLE_EQ(Comp(1).GetFwhm(), 100.0);
    EXPECT_EQ(Comp(1).GetLineShapeText().rfind("TP(", 0), 0u) << Comp(1).GetLineShapeText();

    // The "=" at the end asks for the shape to go to all components, whatever their Comp Index.
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    EXPECT_EQ(Commit(2, 0, "GL(50)="), "Update Lineshape in ALL components?");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Comp(i).GetLineShapeText(), Comp(0).GetLineShapeText()) << i;
}

TEST_F(CompListFixture, LineShapeRowKeywords)
{
    // "#": the Comp Index group takes the shape; a tail part stays in front.
    CBlockTransform transform;
    // Field 2 is the line shape, as row 2 is in the table. Setting it directly gives B a tail part
    // in front of GL(30) without going through the editor and its questions.
    ASSERT_TRUE(Comp(1).SetFieldText(2, "SB(0)GL(30)", 0, transform, true));
    Comp(4).SetCompIndex(5);
    // Taken before the commit, because applying a shape to the group stores the present peak model
    // first.
    const int models = Block().GetNumberOfStoredPeakModels();
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    EXPECT_EQ(Commit(2, 0, "gl(50)#"), "Update Lineshape for all components WITH THE SAME Comp Index?");
    EXPECT_EQ(Comp(0).GetLineShapeText(), "GL(50)");
    EXPECT_EQ(Comp(1).GetLineShapeText(), "SB(0)GL(50)");
    EXPECT_EQ(Comp(3).GetLineShapeText(), "GL(50)");
    EXPECT_EQ(Comp(4).GetLineShapeText(), "GL(30)") << "another Comp Index";
    EXPECT_EQ(Block().GetNumberOfStoredPeakModels(), models + 1) << "the model before is kept";
    // A text that names no shape changes nobody.
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    // Commit returns the last message, so this check holds whether or not a question came before
    // the error.
    EXPECT_EQ(Commit(2, 0, "GL(500)#").rfind(" Invalid Parameter:", 0), 0u);
    EXPECT_EQ(Comp(3).GetLineShapeText(), "GL(50)");

    // "reset" empties the list of tabulated shapes and commits the present shape again.
    const int listed = CLineShape::GetListSize();
    // Needed for the comparison below: the reset list ends up holding E's present shape, so it
    // could not be shorter than a list of one.
    ASSERT_GT(listed, 1);
    EXPECT_EQ(Commit(2, 4, "Reset"), "");
    EXPECT_LT(CLineShape::GetListSize(), listed);
    EXPECT_EQ(CLineShape::GetListText(0), "GL(30)");
    EXPECT_EQ(Comp(4).GetLineShapeText(), "GL(30)");

    // A shape from a spectrum asks to fix the FWHM at 1, unless it already is.
    const auto asked_to_fix = [this] {
        // Looks through all messages instead of the last one, since a commit may raise others
        // after the question.
        const std::vector<std::string> messages = desktop->Messages();
        return std::find(messages.begin(), messages.end(), "Fix FWHM = 1?") != messages.end();
    };
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    Commit(2, 2, "%&Reference");
    EXPECT_TRUE(asked_to_fix());
    EXPECT_TRUE(Comp(2).IsFwhmUnset());
    // Without this the question from the first commit would still be in the list and be found
    // again.
    desktop->Clear();
    Commit(2, 2, "%&Reference");
    EXPECT_FALSE(asked_to_fix()) << "the FWHM is fixed at 1 already";
}

TEST_F(CompListFixture, StarMinusReversesTheSmallestAreaOfTheListedBlocks)
{
    // Block 0 is the one selected block, so it is the only one the dialog can list.
    quant_pages_test::CFakeSelection selection(app, *context.file, {0});
    std::string caption;
    // The dialog opens inside the commit, so what to do with it is queued first. The handler notes
    // the caption for the check below and closes the dialog with OK. Its cast relies on this being
    // the dialog that opens.
    desktop->QueueDialog([&caption](qx::CDialogDriver& d) {
        caption = CCopyVamasBlocksDlg::ActionCaption(static_cast<CCopyVamasBlocksDlg&>(d.Dialog()).m_action_row);
        d.Click(qx::IDOK);
    });
    // "*-" is typed into a constraint cell but is a command. C's cell is remembered to show that
    // the text isn't stored as its constraint.
    const std::string constraint = Cell(4, 2);
    EXPECT_EQ(Commit(4, 2, "*-"), "");
    EXPECT_EQ(caption, "Reverse Min Component Area in Listed Blocks");
    EXPECT_DOUBLE_EQ(Comp(1).GetArea(), -100.0) << "B has the smallest area";
    // The lower limit has to go below zero as well, or the limit would not admit the reversed
    // area.
    EXPECT_LT(Comp(1).m_area_min, 0.0);
    EXPECT_DOUBLE_EQ(Comp(2).GetArea(), 300.0);
    EXPECT_EQ(Cell(4, 2), constraint) << "C keeps its constraint";
}

// Shift with a button moves the clicked component's position by 0.01 (right
// up, left down), frees it of its link and fixes it there for the refit.
TEST_F(CompListFixture, ShiftClicksNudgeThePositionAndFixIt)
{
    // B is linked first so that its click below has a link to remove.
    ASSERT_EQ(Commit(8, 1, "A"), "");
    ASSERT_EQ(Comp(1).GetPositionLinkIndex(), 0);
    struct Case {
        const char* what;
        qx::ListMouse button;
        int component;
        double step;
    };
    const Case cases[] = {
        {"right on B, linked to A", qx::ListMouse::RightDown, 1, 0.01},
        {"left on C", qx::ListMouse::LeftDown, 2, -0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same scrolling and clipping as in ClickCell, repeated because the button and the
        // Shift key differ here.
        int x = 0;
        for (int k = 1; k <= c.component; ++k)
            x += list.GetColumnWidth(k);
        list.SetScrollX(x);
        const qx::CRect r = list.GetSubItemRect(7, c.component + 1);
        // Worked out before the click, which moves the component: B goes from 1211.5 to 1211.51, C
        // from 1213 to 1212.99.
        const double position = Comp(c.component).GetPosition() + c.step;
        const int modified = context.modified;
        list.Click(qx::CPoint((r.left + std::min(r.right, list.GetClientSize().cx)) / 2, r.CenterPoint().y), c.button,
                   true);
        const CComponent& comp = Comp(c.component);
        EXPECT_NEAR(comp.GetPosition(), position, 1e-9) << "fixed through the refit";
        EXPECT_EQ(comp.GetPositionLinkIndex(), -1);
        EXPECT_TRUE(comp.IsPositionFixed());
        // The position is held by its limits: the minimum has moved up to the position itself.
        EXPECT_NEAR(comp.GetPositionMin(), position, 1e-9);
        EXPECT_GT(context.modified, modified);
    }
}

// Refits that drive parameters onto their limits leave every parameter at
// its own limit: a fixed first component makes the second refit clamp
// areas, positions and widths of the others in one step.
TEST_F(CompListFixture, RefitsKeepEveryParameterWithinItsOwnLimits)
{
    list.SetScrollX(0);
    // Row 9 of column 1, the first component's cell; with no scrolling it needs no clipping.
    const qx::CRect tag = list.GetSubItemRect(9, 1);
    list.Click(qx::CPoint(tag.CenterPoint().x, tag.CenterPoint().y), qx::ListMouse::LeftDown, true);
    const qx::CRect last = list.GetSubItemRect(12, 1);
    // 30 below the last row the click meets no cell at all; with Shift it starts the next refit.
    list.Click(qx::CPoint(last.CenterPoint().x, last.bottom + 30), qx::ListMouse::LeftDown, true);
    for (int i = 0; i < Block().GetNumberOfComponents(); ++i) {
        SCOPED_TRACE(i);
        const CComponent& c = Comp(i);
        // Each parameter is compared with the limits of its own component and kind, so a clamp
        // that used a neighbour's limits would show up here.
        EXPECT_GE(c.GetArea(), c.GetAreaMin());
        EXPECT_LE(c.GetArea(), c.GetAreaMax());
        EXPECT_GE(c.GetPosition(), c.GetPositionMin());
        EXPECT_LE(c.GetPosition(), c.GetPositionMax());
        EXPECT_GE(c.GetFwhm(), c.GetFwhmMin());
        EXPECT_LE(c.GetFwhm(), c.GetFwhmMax());
    }
}

TEST_F(CompListFixture, RightButtonSwitchesHowTheTileShowsComponents)
{
    CTileDisplay& tile = context.tile;
    // Column 0 holds the row labels, so this clicks the name of a row, not a component's cell.
    const auto right_click = [this](int row) {
        const qx::CRect r = list.GetSubItemRect(row, 0);
        list.Click(r.CenterPoint(), qx::ListMouse::RightDown);
    };
    const auto flags = [&tile] {
        // In this order: colouring by Comp Index, combining the components, filling the combined
        // ones.
        return std::vector<int>{tile.m_colour_with_comp_index, tile.m_combine_components, tile.m_fill_combined_components};
    };
    right_click(0);
    EXPECT_EQ(flags(), (std::vector<int>{1, 1, 1})) << "Name: all on";
    right_click(0);
    EXPECT_EQ(flags(), (std::vector<int>{0, 0, 0})) << "Name: all off";
    right_click(10);
    EXPECT_EQ(flags(), (std::vector<int>{1, 0, 0})) << "Comp Index: colour by index";
    // Set directly, as no click on the Comp Index label turns combining on. The flags stand at 1,
    // 1, 0 before the next click.
    tile.m_combine_components = 1;
    right_click(10);
    EXPECT_EQ(flags(), (std::vector<int>{0, 0, 0})) << "clearing the colouring clears the combining";
    // An unchanged repaint count shows that the click was ignored, not that the flags were written
    // again with the same values.
    const int repaints = context.repaints;
    right_click(3);
    EXPECT_EQ(flags(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(context.repaints, repaints) << "other rows change nothing";

    // A left click on the Name label asks to label every component.
    tile.m_draw_comp_labels = 0;
    // With No, nothing may be marked; the same click is then repeated with Yes.
    desktop->QueueAnswer(qx::MsgAnswer::No);
    list.Click(list.GetSubItemRect(0, 0).CenterPoint(), qx::ListMouse::LeftDown);
    EXPECT_EQ(desktop->Messages().back(), "Display ALL Component Name Labels?");
    EXPECT_EQ(Comp(0).IsMarked(), 0);
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    list.Click(list.GetSubItemRect(0, 0).CenterPoint(), qx::ListMouse::LeftDown);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Comp(i).IsMarked(), 1);
    EXPECT_EQ(tile.m_draw_comp_labels, 1);
    // Counted over both clicks, so the answer No must not have taken the defaults.
    EXPECT_EQ(context.defaults_taken, 1);
}

// The labels' header refits the block at once (no worker) or, without
// components, creates one; Ctrl on the Name label goes on to the
// constraints after the labels question: the model is stored, the document marked.
TEST_F(CompListFixture, LabelHeaderRefitsAndCtrlReachesTheConstraints)
{
    // The fitted area moves away from the 200 set in the fixture, which is enough to tell that a
    // refit ran.
    const double area = Comp(0).GetArea();
    const int repaints = context.repaints;
    list.ClickColumn(0);
    EXPECT_NE(Comp(0).GetArea(), area) << "refitted";
    // No worker means that the fit is finished when ClickColumn returns, so its result can be read
    // without waiting.
    EXPECT_EQ(context.worker_runs, 0);
    EXPECT_GT(context.repaints, repaints);

    const int models = Block().GetNumberOfStoredPeakModels();
    const int modified = context.modified;
    // Answering No ends the labels question without marking anything, and the constraints must
    // still be reached.
    desktop->QueueAnswer(qx::MsgAnswer::No);
    list.Click(list.GetSubItemRect(0, 0).CenterPoint(), qx::ListMouse::LeftDown, false, /*ctrl=*/true);
    EXPECT_EQ(desktop->Messages().back(), "Display ALL Component Name Labels?");
    EXPECT_EQ(Block().GetNumberOfStoredPeakModels(), models + 1);
    EXPECT_GT(context.modified, modified);

    Block().ClearComponents();
    std::string caption;
    // The block was emptied behind the table's back; Fill brings the two together before the
    // header is clicked.
    comps.Fill(caption);
    list.ClickColumn(0);
    EXPECT_EQ(Block().GetNumberOfComponents(), 1) << "created on the residual";
}

// The spectrum view as the element library sees it: the context's file.
struct LibraryView : CElActiveView {
    // The library finds the view through one global pointer, set here and cleared in the
    // destructor. So there can be one such view at a time, and the file it refers to must outlive
    // it.
    explicit LibraryView(CVamasFile& f) : file(f) { CElActiveView::Set(this); }
    ~LibraryView() override { CElActiveView::Set(nullptr); }
    const CVamasBlock* GetActiveBlock() const override { return file.GetBlock(0); }
    const CVamasFile* GetActiveFile() const override { return &file; }
    // Reports that there is no tile transform, so the library has to do without one.
    bool GetActiveTileTransform(CBlockTransform&) const override { return false; }
    CVamasFile& file;
};

TEST_F(CompListFixture, AtTakesOneDoubletPartnersShareOfTheLibraryRsf)
{
    // A local object, destroyed before the fixture's context, so the file stays valid as long as
    // the view is set.
    LibraryView view(*context.file);
    context.file->SetSourceAnalyserAngle(1e37);  // no angular correction
    LibraryOfFe2p(app);
    // The lookup goes by the component's name, so it must be set before "@" is typed.
    Comp(0).SetName("Fe 2p");
    // p levels share 2 : 1; "@" gives the smaller partner's share, "@-" the larger's.
    EXPECT_EQ(Commit(1, 0, "@"), "");
    EXPECT_NEAR(Comp(0).m_rsf, 5.5, 1e-9);
    EXPECT_NEAR(Comp(0).GetUncorrectedRsf(), 5.5, 1e-9);
    EXPECT_EQ(Commit(1, 0, "@-"), "");
    // 11 is twice 5.5, the 2 : 1 share of p levels; together they make 16.5.
    EXPECT_NEAR(Comp(0).m_rsf, 11.0, 1e-9);
    // A name the library does not hold: the number after the prefix.
    Comp(1).SetName("Xx 9z");
    EXPECT_EQ(Commit(1, 1, "@2.5"), "");
    EXPECT_NEAR(Comp(1).m_rsf, 2.5, 1e-12);
}

TEST_F(CompListFixture, CopyCurrentTakesItsDependants)
{
    // Two links to tell apart: C hangs on B, which is copied below, while D hangs on A, which is
    // not.
    Commit(8, 2, "B + 1");
    Commit(4, 3, "A * 2");
    ClickCell(0, 1);
    comps.CopyCurrent();
    // B and its dependant C. The size is asserted first because the entries are read by index
    // below.
    ASSERT_EQ(comps.GetCopyBuffer().size(), 2u);
    EXPECT_EQ(comps.GetCopyBuffer()[0].GetPositionLinkIndex(), -1);
    // Links in the buffer count from its own start: C's pointed to 1, B's place in the block, and
    // now points to 0.
    EXPECT_EQ(comps.GetCopyBuffer()[1].GetPositionLinkIndex(), 0);

    // Copy All onto another block appends, re-basing the links; an XPS source shift moves the positions.
    EXPECT_EQ(comps.CopyAll(), 5);
    context.active = 1;
    CVamasBlock& target = *context.file->GetBlock(1);
    target.SetSourceEnergy(1253.6);
    // Two components are there already, so the pasted ones start at index 2 and all their links
    // must move up by 2.
    target.AppendComponents({vamas_test::FitPeak(10, 1000, 1, 5), vamas_test::FitPeak(10, 1001, 1, 5)});
    comps.PasteAppend();
    ASSERT_EQ(target.GetNumberOfComponents(), 7);
    // C is now at 4 and its link to B goes from 1 to 3. D is at 5 and its link to A goes from 0 to
    // 2.
    EXPECT_EQ(target.GetComponent(4)->GetPositionLinkIndex(), 3);
    EXPECT_EQ(target.GetComponent(5)->GetAreaLinkIndex(), 2);
    // 233 is the step from a source energy of 1486.6 to the target's 1253.6. Kinetic energies move
    // down by it, so A's 1210 becomes 977.
    EXPECT_NEAR(target.GetComponent(2)->GetPosition(), 1210.0 - 233.0, 1e-9);
}

TEST_F(CompListFixture, CreatePlacesAComponentOnTheResidual)
{
    Block().ClearComponents();
    // The two labels joined by a blank are expected below as the name of the new component.
    Block().SetSpeciesLabel("C");
    Block().SetTransitionLabel("1s");
    std::string caption;
    comps.Fill(caption);
    // The displayed range also becomes the position limits of the component that is created.
    context.range_min = 1200.0;
    context.range_max = 1230.0;
    comps.CreateComponent(0);
    ASSERT_EQ(Block().GetNumberOfComponents(), 1);
    // Don't use this reference after the next component is created, since the block may move its
    // components. The checks on the pair fetch them anew.
    const CComponent& c = Comp(0);
    // The synthetic peak of block 0 stands at 1186.6 + 0.3 * 200 * 0.5 = 1216.6.
    EXPECT_NEAR(c.GetPosition(), 1216.6, 0.6);
    EXPECT_DOUBLE_EQ(c.m_position_min, 1200.0);
    EXPECT_DOUBLE_EQ(c.m_position_max, 1230.0);
    // The widest FWHM allowed is 25 times the narrowest, whatever width was chosen.
    EXPECT_NEAR(c.m_fwhm_min * 25.0, c.m_fwhm_max, 1e-9);
    EXPECT_GT(c.GetArea(), 0.0);
    // A tiny positive limit instead of zero keeps the area above zero.
    EXPECT_DOUBLE_EQ(c.m_area_min, 1e-20);
    EXPECT_EQ(c.m_name, "C 1s");

    comps.CreateComponentPair(0);
    // The pair adds two, so the count goes from 1 to 3. Both start with the same position and
    // area.
    ASSERT_EQ(Block().GetNumberOfComponents(), 3);
    EXPECT_DOUBLE_EQ(Comp(1).GetPosition(), Comp(2).GetPosition());
    EXPECT_DOUBLE_EQ(Comp(1).GetArea(), Comp(2).GetArea());

    // Without a region creation must stop with a message and leave the three components alone.
    Block().SetNumberOfRegions(0);
    comps.CreateComponent(0);
    EXPECT_EQ(desktop->Messages().back(), "Error No Quantification Regions Defined!");
    EXPECT_EQ(Block().GetNumberOfComponents(), 3);
}

TEST_F(CompListFixture, NothingChangesWhileAWorkerFits)
{
    // The cell is opened before the worker starts, so the commit arrives in the middle of a fit
    // with an editor already on screen.
    ClickCell(3, 0);
    context.worker_running = true;
    const int modified = context.modified;
    comps.GetEditor()->UserSetText("150");
    comps.GetEditor()->UserKey(qx::VK_RETURN, {});
    // Creating, pasting and removing are refused like the typed area. The checks below compare
    // area, number of components and the modified count with their values before.
    comps.CreateComponent(0);
    comps.PasteReplace();
    comps.RemoveComponent(0);
    EXPECT_DOUBLE_EQ(Comp(0).GetArea(), 200.0);
    EXPECT_EQ(Block().GetNumberOfComponents(), 5);
    EXPECT_EQ(context.modified, modified);
}

// The cell editor's keys: Escape neither commits nor types, Ctrl+A selects
// the whole text, Tab in the last column wraps to the first editable one.
TEST_F(CompListFixture, CellEditorKeys)
{
    ClickCell(3, 0);
    qx::CChildEdit* editor = comps.GetEditor();
    ASSERT_NE(editor, nullptr);
    const double area = Comp(0).GetArea();
    editor->UserSetText("1234567890123456");
    // A true result means that the editor took the key itself. The typed text stays in the editor
    // but doesn't reach the component.
    EXPECT_TRUE(editor->UserKey(qx::VK_ESCAPE, {}));
    EXPECT_EQ(editor->GetText(), "1234567890123456");
    EXPECT_DOUBLE_EQ(Comp(0).GetArea(), area);

    qx::Modifiers ctrl;
    ctrl.ctrl = true;
    EXPECT_TRUE(editor->UserKey('A', ctrl));
    EXPECT_EQ(editor->SelStart(), 0);
    EXPECT_EQ(editor->SelEnd(), static_cast<int>(editor->GetText().size()));

    // Walks through the remaining columns one by one. The editor is fetched again for each key,
    // since moving to another cell may replace it.
    for (int column = comps.GetCurrentColumn() + 1; column < comps.GetColumnCount(); ++column) {
        comps.GetEditor()->UserKey(qx::VK_TAB, {});
        EXPECT_EQ(comps.GetCurrentColumn(), column);
    }
    // The loop has ended in the last column. Column 0 holds labels and can't be edited, so Tab
    // goes to column 1 and stays in the same row.
    comps.GetEditor()->UserKey(qx::VK_TAB, {});
    EXPECT_EQ(comps.GetCurrentColumn(), 1);
    EXPECT_EQ(comps.GetCurrentRow(), 3);
}

}  // namespace
