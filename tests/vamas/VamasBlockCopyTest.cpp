/*
 * Checks what a block takes over when it is copied from another one under a given header, and how
 * blocks are labelled, compared and renamed. One helper fills a source block with distinctive
 * values, and the tests vary the header's experiment mode, scan mode and variables to see which
 * items arrive and which fall back to defaults. The last four arguments of a copy are the new
 * block index, whether the calibration shift is built into the abscissa, whether saved original
 * data are used, and whether the label variable's value is taken.
 */
#include "vamas/VamasBlock.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasException.h"
#include "vamas/VamasExp.h"

#include <gtest/gtest.h>

namespace {

// A fully set XPS source block: every ISO item differs from its default.
void MakeSource(CVamasBlock& s)
{
    s.SetBlockIdentifier("block id");
    s.SetSampleIdentifier("sample id");
    s.SetDateTime(2020, 5, 6, 7, 8, 9);
    s.m_gmt_offset_hours = 2;
    s.AddCommentLine("c1");
    s.AddCommentLine("c2");
    s.m_x_coordinate = 11;
    s.m_y_coordinate = 12;
    // Three distinct values, so a copied value shows which index it was read from.
    s.m_exp_var_values = {5.0, 6.0, 7.0};
    s.SetAnalysisSourceLabel("Mg");
    s.m_sputter_ion_atomic_number = 18;
    s.m_sputter_ion_atom_count = 1;
    s.m_sputter_ion_charge = 1;
    s.SetSourceEnergy(1253.6);
    s.m_source_strength = 200.0;
    s.m_field_of_view_x = 1.0;
    s.m_field_of_view_y = 2.0;
    s.m_first_linescan_start_x = 1;
    s.m_last_linescan_finish_y = 64;
    s.m_source_polar_angle = 30.0;
    s.m_analyser_mode = 1;
    s.m_analyser_pass_energy = 20.0;
    s.m_differential_width = 3.0;
    s.m_work_function = 4.5;
    s.SetSpeciesLabel("C");
    s.SetTransitionLabel("1s");
    s.SetAbscissaLabel("Kinetic Energy");
    s.SetAbscissaUnits(kUnitsEV);
    s.SetAbscissaStart(960.0);
    s.SetAbscissaIncrement(0.1);
    s.m_signal_collection_time = 0.1;
    s.SetNumberOfScans(3);
    s.m_sputter_energy = 3000.0;
    s.m_sputter_mode = 1;
    s.m_sample_rotation = 45.0;
    s.SetAdditionalParameter("Lens Mode", kUnitsDimensionless, 2.0);
    s.m_future_upgrade_entries = {"f1", "f2"};
    s.SetNumberOfCorrespondingVariables(3);
    s.SetCorrespondingVariable(0, "Kinetic Energy", kUnitsEV);
    s.SetCorrespondingVariable(1, "Counts", kUnitsDimensionless);
    s.SetCorrespondingVariable(2, "Transmission", kUnitsDimensionless);
    s.InitialiseOrdinates(100);
    for (int v = 0; v < 3; ++v) {
        double* y = nullptr;
        int n = 0;
        s.GetOrdinateArray(v, n, y);
        // The value encodes its variable and channel, so a copied number can be traced: 2099 is
        // channel 99 of variable 2.
        for (int i = 0; i < n; ++i)
            y[i] = 1000.0 * v + i;
    }
    s.SetActiveVariableIndex(1);
    s.SetTransmissionIndex(2);
    s.m_tof_alpha = 2.0;
    s.AddRegion(CQuantRegion(1));
    s.SetNumberOfComponents(2);
    s.m_element_markers = {"C"};
    s.m_selected_library_lines = {"C+"};
    s.m_chi_square = 12.0;
    s.m_weighting_mode = 0;
    // Must not reach a target, whose own history is kept.
    s.m_history = {"Smooth"};
}

TEST(VamasBlockCopy, NormModeLeavesMapAndProfileItemsAtTheirDefaults)
{
    CVamasBlock s;
    MakeSource(s);
    CVamasExp norm;
    norm.SetExperimentMode(kModeNORM);
    CVamasBlock t;
    // Target and source hold different histories, so the test can tell keeping from copying.
    t.m_history = {"kept"};
    t.InsertAnnotation(-1, "annot title", "kept");
    // The target has the items of a fresh block, so the values -1 and 1e37 below are defaults that
    // the copy left or set because the NORM mode does not use the items.
    ASSERT_EQ(t.CopyFrom(s, norm, 4, 1, 0, 0), 1);
    EXPECT_EQ(t.m_x_coordinate, -1);
    EXPECT_EQ(t.m_field_of_view_x, 1e37);
    EXPECT_EQ(t.m_first_linescan_start_x, -1);
    EXPECT_EQ(t.m_sputter_ion_atomic_number, -1);
    EXPECT_EQ(t.m_sputter_energy, 1e37);
    EXPECT_EQ(t.m_sputter_mode, 0);
    EXPECT_EQ(t.m_differential_width, 1e37) << "only for AES diff";
    // Copied items.
    EXPECT_EQ(t.GetBlockIdentifier(), "block id");
    EXPECT_EQ(t.m_gmt_offset_hours, 2);
    EXPECT_EQ(t.GetNumberOfCommentLines(), 2);
    EXPECT_EQ(t.m_source_energy, 1253.6);
    EXPECT_EQ(t.m_source_polar_angle, 30.0);
    EXPECT_EQ(t.m_analyser_pass_energy, 20.0);
    EXPECT_EQ(t.m_work_function, 4.5);
    EXPECT_EQ(t.m_sample_rotation, 45.0);
    EXPECT_EQ(t.GetNumberOfAdditionalParameters(), 1);
    EXPECT_TRUE(t.m_future_upgrade_entries.empty()) << "the header has no future block entries";
    // The index comes from the third argument, not from the source.
    EXPECT_EQ(t.GetBlockIndex(), 4);
    EXPECT_EQ(t.GetActiveVariableIndex(), 1);
    EXPECT_EQ(t.GetTransmissionVariableIndex(), 2);
    EXPECT_EQ(t.m_tof_alpha, 2.0);
    // Cleared and untouched state.
    EXPECT_EQ(t.GetNumberOfRegions(), 0);
    EXPECT_EQ(t.GetNumberOfComponents(), 0);
    EXPECT_EQ(t.GetNumberOfElementMarkers(), 0);
    EXPECT_EQ(t.GetNumberOfSelectedLibraryLines(), 0);
    EXPECT_EQ(t.GetFitChiSquare(), -1.0);
    EXPECT_EQ(t.GetFitStatisticType(), 0);
    EXPECT_EQ(t.m_history, (std::vector<std::string>{"kept"}));
    EXPECT_EQ(t.GetNumberOfAnnotations(), 1);
    // Data: three arrays of 100 values, no saved originals.
    EXPECT_EQ(t.GetPointsPerOrdinate(), 100);
    const double* y = nullptr;
    int n = 0;
    ASSERT_EQ(t.GetOrdinateArray(2, n, y), 1);
    EXPECT_EQ(y[99], 2099.0);
    // The call succeeds even though no originals were saved; the null pointer is what reports
    // their absence. A caller must test the pointer and not only the return value.
    ASSERT_EQ(t.GetOriginalOrdinateArray(2, n, y), 1);
    EXPECT_EQ(y, nullptr);
}

TEST(VamasBlockCopy, MapAndDepthProfileModesCopyTheirItems)
{
    CVamasBlock s;
    MakeSource(s);
    CVamasExp map;
    map.SetExperimentMode(kModeMAP);
    CVamasBlock t;
    // Each mode brings its own group: MAP the coordinates and field of view but no linescan items,
    // SDP the sputter items, SEM the linescan items.
    t.CopyFrom(s, map, 0, 0, 0, 0);
    EXPECT_EQ(t.m_x_coordinate, 11);
    EXPECT_EQ(t.m_field_of_view_y, 2.0);
    EXPECT_EQ(t.m_first_linescan_start_x, -1);
    CVamasExp sdp;
    sdp.SetExperimentMode(kModeSDP);
    CVamasBlock p;
    p.CopyFrom(s, sdp, 0, 0, 0, 0);
    EXPECT_EQ(p.m_sputter_ion_atomic_number, 18);
    EXPECT_EQ(p.m_sputter_energy, 3000.0);
    EXPECT_EQ(p.m_sputter_mode, 1);
    CVamasExp sem;
    sem.SetExperimentMode(kModeSEM);
    // Future upgrade entries follow the count in the header: with 2 both strings arrive, while the
    // NORM header above, which sets no count, gives none.
    sem.SetNumberOfFutureUpgradeBlockEntries(2);
    CVamasBlock e;
    e.CopyFrom(s, sem, 0, 0, 0, 0);
    EXPECT_EQ(e.m_last_linescan_finish_y, 64);
    EXPECT_EQ(e.m_future_upgrade_entries, (std::vector<std::string>{"f1", "f2"}));
}

TEST(VamasBlockCopy, ExperimentalVariableValues)
{
    CVamasBlock s;
    MakeSource(s);
    CVamasExp three;
    three.AddExperimentalVariable("a", kUnitsDimensionless);
    three.AddExperimentalVariable("b", kUnitsDimensionless);
    three.AddExperimentalVariable("c", kUnitsDimensionless);
    CVamasBlock t;
    // The source has the values 5, 6 and 7, but without the last argument they are not taken over;
    // the header's three variables get the placeholder 1e37 instead.
    t.CopyFrom(s, three, 0, 0, 0, 0);
    EXPECT_EQ(t.m_exp_var_values, (std::vector<double>{1e37, 1e37, 1e37}));
    CVamasExp one;
    one.AddExperimentalVariable("a", kUnitsDimensionless);
    // The label variable index selects the source's value for the single variable, so index 2
    // gives 7.0 and index 0 gives 5.0. The list shrinks from three values to one because its
    // length follows the header.
    one.SetLabelVariableIndex(2);
    t.CopyFrom(s, one, 0, 0, 0, 1);
    EXPECT_EQ(t.m_exp_var_values, (std::vector<double>{7.0}));
    one.SetLabelVariableIndex(0);
    t.CopyFrom(s, one, 0, 0, 0, 1);
    EXPECT_EQ(t.m_exp_var_values, (std::vector<double>{5.0}));
}

TEST(VamasBlockCopy, CalibrationShiftIsBuiltInOrCopied)
{
    CVamasBlock s;
    MakeSource(s);
    s.m_calibration_shift = 0.3;
    s.m_region_calibration_shift = 0.2;
    const CVamasExp header;
    CVamasBlock t;
    // The shift is either added to the start, 960 + 0.3, with the stored shift reset to 0, or kept
    // apart with the start unchanged. Doing both would count it twice.
    t.CopyFrom(s, header, 0, 1, 0, 0);
    EXPECT_DOUBLE_EQ(t.GetAbscissaStart(), 960.3);
    EXPECT_EQ(t.GetCalibrationShift(), 0.0);
    t.CopyFrom(s, header, 0, 0, 0, 0);
    EXPECT_DOUBLE_EQ(t.GetAbscissaStart(), 960.0);
    EXPECT_EQ(t.GetCalibrationShift(), 0.3);
    EXPECT_EQ(t.m_region_calibration_shift, 0.2);
    // The same displayed abscissa either way.
    std::vector<double> a, b;
    // The target is reused for the second copy, so the first set of values has to be taken out
    // before it is overwritten.
    t.GetAbscissaValues(a);
    t.CopyFrom(s, header, 0, 1, 0, 0);
    t.GetAbscissaValues(b);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_NEAR(a[50], b[50], 1e-9);

    // The stored abscissa stays kinetic energy while the shift applies to the displayed binding
    // energy. The two run in opposite directions, so raising one by 0.3 lowers the other: 960 -
    // 0.3 = 959.7.
    s.SetBindingEnergyDisplay(1);
    t.CopyFrom(s, header, 0, 1, 0, 0);
    EXPECT_DOUBLE_EQ(t.GetAbscissaStart(), 959.7) << "binding energy: stored KE lowered";
}

TEST(VamasBlockCopy, IrregularScanTakesAbscissaFromItsVariable)
{
    CVamasBlock s;
    MakeSource(s);
    // Variable 0 holds the channel number, so channel 10 reads 10 and becomes 11 once the shift of
    // 1.0 is built in. With an irregular scan the values live in the variable, so changing a start
    // value alone would not move them.
    s.SetAbscissaFromVariable(1);
    s.SetAbscissaVariableIndex(0);
    s.m_calibration_shift = 1.0;
    CVamasExp irregular;
    irregular.SetScanMode(kScanIrregular);
    CVamasBlock t;
    t.CopyFrom(s, irregular, 0, 1, 0, 0);
    EXPECT_EQ(t.GetAbscissaLabel(), "Kinetic Energy");
    EXPECT_EQ(t.GetAbscissaUnits(), kUnitsEV);
    const double* w = nullptr;
    int n = 0;
    t.GetAbscissaVariable(n, w);
    EXPECT_EQ(w[10], 11.0) << "the abscissa variable carries the shift";
    // With a regular scan mode the label is the source's own abscissa label again, although the
    // source still reads its abscissa from a variable.
    s.SetAbscissaLabel("Other");
    CVamasExp regular;
    t.CopyFrom(s, regular, 0, 0, 0, 0);
    EXPECT_EQ(t.GetAbscissaLabel(), "Other");
}

TEST(VamasBlockCopy, UnprocessedDataAndErrors)
{
    CVamasBlock s;
    MakeSource(s);
    // The originals are saved before the data change, so channel 0 of variable 1 exists twice:
    // 1000 as saved and -1 as processed. The fifth argument selects between them.
    s.SaveOriginalData();
    double* y = nullptr;
    int n = 0;
    s.GetOrdinateArray(1, n, y);
    y[0] = -1.0;
    const CVamasExp header;
    CVamasBlock t;
    t.CopyFrom(s, header, 0, 0, 1, 0);
    const double* c = nullptr;
    t.GetOrdinateArray(1, n, c);
    EXPECT_EQ(c[0], 1000.0);
    t.CopyFrom(s, header, 0, 0, 0, 0);
    // The pointer is fetched again because the copy may have replaced the array it led into.
    t.GetOrdinateArray(1, n, c);
    EXPECT_EQ(c[0], -1.0);

    CVamasBlock bad;
    bad.SetNumberOfCorrespondingVariables(2);
    // Five values cannot be shared evenly between two variables, so the copy raises an exception.
    bad.m_number_of_ordinate_values = 5;
    EXPECT_THROW(t.CopyFrom(bad, header, 0, 0, 0, 0), CVamasException);
    // A fresh block has no usable variable count; the exact message tells this failure from
    // others.
    CVamasBlock none;
    try {
        t.CopyFrom(none, header, 0, 0, 0, 0);
        FAIL();
    } catch (const CVamasException& e) {
        EXPECT_STREQ(e.GetMessage(), "Illegal Number of Corresponding Variables.");
    }
    // The header copy never raises and leaves the arrays alone.
    CVamasBlock h;
    h.SetNumberOfCorrespondingVariables(1);
    h.InitialiseOrdinates(7);
    // The same source that makes CopyFrom raise is accepted here, because the header copy does not
    // touch the ordinates; the target keeps its 7 points.
    EXPECT_EQ(h.CopyHeaderFrom(none, header, 0, 0, 0, 0), 1);
    EXPECT_EQ(h.GetPointsPerOrdinate(), 7);
}

TEST(VamasBlockCopy, CopyOntoItself)
{
    CVamasBlock s;
    MakeSource(s);
    s.m_calibration_shift = 0.5;
    const CVamasExp header;
    // Source and target are the same object, so the copy must not clear an item before it has been
    // read. The shift is still built in, 960 + 0.5, and the data survive.
    s.CopyFrom(s, header, 9, 1, 0, 0);
    EXPECT_EQ(s.GetBlockIndex(), 9);
    EXPECT_DOUBLE_EQ(s.GetAbscissaStart(), 960.5);
    EXPECT_EQ(s.GetPointsPerOrdinate(), 100);
    const double* y = nullptr;
    int n = 0;
    s.GetOrdinateArray(2, n, y);
    EXPECT_EQ(y[5], 2005.0);
}

TEST(VamasBlockCopy, LabelsMatchingAndKeywords)
{
    CVamasBlock b;
    b.SetSpeciesLabel("C");
    b.SetTransitionLabel("1s");
    b.SetSampleIdentifier("S1");
    b.SetBlockIndex(4);
    b.AddCommentLine("first");
    b.AddCommentLine("( 0.00123456 m , 2 m , 3 m )  Angle: 10 degrees");
    CVamasExp header;
    std::string label;
    b.GetBlockLabel(0, label, header);
    EXPECT_EQ(label, "C 1s");
    // A kind outside the known ones falls back to the plain label of species and transition.
    b.GetBlockLabel(9, label, header);
    EXPECT_EQ(label, "C 1s");
    b.GetBlockLabel(2, label, header);
    EXPECT_EQ(label, "vb4 : C 1s");
    // Kind 1 puts the sample identifier in front and adds the position found in the second comment
    // line, shortened from 0.00123456 to 0.0012. Kind 3 also adds the block index prefix of kind
    // 2.
    b.GetBlockLabel(1, label, header);
    EXPECT_EQ(label, "S1:C 1s (0.0012 2 3)");
    b.GetBlockLabel(3, label, header);
    EXPECT_EQ(label, "vb4 : S1:C 1s (0.0012 2 3)");
    // Kind 4 leads with the value of the header's label variable. The block has no values yet, so
    // 0 stands in; with {1.5, 2.5} and index 1 it is 2.5.
    b.GetBlockLabel(4, label, header);
    EXPECT_EQ(label, "0 : C 1s");
    b.m_exp_var_values = {1.5, 2.5};
    header.SetLabelVariableIndex(1);
    b.GetBlockLabel(4, label, header);
    EXPECT_EQ(label, "2.5 : C 1s");

    CVamasBlock sixth;
    sixth.SetSampleIdentifier("S1");
    for (int i = 0; i < 5; ++i)
        sixth.AddCommentLine("x");
    // Five lines come first, and a position in the sixth is no longer picked up. Species and
    // transition are unset, so both read Unknown.
    sixth.AddCommentLine("( 1 m , 2 m , 3 m )  Angle: 10 degrees");
    sixth.GetBlockLabel(1, label, header);
    EXPECT_EQ(label, "S1:Unknown Unknown");

    CVamasBlock o;
    EXPECT_EQ(b.Matches(nullptr, 0), 0);
    o.SetSpeciesLabel(" c ");
    o.SetTransitionLabel("1S");
    // Kind 0 compares species and transition without regard to case or surrounding blanks.
    EXPECT_EQ(b.Matches(&o, 0), 1);
    b.SetBlockIdentifier("Block One");
    o.SetBlockIdentifier("blockone ");
    // Kind 1 also ignores blanks inside the block identifier, while kind 2 ignores only the outer
    // ones of the sample identifier: "S 1" differs from "S1", but " s1" does not.
    EXPECT_EQ(b.Matches(&o, 1), 1);
    o.SetSampleIdentifier("S 1");
    EXPECT_EQ(b.Matches(&o, 2), 0);
    o.SetSampleIdentifier(" s1");
    EXPECT_EQ(b.Matches(&o, 2), 1);
    // Kind 3 matches when the first character after leading blanks in the block's own identifier
    // is a percent sign; one further in does not count.
    b.SetBlockIdentifier("   %abc");
    EXPECT_EQ(b.Matches(&o, 3), 1);
    b.SetBlockIdentifier("ab%c");
    EXPECT_EQ(b.Matches(&o, 3), 0);
    o.SetBlockIndex(4);
    EXPECT_EQ(b.Matches(&o, 4), 1);

    CVamasBlock k;
    k.SetBlockIdentifier("C 1s region");
    k.SetSampleIdentifier("C sample");
    k.AddCommentLine("1s line");
    // The count adds up keywords over the texts: two in the block identifier, one in the sample
    // identifier and one in the comment.
    EXPECT_EQ(k.CountKeywordMatches({"C", "1s"}), 4);

    k.AddProcessedPrefix();
    k.AddProcessedPrefix();
    // The prefix is added on each call, even if it is already there.
    EXPECT_EQ(k.GetBlockIdentifier(), "Pr:Pr:C 1s region");
    k.SetTransitionLabel("2p");
    k.AppendSequenceNumberToTransition();
    std::string t;
    k.GetTransitionLabel(t);
    // A digit must follow "2p" before the number is parsed, since std::stoi throws on empty text.
    ASSERT_GT(t.size(), 2u);
    ASSERT_EQ(t.find_first_not_of("0123456789", 2), std::string::npos) << t;
    // The sequence number is shared by all blocks and may have moved on in earlier tests, so the
    // test reads it and checks only that one advance raises it by 1. Appending does not advance
    // it.
    const int n = std::stoi(t.substr(2));
    CVamasBlock::AdvanceSequenceNumber();
    k.SetTransitionLabel("2p");
    k.AppendSequenceNumberToTransition();
    k.GetTransitionLabel(t);
    EXPECT_EQ(t, "2p" + std::to_string(n + 1));
}

}  // namespace
