// The transmission variable of a block, its analytic forms, the definition
// files and the names of the transmission files beside the help file.
#include "quant/blocks/BlockTransmission.h"
#include "platform/DesktopReporter.h"
#include "support/TestPaths.h"
#include "processing/ReadVamasFile.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include "app/QuorXPSApp.h"
#include "platform/StringUtil.h"
#include "settings/Settings.h"
#include "support/TempDir.h"
#include "platform/headless/HeadlessDesktop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace {

namespace fs = std::filesystem;

// A FAT XPS block of `points` channels from `start` in steps of `step` with
// one intensity variable and a transmission variable of 1.
void VamasBlockTransmissionMakeBlock(CVamasBlock& block, int points, double start, double step, double pass = 20.0)
{
    // Variables and points come first, because AddTransmissionVariable adds nothing to a block
    // without points.
    block.SetNumberOfCorrespondingVariables(1);
    block.InitialiseOrdinates(points);
    block.SetAbscissaStart(start);
    block.SetAbscissaIncrement(step);
    block.SetAnalyserPassEnergy(pass);
    // Mode 0 selects the FAT branch of the analytic forms; tests that need FRR set mode 1
    // afterwards.
    block.SetAnalyserMode(0);
    AddTransmissionVariable(block, 1.0);
}

// Returns a copy, so a result can still be compared after the block has changed. The vector is
// empty when the block gives no array.
std::vector<double> Transmission(const CVamasBlock& block)
{
    const double* t = nullptr;
    int n = 0;
    block.GetOrdinateArray(block.GetTransmissionVariableIndex(), n, t);
    return t ? std::vector<double>(t, t + n) : std::vector<double>();
}

// The accessor also delivers the units, which are of no interest here and are dropped.
std::string Label(const CVamasBlock& block, int index)
{
    std::string label;
    e_units units = kUnitsCountsPerSecond;
    block.GetCorrespondingVariable(index, label, units);
    return label;
}

using TempDir = qxtest::CTempDir;

// AddTransmissionVariable returns the number of variables afterwards, not an index: 2 after adding
// to one intensity variable. A second call finds the variable, returns 2 again and ignores the new
// value 5. Without points the count stays 1.
TEST(VamasBlockTransmission, AddAndDetectTheVariable)
{
    CVamasBlock block;
    block.SetNumberOfCorrespondingVariables(1);
    block.InitialiseOrdinates(500);
    EXPECT_EQ(AddTransmissionVariable(block, 1.0), 2);
    EXPECT_EQ(block.GetNumberOfOrdinateValues(), 1000);
    EXPECT_EQ(block.GetTransmissionVariableIndex(), 1);
    EXPECT_EQ(Transmission(block), std::vector<double>(500, 1.0));
    // The limits are 0 and 1 although each value is 1, so the lower one is not the smallest value
    // of the data.
    EXPECT_EQ(block.GetMinimumOrdinateValue(1), 0.0);
    EXPECT_EQ(block.GetMaximumOrdinateValue(1), 1.0);
    EXPECT_EQ(Label(block, 1), "Transmission");
    EXPECT_EQ(AddTransmissionVariable(block, 5.0), 2);
    EXPECT_EQ(Transmission(block), std::vector<double>(500, 1.0));

    CVamasBlock plain;
    plain.SetNumberOfCorrespondingVariables(2);
    plain.InitialiseOrdinates(3);
    // Sets an index by hand that no label supports. Detection answers -1, yet the update leaves
    // the 0 alone, because it writes the index only when a label is found.
    plain.SetTransmissionIndex(0);
    EXPECT_EQ(plain.DetectTransmissionVariable(), -1);
    EXPECT_EQ(plain.UpdateTransmissionVariableIndex(), 0);  // never reset
    // The word is found inside a longer label and in any letter case.
    plain.SetCorrespondingVariable(1, "ANALYSER TRANSMISSION FN", kUnitsDimensionless);
    EXPECT_EQ(plain.DetectTransmissionVariable(), 1);
    EXPECT_EQ(plain.UpdateTransmissionVariableIndex(), 1);
    // No points: nothing added.
    CVamasBlock empty;
    empty.SetNumberOfCorrespondingVariables(1);
    EXPECT_EQ(AddTransmissionVariable(empty, 1.0), 1);
}

TEST(VamasBlockTransmission, InterpolatedTable)
{
    const double x[] = {100, 200, 300}, y[] = {1, 2, 4};
    EXPECT_DOUBLE_EQ(InterpolateTransmissionTable(x, y, 3, 50), 0.5);
    EXPECT_DOUBLE_EQ(InterpolateTransmissionTable(x, y, 3, 250), 3.0);
    EXPECT_DOUBLE_EQ(InterpolateTransmissionTable(x, y, 3, 400), 6.0);
    // The last two abscissae are equal, so no slope can be formed from them and the answer is 1. A
    // table of one point also gives 1.
    const double flat_x[] = {100, 200, 200};
    EXPECT_DOUBLE_EQ(InterpolateTransmissionTable(flat_x, y, 3, 400), 1.0);
    EXPECT_DOUBLE_EQ(InterpolateTransmissionTable(x, y, 1, 400), 1.0);
}

// Each form overwrites the values of the transmission variable from the energy axis, the pass
// energy and the analyser mode. It returns 1, or 0 when its parameters, the pass energy or the
// block do not allow it.
TEST(VamasBlockTransmission, AnalyticForms)
{
    // Kinetic energies 0, 500, 1000, 1500 and a pass energy of 20.
    {
        CVamasBlock block;
        VamasBlockTransmissionMakeBlock(block, 4, 0.0, 500.0);
        // The form is P * 10^(c0 + c1 * log10(E / P) + ...). With P = 20, a single coefficient 0
        // gives 20 everywhere, and 40 would give 2e41, which is held at 1e37.
        const double zero[] = {0.0}, forty[] = {40.0}, slope[] = {0.0, 0.1};
        EXPECT_EQ(SetLogPolynomialTransmission(block, zero, 1), 1);
        EXPECT_EQ(Transmission(block), std::vector<double>(4, 20.0));
        EXPECT_EQ(SetLogPolynomialTransmission(block, forty, 1), 1);
        EXPECT_EQ(Transmission(block), std::vector<double>(4, 1e37));
        EXPECT_EQ(SetLogPolynomialTransmission(block, slope, 2), 1);
        // The first channel has energy 0, whose logarithm does not exist, so 1e-200 takes its
        // place and the result is tiny but finite.
        EXPECT_NEAR(Transmission(block)[0], 20.0 * std::pow(10.0, 0.1 * std::log10(1e-200 / 20.0)), 1e-30);
        EXPECT_NEAR(Transmission(block)[2], 20.0 * std::pow(1000.0 / 20.0, 0.1), 1e-12);
        EXPECT_EQ(SetLogPolynomialTransmission(block, slope, 0), 0);
    }
    {
        CVamasBlock block;
        VamasBlockTransmissionMakeBlock(block, 4, 0.0, 500.0);
        const double c[] = {1.0, 2.0};
        // The third argument from the end divides the result, so 0 is refused and the values stay
        // at 1.
        EXPECT_EQ(SetScaledPolynomialTransmission(block, c, 2, 0.0, 0.0, 1.0), 0);
        EXPECT_EQ(Transmission(block), std::vector<double>(4, 1.0));
        EXPECT_EQ(SetScaledPolynomialTransmission(block, c, 2, 4.0, 10.0, 5.0), 1);
        // u = (E / 20 - 10) / 5; T = (1 + 2 u) 20 / 4.
        EXPECT_NEAR(Transmission(block)[1], (1.0 + 2.0 * ((500.0 / 20 - 10) / 5)) * 5.0, 1e-12);
    }
    {
        // PHI form: FAT P (a^2 / (a^2 + (E/P)^2))^b; FRR (E/R) (a^2/(a^2+R^2))^b.
        CVamasBlock fat, frr, other;
        VamasBlockTransmissionMakeBlock(fat, 4, 0.0, 500.0);
        // For FRR the pass energy field serves as the ratio R, here 4, so the last channel has E /
        // R = 1500 / 4 = 375.
        VamasBlockTransmissionMakeBlock(frr, 4, 0.0, 500.0, 4.0);
        frr.SetAnalyserMode(1);
        VamasBlockTransmissionMakeBlock(other, 4, 0.0, 500.0);
        other.SetAnalyserMode(2);
        EXPECT_EQ(SetPhiTransmission(fat, 30.0, 0.5), 1);
        // E / P is 1500 / 20 = 75 in the last channel, which gives about 7.43.
        EXPECT_NEAR(Transmission(fat)[3], 20.0 * std::sqrt(900.0 / (900.0 + 75.0 * 75.0)), 1e-12);
        EXPECT_EQ(SetPhiTransmission(frr, 30.0, 0.5), 1);
        EXPECT_NEAR(Transmission(frr)[3], 1500.0 / 4.0 * std::sqrt(900.0 / (900.0 + 16.0)), 1e-12);
        // Gives the variable another label to show that the form writes the name back. In mode 2
        // neither formula applies: the values stay at 1, but the call still returns 1.
        other.SetCorrespondingVariable(1, "t", kUnitsDimensionless);
        EXPECT_EQ(SetPhiTransmission(other, 30.0, 0.5), 1);
        EXPECT_EQ(Transmission(other), std::vector<double>(4, 1.0));
        EXPECT_EQ(Label(other, 1), "Transmission");
        // A zero pass energy has no such transmission.
        CVamasBlock zero;
        VamasBlockTransmissionMakeBlock(zero, 4, 0.0, 500.0, 0.0);
        EXPECT_EQ(SetPhiTransmission(zero, 30.0, 0.5), 0);
    }
    {
        // NPL form at E = 1000 gives a0 (g = 0); FRR divides by E.
        CVamasBlock fat, frr;
        // The channels lie at 500, 1000 and 1500, so index 1 is the energy where the other
        // coefficients, all 1, drop out.
        VamasBlockTransmissionMakeBlock(fat, 3, 500.0, 500.0);
        VamasBlockTransmissionMakeBlock(frr, 3, 500.0, 500.0);
        frr.SetAnalyserMode(1);
        EXPECT_EQ(SetNPLTransmission(fat, 7, 1, 1, 1, 1, 1, 1, 1, 1), 1);
        EXPECT_DOUBLE_EQ(Transmission(fat)[1], 7.0);
        EXPECT_EQ(SetNPLTransmission(frr, 7, 1, 1, 1, 1, 1, 1, 1, 1), 1);
        EXPECT_DOUBLE_EQ(Transmission(frr)[1], 7.0 / 1000.0);
    }
    {
        // Power law on FAT: the largest value becomes exactly a; the saved
        // original of the same length is written too.
        CVamasBlock block;
        VamasBlockTransmissionMakeBlock(block, 50, 100.0, 30.0);
        // The copy is made before the form runs so that there is one to write. If it kept the old
        // values, a later RestoreOriginalData would undo the new transmission.
        block.SaveOriginalData();
        EXPECT_EQ(SetPowerLawTransmission(block, 2.0, -0.7), 1);
        const std::vector<double> t = Transmission(block);
        EXPECT_EQ(*std::max_element(t.begin(), t.end()), 2.0);
        const double* original = nullptr;
        int n = 0;
        block.GetOriginalOrdinateArray(1, n, original);
        ASSERT_NE(original, nullptr);
        EXPECT_EQ(std::vector<double>(original, original + n), t);
    }
    // Without a transmission variable every form fails.
    CVamasBlock none;
    none.SetNumberOfCorrespondingVariables(1);
    none.InitialiseOrdinates(5);
    EXPECT_EQ(SetPhiTransmission(none, 1, 1), 0);
    EXPECT_EQ(SetNPLTransmission(none, 1, 1, 1, 1, 1, 1, 1, 1, 1), 0);
}

// A numbered file may begin with lines of text; the first usable number selects the form. Type 1
// is a table, 2 a pair of parameters, 3 and 4 are coefficient lists. Input that does not fit gives
// 0 and one message.
TEST(VamasBlockTransmissionFiles, NumberedTextFiles)
{
    qx::CHeadlessDesktopScope desktop;
    TempDir dir;
    // Type 1: a table interpolated and extrapolated at every point.
    CVamasBlock block;
    VamasBlockTransmissionMakeBlock(block, 500, 50.0, 1.0);
    ASSERT_EQ(LoadTransmissionFunction(block, dir.Write("tf.txt", "A table\n1\n3\n100 1\n200 2\n300 4"), qx::DesktopReporter()), 1);
    const std::vector<double> t = Transmission(block);
    // The axis starts at 50 in steps of 1, so index i is energy 50 + i: index 100 is 150, between
    // 1 and 2, and index 350 is 400, beyond the table.
    EXPECT_DOUBLE_EQ(t[0], 0.5);
    EXPECT_DOUBLE_EQ(t[100], 1.5);
    EXPECT_DOUBLE_EQ(t[200], 3.0);
    EXPECT_DOUBLE_EQ(t[350], 6.0);
    EXPECT_TRUE(desktop->Messages().empty());

    // Builds the long inputs that test a limit from both sides, such as 34 against 35
    // coefficients.
    auto repeat = [](int count, const std::string& line) {
        std::string s;
        for (int i = 0; i < count; ++i)
            s += line;
        return s;
    };
    struct Case {
        const char* name;
        std::string content;
        int result;
        const char* message;  // null: none
    } cases[] = {
        {"count2.txt", "1\n2\n100 1\n200 2\n", 0, "File : Input format error"},
        {"table_cut_short.txt", "1\n3\n100 1\n200 2\n", 0, "File : Input format error"},
        {"type3_35.txt", "3\n35\n" + repeat(35, "0\n"), 0, "File : Input format error"},
        {"type3_34.txt", "3\n34\n" + repeat(34, "0\n"), 1, nullptr},
        {"type4_retry.txt", "4\n3 1.0 0.0\n3 1.0 0.0 1.0\n0.1\n0.2\n0.3\n", 1, nullptr},
        {"type4_short.txt", "4\n3 1.0 0.0 1.0\n0.1\n0.2\n", 0, "File : Input format error"},
        {"type2.txt", "2\n30 0.5\n", 1, nullptr},
        {"type9.txt", "9\n1 2 3\n", 0, "File : Input format error"},
        {"line101.txt", repeat(100, "text\n") + "2\n30 0.5\n", 1, nullptr},
        {"line102.txt", repeat(101, "text\n") + "2\n30 0.5\n", 0, "File : Input format error"},
        {"empty.txt", "", 0, "File : Input format error"},
        {"long_line.txt", std::string(20000, '1') + "\n", 0, "File : Input format error"},
    };
    for (const Case& c : cases) {
        // Messages collect on the desktop, so those of the previous case must go before this one
        // is checked.
        desktop->Clear();
        CVamasBlock target;
        VamasBlockTransmissionMakeBlock(target, 10, 100.0, 10.0);
        EXPECT_EQ(LoadTransmissionFunction(target, dir.Write(c.name, c.content), qx::DesktopReporter()), c.result) << c.name;
        if (c.message == nullptr) {
            EXPECT_TRUE(desktop->Messages().empty()) << c.name;
        } else {
            EXPECT_EQ(desktop->Messages(), std::vector<std::string>{c.message}) << c.name;
        }
    }
    // A file that cannot be opened is not reported as loaded.
    desktop->Clear();
    CVamasBlock missing;
    VamasBlockTransmissionMakeBlock(missing, 10, 100.0, 10.0);
    // A missing file and an empty path both give 0, and the transmission keeps its old values, as
    // the last check shows.
    EXPECT_EQ(LoadTransmissionFunction(missing, dir.Path("no_such_file.txt"), qx::DesktopReporter()), 0);
    EXPECT_EQ(LoadTransmissionFunction(missing, "", qx::DesktopReporter()), 0);
    EXPECT_EQ(Transmission(missing), std::vector<double>(10, 1.0));
}

TEST(VamasBlockTransmissionFiles, ResponseFunctionAndPairFiles)
{
    qx::CHeadlessDesktopScope desktop;
    TempDir dir;
    // The parameters follow the end of the experiment header and are found by name in any letter
    // case, as the first one shows. With all but a0 at 0 the form gives 7 at every energy.
    const std::string npl =
        "VAMAS Surface Chemical Analysis Standard Data Transfer Format 1988 May 4\n"
        "header lines\nend of experiment\n"
        "Response Function Parameter a0 7.0\nresponse function parameter a1 0\n"
        "response function parameter a2 0\nresponse function parameter a3 0\nresponse function parameter a4 0\n"
        "response function parameter b1 0\nresponse function parameter b2 0\nresponse function parameter b3 0\n"
        "response function parameter b4 0\n";
    CVamasBlock block;
    VamasBlockTransmissionMakeBlock(block, 3, 500.0, 500.0);
    EXPECT_EQ(LoadNPLTransmission(block, dir.Write("npl.txt", npl)), 1);
    EXPECT_EQ(Transmission(block), std::vector<double>(3, 7.0));
    // A ".vms" file without coefficient tables falls back to the response function.
    CVamasBlock vms;
    VamasBlockTransmissionMakeBlock(vms, 3, 500.0, 500.0);
    EXPECT_EQ(LoadTransmissionFunction(vms, dir.Write("npl.vms", npl), qx::DesktopReporter()), 1);
    EXPECT_EQ(Transmission(vms), std::vector<double>(3, 7.0));
    // Truncated before the ninth parameter.
    CVamasBlock cut;
    VamasBlockTransmissionMakeBlock(cut, 3, 500.0, 500.0);
    // The text is cut just before the name of the last parameter, so eight of the nine are
    // present. An incomplete set is refused.
    EXPECT_EQ(LoadNPLTransmission(cut, dir.Write("cut.txt", npl.substr(0, npl.find("b4")))), 0);
    EXPECT_EQ(LoadNPLTransmission(cut, dir.Path("absent.txt")), 0);
    EXPECT_TRUE(desktop->Messages().empty());

    CVamasBlock pair;
    VamasBlockTransmissionMakeBlock(pair, 3, 500.0, 500.0);
    double a = 0.0, b = 0.0;
    // The two numbers are handed back through a and b, and the text after them is ignored. They
    // feed the PHI form: at 500, E / P is 25 and the result is about 15.36.
    EXPECT_EQ(LoadOmicronTransmission(pair, dir.Write("pair.txt", "30 0.5 anything"), a, b), 1);
    EXPECT_EQ(a, 30.0);
    EXPECT_EQ(b, 0.5);
    EXPECT_NEAR(Transmission(pair)[0], 20.0 * std::sqrt(900.0 / (900.0 + 25.0 * 25.0)), 1e-12);
    EXPECT_EQ(LoadOmicronTransmission(pair, dir.Write("bad.txt", "x y"), a, b), 0);
}

// The file does not exist, yet the message is about the strings, so these are looked up in the
// block comments before the file matters. One string of the two is not enough.
TEST(VamasBlockTransmissionFiles, SpecsStringsAreNeeded)
{
    qx::CHeadlessDesktopScope desktop;
    CVamasBlock block;
    VamasBlockTransmissionMakeBlock(block, 3, 500.0, 500.0);
    block.AddCommentLine("TRF STRING1: PHOIBOS 150");
    EXPECT_EQ(LoadTransmissionFunction(block, "/nowhere/lens.TRF", qx::DesktopReporter()), 0);
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"VAMAS file does not contain Transmission Strings"});
}

TEST(VamasBlockTransmissionFiles, SpecsStringsSelectTheTrfParameters)
{
    qx::CHeadlessDesktopScope desktop;
    TempDir dir;
    // Both strings from the block comments occur in the bracketed title, which selects the
    // parameters on the line below it. At 500 they give 2 * 25 = 50.
    const std::string path = dir.Write("lens.trf", "[Medium Area PE20 Slit 2]\nfunctiontype 5 2 1\n");
    CVamasBlock block;
    VamasBlockTransmissionMakeBlock(block, 3, 500.0, 500.0);
    block.AddCommentLine("TRF STRING1: Medium Area");
    block.AddCommentLine("TRF STRING2: Slit 2");
    EXPECT_EQ(LoadTransmissionFunction(block, path, qx::DesktopReporter()), 1);
    EXPECT_EQ(Transmission(block), (std::vector<double>{50.0, 100.0, 150.0}));  // 2 * E / 20
    EXPECT_EQ(Label(block, block.GetTransmissionVariableIndex()), "Transmission");

    // No matching set: still 1, the values stay.
    CVamasBlock other;
    // "Wide Angle" does not occur in the title, so nothing is selected. A result of 1 therefore
    // does not prove that the values were changed.
    VamasBlockTransmissionMakeBlock(other, 3, 500.0, 500.0);
    other.AddCommentLine("TRF STRING1: Wide Angle");
    other.AddCommentLine("TRF STRING2: Slit 2");
    EXPECT_EQ(LoadTransmissionFunction(other, path, qx::DesktopReporter()), 1);
    EXPECT_EQ(Transmission(other), std::vector<double>(3, 1.0));
    EXPECT_TRUE(desktop->Messages().empty());
}

// ApplyTransmissionTables returns 1 when a table was applied, 2 when there are tables but none for
// the pass energy of the block, and 0 when nothing usable was found.
TEST(VamasBlockTransmissionFiles, CoefficientTablesOfAnExperimentComment)
{
    // After the title come the type, the number of coefficients and the coefficients themselves;
    // what follows is ignored. At 1000 the result is 20 * sqrt(50), about 141.4.
    const std::vector<std::string> tc = {"TC Coefficients", "3", "2", "0", "0.5", "trailing"};
    CVamasBlock log_block;
    VamasBlockTransmissionMakeBlock(log_block, 3, 500.0, 500.0);
    EXPECT_EQ(ApplyTransmissionTables(log_block, tc), 1);
    EXPECT_NEAR(Transmission(log_block)[1], 20.0 * std::pow(10.0, 0.5 * std::log10(1000.0 / 20.0)), 1e-9);

    // The line after the type holds the number of coefficients, the divisor, the shift and the
    // width, and the coefficients follow one to a line. The trailing blanks in the title are
    // deliberate and must not prevent the match.
    const std::vector<std::string> tf = {"TF Coefficients for Pass Energy 20  ", "4", "2 2 0 1", "1", "0"};
    // The title must end with the pass energy, apart from blanks: with "20 eV" the table counts as
    // one for another energy, result 2. A TC table takes type 3 and a TF table type 4; the wrong
    // type, more than 34 coefficients or a missing one gives 0.
    struct Case {
        double pass;
        std::vector<std::string> lines;
        int result;
    } cases[] = {
        {20.0, tf, 1},
        {50.0, tf, 2},
        {20.0, {"TF Coefficients for Pass Energy 20 eV", "4", "2 2 0 1", "1", "0"}, 2},
        {23.5, {"TF Coefficients for Pass Energy 23.5", "4", "1 1 0 1", "3"}, 1},
        {20.0, {"TF Coefficients for Pass Energy 20", "4", "35 2 0 1"}, 0},
        {20.0, {"TF Coefficients for Pass Energy 20", "4", "2 2 0 1", "1"}, 0},  // a coefficient missing
        {20.0, {"TC Coefficients", "4", "1", "0"}, 0},
        {20.0, {"TC Coefficients", "3"}, 0},  // fewer than two lines after it: passed over
        {20.0, {"nothing here"}, 0},
    };
    for (const Case& c : cases) {
        CVamasBlock block;
        VamasBlockTransmissionMakeBlock(block, 3, 500.0, 500.0, c.pass);
        EXPECT_EQ(ApplyTransmissionTables(block, c.lines), c.result) << c.lines[0] << " " << c.pass;
    }
    // The tables above are checked by result only; this checks a value as well. With coefficients
    // 1 and 0 the polynomial is 1, so T = 20 / 2 = 10.
    CVamasBlock scaled;
    VamasBlockTransmissionMakeBlock(scaled, 3, 500.0, 500.0);
    ASSERT_EQ(ApplyTransmissionTables(scaled, tf), 1);
    EXPECT_DOUBLE_EQ(Transmission(scaled)[0], 1.0 * 20.0 / 2.0);
}

TEST(VamasBlockTransmissionFiles, TablesInAVamasFile)
{
    CQuorXPSApp app;
    TempDir dir;
    CVamasFile source;
    // The first line only mentions transmission and is no table title, so the search has to go
    // past it.
    for (const char* line : {"Transmission of the lens", "TF Coefficients for Pass Energy 20", "4", "2 2 0 1", "1", "0"})
        source.GetExperiment().AddCommentLine(line);
    source.SetNumberOfBlocks(1);
    VamasBlockTransmissionMakeBlock(*source.GetBlock(0), 3, 500.0, 500.0);
    const std::string path = dir.Path("TF_lens.vms");
    ASSERT_TRUE(source.Write(path).Ok()) << source.GetLastError();
    // Set after the file is written, so that the checks below concern the reading calls alone.
    app.SetCurrentFilePath("/data/open.vms");

    // Both entry points must agree: the table is for pass energy 20, so a block at 20 gets it and
    // one at 50 gets the result 2.
    for (const auto& [pass, result] : {std::pair{20.0, 1}, std::pair{50.0, 2}}) {
        CVamasBlock block;
        VamasBlockTransmissionMakeBlock(block, 3, 500.0, 500.0, pass);
        EXPECT_EQ(LoadTransmissionFromVamas(block, path), result) << pass;
        EXPECT_EQ(LoadTransmissionFunction(block, path, qx::DesktopReporter()), result) << pass;
        if (result == 1) {
            EXPECT_DOUBLE_EQ(Transmission(block)[0], 10.0);
        }
    }
    // Neither the look-up nor a full read touches the application's current
    // file.
    EXPECT_EQ(app.m_current_file_path, "/data/open.vms");
    CVamasFile full;
    ASSERT_EQ(ReadVamasFile(full, path), 1);
    EXPECT_EQ(app.m_current_file_path, "/data/open.vms");

    // A missing or unreadable file finds nothing and tells nothing.
    qx::CHeadlessDesktopScope desktop;
    const std::string junk = dir.Write("junk.vms", "not a VAMAS file\n");
    // An empty path, a path to nothing and a file with foreign content must all look the same to
    // the caller: result 0, values unchanged and no message.
    for (const std::string& bad : {std::string(), dir.Path("missing.vms"), junk}) {
        CVamasBlock block;
        VamasBlockTransmissionMakeBlock(block, 3, 500.0, 500.0);
        EXPECT_EQ(LoadTransmissionFromVamas(block, bad), 0) << bad;
        EXPECT_EQ(Transmission(block), (std::vector<double>{1, 1, 1}));
    }
    EXPECT_TRUE(desktop->Messages().empty());
}

// The folder is the help file path with its extension replaced by the instrument tag, and the file
// name carries the pass energy as a whole number: 23.9 gives TF23.
TEST(VamasBlockTransmissionNames, FilesBesideTheHelpFile)
{
    std::string help = "/prog/QuorXPS.hlp";
    CVamasBlock block;
    block.SetAnalyserPassEnergy(23.9);
    std::string path, name;
    GetTransmissionFileName(block, path, name, "OMI", help);
    EXPECT_EQ(path, "/prog/QuorXPS.OMI/TF23.txt");
    EXPECT_EQ(name, "TF23.txt");
    // The name is input as well as output: this text asks for the default file, and the call then
    // replaces it with the real file name.
    name = "default file";
    GetTransmissionFileName(block, path, name, "OMI", help);
    EXPECT_EQ(path, "/prog/QuorXPS.OMI/TF_Default.txt");
    EXPECT_EQ(name, "TF_Default.txt");
    // The name now holds "TF_Default.txt" from the call before, which is not the request text, so
    // the pass energy is used again.
    GetPHITransmissionFileName(block, path, name, help);
    EXPECT_EQ(path, "/prog/QuorXPS.PHI/TF23.vms");
    GetFileNameBesideHelp(path, "header_config.txt", "PHI", help);
    EXPECT_EQ(path, "/prog/QuorXPS.PHI/header_config.txt");

    // The pass energy is rounded down and not towards zero, so -0.5 becomes -1. NaN becomes 0, and
    // a value too large for an int is held at 2147483647, since a plain conversion of either would
    // be undefined.
    block.SetAnalyserPassEnergy(-0.5);
    GetTransmissionFileName(block, path, name, "NPL", help);
    EXPECT_EQ(name, "TF-1.txt");
    block.SetAnalyserPassEnergy(std::numeric_limits<double>::quiet_NaN());
    GetTransmissionFileName(block, path, name, "NPL", help);
    EXPECT_EQ(name, "TF0.txt");
    block.SetAnalyserPassEnergy(1e300);
    GetTransmissionFileName(block, path, name, "NPL", help);
    EXPECT_EQ(name, "TF2147483647.txt");

    // Instrument and lens texts from files are made file-name texts.
    GetPHILensModeTransmissionFileName(block, path, "PHI 5000/VP", help);
    EXPECT_EQ(path, "/prog/QuorXPS.PHI/TF_PHI 5000_VP.vms");
    // Without a lens mode this form still writes the separator before the empty name, unlike the
    // PHI form above, so the two give different file names.
    GetTHTTransmissionFileName(block, path, "PHI 5000/VP", help);
    EXPECT_EQ(path, "/prog/QuorXPS.THT/TF_PHI 5000_VP_.vms");
    // The lens mode stands between the colons of this comment line and is added to both names from
    // here on.
    block.AddCommentLine("LENS_MODE_NAME : Hybrid : 1");
    GetPHILensModeTransmissionFileName(block, path, "PHI 5000/VP", help);
    EXPECT_EQ(path, "/prog/QuorXPS.PHI/TF_PHI 5000_VP_Hybrid.vms");
    GetTHTTransmissionFileName(block, path, "../../etc/x\x01", help);
    // Replacing the slashes keeps the text within one file name; dots and the control character
    // pass unchanged. The hex escape ends at the underscore, which is no hex digit.
    EXPECT_EQ(path, "/prog/QuorXPS.THT/TF_.._.._etc_x\x01_Hybrid.vms") << "only path characters are replaced";

    // The help extension is recognised in any letter case, and the rest of the path keeps its own.
    // The pass energy is still the huge one set above.
    help = "/prog/QUORXPS.HLP";
    GetPHITransmissionFileName(block, path, name, help);
    EXPECT_EQ(path, "/prog/QUORXPS.PHI/TF2147483647.vms");
    // A help path that does not end in ".hlp" gives no folder to build on, so path and name are
    // both emptied; the bare "hlp" has no dot and fails too.
    for (const char* other : {"/prog/QuorXPS.chm", "hlp", ""}) {
        help = other;
        name = "x";
        GetTransmissionFileName(block, path, name, "OMI", help);
        EXPECT_EQ(path, "") << other;
        EXPECT_EQ(name, "") << other;
        GetTHTTransmissionFileName(block, path, "PHI", help);
        EXPECT_EQ(path, "") << other;
    }
}

// A LENS_MODE_NAME line gives the text between its colons with the blanks removed. Otherwise a
// line that begins with a known standard name counts, and the longer "Standard Electrostatic" wins
// over a plain "Standard" even when it comes later. Leading blanks prevent the match.
TEST(VamasBlockTransmissionNames, LensModeFromTheComment)
{
    struct Case {
        std::vector<std::string> comments;
        const char* lens;
    } cases[] = {
        {{"LENS_MODE_NAME : Large Area XL : 2.5"}, "LargeAreaXL"},
        {{"LENS_MODE_NAME : Magnetic", "Standard Electrostatic lens"}, "Standard Electrostatic"},
        {{"Standard mode", "Standard Electrostatic"}, "Standard Electrostatic"},
        {{"Standard mode"}, "Standard"},
        {{"  Standard mode"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        CVamasBlock block;
        for (const std::string& line : c.comments)
            block.AddCommentLine(line);
        // The old text must be cleared when no comment names a lens.
        std::string lens = "stale";
        GetLensModeName(block, lens);
        EXPECT_EQ(lens, c.lens);
    }
}

}  // namespace

// Stands outside the unnamed namespace but in the same source file, so the helpers above remain
// visible.
TEST(VamasBlockTransmissionFiles, ReadingAFileUpdatesTheNPLTransmission)
{
    qx::CHeadlessDesktopScope desktop;
    TempDir dir;
    CScopedSettings settings;
    // The help path is passed to the reader, which looks for the transmission in a folder with the
    // same stem and the extension NPL; no help file is needed there.
    const std::string help = dir.Path("Quor.hlp");
    fs::create_directories(dir.Path("Quor.NPL"));
    dir.Write("Quor.NPL/TF20.txt", "VAMAS Surface Chemical Analysis Standard Data Transfer Format 1988 May 4\n"
                                  "end of experiment\nResponse Function Parameter a0 7.0\n"
                                  "response function parameter a1 0\nresponse function parameter a2 0\n"
                                  "response function parameter a3 0\nresponse function parameter a4 0\n"
                                  "response function parameter b1 0\nresponse function parameter b2 0\n"
                                  "response function parameter b3 0\nresponse function parameter b4 0\n");
    const std::string fixture = std::string(QUORXPS_TESTDATA_DIR) + "/vamas/minimal.vms";

    CVamasFile off;
    // Read once with the setting untouched, to show that the file placed beside the help path has
    // no effect by itself.
    ASSERT_EQ(ReadVamasFile(off, fixture, nullptr, nullptr, help), 1);
    EXPECT_EQ(off.GetBlock(0)->GetNumberOfCorrespondingVariables(), 1) << "off by default";

    settings.m_update_npl_transmission = true;
    CVamasFile on;
    ASSERT_EQ(ReadVamasFile(on, fixture, nullptr, nullptr, help), 1);
    const CVamasBlock& block = *on.GetBlock(0);
    // The reader added the transmission as a second variable. Its three points are all 7, because
    // a0 is the only parameter that is not 0.
    ASSERT_EQ(block.GetNumberOfCorrespondingVariables(), 2);
    EXPECT_EQ(Transmission(block), std::vector<double>(3, 7.0));
    std::vector<std::string> lines;
    block.GetCommentLines(lines);
    ASSERT_FALSE(lines.empty());
    // The last comment line records the file name and then the full path, so a saved block tells
    // where its transmission came from.
    EXPECT_EQ(lines.back(), "NPL Transmission Updated from : TF20.txt : " + dir.Path("Quor.NPL/TF20.txt"));
}
