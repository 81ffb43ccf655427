// The block calculator: lines, macros, sums and interpolate series over the
// blocks of a file, and the failures that build nothing.
#include "calculator/ops/BlockCalculator.h"

#include "calculator/ops/RotateSpectra.h"

#include "BlockTestSupport.h"

namespace {

using dataops_test::MakeFile;
using dataops_test::Spectrum;
using calc_test::Comments;
using dataops_test::Values;

// The seventh and eighth arguments multiply to 1 for blocks 0 to 2 (2 * 0.5, 1 * 1.0, 4 * 0.25)
// and to 2 for block 3. The cps and sum lines tested below use blocks 0 to 2, so their expected
// values are the plain ones.
std::unique_ptr<CVamasFile> FourBlocks()
{
    // Blocks 0..3 on the abscissa 100..104; block 3 starts one point later.
    auto file = MakeFile({Spectrum({1, 2, 3, 4, 5}, 100.0, 1.0, "s0", "C", "1s", 2, 0.5),
                          Spectrum({10, 20, 30, 40, 50}, 100.0, 1.0, "s1", "C", "1s", 1, 1.0),
                          Spectrum({5, 5, 5, 5, 5}, 100.0, 1.0, "s2", "C", "1s", 4, 0.25),
                          Spectrum({7, 7, 7, 7, 7}, 101.0, 1.0, "s3", "C", "1s", 1, 2.0)});
    // The path reaches the comment lines of a calculated block as "Expression file = ...", while
    // the name of the result comes from the separate name argument.
    file->SetPath("/data/run1.vms");
    for (int i = 0; i < 4; ++i)
        file->GetBlock(i)->SetBlockIdentifier("block " + std::to_string(i));
    return file;
}

TEST(BlockCalculator, SplitsLinesAndExpandsMacrosAndSums)
{
    std::vector<std::string> lines;
    // Lines are trimmed and blank ones dropped, so four pieces of text leave two lines, and the
    // return value is their count.
    EXPECT_EQ(CBlockCalculator::SplitExpressionLines("  a \r\n\r\n b\r\n  ", lines), 2);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
    // A lone carriage return also ends a line. The limit counts the splits and not the lines:
    // after two splits the rest stays whole, so limit 2 gives three lines and the last one keeps
    // its "\r".
    EXPECT_EQ(CBlockCalculator::SplitExpressionLines("a\rb\rc\rd", lines, 2), 3);
    EXPECT_EQ(lines.back(), "c\rd");

    // A line holding just a name in angle brackets defines a macro, and the line after it is the
    // body. Both lines vanish, and a use is replaced by the body in parentheses, which keeps the
    // order of operations. "<last>" has no line after it, so it stays as ordinary text.
    lines = {"// note", "<bg>", "vb0 CLIP_ABOVE 100", "vb1 - <bg>", "<last>"};
    CBlockCalculator::ExpandExpressionMacros(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"vb1 - (vb0 CLIP_ABOVE 100)", "<last>"}));
    // A body may use an earlier macro: "<b>" becomes "(vb0) * 2" first, and its own use then adds
    // the outer parentheses. The trailing comment line is dropped and is not taken for an
    // expression.
    lines = {"<a>", "vb0", "<b>", "<a> * 2", "<b> + <a>", "// last"};
    CBlockCalculator::ExpandExpressionMacros(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"((vb0) * 2) + (vb0)"}));

    std::string expression;
    std::vector<int> indices;
    // The form is first : last : step with both ends included, so 2 to 8 by 3 gives 2, 5, 8, and
    // the single term vb10 follows. The indices come back in the order of the terms.
    ASSERT_TRUE(CBlockCalculator::ExpandBlockSum("vb2 : vb8 : 3 + vb10", expression, indices));
    EXPECT_EQ(expression, " vb2 + vb5 + vb8 + vb10");
    EXPECT_EQ(indices, (std::vector<int>{2, 5, 8, 10}));
    // The end need not be hit: 0 to 5 by 2 stops at 4.
    ASSERT_TRUE(CBlockCalculator::ExpandBlockSum(" vb0 : vb5 : 2", expression, indices));
    EXPECT_EQ(expression, " vb0 + vb2 + vb4");
    // A range that runs backwards is empty and not an error, so only the single term is left. A
    // step of 0, tested next, does fail.
    ASSERT_TRUE(CBlockCalculator::ExpandBlockSum("vb4 : vb2 + vb1", expression, indices));
    EXPECT_EQ(indices, std::vector<int>{1});
    EXPECT_FALSE(CBlockCalculator::ExpandBlockSum("vb0 : vb3 : 0", expression, indices));
    // A long range is expanded whole; one beyond any file's blocks fails.
    ASSERT_TRUE(CBlockCalculator::ExpandBlockSum("vb0 : vb20000 + vb3", expression, indices));
    // The range 0 to 20000 has 20001 blocks, and vb3 makes one more.
    ASSERT_EQ(indices.size(), 20002u);
    EXPECT_EQ(indices[20000], 20000);
    EXPECT_EQ(indices.back(), 3);
    EXPECT_FALSE(CBlockCalculator::ExpandBlockSum("vb0 : vb2000000000", expression, indices));
}

TEST(BlockCalculator, LinesBecomeBlocksOnTheTemplateAbscissa)
{
    auto file = FourBlocks();
    CBlockCalculator calculator;
    // The lines give one block each, in order. The name drops its extension and gains the time
    // stamp made from the last argument, here 1, which keeps the expected text reproducible.
    CNewFileResult result =
        calculator.CalculateExpressionList(*file, "run1.vms", "vb1 + vb3\r\ncps vb0\r\nsum vb0 : vb2\r\nvb2 * 0 + vb#0", 1);
    ASSERT_TRUE(result) << calculator.GetErrorText();
    EXPECT_EQ(result.name, "run1" + calculator::LongTimeStamp(1) + "_CALC");
    EXPECT_EQ(result.path, result.name);
    ASSERT_EQ(result.file->GetNumberOfBlocks(), 4);

    // vb3 starts at 101: at 100 (one step before it) it holds its end value.
    const CVamasBlock& sum = *result.file->GetBlock(0);
    dataops_test::ExpectNear(Values(sum), {17, 27, 37, 47, 57}, 1e-9);
    // The first block named on a line is the template: "vb1 + vb3" takes its identifiers and
    // abscissa from vb1, so the result starts at 100 and not at 101.
    EXPECT_EQ(sum.GetSampleIdentifier(), "s1");
    const std::vector<std::string> lines = Comments(sum);
    // The size must be asserted first, since size() - 2 is unsigned and would wrap round on a
    // shorter list.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Expression file = /data/run1.vms");
    EXPECT_EQ(lines.back(), "Spectrum = vb1 + vb3");

    const CVamasBlock& cps = *result.file->GetBlock(1);
    dataops_test::ExpectNear(Values(cps), {1, 2, 3, 4, 5}, 1e-9);
    EXPECT_EQ(cps.GetNumberOfScans(), 1);
    EXPECT_EQ(cps.GetSignalCollectionTime(), 1.0);

    // At the first point 1 + 10 + 5 = 16. The sum counts one scan for each block added, so 3 and
    // not 2 + 1 + 4 = 7, and the total time of 3 is shared out over those scans, which gives 1.0.
    const CVamasBlock& summed = *result.file->GetBlock(2);
    dataops_test::ExpectNear(Values(summed), {16, 27, 38, 49, 60}, 1e-9);
    EXPECT_EQ(summed.GetNumberOfScans(), 3);
    EXPECT_DOUBLE_EQ(summed.GetSignalCollectionTime(), (1.0 + 1.0 + 1.0) / 3);

    std::vector<std::string> header;
    result.file->GetExperiment().GetCommentLines(header);
    ASSERT_FALSE(header.empty());
    // The file's own comment joins the expression lines with "; ", so the whole list stays
    // readable on one line.
    EXPECT_EQ(header.back(), "Calculated File = vb1 + vb3; cps vb0; sum vb0 : vb2; vb2 * 0 + vb#0");
    // The source is untouched.
    EXPECT_EQ(file->GetNumberOfBlocks(), 4);
    EXPECT_EQ(Values(*file->GetBlock(1)), (std::vector<double>{10, 20, 30, 40, 50}));
}

TEST(BlockCalculator, InterpolateLinesMakeASeries)
{
    std::vector<Spectrum> spectra;
    for (int i = 0; i < 7; ++i)
        spectra.push_back(Spectrum({1.0 * i, 2.0 * i, 3.0 * i}, 10.0 + 0.5 * i, 1.0, "s" + std::to_string(i)));
    auto file = MakeFile(spectra);
    for (int i = 0; i < 7; ++i)
        file->GetBlock(i)->SetBlockIdentifier("id" + std::to_string(i));
    CBlockCalculator calculator;
    CNewFileResult result =
        calculator.CalculateExpressionList(*file, "t", "interpolate vb2 : vb6 : 2\r\ninterpolate vb3 : vb3", 1);
    // Blocks 2, 4 and 6 come from the first line. The second line has the same start and end and
    // adds no block, yet does not fail the list.
    ASSERT_TRUE(result);
    ASSERT_EQ(result.file->GetNumberOfBlocks(), 3);
    for (int k = 0; k < 3; ++k) {
        const CVamasBlock& block = *result.file->GetBlock(k);
        // The series index k stands for source block 2 + 2k. The identifiers and the experimental
        // variable follow that source block, but the abscissa is that of the first block for the
        // whole series: 10 + 0.5 * 2 = 11.
        const int from = 2 + 2 * k;
        EXPECT_EQ(block.GetBlockIdentifier(), "id" + std::to_string(from));
        EXPECT_EQ(block.GetSampleIdentifier(), "s" + std::to_string(from));
        EXPECT_EQ(block.GetExperimentalVariableValueAt(0), from);
        double start = 0, step = 0;
        int n = 0;
        ASSERT_TRUE(block.GetAbscissa(start, step, n, 0));
        EXPECT_EQ(start, 11.0);
    }
    // Block 4 (start 12) resampled onto block 2's abscissa 11, 12, 13.
    dataops_test::ExpectNear(Values(*result.file->GetBlock(1)), {4, 4, 8}, 1e-9);

    // A step of 0 fails the call and gives no file, whereas the range without blocks below gives a
    // valid file holding none. Callers must tell the two apart.
    EXPECT_FALSE(calculator.CalculateExpressionList(*file, "t", "interpolate vb1 : vb3 : 0", 1));
    CNewFileResult none = calculator.CalculateExpressionList(*file, "t", "interpolate vb3 : vb3", 1);
    ASSERT_TRUE(none);
    EXPECT_EQ(none.file->GetNumberOfBlocks(), 0);
}

TEST(BlockCalculator, FailuresBuildNothingAndNameTheLine)
{
    auto file = FourBlocks();
    struct Case {
        std::string text;
        std::string message;
    };
    // The message holds the offending line if its text cannot be read with the file's block names;
    // in the other cases it stays empty. In the first case the good line before the bad one does
    // not save the result.
    const Case cases[] = {
        {"vb0 + vb1\r\nvb1 + * vb2", "vb1 + * vb2"},
        {"vb0 + vb9", "vb0 + vb9"},  // no such name: the line does not read
        {"vb7", ""},                 // the template block is missing: no evaluation
        {"2 + 3", ""},
        {"// only a comment", ""},
        {"sum vb0 : vb9", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh calculator for each case keeps a message from an earlier failure out of the next
        // check.
        CBlockCalculator calculator;
        EXPECT_FALSE(calculator.CalculateExpressionList(*file, "t", c.text, 1));
        EXPECT_EQ(calculator.GetMessageText(), c.message);
        EXPECT_EQ(calculator.GetErrorText(), "An Error occured whilst calculating expression.\n" + c.message);
    }
    EXPECT_EQ(Values(*file->GetBlock(0)), (std::vector<double>{1, 2, 3, 4, 5}));
}

TEST(BlockCalculator, ExpressionsIntoAnOwnedFile)
{
    auto file = FourBlocks();
    CVamasFile out;
    // The caller sizes the output file beforehand; the calculator fills existing slots and does
    // not append.
    out.SetNumberOfBlocks(3);
    // The index goes in and out: it starts at 1, so block 0 is skipped, the two lines land in
    // blocks 1 and 2, and it ends at 3.
    int next = 1;
    CBlockCalculator calculator;
    ASSERT_TRUE(calculator.CalculateExpressionListInto(*file, "vb0 * 2\r\nvb1 - vb1 + vb2", out, next));
    EXPECT_EQ(next, 3);
    dataops_test::ExpectNear(Values(*out.GetBlock(1)), {2, 4, 6, 8, 10}, 1e-9);
    dataops_test::ExpectNear(Values(*out.GetBlock(2)), {5, 5, 5, 5, 5}, 1e-9);
    // The index now equals the number of blocks, so no slot is left and the call fails.
    EXPECT_FALSE(calculator.CalculateExpressionListInto(*file, "vb0", out, next));
}

TEST(BlockCalculator, ImageLines)
{
    auto file = MakeFile({{{1, 2, 3, 4}}, {{2, 2, 2, 2}}, {{1, 1}}});
    // The mode has to be set before the calculation, because image names resolve in MAPSV files
    // only.
    file->GetExperiment().SetExperimentMode(kModeMAPSV);
    file->GetBlock(0)->SetImageDimensions(2, 2);
    file->GetBlock(1)->SetImageDimensions(2, 2);
    file->GetBlock(2)->SetImageDimensions(1, 2);
    CBlockCalculator calculator;
    CNewFileResult result = calculator.CalculateImageExpression(*file, "vb0 / vb1\r\nvb1 * 3");
    ASSERT_TRUE(result) << calculator.GetErrorText();
    ASSERT_EQ(result.file->GetNumberOfBlocks(), 2);
    EXPECT_EQ(Values(*result.file->GetBlock(0)), (std::vector<double>{0.5, 1, 1.5, 2}));
    EXPECT_EQ(Values(*result.file->GetBlock(1)), (std::vector<double>{6, 6, 6, 6}));
    EXPECT_EQ(Comments(*result.file->GetBlock(1)).back(), "Image = vb1 * 3");
    // An image of another size fails the line instead of passing the other
    // operand through.
    EXPECT_FALSE(calculator.CalculateImageExpression(*file, "vb2 / vb0"));
    EXPECT_EQ(calculator.GetMessageText(), "vb2 / vb0");
    EXPECT_FALSE(calculator.CalculateImageExpression(*file, "vb5 * 2"));
}

}  // namespace
