/*
 * Checks the row that holds the results of one region or component and turns them into report
 * column texts. A row is filled from a region or component, then given totals through setters such
 * as SetConcentration, and finally read back through Column. The tests fix the default texts, the
 * rounding, the guards against zero divisors and the influence of the settings, which is why most
 * of them create a CScopedSettings before filling a row.
 */
#include "quant_report/QuantReportFixture.h"

#include "geometry/BlockTransform.h"
#include "quant_report/BrowserQuantInfo.h"
#include "quant_report/StandardReportColumns.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

using namespace quant_report_test;

namespace {

// The row of a region with these numbers (transmission and escape depth 1).
CBrowserQuantInfo Row(double area, double rsf, double mass = 0.0, double position = 0.0)
{
    const CQuantRegion region = MakeRegion({"", area, rsf, position, mass});
    CBrowserQuantInfo row;
    row.FillFromRegion(&region, CBlockTransform(), nullptr);
    return row;
}

}  // namespace

TEST(BrowserQuantInfo, DefaultTexts)
{
    // Unset columns come in two forms, an empty string and a single blank, and code that tests for
    // a missing value has to allow for both.
    const CBrowserQuantInfo row;
    EXPECT_EQ(Column(row, CONCENTRATION), "Unknown");
    EXPECT_EQ(Column(row, TRANSITION_TAG), "NoTag");
    for (int empty : {VARIABLE, NAME, RSF, POSITION, AREA, FWHM, BLOCK_ACQUISITION_TIME})
        EXPECT_EQ(Column(row, empty), "") << empty;
    for (int blank : {ERROR_BAR, START, MASS_CONC, COLUMN_LABEL, SIGNAL_TO_NOISE, FILM_THICKNESS_METRIC})
        EXPECT_EQ(Column(row, blank), " ") << blank;
    // Kind 0 marks a row not yet filled; a region makes it 1 and a component 2.
    EXPECT_EQ(row.GetKind(), 0);
    EXPECT_EQ(row.GetColourIndex(), -1);
}

TEST(BrowserQuantInfo, ConcentrationDecimalPlaces)
{
    CScopedSettings settings;
    struct Case {
        int places;
        const char* text;
    };
    // Intensity 1 of a total of 3 is 33.33 %. Both -1 and 9 give two decimals, while 0, 1 and 3
    // are taken as they are.
    for (const Case& c : {Case{-1, "33.33"}, Case{9, "33.33"}, Case{1, "33.3"}, Case{0, "33"}, Case{3, "33.333"}}) {
        settings.SetConcentrationDecimalPlaces(c.places);
        CBrowserQuantInfo row = Row(1.0, 1.0);
        row.SetConcentration(3.0, 1.0);
        EXPECT_EQ(Column(row, CONCENTRATION), c.text) << c.places;
    }
}

TEST(BrowserQuantInfo, ZeroRsfIsUnknownAndGuarded)
{
    CScopedSettings settings;
    // A sensitivity factor of zero would be a divisor, so the row reports zero intensity, and even
    // the raw area reads 0 despite the area of 1000.
    CBrowserQuantInfo row = Row(1000.0, 0.0);
    row.SetAreaStdDev(12.5);
    row.SetConcentration(10.0, 1.0);
    row.SetMassConcentration(10.0, 1.0);
    row.SetPeakToPeakConcentration(10.0);
    EXPECT_EQ(Column(row, CONCENTRATION), "Unknown");
    EXPECT_EQ(Column(row, MASS_CONC), "Unknown");
    EXPECT_EQ(Column(row, PEAK_TO_PEAK_CONC), "Unknown");
    EXPECT_EQ(row.GetIntensity(), 0.0);
    EXPECT_EQ(row.GetRawArea(), 0.0);
    EXPECT_EQ(row.GetCorrectedAreaVariance(), 0.0);
    for (int column : {CORRECTED_AREA, TOTAL_SENSITIVITY_FACTOR, TRANSMISSION, MEAN_FREE_PATH})
        EXPECT_EQ(Column(row, column), "0.0") << column;
    // The deviation was set directly and is not divided by the factor, so it survives.
    EXPECT_EQ(Column(row, AREA_ERROR_BAR), "12.5");
    // A total of zero gives no percentage either.
    row.SetConcentration(0.0, 1.0);
    EXPECT_EQ(Column(row, CONCENTRATION), "Unknown");
}

TEST(BrowserQuantInfo, ClipConcentration)
{
    CScopedSettings settings;
    // The negative area gives -1 / 3, or -33.33 %, which clipping turns into 0.
    CBrowserQuantInfo row = Row(-1.0, 1.0);
    settings.m_clip_concentration = true;
    row.SetConcentration(3.0, 1.0);
    EXPECT_EQ(Column(row, CONCENTRATION), "0");
    settings.m_clip_concentration = false;
    row.SetConcentration(3.0, 1.0);
    EXPECT_EQ(Column(row, CONCENTRATION), "-33.33");
    row.ScaleConcentration(0.5);
    EXPECT_EQ(Column(row, CONCENTRATION), "-16.66");  // the text -33.33, halved
    // Scaling works on the stored text, so a text that is not a number ends as Unknown.
    row.SetText(CBrowserQuantInfo::T_CONCENTRATION, "No number");
    row.ScaleConcentration(0.5);
    EXPECT_EQ(Column(row, CONCENTRATION), "Unknown");
}

TEST(BrowserQuantInfo, ErrorBars)
{
    CScopedSettings settings;
    CBrowserQuantInfo row = Row(1.0, 1.0);
    // A deviation of zero shows as a blank, not as 0.
    row.SetErrorBar(0.0);
    EXPECT_EQ(Column(row, ERROR_BAR), " ");
    row.SetErrorBar(0.0412);
    EXPECT_EQ(Column(row, ERROR_BAR), "0.0412");
    settings.m_decimals_stdev = 2;
    row.SetErrorBar(0.0412);
    EXPECT_EQ(Column(row, ERROR_BAR), "0.05");  // rounded up, never down
    // A value that already has two decimals keeps them: 0.07, 0.29 and 1.1
    // are held a little above themselves in binary.
    for (const auto& [value, text] : {std::pair{0.07, "0.07"}, std::pair{0.29, "0.29"}, std::pair{1.1, "1.10"},
                                      std::pair{0.0700001, "0.08"}}) {
        row.SetErrorBar(value);
        EXPECT_EQ(Column(row, ERROR_BAR), text) << value;
    }
    // Back to the setting without fixed decimals, so that the next value shows four significant
    // digits.
    settings.m_decimals_stdev = -1;

    // Two rows of intensities 1 and 3, deviations 0.1 and 0.2: the deviation
    // of 1/4 is sqrt(1 (0.04) + 9 (0.01)) / 16 = 0.0225347...
    CBrowserQuantInfo first = Row(1.0, 1.0);
    // The second argument below is the sum of the variances, 0.01 + 0.04 = 0.05. The row takes its
    // own share off both totals, leaving 3 and 0.04 for the other row, and the result is in
    // percent: 2.253.
    first.SetAreaStdDev(0.1);
    first.SetConcentrationErrorBar(4.0, 0.05);
    EXPECT_EQ(Column(first, ERROR_BAR), "2.253");
    // A zero total would be a divisor, so the bar stays blank.
    first.SetConcentrationErrorBar(0.0, 0.05);
    EXPECT_EQ(Column(first, ERROR_BAR), " ");
}

TEST(BrowserQuantInfo, ColumnTable)
{
    // Columns run from 0 to 57. Index 58 still has a keyword, the end marker, but no title, and
    // anything beyond either end is Not Specified.
    EXPECT_EQ(StandardReportKeywords(0), "VARIABLE");
    EXPECT_EQ(StandardReportKeywords(57), "FWHM_ERROR_BAR");
    EXPECT_EQ(StandardReportKeywords(58), "NO_QUANT_ITEMS");
    EXPECT_EQ(StandardReportKeywords(59), "Not Specified");
    EXPECT_EQ(StandardReportKeywords(-1), "Not Specified");
    EXPECT_EQ(StandardReportTitles(0), "Variable");
    EXPECT_EQ(StandardReportTitles(52), "Variable");
    EXPECT_EQ(StandardReportTitles(42), "Not Specified");
    EXPECT_EQ(StandardReportTitles(58), "Not Specified");
    // Columns 42 to 44 have titles of their own for components; in the standard table 42 has none.
    EXPECT_EQ(ComponentReportTitles(42), "Goodness of Fit");
    EXPECT_EQ(ComponentReportTitles(43), "%Area");
    EXPECT_EQ(ComponentReportTitles(44), "%Area StDev");
    EXPECT_EQ(ComponentReportTitles(4), "Area / (T*MFP)");
    // The round trip also proves that no two columns share a keyword, since a duplicate would
    // return the index of only one of them.
    for (int i = 0; i < 58; ++i)
        EXPECT_EQ(StandardReportKeywordIndex(StandardReportKeywords(i)), i);
    // The lookup does not accept a lower-case name.
    EXPECT_EQ(StandardReportKeywordIndex("area"), -1);
}

TEST(BrowserQuantInfo, ComputedColumns)
{
    CBrowserQuantInfo row = Row(1000.0, 3.0);
    EXPECT_EQ(Column(row, CORRECTED_AREA), "0.0");  // no application object
    // Created only now, after the first read. The same row then gives 1000 / 3, so this column is
    // worked out when it is read and not when the row is filled.
    CScopedSettings settings;
    EXPECT_EQ(Column(row, CORRECTED_AREA), "333.333");
    settings.SetAreaDecimalPlaces(1);
    EXPECT_EQ(Column(row, CORRECTED_AREA), "333.3");
    EXPECT_EQ(Column(row, RAW_AREA), "1000.0");
    // Very small deviations are shown as 0: 5e-7 falls below the cut-off and 2e-6 lies above it.
    row.SetPercentArea(1.0, 5e-7);
    EXPECT_EQ(Column(row, PERCENT_AREA_STDEV), "0");
    row.SetPercentArea(1.0, 2e-6);
    EXPECT_EQ(Column(row, PERCENT_AREA_STDEV), "2e-06");
    EXPECT_EQ(Column(row, POSITION_ERROR_BAR), " ");
    // Indices outside the table write nothing, so the marker text comes back.
    EXPECT_EQ(Column(row, 58), "untouched");
    EXPECT_EQ(Column(row, -1), "untouched");
}

TEST(BrowserQuantInfo, FillFromRegionAndComponent)
{
    CScopedSettings settings;
    CVamasBlock block;
    // Area 250 and deviation 5 are both divided by the factor 2 during the fill, giving the
    // intensity 125 and the error bar 2.5 expected below.
    CQuantRegion region = MakeRegion({"S:N test", 250.0, 2.0, 100.0, 12.0, 5.0, "RMS"});
    CBrowserQuantInfo row;
    row.FillFromRegion(&region, CBlockTransform(), &block);
    EXPECT_EQ(row.GetKind(), 1);
    EXPECT_EQ(row.GetName(), "S:N test");
    EXPECT_EQ(Column(row, TRANSITION_TAG), "RMS");
    EXPECT_EQ(Column(row, RSF), "2.0");
    EXPECT_EQ(Column(row, AREA_ERROR_BAR), "2.5");
    EXPECT_EQ(row.GetIntensity(), 125.0);
    EXPECT_NE(Column(row, SIGNAL_TO_NOISE), " ");  // the region's own RMS statistic

    CBrowserQuantInfo none;
    // Null sources are accepted and leave the row unfilled, with kind 0.
    none.FillFromRegion(nullptr, CBlockTransform(), &block);
    none.FillFromComponent(nullptr, CBlockTransform(), &block, true);
    EXPECT_EQ(none.GetKind(), 0);

    // A component on an XPS block has no raw height; with the asymmetric
    // FWHM option the reported width widens.
    block.SetTechnique(12);
    CComponent component = MakeComponent({"C-C", 400.0, 1.0, 285.0, 12.0});
    // The component index becomes the colour index of the row, in place of the default -1.
    component.SetCompIndex(3);
    CBrowserQuantInfo crow;
    crow.FillFromComponent(&component, CBlockTransform(), &block, false);
    EXPECT_EQ(crow.GetKind(), 2);
    EXPECT_EQ(crow.GetColourIndex(), 3);
    EXPECT_EQ(Column(crow, PEAK_TO_PEAK), "N/A");
    // Setting a peak-to-peak concentration replaces N/A by 0, as there is no height to share out.
    crow.SetPeakToPeakConcentration(1.0);
    EXPECT_EQ(Column(crow, PEAK_TO_PEAK), "0");
    EXPECT_EQ(Column(crow, POSITION_ERROR_BAR), " ");
    EXPECT_EQ(Column(crow, AREA), "400.00");
    settings.SetFwhmOutputDecimalPlaces(2);
    // Filled again so that the two-decimal setting is in force during the fill.
    crow.FillFromComponent(&component, CBlockTransform(), &block, false);
    EXPECT_EQ(Column(crow, FWHM), "1.00");
}
