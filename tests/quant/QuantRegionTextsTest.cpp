// Region-table texts: background-type names and short forms, shown and typed
// rows, report texts with decimal places, background labels and tag values.
#include "quant/QuantRegion.h"

#include "geometry/BlockTransform.h"
#include "platform/StringUtil.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Short forms by code, independent of the matcher's own table.
const char* const kShortForms[kNumberOfBackgroundTypes] = {
    "N", "L", "S", "T", "W", "U Al", "U Si", "U SiO2", "U Ge", "U Poly", "U 4", "C 4", "U +", "C +", "E", "E +",
    "D", "A", "Ma", "Mi", "Me", "Z", "Sm", "SL", "SS", "ST", "SN", "SR", "AS", "KS", "SHT", "Nu", "Sk", "Ex", "CP",
    "Li", "Su", "Sd", "Ep", "Cs", "Os", "FSu", "FSd", "Ff", "Qu", "R", "FEx", "Hl", "Hr", "Pb", "RS", "B V", "BA",
    "C V", "D V", "Cu", "B&G", "U 2", "U PC", "LOD", "V", "Hv", "EL", "EQ", "PR", "SP", "FW", "FZ", "U 3", "U 3A",
    "Bi", "ish", "Ed", "Eu", "Lk", "ML", "BQ", "L 3", "LE", "LS", "DP", "PF", "ES", "RR", "FS",
};

}  // namespace

// Uses the table above as a second source: each code must be reachable by its full name and its
// short form in given, upper and lower case, and always shows back as the full name.
TEST(QuantRegionTexts, EveryTypeByFullNameAndShortFormWithoutCase)
{
    for (int code = 0; code < kNumberOfBackgroundTypes; ++code) {
        const std::string name = BackgroundTypeNames[code];
        for (const std::string& text : {name, qx::ToUpper(name), qx::ToLower(name), std::string(kShortForms[code]),
                                        qx::ToLower(kShortForms[code]), qx::ToUpper(kShortForms[code])}) {
            // Start from a type other than the one being set, so a setter that accepts the text
            // but changes nothing is caught for code 0 as well.
            CQuantRegion r(code == 0 ? 1 : 0);
            ASSERT_TRUE(r.SetFieldText(4, text)) << text;
            EXPECT_EQ(r.GetBackgroundType(), code) << text;
            std::string shown;
            r.GetFieldText(4, shown);
            EXPECT_EQ(shown, name);
        }
        // The full-name look-up tolerates blanks around the text as well as a change of case.
        EXPECT_EQ(CQuantRegion::FindBackgroundType(" " + qx::ToUpper(name) + " "), code);
    }
    // The parser accepts this second wording for the type in addition to its entry in the name
    // table.
    EXPECT_EQ(CQuantRegion::ParseBackgroundType("Retard Ratio"), CQuantRegion::BG_RETARDATION_RATIO);
    CQuantRegion r(1);
    // Unlike the look-up, the table row refuses a trailing blank here, and it does not complete a
    // partial name. After either refusal the type stays at 1, linear.
    EXPECT_FALSE(r.SetFieldText(4, "Shirley "));
    EXPECT_FALSE(r.SetFieldText(4, "Shirl"));
    EXPECT_EQ(r.GetBackgroundType(), CQuantRegion::BG_LINEAR);
    EXPECT_EQ(CQuantRegion::FindBackgroundType("S"), -1) << "no short forms in the full-name look-up";
    // Both texts begin with "U Si", so a look-up that settled for the shared start could return
    // the wrong one of the two.
    EXPECT_EQ(CQuantRegion::FindBackgroundType("U Si Tougaard"), CQuantRegion::BG_U_SI);
    EXPECT_EQ(CQuantRegion::FindBackgroundType("U SiO2 Tougaard"), CQuantRegion::BG_U_SIO2);
    // Every short form is unique except the two names of Retardation Ratio.
    std::set<std::string> seen;
    // insert() gives false in second for a duplicate. The forms are folded to lower case first
    // because typed forms match without case, so two forms differing only in case would be
    // ambiguous.
    for (const char* form : kShortForms)
        EXPECT_TRUE(seen.insert(qx::ToLower(form)).second) << form;
}

TEST(QuantRegionTexts, ChoosingCompressOrOffsetShirleyClearsBCD)
{
    // Covers a full name, a short form and a lower-case short form. B, C and D start as 1, 2 and 3
    // and must be zero afterwards, while the fourth value keeps its 4.
    for (const char* text : {"Offset Shirley", "Os", "cs"}) {
        CQuantRegion r(1);
        r.SetCrossSection(1, 2, 3, 4);
        ASSERT_TRUE(r.SetFieldText(4, text));
        double b, c, d, t0;
        r.GetCrossSection(b, c, d, t0);
        EXPECT_EQ(b + c + d, 0.0);
        EXPECT_EQ(t0, 4.0);
    }
}

TEST(QuantRegionTexts, ShownRows)
{
    CQuantRegion r(2);
    const auto shown = [&](int row) {
        std::string text;
        r.GetFieldText(row, text);
        return text;
    };
    struct Case {
        double rsf;
        const char* text;
    } rsfs[] = {{1.0, "1.0"}, {0.85, "0.85"}, {1e-5, "1e-05.0"}};
    // A text with no decimal point gets ".0" appended: 1 becomes 1.0, 0.85 is left alone, and the
    // exponent form 1e-05 gets the suffix too.
    for (const Case& c : rsfs) {
        r.SetParameter(CQuantRegion::PARAM_RSF, c.rsf);
        EXPECT_EQ(shown(1), c.text);
    }
    struct AreaCase {
        double area;
        const char* text;
    } areas[] = {{9.87654, "9.8765"}, {123.456, "123.5"}, {-12.0, "-12.0"}};
    // The small area shows four decimals and the larger one a single decimal. -12 gets one decimal
    // although it is less than 9.87654, so its sign does not place it with the small areas.
    for (const AreaCase& c : areas) {
        r.SetParameter(CQuantRegion::PARAM_AREA, c.area);
        EXPECT_EQ(shown(10), c.text);
    }
    r.SetCrossSection(2866, 1643, 1, 0);
    EXPECT_EQ(shown(8), "2866 , 1643 , 1 , 0");
    // An even width reads back as the odd number below it, here 4 as 3.
    r.SetAverageWidth(4);
    EXPECT_EQ(shown(5), "3");
    // Row 17 is still named, row 18 is not. The fallback for the value and the one for the name
    // differ in the case of "field", so they cannot be compared with each other.
    EXPECT_EQ(shown(18), "Bad Field");
    EXPECT_EQ(CQuantRegion::GetFieldName(17), "Peak to Peak %Conc");
    EXPECT_EQ(CQuantRegion::GetFieldName(18), "Bad field");
    // The display mapping applies to limits and position.
    r.SetParameter(CQuantRegion::PARAM_START, 280.0);
    std::string text;
    r.GetFieldText(2, text, [](double x) { return 1486.6 - x; });
    EXPECT_EQ(text, "1206.6");
    char buffer[8];
    // "280" needs four characters with its terminator: a size of 8 is enough, a size of 3 makes
    // the call return false.
    EXPECT_TRUE(r.GetFieldTextToBuffer(2, buffer, 8));
    EXPECT_STREQ(buffer, "280");
    EXPECT_FALSE(r.GetFieldTextToBuffer(2, buffer, 3));
}

TEST(QuantRegionTexts, TypedRows)
{
    CQuantRegion r(1);
    r.SetParameter(CQuantRegion::PARAM_START, 310.0);
    r.SetParameter(CQuantRegion::PARAM_END, 320.0);
    // Two typed limits are put in ascending order, whichever is typed first.
    EXPECT_TRUE(r.SetFieldText(2, "295 , 280"));
    EXPECT_EQ(r.GetStart(), 280.0);
    EXPECT_EQ(r.GetEnd(), 295.0);
    r.SetParameter(CQuantRegion::PARAM_START, 310.0);
    // Typing an end of 300 below the start of 310 swaps the two instead of leaving a reversed
    // interval.
    EXPECT_TRUE(r.SetFieldText(3, "300"));
    EXPECT_EQ(r.GetStart(), 300.0);
    EXPECT_EQ(r.GetEnd(), 310.0);
    // Typed limits go through the inverse of the display mapping.
    EXPECT_TRUE(r.SetFieldText(2, "1206.6", [](double x) { return 1486.6 - x; }));
    EXPECT_NEAR(r.GetStart(), 280.0, 1e-9);

    // A negative width is refused, but zero is accepted and raised to 1.
    EXPECT_FALSE(r.SetFieldText(5, "-1"));
    EXPECT_TRUE(r.SetFieldText(5, "0"));
    EXPECT_EQ(r.GetAverageWidth(), 1);
    EXPECT_TRUE(r.SetFieldText(5, "1e30"));
    EXPECT_EQ(r.GetAverageWidth(), CQuantRegion::kMaxAverageWidth + 1) << "a huge width is limited, not cast";

    // An offset above 100 is accepted and limited to 100, whereas text that is no number is
    // refused and leaves the offset as it was.
    EXPECT_TRUE(r.SetFieldText(6, "150"));
    EXPECT_EQ(r.GetStartOffset(), 100.0);
    EXPECT_FALSE(r.SetFieldText(7, "abc"));
    EXPECT_EQ(r.GetEndOffset(), 0.0);

    r.SetCrossSection(1, 2, 3, 4);
    // "# 2" multiplies all four values by 2, so 1 + 2 + 3 + 4 = 10 becomes 20.
    EXPECT_TRUE(r.SetFieldText(8, "# 2"));
    double b, c, d, t0;
    r.GetCrossSection(b, c, d, t0);
    EXPECT_EQ(b + c + d + t0, 20.0);
    // A false return does not mean nothing changed: B and C were 2 and 4 after the doubling, and
    // now hold the typed 1 and 2.
    EXPECT_FALSE(r.SetFieldText(8, "1,2"));
    r.GetCrossSection(b, c, d, t0);
    EXPECT_EQ(b, 1.0);
    EXPECT_EQ(c, 2.0);
    // Values that would write inf or nan into the region line are refused.
    EXPECT_FALSE(r.SetFieldText(8, "inf, 1, 1, 1"));
    EXPECT_FALSE(r.SetFieldText(1, "nan"));
    EXPECT_EQ(r.GetRSF(), 1.0);

    EXPECT_TRUE(r.SetFieldText(9, "  O 1s  "));
    EXPECT_EQ(r.GetTag(), "O 1s");
    // An empty tag becomes the placeholder "NoTag", while an empty name in row 0 is refused. Row
    // 10, the area, takes no typed value.
    EXPECT_TRUE(r.SetFieldText(9, ""));
    EXPECT_EQ(r.GetTag(), "NoTag");
    EXPECT_FALSE(r.SetFieldText(0, ""));
    EXPECT_FALSE(r.SetFieldText(10, "5"));
    EXPECT_FALSE(r.SetFieldText(-1, "5"));
}

TEST(QuantRegionTexts, NamesAndTagsCannotBreakTheRegionLine)
{
    CQuantRegion r(1);
    EXPECT_TRUE(r.SetFieldText(0, "C 1s *) (*Linear*)\r\nQUOR"));
    EXPECT_EQ(r.GetName().find("*)"), std::string::npos);
    EXPECT_EQ(r.GetName().find_first_of("\r\n"), std::string::npos);
    r.SetTag("x*)y\n");
    EXPECT_EQ(r.GetTag().find("*)"), std::string::npos);
    EXPECT_EQ(r.GetTag().find('\n'), std::string::npos);
    // Removing the inner "*)" from "**))" once joins the outer characters into a new "*)", so a
    // single pass is not enough.
    r.SetName("**))");
    EXPECT_EQ(r.GetName().find("*)"), std::string::npos);
}

TEST(QuantRegionTexts, ReportTextsFollowDecimalPlaces)
{
    CQuantRegion r(1);
    r.SetParameter(CQuantRegion::PARAM_AREA, 1234.56789);
    r.SetParameter(CQuantRegion::PARAM_PERCENT_CONC, 12.3456);
    std::string text;
    r.GetFieldTextForReport(10, text);
    EXPECT_EQ(text, "1234.6") << "without an application the plain text stands";
    // The settings exist only from here to the end of the test, so the check without them has to
    // come first.
    CScopedSettings settings;
    settings.m_decimals_area = 3;
    r.GetFieldTextForReport(10, text);
    EXPECT_EQ(text, "1234.568");
    // Nine decimals is not accepted as a setting, and the text falls back to the plain form seen
    // before.
    settings.m_decimals_area = 9;
    r.GetFieldTextForReport(10, text);
    EXPECT_EQ(text, "1234.6");
    settings.m_decimals_concentration = 1;
    r.GetFieldTextForReport(14, text);
    EXPECT_EQ(text, "12.3");
    // The area error of 12.3456789 is 1 percent of the area 1234.56789, which gives the 1.0 below.
    r.SetParameterErrors(12.3456789, 0.01234, 0.5);
    r.GetFieldTextForReport(19, text);
    EXPECT_EQ(text, "1.0") << "percentage standard deviation of the area";
    settings.m_decimals_position = 2;
    r.GetFieldTextForReport(20, text);
    EXPECT_EQ(text, "0.0123");
    r.GetFieldTextForReport(12, text);
    EXPECT_EQ(text, "1");
    // The one decimal set for concentrations above is still in force, so 0.1234 is cut to 0.1.
    r.m_concentration_stdev = 0.1234;
    r.GetConcentrationStdDevText(text);
    EXPECT_EQ(text, "0.1");
}

TEST(QuantRegionTexts, BackgroundLabels)
{
    // Labels show only the values that matter to a type, and signs are dropped for the U forms:
    // -1643 appears as 1643. For type 64 the degree is B - 1, so 4 gives D(3), and a C of 1
    // instead of 0 selects the "Diff" wording.
    struct Case {
        int type;
        double b, c, d, t0;
        const char* label;
    } cases[] = {
        {10, 2866, -1643, 1, 0, "U 4 T[2866,1643,1,0]"},
        {57, 681.2, -800, 0, 0, "U 2 T[681.2,800]"},
        {68, 1, 1643, 1, 0, "U 3 T[1643,1,0]"},
        {40, 0, 0, 0.5, 2, "OS[0.5,2]"},
        {64, 4, 1, 0, 0, "PR Diff D(3)"},
        {64, 4, 0, 0, 0, "Poly Regr D(3)"},
        {79, 0, 0, 0, 1.234, "LSh[1.23]"},
        {80, 0.8, 0, 0, 0, "D[20,80]"},
        {81, 0, 1.5, 2.25, 0, "PF[1.50 , 2.25]"},
        {82, 1, 7.9, 0, 0.5, "ES[1.00 , 7, 0.50]"},
        {2, 0, 0, 0, 0, "Shirley"},
    };
    // Two further conversions: for type 80, 0.8 becomes the pair 20 and 80, and for type 82 the C
    // value 7.9 is shown as the whole number 7. A type without values, such as 2, gives its bare
    // name.
    for (const Case& c : cases) {
        CQuantRegion r(c.type);
        r.SetCrossSection(c.b, c.c, c.d, c.t0);
        std::string label;
        EXPECT_EQ(r.GetBackgroundLabel(label), c.type);
        EXPECT_EQ(label, c.label);
    }
    // Valid codes run from 0 to 84, so 85 is the first one past the end, and the caller's string
    // must stay untouched.
    CQuantRegion bad(85);
    std::string label = "kept";
    bad.GetBackgroundLabel(label);
    EXPECT_EQ(label, "kept");
}

TEST(QuantRegionTexts, TagValues)
{
    CQuantRegion r(1);
    r.m_tag_value = 100.0;
    r.m_tag_background = 20.0;
    std::string text;
    // With a value of 100 and a background of 20, the expected 8 equals (100 - 20) / sqrt(100).
    // "RMS" shows the stored value itself.
    r.SetTag("S:N");
    EXPECT_TRUE(r.GetTagValueText(text));
    EXPECT_EQ(text, "8");
    r.SetTag("RMS");
    EXPECT_TRUE(r.GetTagValueText(text));
    EXPECT_EQ(text, "100");
    // Tag keywords are case-sensitive, unlike background names, so this is an ordinary tag with no
    // value text.
    r.SetTag("s:n");
    EXPECT_FALSE(r.GetTagValueText(text));
}

TEST(QuantRegionTexts, TypedLimitsGoThroughTheInverseOfTheTileMapping)
{
    // A rescaled axis: stored 0..10 shown as 100..300.
    CBlockTransform rescale;
    // Each stored unit spans 20 shown units, so 2 is shown as 100 + 2 * 20 = 140, and typing 140
    // must give 2 again.
    rescale.SetRescaleXAxis(1);
    rescale.SetRescaleIntervals(0.0, 10.0, 100.0, 300.0);
    CQuantRegion r(1);
    r.SetParameter(CQuantRegion::PARAM_START, 2.0);
    r.SetParameter(CQuantRegion::PARAM_END, 8.0);
    std::string text;
    r.GetFieldText(2, text, rescale);
    EXPECT_EQ(text, "140");
    ASSERT_TRUE(r.SetFieldText(2, text, rescale));
    EXPECT_NEAR(r.GetStart(), 2.0, 1e-12) << "what is shown types back to the same limit";
    // A reversed axis about 1486.6 is its own inverse.
    CBlockTransform reverse;
    // With rescaling off, the end of 8 is shown as 1486.6 - 8 = 1478.6, and the same subtraction
    // brings it back. The tolerance covers rounding in the text and the arithmetic.
    reverse.SetRescaleXAxis(0);
    reverse.SetReverseOffset(1486.6);
    r.GetFieldText(3, text, reverse);
    ASSERT_TRUE(r.SetFieldText(3, text, reverse));
    EXPECT_NEAR(r.GetEnd(), 8.0, 1e-9);
}
