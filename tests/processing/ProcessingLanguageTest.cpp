// The processing-history language: parameter reading, keyword recognition
// order, range rules, rejection of bad text and the rewritten texts.
#include "processing/Processing.h"

#include "processing/ProcessingTestBlocks.h"
#include "quant/QuantRegion.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using processing_test::MakeBlock;
using processing_test::Originals;
using processing_test::Values;

namespace {

// Fills n values from a function of the index; the shape is up to f and need not rise.
std::vector<double> Ramp(int n, double (*f)(int))
{
    std::vector<double> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = f(i);
    return v;
}

double Bumpy(int i)
{
    // A bump of height 100 at index 20 on a level of 10. The middle term runs through 0, 2, 4, 1,
    // 3, a small jitter that smoothing has to change, and the level keeps the values positive.
    return 100.0 * std::exp(-((i - 20) / 4.0) * ((i - 20) / 4.0)) + (i * 7 % 5) + 10.0;
}

// The active values after applying `text` to a fresh 41-point block.
std::vector<double> After(const std::string& text, int points = 41)
{
    CVamasBlock block;
    MakeBlock(block, Ramp(points, Bumpy), 0.0, 0.5);
    // The engine may rewrite the text it gets, so it works on a copy. Its answer is dropped on
    // purpose: for a refused text the function returns the input unchanged, which the callers
    // compare against.
    std::string copy = text;
    CProcessing engine;
    engine.ApplyHistoryEntry(copy, &block);
    return Values(block);
}

TEST(ProcessingLanguage, ScanTextReadsLikeTheScanfPatterns)
{
    // The number of values read and the two values themselves; 0 stands for one that was not
    // reached.
    struct Case {
        const char* text;
        const char* pattern;
        int read;
        int d1, d2;
    } cases[] = {
        {"Sm SG D(2) P(5)", "Sm SG D ( %d ) P ( %d )", 2, 2, 5},
        {"Sm SG D ( 2 ) P ( 5 ) trailing", "Sm SG D ( %d ) P ( %d )", 2, 2, 5},
        {"Sm SG D(2)", "Sm SG D ( %d ) P ( %d )", 1, 2, 0},
        {"Sm SG D(x) P(5)", "Sm SG D ( %d ) P ( %d )", 0, 0, 0},
        {"Sm SG D(-3) P(+7)", "Sm SG D ( %d ) P ( %d )", 2, -3, 7},
        {"SmSGD(2)P(5)", "Sm SG D ( %d ) P ( %d )", 2, 2, 5},  // a blank also matches no blank
        {"sm SG D(2) P(5)", "Sm SG D ( %d ) P ( %d )", 0, 0, 0},  // case matters
        {"", "Sm SG D ( %d ) P ( %d )", 0, 0, 0},
        {"Sm SG D(99999999999999999999) P(5)", "Sm SG D ( %d ) P ( %d )", 2, INT_MAX, 5},  // saturated
        {"Sm SG D(-99999999999999999999) P(5)", "Sm SG D ( %d ) P ( %d )", 2, INT_MIN, 5},
    };
    for (const Case& c : cases) {
        // Set to 0 for each case, so that a target the scan did not write to shows as 0.
        int a = 0, b = 0;
        EXPECT_EQ(CProcessing::ScanText(c.text, c.pattern, {&a, &b}), c.read) << c.text;
        EXPECT_EQ(a, c.d1) << c.text;
        EXPECT_EQ(b, c.d2) << c.text;
    }
    double m = 0.0, a = 0.0;
    EXPECT_EQ(CProcessing::ScanText("Calib M = 290.5 A = 2.85e2 BE", "Calib M = %lg A = %lg", {&m, &a}), 2);
    EXPECT_DOUBLE_EQ(m, 290.5);
    EXPECT_DOUBLE_EQ(a, 285.0);
    // After 284 the pattern asks for "A" but meets the comma, so the windowed form stops after one
    // number.
    EXPECT_EQ(CProcessing::ScanText("Calib M = 284 , 286 A = 285", "Calib M = %lg A = %lg", {&m, &a}), 1);
    // Numbers that are not finite never read.
    EXPECT_EQ(CProcessing::ScanText("rebin nan 1", "rebin %lg %lg", {&m, &a}), 0);
    // This overflows a double. Such a number ends the scan, unlike an integer that is too large,
    // which is cut to the limit of int and still counts as read.
    EXPECT_EQ(CProcessing::ScanText("rebin 1e999 1", "rebin %lg %lg", {&m, &a}), 0);
}

TEST(ProcessingLanguage, KeywordsAreRecognisedInTheirOrder)
{
    // Texts that a looser or differently ordered matcher would send to
    // another operation, with what the right one leaves.
    struct Case {
        const char* text;
        std::vector<double> in;
        // Worked examples: "Replace by Positive" puts the last value kept in place of a negative
        // one, or 0 if there is none yet, so -3 after 2 becomes 2. "Normalise" subtracts the
        // minimum and divides by the range: (20 - 10) / 20 = 0.5. With an energy given, the
        // divisor is the height above the minimum at that energy, 20 - 10 at KE 1, so the peak
        // becomes 2.
        std::vector<double> out;
    } cases[] = {
        {"Replace by Positive", {-1, 2, -3, 4, -5}, {0, 2, 2, 4, 4}},
        {"Reflect Values", {-3, 2, -1, 4, 5}, {3, 2, 1, 4, 5}},
        {"Normalise Comp", {10, 20, 30, 20, 10}, {0, 0.5, 1, 0.5, 0}},
        {"Normalise", {10, 20, 30, 20, 10}, {0, 0.5, 1, 0.5, 0}},  // one second of dwell time
        {"Normalise Comp KE = 1", {10, 20, 30, 20, 10}, {0, 1, 2, 1, 0}},
        {"Normalise BE = 1485.6", {10, 20, 30, 20, 10}, {0, 1, 2, 1, 0}},  // KE 1 on Al
        {"calc scale 2 1 image", {1, 2, 3, 4, 5}, {3, 5, 7, 9, 11}},
        {"calc scale 2 1", {1, 2, 3, 4, 5}, {3, 5, 7, 9, 11}},  // no background: v a + b
        {"Smooth", {1, 5, 1, 5, 1}, {1, 5, 1, 5, 1}},  // "Sm" takes it and reads nothing
        {"Sm SG D(2)", {1, 5, 1, 5, 1}, {1, 5, 1, 5, 1}},
        {"Test", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        {"rebin 100 101 200", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        {"calc Poisson Scale Factor = 1.5", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        {"Unknown step", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        {"   \t\r\nReplace by Positive", {-1, 2}, {0, 2}},  // leading white space is removed
    };
    for (const Case& c : cases) {
        CVamasBlock block;
        // Starting at 0 with step 1, the energy equals the index, which is how "KE = 1" picks the
        // second point.
        MakeBlock(block, c.in, 0.0, 1.0);
        // Needed for the text that gives a binding energy: 1486.6 - 1485.6 = 1.
        block.SetSourceEnergy(1486.6);
        std::string text = c.text;
        CProcessing engine;
        engine.ApplyHistoryEntry(text, &block);
        const std::vector<double> got = Values(block);
        // Stops here on a wrong length, as the loop below indexes both vectors.
        ASSERT_EQ(got.size(), c.out.size()) << c.text;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.out[i], 1e-12) << c.text << " [" << i << "]";
    }
}

TEST(ProcessingLanguage, OneKeywordPerFamilyReachesItsOperation)
{
    const std::vector<double> input = Ramp(41, Bumpy);
    // Operations that must change the data.
    for (const char* text : {"Sm SG D(2) P(5)", "Sm GC P(5)", "Sm MA P(3)", "Sm LC P(5)",
                             "AllCVSm SG D(2) P(5)", "Int", "Int ZA", "DiffAll SG D(2) P(5)", "Diff SG D(2) P(5)",
                             "SecondDiff SG D(2) P(5)", "InCalib 0.5 -2", "KECalib 1", "Test 0", "calc standardize 2 10",
                             "rebin 0 1 10 11"}) {
        // The input equals what After starts from, so a difference means that the text was
        // recognised and its operation ran.
        EXPECT_NE(After(text), input) << text;
    }
    // "SecondDiff" is not taken by "Diff", nor "DiffAll" by "Diff".
    EXPECT_NE(After("SecondDiff SG D(2) P(5)"), After("Diff SG D(2) P(5)"));
    EXPECT_EQ(After("DiffAll SG D(2) P(5)"), After("Diff SG D(2) P(5)"));  // one variable: the same
    // "Int ZA" lifts the running integral so that its minimum is 0.
    CVamasBlock block;
    MakeBlock(block, {-5, -5, -5, -5, -5, -5, -5, -5}, 0.0, 1.0);
    std::string text = "Int ZA";
    CProcessing().ApplyHistoryEntry(text, &block);
    const std::vector<double> integral = Values(block);
    EXPECT_NEAR(*std::min_element(integral.begin(), integral.end()), 0.0, 1e-12);
    // The integral of a constant -5 falls by 5 per step, 35 over the seven steps between the first
    // and last point. Lifting its minimum to 0 therefore leaves 35 at the front and 0 at the back.
    EXPECT_NEAR(integral.front(), 35.0, 1e-9);
    EXPECT_NEAR(integral.back(), 0.0, 1e-9);
}

TEST(ProcessingLanguage, WidthAndCountRules)
{
    const std::vector<double> input = Ramp(41, Bumpy);
    struct Case {
        // The texts probe the limits of width, degree and passes. An even width is raised before
        // the limits are applied, so 102 becomes 103 and is refused while 101 is allowed. A width
        // of just degree plus one is refused too: 3 for degree 2, 5 for degree 4.
        const char* text;
        const char* same_as;  // null: the data stay as they were
    } cases[] = {
        {"Sm SG D ( 2 ) P ( 8 )", "Sm SG D ( 2 ) P ( 9 )"},  // an even width grows by one
        {"   Sm SG D ( 2 ) P ( 8 )", "Sm SG D ( 2 ) P ( 9 )"},
        {"Sm SG D ( 4 ) P ( 5 )", nullptr},                  // degree 4 needs width 7
        {"Sm SG D ( 4 ) P ( 7 )", "Sm SG D(4) P(7) I(1)"},
        {"Sm SG D ( 0 ) P ( 5 )", nullptr},
        {"Sm SG D ( 2 ) P ( 102 )", nullptr},                // width 103
        {"Sm SG D(2) P(5) I(0)", nullptr},
        {"Sm SG D(2) P(5) I(-4)", nullptr},
        {"Sm SG D(99999999999999) P(5)", nullptr},
        {"Sm SG D(2) P(99999999999999)", nullptr},
        {"Sm GC P ( 3 )", nullptr},
        {"Sm GC P ( 102 )", nullptr},
        {"Sm MA P ( 2 )", "Sm MA P ( 3 )"},
        {"Sm SA P ( 1 )", nullptr},
        {"Sm LC P ( 103 )", nullptr},
        {"Diff SG D(2) P(3)", nullptr},
        {"DiffAll SG D(0) P(5)", nullptr},
        {"SecondDiff SG D(3) P(4)", "SecondDiff SG D(3) P(5)"},
        {"LOOP Replace -3", nullptr},
    };
    for (const Case& c : cases) {
        const std::vector<double> got = After(c.text);
        if (c.same_as == nullptr) {
            EXPECT_EQ(got, input) << c.text;
        } else {
            // Compared with the result of an equivalent text, so no filtered values need to be
            // listed; the match has to be exact.
            EXPECT_EQ(got, After(c.same_as)) << c.text;
        }
    }
    // Width 101 works on a long enough spectrum; 10000 passes at most.
    EXPECT_NE(After("Sm SG D(2) P(101)", 120), Ramp(120, Bumpy));
    // Twenty thousand passes are cut to ten thousand instead of being refused. Twelve points keep
    // so many passes quick.
    EXPECT_EQ(After("Sm SG D(2) P(5) I(20000)", 12), After("Sm SG D(2) P(5) I(10000)", 12));
    EXPECT_NE(After("Sm SG D(2) P(5) I(2)", 12), After("Sm SG D(2) P(5) I(1)", 12));
    // The outlier percentage has no range check.
    CVamasBlock block;
    MakeBlock(block, {100, 100, 106, 100, 100});
    std::string text = "Sm Outlier P ( 250 )";
    EXPECT_TRUE(CProcessing().ApplyHistoryEntry(text, &block));
}

TEST(ProcessingLanguage, BadTextIsRejectedWithoutHarm)
{
    const std::vector<double> input = Ramp(41, Bumpy);
    // Holds missing numbers, wrong separators, indices beyond the block's variables and very long
    // input. The explicit length in the last entry keeps the characters behind the zero byte,
    // where a plain C string would end.
    std::vector<std::string> texts = {
        "", " ", "Sm", "Sm Poly D", "Sm Poly D ()", "Calib", "Calib M = A =", "Calib M = 1 , A = 2",
        "ShiftData", "InCalib x", "KECalib", "TransmissionSet 1", "TransmissionLabel", "Test x",
        "Replace by Comps", "LOOP Replace", "calc standardize 1", "calc scale", "calc areascale 1",
        "rebin 1 2 3", "rebin 100 200 100 300", "InCalib 0.5 99", "TransmissionSet 1.0 -7",
        "TransmissionLabel 2147483647", "Test 2147483647", std::string(100000, 'S'),
        "Sm SG D(2) P(5) I(" + std::string(5000, '9') + ")", std::string("Calib M = \0 A = 2", 16),
    };
    // Random printable text built from the language's own words and digits.
    std::mt19937 random(12345);
    const char* words[] = {"Sm ", "SG ", "D", "P", "I", "(", ")", " ", "-", "9", "1e", ".", "Calib ", "M = ",
                           "A = ", ", ", "BE", "rebin ", "LOOP ", "Replace ", "Normalise ", "KE = ", "\t"};
    for (int k = 0; k < 2000; ++k) {
        std::string text;
        // Between 0 and 11 words, so empty texts occur as well.
        const int parts = static_cast<int>(random() % 12);
        for (int p = 0; p < parts; ++p)
            text += words[random() % (sizeof words / sizeof words[0])];
        texts.push_back(text);
    }
    for (const std::string& t : texts) {
        CVamasBlock block;
        MakeBlock(block, input, 0.0, 0.5);
        std::string text = t;
        // A random text can happen to be valid, so neither answer is an error. What must hold is
        // that the length is kept, the values stay finite, a refused text leaves the data exactly
        // as they were, and the modified flag agrees with the answer.
        const bool applied = CProcessing().ApplyHistoryEntry(text, &block);
        const std::vector<double> got = Values(block);
        ASSERT_EQ(got.size(), input.size());
        for (double v : got)
            EXPECT_TRUE(std::isfinite(v)) << t.substr(0, 60);
        if (!applied) {
            EXPECT_EQ(got, input) << t.substr(0, 60);
        }
        EXPECT_EQ(block.IsModified(), applied) << t.substr(0, 60);
    }
    std::string text = "Replace by Positive";
    // Even a valid text is refused when there is no block to work on.
    EXPECT_FALSE(CProcessing().ApplyHistoryEntry(text, nullptr));
}

TEST(ProcessingLanguage, CalibrationTextLosesMarksTheBlockCannotUse)
{
    struct Case {
        // Whether the block gets a region. It has no component in any case, so " Comps" is dropped
        // throughout, and " Regions" stays only where this is true.
        bool region;
        const char* text;
        const char* recorded;
    } cases[] = {
        {true, "Calib M = 290 A = 285 Regions Comps", "Calib M = 290 A = 285 Regions"},
        {false, "Calib M = 290 A = 285 Regions Comps", "Calib M = 290 A = 285"},
        {false, "Calib M = 290 A = 285 RegionsComps", "Calib M = 290 A = 285Comps"},  // no blank: kept
        {false, "Calib M = 290 A = 285", "Calib M = 290 A = 285"},
    };
    for (const Case& c : cases) {
        CVamasBlock block;
        MakeBlock(block, Ramp(41, Bumpy), 270.0, 0.5);
        if (c.region)
            block.AddRegion(CQuantRegion(1));
        std::string text = c.text;
        // A mark that cannot be used does not stop the calibration; it is just removed from the
        // text to be recorded.
        EXPECT_TRUE(CProcessing().ApplyHistoryEntry(text, &block)) << c.text;
        EXPECT_EQ(text, c.recorded);
    }
}

TEST(ProcessingLanguage, AppliedStepsMarkTheBlockModified)
{
    CVamasBlock block;
    MakeBlock(block, Ramp(41, Bumpy));
    std::string text = "No such step";
    CProcessing engine;
    EXPECT_FALSE(engine.ApplyHistoryEntry(text, &block));
    // A step that was not recognised must leave the flag alone, or the block would look changed
    // without new data.
    EXPECT_FALSE(block.IsModified());
    text = "Sm SG D(2) P(5)";
    EXPECT_TRUE(engine.ApplyHistoryEntry(text, &block));
    EXPECT_TRUE(block.IsModified());
    // The original copy holds the data as they were before the first step.
    EXPECT_EQ(Originals(block), Ramp(41, Bumpy));
}

}  // namespace
