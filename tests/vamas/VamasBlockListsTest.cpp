/*
 * Pins down how a block keeps its lists: history lines, annotations, experimental variables,
 * additional parameters, regions and stored peak models. Most tests build a fresh block, change it
 * through its methods and read the result back, with attention to indices at and beyond the ends,
 * where inserting, reading and removing follow different rules. Image colour bands and zones are
 * stored as text lines in the history, and the image_lines functions parse them from there. Some
 * results also depend on settings, which these tests replace for a scope, and on an exponent
 * default shared between blocks.
 */
#include "annotations/Annotate.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockRegionOrder.h"
#include "settings/Settings.h"
#include "vamas/ImageLines.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> History(const CVamasBlock& b)
{
    return b.m_history;
}

TEST(VamasBlockLists, HistoryInsertionAndRemoval)
{
    CVamasBlock b;
    // Index -1 appends, also to an empty list. Other negative indices are refused, as the -2 below
    // shows.
    EXPECT_EQ(b.InsertHistoryEntry(-1, "A"), 1);
    EXPECT_EQ(History(b), (std::vector<std::string>{"A"}));
    b.InsertHistoryEntry(-1, "B");
    EXPECT_EQ(b.InsertHistoryEntry(0, "N"), 1);
    EXPECT_EQ(History(b), (std::vector<std::string>{"N", "A", "B"}));
    // With three entries, index 3 is the last one accepted and appends. Index 4 would leave a gap
    // and returns 0, with the list unchanged.
    EXPECT_EQ(b.InsertHistoryEntry(4, "X"), 0);
    EXPECT_EQ(b.InsertHistoryEntry(-2, "X"), 0);
    EXPECT_EQ(b.InsertHistoryEntry(3, "E"), 1);
    // Removal is more lenient than insertion: an index past the end is taken as the last entry.
    // Reading and setting past the end fail instead.
    EXPECT_EQ(b.RemoveHistoryEntry(10), 1) << "beyond the end removes the last";
    EXPECT_EQ(History(b), (std::vector<std::string>{"N", "A", "B"}));
    EXPECT_EQ(b.RemoveHistoryEntry(-1), 0);
    std::string text;
    EXPECT_EQ(b.GetHistoryEntry(1, text), 1);
    EXPECT_EQ(text, "A");
    EXPECT_EQ(b.GetHistoryEntry(3, text), 0);
    EXPECT_EQ(b.SetHistoryEntry(2, "C"), 1);
    EXPECT_EQ(b.SetHistoryEntry(3, "C"), 0);
    b.ClearProcessingHistory();
    // Taking a large index as the last entry needs an entry to remove, so an empty list gives 0.
    EXPECT_EQ(b.RemoveHistoryEntry(0), 0);
}

TEST(VamasBlockLists, AnnotationsAndTitle)
{
    CVamasBlock b;
    EXPECT_EQ(b.RemoveAnnotation(0), 0);
    b.InsertAnnotation(-1, "annot text Display 0.1 0.1", "one");
    b.InsertAnnotation(-1, "annot text Display 0.2 0.2", "two");
    b.InsertAnnotation(-1, "annot text Display 0.3 0.3", "three");
    // Index 10 removes "three", the last of the three annotations, by the same rule as for the
    // history.
    EXPECT_EQ(b.RemoveAnnotation(10), 1);
    EXPECT_EQ(b.GetNumberOfAnnotations(), 2);
    std::string command, text;
    EXPECT_EQ(b.GetAnnotationText(1, command, text), 1);
    EXPECT_EQ(text, "two");
    EXPECT_EQ(b.GetAnnotationText(2, command, text), 0);
    EXPECT_EQ(b.HasQuantAnnotation(), 0);
    EXPECT_EQ(b.GetTitleAnnotation(text), 0);
    // The text is written even though the call returns 0, so a caller must test the result to tell
    // this placeholder from a real title.
    EXPECT_EQ(text, "Title Not Set");
    b.SetTitleAnnotation("Survey");
    EXPECT_EQ(b.GetNumberOfAnnotations(), 3);
    EXPECT_EQ(b.GetAnnotation(2)->GetCommand(), "annot title");
    // A second title replaces the text of the existing title annotation, so the count stays at 3.
    b.SetTitleAnnotation("Survey 2");
    EXPECT_EQ(b.GetNumberOfAnnotations(), 3);
    EXPECT_EQ(b.GetTitleAnnotation(text), 1);
    EXPECT_EQ(text, "Survey 2");
    b.InsertAnnotation(0, "annot profile all Display 0 0", "");
    EXPECT_EQ(b.HasQuantAnnotation(), 1);
}

TEST(VamasBlockLists, ExperimentalVariableValues)
{
    CVamasBlock b;
    const CVamasExp header;
    // The odd start value shows whether a call writes its output. The first look-up replaces it
    // with 0.0, while the failing one further down leaves 42.0 in place.
    double v = 42.0;
    EXPECT_EQ(b.GetExperimentalVariableValue(header, 5, v), 1);
    EXPECT_EQ(v, 0.0);
    b.SetExperimentalVariableValue(1.5);
    b.SetNumberOfExperimentalVariables(2);
    EXPECT_EQ(b.SetExperimentalVariableValueAt(1, 2.0), 1);
    EXPECT_EQ(b.SetExperimentalVariableValueAt(2, 2.0), 0);
    // A negative count is refused and the two values are kept, as the formatted text below
    // confirms.
    EXPECT_EQ(b.SetNumberOfExperimentalVariables(-1), 0);
    v = 42.0;
    EXPECT_EQ(b.GetExperimentalVariableValue(header, 5, v), 0);
    EXPECT_EQ(v, 42.0);
    // Reading by index has no failure result: an index beyond the values gives 0.0, which looks
    // the same as a stored zero.
    EXPECT_EQ(b.GetExperimentalVariableValueAt(9), 0.0);
    std::string text;
    b.FormatExperimentalVariableValues(text);
    EXPECT_EQ(text, "[1.5][2]");
    CScopedSettings settings;
    settings.SetExpVarDecimalPlaces(2);
    b.FormatExperimentalVariableValues(text);
    EXPECT_EQ(text, "[1.50][2.00]");
    // Both 9 and the -1 below fall outside the accepted number of decimals, and the text returns
    // to the short form without trailing zeros.
    settings.SetExpVarDecimalPlaces(9);
    b.FormatExperimentalVariableValues(text);
    EXPECT_EQ(text, "[1.5][2]");
    settings.SetExpVarDecimalPlaces(-1);
    b.FormatExperimentalVariableValues(text);
    EXPECT_EQ(text, "[1.5][2]");
}

TEST(VamasBlockLists, ExperimentalVariableFromEnergyComment)
{
    CVamasBlock b;
    b.SetSourceEnergy(1486.6);
    // Carries the energy label but no number. It must not keep the next comment from supplying the
    // value.
    b.AddCommentLine("Energy(eV): none");
    b.AddCommentLine("Kinetic Energy(eV):  1200.6 ");
    b.SetExperimentalVariableFromEnergyComment();
    // The kinetic energy is turned into a binding energy with the source energy: 1486.6 - 1200.6 =
    // 286.0. The spaces around the number do not matter.
    EXPECT_NEAR(b.GetExperimentalVariableValueAt(0), 286.0, 1e-9);
    b.SetTechnique(7);
    b.SetExperimentalVariableFromEnergyComment();
    // The same comments now give 0.0, so the earlier 286.0 is overwritten and not left standing.
    EXPECT_EQ(b.GetExperimentalVariableValueAt(0), 0.0);
}

TEST(VamasBlockLists, AdditionalParametersMatchByContainedLabel)
{
    CVamasBlock b;
    b.SetAdditionalParameter("MFP Exponent", kUnitsDimensionless, 0.7);
    // "Exponent" is contained in the stored label "MFP Exponent", so this updates that parameter
    // instead of adding one. The value becomes 0.9, while the label and the units stay as first
    // set.
    b.SetAdditionalParameter("Exponent", kUnitsEV, 0.9);
    EXPECT_EQ(b.GetNumberOfAdditionalParameters(), 1);
    e_units units = kUnitsEV;
    double value = 0.0;
    EXPECT_EQ(b.GetAdditionalParameter("MFP", units, value), 1);
    EXPECT_EQ(value, 0.9);
    EXPECT_EQ(units, kUnitsDimensionless);
    b.SetAdditionalParameter("Lens Mode", kUnitsDimensionless, 3.0);
    EXPECT_EQ(b.GetAdditionalParameter("", units, value), 1);
    EXPECT_EQ(value, 0.9) << "the empty text finds the first parameter";
    EXPECT_EQ(b.GetAdditionalParameter("mfp", units, value), 0) << "case-sensitive";
    b.ClearAdditionalParameters();
    EXPECT_EQ(b.GetNumberOfAdditionalParameters(), 0);
}

TEST(VamasBlockLists, MfpExponentSurvivesUnrelatedLookUps)
{
    // The default exponent is shared by all blocks, so it is read from a temporary one here and
    // put back below. Otherwise 0.75 would carry over into later tests.
    const double saved_default = CVamasBlock().GetMfpExponent();
    CVamasBlock b;
    // With 1 as second argument the exponent is stored as a parameter of this block and the shared
    // default stays as it was. With 0, as used on `other` below, the default changes.
    b.SetMfpExponent(0.6, 1);
    EXPECT_EQ(b.GetNumberOfAdditionalParameters(), 1);
    EXPECT_EQ(b.GetMfpExponent(), 0.6);
    EXPECT_EQ(CVamasBlock().GetMfpExponent(), saved_default);
    // Mended: looking up or adding another parameter forgets the position,
    // but the block's own exponent still answers.
    e_units units;
    double value;
    b.GetAdditionalParameter("SWICTH_IMAGE_DIMENSIONS", units, value);
    b.SetAdditionalParameter("Lens Mode", kUnitsDimensionless, 2.0);
    EXPECT_EQ(b.GetMfpExponent(), 0.6);
    CVamasBlock other;
    other.SetMfpExponent(0.75, 0);
    CVamasBlock fresh;
    EXPECT_EQ(fresh.GetMfpExponent(), 0.75);
    EXPECT_EQ(b.GetMfpExponent(), 0.6);
    other.SetMfpExponent(saved_default, 0);

    CVamasBlock c;
    c.SetAdditionalParameter("Other", kUnitsDimensionless, 1.0);
    c.SetAdditionalParameter("MFP Exponent (KE)", kUnitsDimensionless, -0.5);
    EXPECT_EQ(c.GetMfpExponent(), -0.5);
    // The parameter is found by the "MFP Exponent" contained in its longer label and is updated at
    // its own position, index 1, so the count stays at 2.
    c.SetMfpExponent(-0.8, 1);
    EXPECT_EQ(c.GetNumberOfAdditionalParameters(), 2);
    EXPECT_EQ(c.m_additional_values[1], -0.8);
}

TEST(VamasBlockLists, EscapeDepthType)
{
    CVamasBlock b;
    std::string text;
    // Types outside the accepted range, both 7 and -1, become 1. Type 0 is valid and stands for no
    // correction.
    b.SetEscapeDepthType(7);
    EXPECT_EQ(b.GetEscapeDepthType(), 1);
    b.GetEscapeDepthText(text);
    EXPECT_EQ(text, "Escape D.C.:KE Exp.");
    b.SetEscapeDepthType(-1);
    EXPECT_EQ(b.GetEscapeDepthType(), 1);
    b.SetEscapeDepthType(0);
    b.GetEscapeDepthText(text);
    EXPECT_EQ(text, "Escape D.C.: None");
    EXPECT_EQ(b.GetNumberOfAdditionalParameters(), 1) << "appended once, then updated";
    // The type itself is kept as the value of the additional parameter, so 0 is stored as 0.0.
    EXPECT_EQ(b.m_additional_values[0], 0.0);
    b.SetEscapeDepthType(5);
    b.GetEscapeDepthText(text);
    EXPECT_EQ(text, "Escape D.C.: TPP2M");
}

TEST(VamasBlockLists, ImageLutBands)
{
    CVamasBlock b;
    b.InsertHistoryEntry(-1, "Image LUT 0 , 10 RGB(300,2,3)");
    b.InsertHistoryEntry(-1, "Image ZONE ( 1 , 2 ) ( 3 , 4 )");
    // A line that starts like a band but cannot be parsed is left out, so the two valid lines
    // become bands 0 and 1.
    b.InsertHistoryEntry(-1, "Image LUT broken");
    b.InsertHistoryEntry(-1, "Image LUT 10 , 20 RGB(4,5,6)");
    const std::vector<image_lines::LutBand> bands = image_lines::LutBands(b);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0].lower, 0.0);
    EXPECT_EQ(bands[0].upper, 10.0);
    // A colour component above 255 is limited to 255 here. LutColours below reads the same line
    // but keeps the low eight bits, which turns 300 into 44.
    EXPECT_EQ(bands[0].colour, qx::RGB(255, 2, 3));
    EXPECT_EQ(bands[1].upper, 20.0);
    EXPECT_EQ(bands[1].colour, qx::RGB(4, 5, 6));

    qx::COLORREF colours[16] = {};
    EXPECT_EQ(image_lines::LutColours(b, colours, 16), 2);
    EXPECT_EQ(colours[0], qx::RGB(300 & 0xFF, 2, 3));
    // Two bands are found, and the rest of the array, here up to index 15, is filled with one
    // fixed colour.
    EXPECT_EQ(colours[2], qx::RGB(128, 5, 128));
    EXPECT_EQ(colours[15], qx::RGB(128, 5, 128));
    // The array size limits the result: with room for one colour, one is reported although there
    // are two bands.
    EXPECT_EQ(image_lines::LutColours(b, colours, 1), 1);
}

TEST(VamasBlockLists, ImageZonesOfEachKind)
{
    CVamasBlock b;
    b.InsertHistoryEntry(-1, "Image CZONE ( 5 , 6 ) ( 1 , 2 )");
    b.InsertHistoryEntry(-1, "Image ZONE ( 9 , 1 ) ( 3 , 4 )");
    b.InsertHistoryEntry(-1, "Image ZONE ( 9 , 1 )");
    const std::vector<image_lines::Zone> zones = image_lines::Zones(b, false);
    ASSERT_EQ(zones.size(), 2u);
    // The corners are sorted per coordinate: (9,1) and (3,4) give the smallest x and y, (3,1), and
    // the largest, (9,4).
    EXPECT_EQ(zones[0].first, qx::CPoint(3, 1));
    EXPECT_EQ(zones[0].second, qx::CPoint(9, 4));
    // An incomplete zone line still yields an entry, marked with -1 throughout. Zones therefore
    // keep their count, unlike broken colour bands, which are dropped.
    EXPECT_EQ(zones[1].first, qx::CPoint(-1, -1));
    EXPECT_EQ(zones[1].second, qx::CPoint(-1, -1));
    const std::vector<image_lines::Zone> circles = image_lines::Zones(b, true);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(circles[0].first, qx::CPoint(1, 2));
    EXPECT_EQ(circles[0].second, qx::CPoint(5, 6));
}

// Two blocks' image lines read in turn, as two tiles drawn one inside the
// other read them: each reading gives its own block's lines in full.
TEST(VamasBlockLists, ImageLinesOfTwoBlocksReadInTurn)
{
    CVamasBlock a, b;
    a.InsertHistoryEntry(-1, "Image LUT 0 , 10 RGB(1,2,3)");
    a.InsertHistoryEntry(-1, "Image ZONE ( 0 , 0 ) ( 2 , 2 )");
    a.InsertHistoryEntry(-1, "Image LUT 10 , 20 RGB(4,5,6)");
    a.InsertHistoryEntry(-1, "Image ZONE ( 3 , 3 ) ( 5 , 5 )");
    b.InsertHistoryEntry(-1, "Image ZONE ( 7 , 7 ) ( 8 , 8 )");
    b.InsertHistoryEntry(-1, "Image LUT 5 , 6 RGB(7,8,9)");

    std::vector<double> a_uppers, b_uppers;
    std::vector<int> a_zone_x, b_zone_x;
    // The loops are nested on purpose. A read position shared between calls would be moved by the
    // inner loops and cut the outer one short.
    for (const image_lines::LutBand& band : image_lines::LutBands(a)) {
        a_uppers.push_back(band.upper);
        for (const image_lines::LutBand& other : image_lines::LutBands(b))
            b_uppers.push_back(other.upper);
        for (const image_lines::Zone& zone : image_lines::Zones(a, false)) {
            a_zone_x.push_back(zone.first.x);
            for (const image_lines::Zone& other : image_lines::Zones(b, false))
                b_zone_x.push_back(other.first.x);
        }
    }
    EXPECT_EQ(a_uppers, (std::vector<double>{10.0, 20.0}));
    EXPECT_EQ(b_uppers, (std::vector<double>{6.0, 6.0}));
    // Block a has two bands and two zones, so its zones are read in full twice. The single zone of
    // b is read once for each of those four steps.
    EXPECT_EQ(a_zone_x, (std::vector<int>{0, 3, 0, 3}));
    EXPECT_EQ(b_zone_x, (std::vector<int>{7, 7, 7, 7}));
}

TEST(VamasBlockLists, RecolourImageLutsSortsByUpperBound)
{
    CScopedSettings settings;
    CVamasBlock b;
    b.InsertHistoryEntry(-1, "Image LUT 0 , 30 RGB(1,1,1)");
    b.InsertHistoryEntry(-1, "Smooth");
    b.InsertHistoryEntry(-1, "Image LUT 0 , 10 RGB(1,1,1)");
    b.InsertHistoryEntry(-1, "Image LUT 0 , 20 RGB(1,1,1)");
    image_lines::RecolourLuts(b);
    const qx::COLORREF c0 = settings.m_spectra_colours[0], c1 = settings.m_spectra_colours[1], c2 = settings.m_spectra_colours[2];
    // Builds an expected line. The bound is converted to int first, since std::to_string of a
    // double would add six decimals.
    auto line = [](double hi, qx::COLORREF c) {
        return "Image LUT 0 , " + std::to_string(static_cast<int>(hi)) + " RGB(" + std::to_string(qx::GetRValue(c)) + "," +
               std::to_string(qx::GetGValue(c)) + "," + std::to_string(qx::GetBValue(c)) + ")";
    };
    // The colour bands occupied indices 0, 2 and 3 with upper bounds 30, 10 and 20. They are
    // sorted within those places, so "Smooth" stays at index 1, and the colours are dealt out in
    // the new order.
    EXPECT_EQ(b.m_history, (std::vector<std::string>{line(10, c0), "Smooth", line(20, c1), line(30, c2)}));

    CVamasBlock one;
    one.InsertHistoryEntry(-1, "Image LUT 0 , 30 RGB(1,1,1)");
    image_lines::RecolourLuts(one);
    // With a single band neither the order nor the colour changes.
    EXPECT_EQ(one.m_history[0], "Image LUT 0 , 30 RGB(1,1,1)");
}

TEST(VamasBlockLists, RegionSlotsOrdersAndPeakModels)
{
    CVamasBlock b;
    EXPECT_EQ(b.InsertRegionSlot(-1), 0);
    const char* names[] = {"O 1s", "C 1s", "c1s"};
    const double positions[] = {531.0, 285.0, 284.0};
    for (int i = 0; i < 3; ++i) {
        CQuantRegion r(1);
        r.SetName(names[i]);
        r.m_position = positions[i];
        // Masses fall (10, 9, 8) while concentrations rise (0, 5, 10), so sorting by one puts the
        // regions in the opposite order to sorting by the other.
        r.m_mass = 10.0 - i;
        r.m_percent_concentration = 5.0 * i;
        b.AddRegion(r);
    }
    EXPECT_EQ(b.GetRegionIndex(b.GetRegion(2)), 2);
    CQuantRegion stranger;
    EXPECT_EQ(b.GetRegionIndex(&stranger), -1);

    std::vector<int> order;
    b.GetRegionOrder(order);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    {
        CScopedSettings settings;
        settings.m_order_by_position = true;
        b.GetRegionOrder(order);
        // GetRegionOrder returns indices sorted by rising position, 284, 285, 531, and leaves the
        // regions where they are. The OrderRegions functions below move the regions themselves.
        EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
    }
    OrderRegionsByName(b);
    EXPECT_EQ(b.GetRegion(0)->GetName(), "C 1s");
    // Upper and lower case count as equal here. In plain character order "c1s" would come after "O
    // 1s".
    EXPECT_EQ(b.GetRegion(1)->GetName(), "c1s");
    EXPECT_EQ(b.GetRegion(2)->GetName(), "O 1s");
    OrderRegionsByMass(b);
    EXPECT_EQ(b.GetRegion(0)->GetName(), "c1s");
    OrderRegionsByPosition(b);
    EXPECT_EQ(b.GetRegion(2)->GetName(), "O 1s");
    OrderRegionsByConcentration(b);
    EXPECT_EQ(b.GetRegion(0)->GetName(), "O 1s");

    EXPECT_EQ(b.InsertRegionSlot(1), 1);
    EXPECT_EQ(b.GetNumberOfRegions(), 4);
    // A slot opened inside the list starts as a copy of its neighbour. One requested past the end
    // is appended as a default region, "No Name".
    EXPECT_EQ(b.GetRegion(1)->GetName(), b.GetRegion(2)->GetName());
    EXPECT_EQ(b.InsertRegionSlot(10), 1);
    EXPECT_EQ(b.GetRegion(4)->GetName(), "No Name");
    EXPECT_EQ(b.RemoveRegion(99), 1);
    EXPECT_EQ(b.GetNumberOfRegions(), 4);

    // Peak models: three recalls after storing two step back and wrap.
    CVamasBlock m;
    m.StorePeakModel();
    EXPECT_EQ(m.GetNumberOfStoredPeakModels(), 0) << "no region, nothing stored";
    CQuantRegion r1(1);
    r1.SetName("first");
    m.AddRegion(r1);
    m.StorePeakModel();
    // Changes the live region after the first model was stored. The later recall of "first" shows
    // that the stored model holds its own copy.
    m.GetRegion(0)->SetName("second");
    m.SetNumberOfComponents(1);
    m.StorePeakModel();
    m.RecallPeakModel();
    EXPECT_EQ(m.GetRegion(0)->GetName(), "second");
    EXPECT_EQ(m.GetNumberOfComponents(), 1);
    m.RecallPeakModel();
    EXPECT_EQ(m.GetRegion(0)->GetName(), "first");
    EXPECT_EQ(m.GetNumberOfComponents(), 0);
    m.RecallPeakModel();
    EXPECT_EQ(m.GetRegion(0)->GetName(), "second");
    m.ResetPeakModelList();
    // Resetting does not empty the list: one model remains and the position returns to 0.
    EXPECT_EQ(m.GetNumberOfStoredPeakModels(), 1);
    EXPECT_EQ(m.GetPeakModelPosition(), 0);
}

}  // namespace
