// The background-type table against what the region line, the typed text,
// the region's parameters and the regions page rely on, type by type.
#include "quant/BackgroundTypes.h"

#include "RegionTestSupport.h"
#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Expands inclusive ranges into single codes, so {23, 29} gives seven codes and {55, 55} just one.
std::set<int> Codes(std::initializer_list<std::pair<int, int>> ranges)
{
    std::set<int> codes;
    for (const auto& [low, high] : ranges) {
        for (int code = low; code <= high; ++code)
            codes.insert(code);
    }
    return codes;
}

}  // namespace

TEST(BackgroundTypes, EveryTypeReadsBackFromTheRegionLineAndFromItsTexts)
{
    const auto table = BackgroundTypeTable();
    ASSERT_EQ(static_cast<int>(table.size()), kNumberOfBackgroundTypes);
    // The codes just outside both ends of the table give null, so a caller has to test the result
    // before using it.
    EXPECT_EQ(FindBackgroundTypeInfo(-1), nullptr);
    EXPECT_EQ(FindBackgroundTypeInfo(kNumberOfBackgroundTypes), nullptr);
    // The matcher takes the first row in code order: a text shared by two
    // rows would silently choose one of them.
    std::map<std::string, int> texts;
    for (int code = 0; code < kNumberOfBackgroundTypes; ++code) {
        const BackgroundTypeInfo& type = table[static_cast<std::size_t>(code)];
        EXPECT_EQ(type.code, code);
        // Compares addresses: the lookup must return the table's own row, not an equal copy.
        EXPECT_EQ(FindBackgroundTypeInfo(code), &type);
        EXPECT_STREQ(BackgroundTypeNames[static_cast<std::size_t>(code)], type.name);
        std::vector<std::string> accepted = {type.name, type.short_form};
        // The alias is optional, and a std::string must not be built from a null pointer.
        if (type.alias != nullptr)
            accepted.emplace_back(type.alias);
        for (const std::string& text : accepted) {
            // The keys are in lower case, so texts differing only in case collide. A row's own
            // texts go into the same map, so its name, short form and alias must differ from each
            // other too. On a collision emplace keeps the first entry, and the message names both
            // codes.
            const auto [at, fresh] = texts.emplace(qx::ToLower(text), code);
            EXPECT_TRUE(fresh) << '"' << text << "\" names " << at->second << " and " << code;
            EXPECT_EQ(CQuantRegion::ParseBackgroundType(text), code) << text;
        }

        // The region line stores the type by name.
        CQuantRegion region(code);
        region.SetName("x");
        std::string line;
        ASSERT_EQ(WriteRegionComment(region, line), 1);
        // The delimiters are part of the search, so a name that is merely the beginning of a
        // longer one does not match.
        EXPECT_NE(line.find(std::string("(*") + type.name + "*)"), std::string::npos) << line;
        // Starts from a type other than the one written, 1 for code 0 and 0 for the rest, so a
        // reader that leaves the type untouched fails.
        CQuantRegion back(code == 0 ? 1 : 0);
        ASSERT_EQ(ReadRegionComment(back, line), 1) << line;
        EXPECT_EQ(back.GetBackgroundType(), code) << line;
    }
}

// What the region does by type, for every code, against the lists of types
// the parameters, the shift, the default cross section and the steps name.
TEST(BackgroundTypes, ParametersShiftsCrossSectionsAndStepsFollowTheType)
{
    // These lists are written out independently of the table's flags, so a changed flag has to be
    // matched here. They overlap: 36 takes parameters, moves its centre, rises and is a fitted
    // step, while 43 is a fitted step whose centre stays.
    const std::set<int> takes_parameters =
        Codes({{23, 29}, {36, 37}, {39, 43}, {55, 55}, {57, 57}, {61, 61}, {64, 64}, {68, 69}, {72, 73}, {77, 80},
               {82, 82}, {84, 84}});
    const std::set<int> centre_moves = {36, 37, 41, 42, 61, 72, 73};
    const std::set<int> unit_cross_section = {57, 68, 69, 77};
    const std::set<int> rising = {36, 73};
    const std::set<int> falling = {37, 72};
    const std::set<int> fitted_steps = {36, 37, 43, 61, 72, 73};
    // The default cross section and default type are static and outlive this test, so both are
    // saved here and put back after the loop.
    const std::string saved_text = CQuantRegion::GetDefaultCrossSectionText();
    const int saved_type = region_test::DefaultBackgroundType();
    CQuantRegion::SetDefaultCrossSectionText("7, 8, 9, 10");
    for (int code = 0; code < kNumberOfBackgroundTypes; ++code) {
        const BackgroundTypeInfo& type = *FindBackgroundTypeInfo(code);
        EXPECT_EQ(type.Has(BackgroundTypeInfo::kTakesParameters), takes_parameters.count(code) == 1) << code;
        EXPECT_EQ(type.Has(BackgroundTypeInfo::kCentreMoves), centre_moves.count(code) == 1) << code;
        EXPECT_EQ(type.Has(BackgroundTypeInfo::kUnitCrossSection), unit_cross_section.count(code) == 1) << code;
        EXPECT_EQ(type.Has(BackgroundTypeInfo::kRisingStep), rising.count(code) == 1) << code;
        EXPECT_EQ(type.Has(BackgroundTypeInfo::kFallingStep), falling.count(code) == 1) << code;
        // The sum is formed before the comparison, so the right side holds for a code in exactly
        // one of the two lists: true for 36 and 72, false for 43 and 61, which are fitted steps
        // but neither rise nor fall.
        EXPECT_EQ(type.Has(BackgroundTypeInfo::kStepOrEdge), rising.count(code) + falling.count(code) == 1) << code;
        EXPECT_EQ(type.Has(BackgroundTypeInfo::kFittedStep), fitted_steps.count(code) == 1) << code;

        CQuantRegion region(code);
        region.SetCrossSection(1, 2, 3, 4);
        // The call succeeds for every type, but only those that take parameters store the values:
        // B becomes 11 and T0 becomes 14, while the others keep the 1 and 4 set just before.
        ASSERT_TRUE(region.SetBackgroundParameters({0, 11, 12, 13, 14, 0}));
        double b = 0, c = 0, d = 0, t0 = 0;
        region.GetCrossSection(b, c, d, t0);
        EXPECT_EQ(b, takes_parameters.count(code) ? 11.0 : 1.0) << code;
        EXPECT_EQ(t0, takes_parameters.count(code) ? 14.0 : 4.0) << code;
        std::vector<double> read(6);
        ASSERT_TRUE(region.GetBackgroundParameters(read));
        // A type without parameters reports 0 here, although the region still holds its C of 2.
        EXPECT_EQ(read[2], takes_parameters.count(code) ? 12.0 : 0.0) << code;

        // A rising step meets its base line below its centre.
        EXPECT_EQ(region.GetIntersectionPosition(), rising.count(code) ? c - d : c + d) << code;
        // The shift comes after the intersection check, which needs the unshifted centre; c still
        // holds that centre for the comparison. Code 36 goes from 12 to 12.5, code 43 stays at 12.
        region.ApplyShift(0.5);
        EXPECT_EQ(region.GetC(), c + (centre_moves.count(code) ? 0.5 : 0.0)) << code;

        CQuantRegion::SetDefaultBackgroundType(code);
        CQuantRegion fresh(0);
        fresh.SetCrossSection(1, 2, 3, 4);
        // Applying the default changes the type for every code, but the default cross section 7,
        // 8, 9, 10 replaces 1, 2, 3, 4 only for the types in unit_cross_section.
        fresh.ApplyDefaultBackgroundType();
        fresh.GetCrossSection(b, c, d, t0);
        EXPECT_EQ(fresh.GetBackgroundType(), code);
        EXPECT_EQ(b, unit_cross_section.count(code) ? 7.0 : 1.0) << code;
        EXPECT_EQ(t0, unit_cross_section.count(code) ? 10.0 : 4.0) << code;
    }
    CQuantRegion::SetDefaultCrossSectionText(saved_text);
    CQuantRegion::SetDefaultBackgroundType(saved_type);
}

// The coefficients the regions page offers for a newly chosen type: on a
// region over 10..40 (middle 25, width / 15 = 2) whose data run from 5 to
// 105, with B, C, D, T0 = 7, 8, 9, 6 and offsets 3 and 4 before.
TEST(BackgroundTypes, InitialCoefficientsOfANewlyChosenType)
{
    // One expected outcome per type: the four coefficients, the value both offsets take, and
    // whether the background spline is fitted again to the new coefficients.
    struct Case {
        int code;
        double b, c, d, t0;
        double offsets;  // negative: unchanged
        bool refits_spline;
    };
    constexpr double kSame = -1.0;
    // Several values follow from the prepared region: for 78, C is the middle 25 and D is 30 / 15
    // = 2. Type 38 keeps the earlier B and C, 7 and 8, and replaces only D and T0.
    std::vector<Case> cases = {
        {14, 1, 1, 0, 0, kSame, false},     {29, 1, 0, 0, 0, kSame, true},
        {38, 7, 8, -10, 0, kSame, false},   {39, 0, 0, 0.1, 0, kSame, true},
        {40, 0, 0, 0.1, 0, kSame, true},    {43, 100, 25, 0.025, 0, kSame, true},
        {55, 20, 11, 10, 0, kSame, true},   {57, 0, -650, 0, 0, kSame, true},
        {59, 1, 1, 1, 3, kSame, false},     {60, 1, 1, 0, 0, kSame, false},
        {61, 0, 25, 0.3, 0.44, kSame, true}, {64, 14, 0, 0, 0, 0.0, true},
        {78, 1, 25, 2, 0, 10.0, true},      {79, 0, 0, 0, 0, kSame, true},
        {80, 0.88, 0, 0, 0, kSame, true},   {82, 2, 25, 0, 0, kSame, true},
        {84, 0, 5, 0, 0, 0.0, true},
    };
    for (int code : {23, 24, 25, 26, 28})
        cases.push_back({code, 0, 0, 0, 0, 0.0, true});
    cases.push_back({27, 0, 0, 0, 0, 33.3, true});
    // For these steps B matches the span of the data, 105 - 5 = 100, C the middle of the region,
    // (10 + 40) / 2 = 25, and T0 the lowest data value, 5.
    for (int code : {36, 37, 41, 42, 72, 73})
        cases.push_back({code, 100, 25, 0.5, 5, kSame, true});
    for (int code : {68, 69, 77})
        cases.push_back({code, 0, 551, 436, 3, kSame, true});

    // Builds the same starting region for any code. The order matters: the six ones are set while
    // the type is still Linear, which leaves a spline of value 1 without touching the
    // coefficients. The type and the marker values 7, 8, 9, 6 follow, and setting those does not
    // refit the spline, so a later value of 1 at knot 2 shows that no refit took place.
    const auto prepared = [](int code) {
        CQuantRegion region = region_test::MakeRegion(CQuantRegion::BG_LINEAR, 10.0, 40.0);
        region.m_spline_range = {0.0, 5.0};
        region.SetBackgroundParameters({1, 1, 1, 1, 1, 1});  // a Linear region keeps its coefficients
        region.SetBackgroundType(code);
        region.SetCrossSection(7, 8, 9, 6);
        region.SetParameter(CQuantRegion::PARAM_START_OFFSET, 3.0);
        region.SetParameter(CQuantRegion::PARAM_END_OFFSET, 4.0);
        region.SetDataRange(5.0, 105.0);
        return region;
    };
    std::set<int> offered;
    for (const Case& c : cases) {
        // Remembers the codes covered here; the loop at the end takes the remaining ones as types
        // that offer nothing.
        offered.insert(c.code);
        const BackgroundTypeInfo& type = *FindBackgroundTypeInfo(c.code);
        // One type asks a question of its own that names the percentage; the other types listed
        // share the general wording.
        const bool percentage = c.code == CQuantRegion::BG_D_PARAMETER;
        EXPECT_STREQ(type.initial.question, percentage ? "Initialise Percentage to 88%?" : "Initialise Coefficients?");
        CQuantRegion region = prepared(c.code);
        ApplyInitialCoefficients(region);
        double b = 0, cc = 0, d = 0, t0 = 0;
        region.GetCrossSection(b, cc, d, t0);
        EXPECT_DOUBLE_EQ(b, c.b) << c.code;
        EXPECT_DOUBLE_EQ(cc, c.c) << c.code;
        EXPECT_DOUBLE_EQ(d, c.d) << c.code;
        EXPECT_DOUBLE_EQ(t0, c.t0) << c.code;
        // A negative entry stands for the prepared offsets 3 and 4. Otherwise both ends take the
        // same value, such as 33.3 for type 27.
        EXPECT_EQ(region.GetStartOffset(), c.offsets < 0 ? 3.0 : c.offsets) << c.code;
        EXPECT_EQ(region.GetEndOffset(), c.offsets < 0 ? 4.0 : c.offsets) << c.code;
        // Knot 2 of the background spline is C when the coefficients were set.
        EXPECT_NEAR(region.EvaluateSpline(2.0), c.refits_spline ? c.c : 1.0, 1e-9) << c.code;
    }
    for (int code = 0; code < kNumberOfBackgroundTypes; ++code) {
        if (offered.count(code))
            continue;
        // A type that gains initial coefficients without a row in cases fails here. The call below
        // must also leave the prepared values 7, 8, 9, 6 and the start offset 3 as they were, so
        // applying is harmless for a type that offers nothing.
        EXPECT_EQ(FindBackgroundTypeInfo(code)->initial.mode, InitialCoefficients::kNone) << code;
        CQuantRegion region = prepared(code);
        ApplyInitialCoefficients(region);
        double b = 0, c = 0, d = 0, t0 = 0;
        region.GetCrossSection(b, c, d, t0);
        EXPECT_EQ(std::vector<double>({b, c, d, t0, region.GetStartOffset()}), std::vector<double>({7, 8, 9, 6, 3}))
            << code;
    }
}
