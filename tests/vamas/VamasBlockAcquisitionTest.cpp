// Acquisition texts of a block, and the source labels chosen by energy
// (line energies from tests/tools/source_lines_reference.py).
#include "vamas/AcquisitionTexts.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VamasTestSupport.h"

namespace {

// Builds a block whose ordinates are all 1.0, since these tests depend on the number of points and
// the step, not on the data.
CVamasBlock CountsBlock(int points, double step = 1.0)
{
    CVamasBlock b;
    vamas_test::FillBlock(b, std::vector<double>(static_cast<std::size_t>(points), 1.0), 100.0, step);
    return b;
}

}  // namespace

TEST(VamasBlockAcquisition, TotalAcquisitionTimeTexts)
{
    struct Case {
        double collection;
        int scans;
        int points;
        int mode;
        const char* text;
    };
    // A spectrum multiplies collection time, scans and points: 0.1 x 2 x 1001 = 200.2 s, printed
    // as 3 mins 20.200 s. In image mode the sides are printed but not multiplied in: 0.5 x 3 = 1.5
    // s for 4 x 4 pixels. Minutes appear only once there is a full one.
    const Case cases[] = {
        {0.1, 2, 1001, kModeNORM, "Total Acqu Time 3 mins 20.200 s (100.0 ms x 2 x 1001)"},
        {0.05, 1, 100, kModeNORM, "Total Acqu Time 5.000 s (50.0 ms x 1 x 100)"},
        {0.5, 3, 16, kModeMAPSV, "Total Acqu Time 1.500 s (500.0 ms x 3 x 4 x 4)"},
        {25.0, 4, 9, kModeMAPSV, "Total Acqu Time 1 mins 40.000 s (25000.0 ms x 4 x 3 x 3)"},
    };
    for (const Case& c : cases) {
        CVamasFile file;
        // The experiment mode belongs to the file, not to the block, which is why the text needs
        // both.
        file.GetExperiment().SetExperimentMode(c.mode);
        CVamasBlock b = CountsBlock(c.points);
        b.SetSignalCollectionTime(c.collection);
        b.SetNumberOfScans(c.scans);
        std::string text = "old";
        EXPECT_EQ(acquisition_texts::TotalAcquisitionTime(b, &file, text), 1);
        EXPECT_EQ(text, c.text);
    }
    CVamasFile file;
    // No collection time has been set here, so no text can be made and the caller's string must
    // survive.
    CVamasBlock unset = CountsBlock(10);
    std::string text = "kept";
    EXPECT_EQ(acquisition_texts::TotalAcquisitionTime(unset, &file, text), 0);
    // With the time now set, the first reason for refusal is gone and the null file is tested
    // instead.
    unset.SetSignalCollectionTime(1.0);
    EXPECT_EQ(acquisition_texts::TotalAcquisitionTime(unset, nullptr, text), 0);
    EXPECT_EQ(text, "kept");
}

TEST(VamasBlockAcquisition, AnalyserSettingsTexts)
{
    struct Case {
        int technique;
        int mode;
        double pass;
        double magnification;
        double work_function;
        double step;
        bool calibrated_tof;
        int result;
        const char* text;
    };
    // An unset magnification or work function is left out of the text instead of being printed as
    // a number.
    const double unset = CVamasBlock::kUnset;
    // For XPS, mode 0 prints a pass energy, mode 1 a retardation ratio, and mode 2 is refused. The
    // SIMS rows print only a step. The step loses its sign, and its decimals depend on size and
    // technique: 0.01 is 0.010 for XPS but 0.010000 for SIMS, where 0.02 is 0.020.
    const Case cases[] = {
        {kTechniqueXPS, 0, 20.0, unset, unset, 0.01, false, 1, "Pass Energy: 20 Energy Step 0.010 eV"},
        {kTechniqueXPS, 1, 4.0, 1.5, 4.25, -0.005, false, 1,
         "Retardation Ratio: 4   Magn.: 1.5   W.F.: 4.25 Energy Step 0.00500 eV"},
        {kTechniqueXPS, 2, 20.0, 1.5, unset, 0.1, false, 0, ""},
        {kTechniqueSIMS, 2, unset, unset, unset, 0.01, false, 1, " Mass Step 0.010000 amu"},
        {kTechniqueSIMS, 0, unset, unset, unset, 0.02, false, 1, " Mass Step 0.020 amu"},
        {kTechniqueSIMS, 0, unset, unset, unset, 1.0, true, 1, " Time Bin Step 1.000"},
    };
    for (const Case& c : cases) {
        CVamasFile file;
        CVamasBlock b = CountsBlock(10, c.step);
        b.SetTechnique(c.technique);
        b.SetAnalyserMode(c.mode);
        b.SetAnalyserPassEnergy(c.pass);
        b.SetMagnification(c.magnification);
        b.SetWorkFunction(c.work_function);
        // With a time-of-flight calibration the step is named after the abscissa label and carries
        // no unit. The three calibration values themselves do not appear in the text.
        if (c.calibrated_tof) {
            b.SetAbscissaLabel("Time Bin");
            b.SetToFMassCalibration(1e-6, -1e-3, 0.25);
        }
        // A refusal here empties the string, unlike TotalAcquisitionTime, which leaves it alone.
        std::string text = "old";
        EXPECT_EQ(acquisition_texts::AnalyserSettings(b, &file, text), c.result) << c.text;
        EXPECT_EQ(text, c.text);
    }
    // An image file prints no step.
    CVamasFile image;
    image.GetExperiment().SetExperimentMode(kModeMAPSV);
    // The block still has a step of 1.0, so its absence from the text comes from the file's image
    // mode.
    CVamasBlock b = CountsBlock(16);
    b.SetAnalyserPassEnergy(50.0);
    std::string text;
    EXPECT_EQ(acquisition_texts::AnalyserSettings(b, &image, text), 1);
    EXPECT_EQ(text, "Pass Energy: 50");
}

TEST(VamasBlockAcquisition, DatesAndMinutesSince1968)
{
    CVamasBlock b;
    std::string on = "kept", date = "kept";
    double minutes = -1.0;
    // Without a date the three calls fail and leave their outputs untouched.
    EXPECT_EQ(acquisition_texts::AcquiredOn(b, on), 0);
    EXPECT_EQ(acquisition_texts::AcquisitionDate(b, date), 0);
    EXPECT_EQ(acquisition_texts::AcquisitionTimeInMinutes(b, minutes), 0);
    EXPECT_EQ(on, "kept");
    EXPECT_EQ(minutes, -1.0);

    struct Case {
        int year, month, day, hours, mins, secs;
        double minutes;
        const char* on;
        const char* date;
    };
    // Minutes from tests/tools/acquisition_minutes_reference.py.
    const Case cases[] = {
        {1970, 3, 1, 0, 0, 0, 1139040.0, "Acquired On: 1970/ 3/ 1 0:0:0", " 1970  3  1 "},
        {1972, 2, 1, 12, 30, 30, 2150670.5, "Acquired On: 1972/ 2/ 1 12:30:30", " 1972  2  1 "},
        {2024, 3, 1, 8, 5, 0, 29542085.0, "Acquired On: 2024/ 3/ 1 8:5:0", " 2024  3  1 "},
        {1968, 1, 1, 0, 0, 0, 1440.0, "Acquired On: 1968/ 1/ 1 0:0:0", " 1968  1  1 "},
    };
    for (const Case& c : cases) {
        // The same block is reused; each call replaces the previous date completely.
        b.SetDateTime(c.year, c.month, c.day, c.hours, c.mins, c.secs);
        ASSERT_EQ(acquisition_texts::AcquisitionTimeInMinutes(b, minutes), 1);
        EXPECT_DOUBLE_EQ(minutes, c.minutes) << c.on;
        EXPECT_EQ(acquisition_texts::AcquiredOn(b, on), 1);
        EXPECT_EQ(on, c.on);
        EXPECT_EQ(acquisition_texts::AcquisitionDate(b, date), 1);
        EXPECT_EQ(date, c.date);
    }
}

TEST(VamasBlockAcquisition, SourceDescriptionAndInstrumentCommentLines)
{
    CVamasBlock xps;
    // This block keeps its default technique, for which the strength is given in watts. The beam
    // widths are added because both are set.
    xps.SetAnalysisSourceLabel("Al");
    xps.SetSourceStrength(15.0);
    xps.m_source_beam_width_x = 400.0;
    xps.m_source_beam_width_y = 400.0;
    std::string text;
    EXPECT_EQ(acquisition_texts::SourceDescription(xps, text), 1);
    EXPECT_EQ(text, "Source: Al (15 W) (Width (400 , 400) um)");

    CVamasBlock sims;
    // For SIMS the strength is a beam current in nA, and with no widths set that part is dropped.
    sims.SetTechnique(kTechniqueSIMS);
    sims.SetAnalysisSourceLabel("Ga");
    sims.SetSourceStrength(2.5);
    EXPECT_EQ(acquisition_texts::SourceDescription(sims, text), 1);
    EXPECT_EQ(text, "Source: Ga (2.5 nA)");

    CVamasBlock sync;
    // This label switches the text to the source energy in place of a strength.
    sync.SetAnalysisSourceLabel("Synchrotron");
    sync.SetSourceEnergy(650.0);
    EXPECT_EQ(acquisition_texts::SourceDescription(sync, text), 1);
    EXPECT_EQ(text, "Source: Synchrotron(650 eV) ");

    // A comment line is copied whole for each setting found in it, so a line that holds two
    // settings appears twice in the result. The match is case sensitive, which keeps the "lens"
    // line out, and the old contents of both strings are replaced.
    CVamasBlock b;
    b.AddCommentLine("Lens : Large Area; Tilt : 0");
    b.AddCommentLine("Charge Neutraliser : On");
    b.AddCommentLine("lens : lower case");
    b.AddCommentLine("Filament Bias : 2 V Charge Balance : 1");
    std::string lens = "old", neutraliser = "old";
    EXPECT_EQ(acquisition_texts::InstrumentCommentSettings(b, lens, neutraliser), 1);
    EXPECT_EQ(lens, "Lens : Large Area; Tilt : 0; Lens : Large Area; Tilt : 0; ");
    EXPECT_EQ(neutraliser, "Charge Neutraliser : On; Filament Bias : 2 V Charge Balance : 1; "
                           "Filament Bias : 2 V Charge Balance : 1; ");
}

TEST(VamasBlockAcquisition, SourceLabelsByLineEnergy)
{
    // SSI labels: within 2 eV of the table; xraylib's Al K-alpha1 is
    // 1486.9, Mg K-alpha1 1253.6, Ag L-alpha1 2984.4; NIST He I 21.218 and
    // He II 40.814; Cr K-beta1 5946.7 has no label.
    struct Case {
        double energy;
        const char* ssi;
        const char* xps_default;
    };
    // The two labellings differ in reach: 1488.0 still gets the SSI label but not the default
    // "Al", so the default match is narrower. The default also has no name for the silver and
    // helium lines.
    const Case cases[] = {
        {1486.9, "SSI_1486", "Al"},  {1253.6000000000001, "SSI_1253", "Mg"}, {2984.4, "SSI_2984", "?"},
        {21.218035917814127, "SSI_21", "?"}, {40.81367761644079, "SSI_40", "?"}, {5946.7, "?", "?"},
        {1488.0, "SSI_1486", "?"},    {1489.0, "?", "?"},
    };
    for (const Case& c : cases) {
        CVamasBlock b;
        b.SetSourceEnergy(c.energy);
        // "?" marks a missing label, which leaves the block open to being labelled.
        b.SetAnalysisSourceLabel("?");
        b.SetSsiSourceLabel();
        std::string label;
        b.GetAnalysisSourceLabel(label);
        EXPECT_EQ(label, c.ssi) << c.energy;

        // The SSI call may have filled in a label, and the default one replaces only missing
        // labels, so the marker is put back first.
        b.SetAnalysisSourceLabel("?");
        // The return value is 1 even when no line matches and the label stays "?", so it does not
        // tell whether a label was found.
        EXPECT_EQ(b.SetDefaultSourceLabel(), 1);
        b.GetAnalysisSourceLabel(label);
        EXPECT_EQ(label, c.xps_default) << c.energy;
    }
    // Only XPS blocks with a missing label get one.
    for (const char* blank : {"Not Specified", "XRayDummy", "", "   "}) {
        CVamasBlock b;
        b.SetSourceEnergy(1253.6);
        b.SetAnalysisSourceLabel(blank);
        b.SetDefaultSourceLabel();
        std::string label;
        b.GetAnalysisSourceLabel(label);
        EXPECT_EQ(label, "Mg") << '"' << blank << '"';
    }
    // The energy would give "Mg", but a label that already names something is kept.
    CVamasBlock named;
    named.SetSourceEnergy(1253.6);
    named.SetAnalysisSourceLabel("Mono");
    named.SetDefaultSourceLabel();
    CVamasBlock sims;
    // Energy and label both qualify here; the technique alone stops the change.
    sims.SetTechnique(kTechniqueSIMS);
    sims.SetSourceEnergy(1253.6);
    sims.SetAnalysisSourceLabel("?");
    sims.SetDefaultSourceLabel();
    std::string label;
    named.GetAnalysisSourceLabel(label);
    EXPECT_EQ(label, "Mono");
    sims.GetAnalysisSourceLabel(label);
    EXPECT_EQ(label, "?");
}
