/*
 * Checks how a fit component is written as text and read back: rows shown on screen or in a
 * report, and typed text turned into values, limits, links, area sums and command words. The
 * fixture rebuilds one known component, and its helpers pass rows through the component's text
 * calls together with a transform that shows positions either as stored or mirrored. Many expected
 * numbers follow from that starting component, so changing its values shifts them. The line-shape
 * list and services are shared between tests, so they are cleared before each test and the
 * services are restored after it.
 */
#include "geometry/BlockTransform.h"
#include "fit/Component.h"
#include "fit/LineShapeServices.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stored abscissa shown as is, and shown reversed about 1486.6 (binding energy).
CBlockTransform Plain()
{
    CBlockTransform t;
    t.SetRescaleXAxis(0);
    t.SetDataMapping(0, 0.0, 0, 1.0);
    return t;
}

CBlockTransform Reversed()
{
    CBlockTransform t;
    t.SetRescaleXAxis(0);
    // The shown value is 1486.6 minus the stored one: 1201.6 reads 285, and the larger stored
    // value 1206.6 reads the smaller 280.
    t.SetDataMapping(1, 1486.6, 0, 1.0);
    return t;
}

class ComponentTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CLineShape::ClearList();
        // The call hands back the services that were in force; TearDown() needs them to undo the
        // change for later tests.
        m_saved = SetLineShapeServices({});
        // Set before Reset() builds the component, because row 2 is expected to read GL(30)
        // without any test step choosing a shape.
        m_settings.m_default_line_shape = "GL(30)";
        Reset();
    }
    void TearDown() override
    {
        SetLineShapeServices(m_saved);
        CLineShape::ClearList();
    }

    // An unlinked component: area 3 in 0..100, FWHM 1.5 in 0.5..3, position 1201.6 in 1196.6..1206.6.
    void Reset()
    {
        // Starting from a new object, rather than only rewriting the numbers, also drops links,
        // sums, tags and names that an earlier case left behind.
        c = CComponent();
        c.SetParameter(CComponent::PARAM_AREA, 3.0, 0.0);
        c.SetParameter(CComponent::PARAM_AREA_LIMITS, 0.0, 100.0);
        c.SetParameter(CComponent::PARAM_FWHM, 1.5, 0.0);
        c.SetParameter(CComponent::PARAM_FWHM_LIMITS, 0.5, 3.0);
        c.SetParameter(CComponent::PARAM_POSITION, 1201.6, 0.0);  // 285 eV binding energy
        c.SetParameter(CComponent::PARAM_POSITION_LIMITS, 1196.6, 1206.6);
    }

    // A failed read is reported but does not stop the test, so the caller still compares whatever
    // text came back.
    std::string Text(int row, const CBlockTransform& t = Plain()) const
    {
        std::string text;
        EXPECT_TRUE(c.GetFieldText(row, text, t));
        return text;
    }
    bool Set(int row, const std::string& text, const CBlockTransform& t = Plain())
    {
        return c.SetFieldText(row, text, static_cast<int>(text.size()), t, true);
    }

    CScopedSettings m_settings;
    CLineShapeServices m_saved;
    CComponent c;
};

TEST_F(ComponentTextTest, RowNamesAndTexts)
{
    EXPECT_EQ(CComponent::GetFieldName(0), "Name");
    EXPECT_EQ(CComponent::GetFieldName(12), "% Concentr.");
    EXPECT_EQ(CComponent::GetFieldName(13), "Bad field");
    // An unknown row still counts as a successful read, because Text() expects true; only the
    // wording tells it apart, and its capital F differs from the field name's.
    EXPECT_EQ(Text(13), "Bad Field");

    c.SetParameter(CComponent::PARAM_RSF, 2.0, 0.0);
    EXPECT_EQ(Text(1), "2.0");
    c.SetParameter(CComponent::PARAM_RSF, 0.5, 0.0);
    EXPECT_EQ(Text(1), "0.5");
    EXPECT_EQ(Text(2), "GL(30)");
    // The area is shown with five significant digits, so the decimals shrink as it grows: 3.0000,
    // 12.500, 1234.6.
    EXPECT_EQ(Text(3), "3.0000");
    c.SetParameter(CComponent::PARAM_AREA, 12.5, 0.0);
    EXPECT_EQ(Text(3), "12.500");
    c.SetParameter(CComponent::PARAM_AREA_LIMITS, 0.0, 12.5);
    EXPECT_EQ(Text(3), "\r12.500") << "at the upper limit";
    c.SetParameter(CComponent::PARAM_AREA, 1234.56, 0.0);
    // Raising the upper limit well above 1234.56 takes the value off its bound, so the next text
    // has no leading marker.
    c.SetParameter(CComponent::PARAM_AREA_LIMITS, 0.0, 1e5);
    EXPECT_EQ(Text(3), "1234.6");
    EXPECT_EQ(Text(4), "0.0 , 100000.0");
    EXPECT_EQ(Text(5), "1.5");
    EXPECT_EQ(Text(6), "0.5 , 3");
    EXPECT_EQ(Text(7, Reversed()), "285.0000");
    // The stored limits are written in stored order, lower first. Mirrored, 1196.6 becomes 290 and
    // 1206.6 becomes 280, so the larger number comes first.
    EXPECT_EQ(Text(8, Reversed()), "290 , 280");
    EXPECT_EQ(Text(9), "NoTag");
    EXPECT_EQ(Text(10), "-1");
    EXPECT_EQ(Text(11), "0.0000");
    c.SetParameter(CComponent::PARAM_PERCENT_CONC, 33.333, 0.0);
    EXPECT_EQ(Text(12), "33.33");
    c.SetParameter(CComponent::PARAM_FWHM_LIMITS, 1.5, 1.5);
    EXPECT_EQ(Text(5), "\r1.5") << "a fixed parameter carries the marker";

    // Eight bytes hold the marker, three characters and the terminator; the row 4 text read below
    // has 14 characters and cannot fit in four bytes.
    char buffer[8];
    EXPECT_TRUE(c.GetFieldTextToBuffer(5, buffer, sizeof buffer, Plain()));
    EXPECT_STREQ(buffer, "\r1.5");
    EXPECT_FALSE(c.GetFieldTextToBuffer(4, buffer, 4, Plain()));
}

TEST_F(ComponentTextTest, LinkTextsShowLetterAndValue)
{
    // SetLink takes the value's row, the factor or offset, and the zero-based index of the
    // reference, which is shown as a letter: 0 is A.
    c.SetLink(3, 2.0, 0);
    EXPECT_EQ(Text(4), "A * 2");
    c.SetLink(5, -0.2, 1);
    // Mode 0 makes the FWHM link an offset and mode 1 a factor. The same stored number therefore
    // reads as "B - 0.2" or as a multiplication.
    c.SetFwhmLinkMode(0);
    EXPECT_EQ(Text(6), "B - 0.2");
    c.SetFwhmLinkMode(1);
    // Indices past Z take two letters: 26 is AA, so 27 is AB.
    c.SetLink(5, 1.5, 27);
    EXPECT_EQ(Text(6), "AB * 1.5");
    c.SetFwhmLinkMode(3);
    EXPECT_EQ(Text(6), "Bad Field");
    c.SetLink(7, -1.5, 0);
    // On a linked position the limits are a window around the offset, and 0, 0 means that no
    // window is written.
    c.SetParameter(CComponent::PARAM_POSITION_LIMITS, 0.0, 0.0);
    EXPECT_EQ(Text(8, Reversed()), "A + 1.5");
    EXPECT_EQ(Text(8, Plain()), "A - 1.5");
    // Only the offset changes sign in the mirrored display; the two window widths are written as
    // stored.
    c.SetParameter(CComponent::PARAM_POSITION_LIMITS, 0.2, 0.3);
    EXPECT_EQ(Text(8, Reversed()), "A + 1.5,0.2,0.3");
    EXPECT_EQ(Text(7), "1201.6000") << "no marker on a linked position";
}

TEST_F(ComponentTextTest, ReportTextsTakeTheDecimalPlaces)
{
    c.SetParameter(CComponent::PARAM_AREA, 12.3456, 0.0);
    c.SetParameter(CComponent::PARAM_FWHM, 1.23456, 0.0);
    std::string text;
    c.GetFieldTextForReport(5, text, Plain());
    EXPECT_EQ(text, "1.23456") << "no marker, %lg without a setting";
    c.GetFieldTextForReport(7, text, Reversed());
    EXPECT_EQ(text, "285");
    m_settings.SetAreaDecimalPlaces(1);
    m_settings.m_decimals_fwhm = 2;
    m_settings.m_decimals_position = 3;
    // With no decimals the concentration is rounded, not cut: 49.6 is reported as 50.
    m_settings.SetConcentrationDecimalPlaces(0);
    c.SetParameter(CComponent::PARAM_PERCENT_CONC, 49.6, 0.0);
    c.GetFieldTextForReport(3, text, Plain());
    EXPECT_EQ(text, "12.3");
    c.GetFieldTextForReport(5, text, Plain());
    EXPECT_EQ(text, "1.23");
    c.GetFieldTextForReport(7, text, Reversed());
    EXPECT_EQ(text, "285.000");
    c.GetFieldTextForReport(12, text, Plain());
    EXPECT_EQ(text, "50");
    c.GetFieldTextForReport(0, text, Plain());
    EXPECT_EQ(text, "No Name");
}

TEST_F(ComponentTextTest, PlainRowsSetValues)
{
    EXPECT_TRUE(Set(0, "C 1s"));
    EXPECT_EQ(c.GetName(), "C 1s");
    EXPECT_FALSE(Set(0, ""));
    EXPECT_TRUE(Set(1, " 0.278"));
    EXPECT_EQ(c.GetRsf(), 0.278);
    EXPECT_FALSE(Set(1, "abc"));
    EXPECT_FALSE(Set(1, "nan")) << "only finite numbers";
    EXPECT_EQ(c.GetRsf(), 0.278);

    EXPECT_TRUE(Set(3, "50"));
    EXPECT_EQ(c.GetArea(), 50.0);
    EXPECT_FALSE(Set(3, "500")) << "outside the limits";
    // Zero lies inside the limits 0..100 and is still refused, so the limit check alone does not
    // decide.
    EXPECT_FALSE(Set(3, "0"));
    EXPECT_EQ(c.GetArea(), 50.0);
    EXPECT_TRUE(Set(5, "2"));
    EXPECT_FALSE(Set(5, "4"));
    EXPECT_EQ(c.GetFwhm(), 2.0);
    // The typed value is converted before the limits are tested: 284 becomes 1202.6, which is
    // inside, while 200 becomes 1286.6, above the upper limit 1206.6.
    EXPECT_TRUE(Set(7, "284", Reversed()));
    EXPECT_DOUBLE_EQ(c.GetPosition(), 1202.6);
    EXPECT_FALSE(Set(7, "200", Reversed()));

    EXPECT_TRUE(Set(9, "  surface  "));
    EXPECT_EQ(c.GetTag(), "surface");
    // Surrounding blanks are trimmed from a tag, and a blank one falls back to the default. An
    // empty name, in contrast, is refused.
    EXPECT_TRUE(Set(9, "   "));
    EXPECT_EQ(c.GetTag(), "NoTag");
    EXPECT_TRUE(Set(9, ""));
    EXPECT_FALSE(Set(11, "1"));
    EXPECT_FALSE(Set(12, "1"));
    EXPECT_FALSE(Set(13, "1"));
}

// Typing a linked value changes the link, not the reference: the reference implied by the old
// value and link is kept and the new factor or offset worked out from it.
TEST_F(ComponentTextTest, LinkedValuesKeepTheImpliedReference)
{
    c.SetLink(3, 2.0, 0);  // area 3 = 2 x 1.5
    EXPECT_TRUE(Set(3, "6"));
    EXPECT_EQ(c.GetArea(), 6.0);
    EXPECT_EQ(c.GetAreaLinkFactor(), 4.0);

    // FWHM 1.5 with offset 0.5 implies a reference of 1.0, so typing 2.5 gives the offset 1.5.
    c.SetLink(5, 0.5, 0);
    c.SetFwhmLinkMode(0);
    EXPECT_TRUE(Set(5, "2.5"));
    EXPECT_EQ(c.GetFwhmLinkValue(), 1.5);
    // Read as a factor, the stored 1.5 implies a reference of 2.5 / 1.5, and 5 divided by that is
    // 3. The value 5 is accepted although Reset() set an upper limit of 3.
    c.SetFwhmLinkMode(1);
    EXPECT_TRUE(Set(5, "5"));
    EXPECT_EQ(c.GetFwhmLinkValue(), 3.0);

    // Position 1201.6 with offset 1 implies a reference at 1200.6, so 1203.6 lies 3 away from it.
    c.SetLink(7, 1.0, 0);
    EXPECT_TRUE(Set(7, "1203.6"));
    EXPECT_DOUBLE_EQ(c.GetPositionLinkOffset(), 3.0);
}

TEST_F(ComponentTextTest, LineShapeRowRejectsWithoutChangingTheComponent)
{
    EXPECT_TRUE(Set(2, "gl (50)"));
    EXPECT_EQ(c.GetLineShapeText(), "GL(50)");
    // The table is copied so that a rejected text can be shown to leave the computed shape alone,
    // not just its name.
    const std::vector<double> table = c.m_lineshape.m_table;
    EXPECT_FALSE(Set(2, "GL(x"));
    EXPECT_EQ(c.GetLineShapeText(), "GL(50)");
    EXPECT_EQ(c.m_lineshape.m_text, "GL(50)");
    EXPECT_EQ(c.m_lineshape.m_table, table);
    EXPECT_NE(c.GetParsedLineShapeText(), "GL(50)") << "the parser's report is offered";
    EXPECT_TRUE(Set(2, "GL(30)"));
    EXPECT_EQ(c.GetParsedLineShapeText(), "GL(30)");
}

// One typed constraint and the state expected after it; the meaning of the last two fields depends
// on the row and on whether a link results.
struct ConstraintCase {
    int row;
    const char* text;
    bool accepted;
    int link;           // expected link index of the row's parameter
    double value;       // link value, or lower limit for unlinked
    double second;      // upper limit for unlinked, mode for row 6 links
};

// Each text is applied to a fresh component, so for command words the expected limits are simply
// the starting ones.
TEST_F(ComponentTextTest, ConstraintLanguage)
{
    // "# w" sets the limits to the current value plus and minus w, ignoring the sign of w. A lower
    // end below zero is replaced by a small positive one: area 3 with "# 5" gives 1e-4..8, FWHM
    // 1.5 with "# 3" gives 1e-5..4.5. A bare "#" pins the value, and reversed limits are sorted.
    // Letters count like spreadsheet columns, so ZZ is 26 * 26 + 25 = 701.
    const ConstraintCase cases[] = {
        {4, "A * 2", true, 0, 2.0, 0},
        {4, "b*0.5", true, 1, 0.5, 0},
        {4, "# 5", true, -1, 1e-4, 8.0},
        {4, "#", true, -1, 3.0, 3.0},
        {4, "20, 10", true, -1, 10.0, 20.0},
        {4, "lockall", true, -1, 0.0, 100.0},
        {4, "linkall", true, -1, 0.0, 100.0},
        {4, "set factor", true, -1, 0.0, 100.0},
        {6, "B - 0.2", true, 1, -0.2, 0},
        {6, "B + 0.2", true, 1, 0.2, 0},
        {6, "B*1.5", true, 1, 1.5, 1},
        {6, "AA*2", true, 26, 2.0, 1},
        {6, "ZZ*2", true, 701, 2.0, 1},
        {6, "# 0.5", true, -1, 1.0, 2.0},
        {6, "# 3", true, -1, 1e-5, 4.5},
        {6, "2.5, 1", true, -1, 1.0, 2.5},
        {6, "lock all", true, -1, 0.5, 3.0},
        {6, "link all", true, -1, 0.5, 3.0},
        {8, "# 2", true, -1, 1199.6, 1203.6},
        {8, "# -2", true, -1, 1199.6, 1203.6},
        {8, "#", true, -1, 1201.6, 1201.6},
        {8, "regions", true, -1, 1196.6, 1206.6},
        {8, "offset = 2", true, -1, 1196.6, 1206.6},
        {8, "link", true, -1, 1196.6, 1206.6},
        {8, "reverse", true, -1, 1196.6, 1206.6},
    };
    for (const ConstraintCase& k : cases) {
        Reset();
        ASSERT_EQ(Set(k.row, k.text), k.accepted) << k.row << " '" << k.text << "'";
        if (k.row == 4) {
            EXPECT_EQ(c.GetAreaLinkIndex(), k.link) << k.text;
            if (k.link >= 0) {
                EXPECT_EQ(c.GetAreaLinkFactor(), k.value) << k.text;
            } else {
                EXPECT_DOUBLE_EQ(c.GetAreaMin(), k.value) << k.text;
                EXPECT_DOUBLE_EQ(c.GetAreaMax(), k.second) << k.text;
            }
        } else if (k.row == 6) {
            EXPECT_EQ(c.GetFwhmLinkIndex(), k.link) << k.text;
            if (k.link >= 0) {
                EXPECT_DOUBLE_EQ(c.GetFwhmLinkValue(), k.value) << k.text;
                EXPECT_EQ(c.GetFwhmLinkMode(), static_cast<int>(k.second)) << k.text;
                EXPECT_EQ(c.GetFwhmMin(), 0.5) << "limits stay with a link";
            } else {
                EXPECT_DOUBLE_EQ(c.GetFwhmMin(), k.value) << k.text;
                EXPECT_DOUBLE_EQ(c.GetFwhmMax(), k.second) << k.text;
            }
        } else {
            EXPECT_EQ(c.GetPositionLinkIndex(), k.link) << k.text;
            EXPECT_DOUBLE_EQ(c.GetPositionMin(), k.value) << k.text;
            EXPECT_DOUBLE_EQ(c.GetPositionMax(), k.second) << k.text;
        }
    }
}

TEST_F(ComponentTextTest, RejectedConstraintsLeaveTheComponentAsItWas)
{
    // Several of these are accepted in another row or spelling: "lock all" belongs to row 6,
    // "lockall" to row 4, and row 8 takes "link" but not "Link". A plain area link needs a
    // positive factor, though a term of a sum may be negative.
    const std::pair<int, const char*> rejected[] = {
        {4, "A * 0"},  {4, "A*-1"},     {4, "1, x"},      {4, "lock all"}, {4, "A1 * 2"},   {4, "ABC*2"},
        {4, "A*x+B*1"}, {4, "+B*1"},    {6, "lockall"},   {6, "B * 0"},    {6, "1,"},       {6, "Link"},
        {6, "B +"},    {8, "Link"},     {8, "lockall"},   {8, "1, x"},     {8, "3 + x"},    {8, "A +"},
    };
    // Three different reference indices, so that a text changing the wrong parameter's link would
    // show.
    c.SetLink(3, 2.0, 2);
    c.SetLink(5, 1.2, 3);
    c.SetLink(7, 0.5, 4);
    c.SetParameter(CComponent::PARAM_POSITION_LIMITS, 0.0, 0.0);
    for (const auto& [row, text] : rejected) {
        const CComponent before = c;
        EXPECT_FALSE(Set(row, text)) << row << " '" << text << "'";
        EXPECT_EQ(c.GetAreaLinkIndex(), before.GetAreaLinkIndex()) << text;
        EXPECT_EQ(c.GetFwhmLinkIndex(), before.GetFwhmLinkIndex()) << text;
        EXPECT_EQ(c.GetPositionLinkIndex(), before.GetPositionLinkIndex()) << text;
        EXPECT_EQ(c.GetAreaMin(), before.GetAreaMin());
        EXPECT_EQ(c.GetFwhmLinkValue(), before.GetFwhmLinkValue());
        EXPECT_EQ(c.GetPositionLinkOffset(), before.GetPositionLinkOffset());
    }
    std::string too_long(1100, 'A');
    too_long += " * 2";
    EXPECT_FALSE(Set(4, too_long)) << "an over-long link text";
    EXPECT_EQ(c.GetAreaLinkIndex(), 2);
}

TEST_F(ComponentTextTest, AreaSumsAreStoredAsTypedWithTheirTerms)
{
    ASSERT_TRUE(Set(4, "A*0.5 + B*0.5"));
    EXPECT_EQ(c.m_area_sum_text, "A*0.5 + B*0.5");
    EXPECT_EQ(Text(4), "A*0.5 + B*0.5");
    // Stops the test if the count is wrong, before terms are read by index.
    ASSERT_EQ(c.GetAreaSumTermCount(), 2);
    EXPECT_EQ(c.GetAreaSumTermIndex(1), 1);
    EXPECT_EQ(c.GetAreaSumTermFactor(0), 0.5);
    EXPECT_TRUE(Set(4, "aa*2+c*-1"));
    EXPECT_EQ(c.GetAreaSumTermIndex(0), 26);
    EXPECT_EQ(c.GetAreaSumTermFactor(1), -1.0);
    // A rejected expression keeps the sum it had; an accepted limit text clears it.
    EXPECT_FALSE(Set(4, "A*x+B*1"));
    EXPECT_EQ(c.GetAreaSumTermCount(), 2);
    EXPECT_EQ(c.m_area_sum_text, "aa*2+c*-1");
    EXPECT_TRUE(Set(4, "0, 50"));
    EXPECT_EQ(c.GetAreaSumTermCount(), 0);
    EXPECT_TRUE(c.m_area_sum_text.empty());

    EXPECT_TRUE(c.ParseAreaSum(""));
    EXPECT_EQ(c.GetAreaSumTermCount(), 0);
    // Line breaks and blanks between the terms do not disturb the parser.
    EXPECT_TRUE(c.ParseAreaSum("A*1\r\n + B * 2"));
    EXPECT_EQ(c.GetAreaSumTermFactor(1), 2.0);
    EXPECT_TRUE(Set(4, "A*1 + B*2*)"));
    EXPECT_EQ(c.m_area_sum_text.find("*)"), std::string::npos) << "cannot close its comment field";
}

TEST_F(ComponentTextTest, PositionLinksFollowTheDisplayedOrientation)
{
    // The offset is typed in the displayed direction and stored in the other: +1.5 mirrored is
    // -1.5. A link without a window also replaces the old limits with zeros.
    ASSERT_TRUE(Set(8, "A + 1.5", Reversed()));
    EXPECT_EQ(c.GetPositionLinkIndex(), 0);
    EXPECT_EQ(c.GetPositionLinkOffset(), -1.5);
    EXPECT_EQ(c.GetPositionMin(), 0.0);
    EXPECT_EQ(Text(8, Reversed()), "A + 1.5");
    ASSERT_TRUE(Set(8, "b - 2", Plain()));
    EXPECT_EQ(c.GetPositionLinkIndex(), 1);
    EXPECT_EQ(c.GetPositionLinkOffset(), -2.0);

    // 280 and 285 convert to 1206.6 and 1201.6, which are then put in rising order; plain limits
    // also remove the link.
    ASSERT_TRUE(Set(8, "280, 285", Reversed()));
    EXPECT_EQ(c.GetPositionLinkIndex(), -1);
    EXPECT_DOUBLE_EQ(c.GetPositionMin(), 1201.6);
    EXPECT_DOUBLE_EQ(c.GetPositionMax(), 1206.6);

    // The displayed form of a link with a window reads back as that link.
    c.SetLink(7, -1.5, 2);
    c.SetParameter(CComponent::PARAM_POSITION_LIMITS, 0.2, 0.3);
    const std::string shown = Text(8, Reversed());
    EXPECT_EQ(shown, "C + 1.5,0.2,0.3");
    // Removes the link first, so the checks below can pass only if reading the text restores it.
    c.SetLinkIndex(7, -1);
    ASSERT_TRUE(Set(8, shown, Reversed()));
    EXPECT_EQ(c.GetPositionLinkIndex(), 2);
    EXPECT_EQ(c.GetPositionLinkOffset(), -1.5);
    EXPECT_EQ(c.GetPositionMin(), 0.2);
    EXPECT_EQ(c.GetPositionMax(), 0.3);
}

TEST_F(ComponentTextTest, CompIndexRowAndItsCommandWords)
{
    // Command words are only judged valid or not here; a number outside the accepted span, such as
    // 16 for set or 10 for group, makes the command invalid.
    const std::pair<const char*, bool> cases[] = {
        {"set=16", false}, {"set=-1", true}, {"Set = 3", true}, {"group=3", true}, {"group=0", false},
        {"group=10", false}, {"step", true}, {"Reset", true}, {"lock", true}, {"x", false}};
    for (const auto& [text, accepted] : cases) {
        const int before = c.GetCompIndex();
        EXPECT_EQ(Set(10, text), accepted) << text;
        EXPECT_EQ(c.GetCompIndex(), before) << "commands change nothing here: " << text;
    }
    EXPECT_TRUE(Set(10, "7"));
    EXPECT_EQ(c.GetCompIndex(), 7);
    // An index that is too large is accepted as input but stored as -1, the value a new component
    // shows.
    EXPECT_TRUE(Set(10, "20"));
    EXPECT_EQ(c.GetCompIndex(), -1);
}

TEST(ComponentLinkText, ReadsReferenceAndUpToThreeNumbers)
{
    int index = -1;
    double v = 0, lo = 0, hi = 0;
    EXPECT_TRUE(CComponent::ParseLinkText(" b 1.5", index, v, lo, hi));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(v, 1.5);
    EXPECT_EQ(lo, 0.0);
    // AZ is 26 + 25 = 51, and a single window number serves for both sides.
    EXPECT_TRUE(CComponent::ParseLinkText("AZ 2 , 0.1", index, v, lo, hi));
    EXPECT_EQ(index, 51);
    EXPECT_EQ(lo, 0.1);
    EXPECT_EQ(hi, 0.1);
    EXPECT_TRUE(CComponent::ParseLinkText("C 2,0.1,0.4", index, v, lo, hi));
    EXPECT_EQ(hi, 0.4);
    // Reset so that the loop can show that a failed parse leaves the index unwritten.
    index = -1;
    for (const char* bad : {"A", "1 2", "A1 2", "ABC 2", "", "A x"}) {
        EXPECT_FALSE(CComponent::ParseLinkText(bad, index, v, lo, hi)) << bad;
        EXPECT_EQ(index, -1) << bad;
    }
}

}  // namespace
