// The resampling column readers (.irr, .irm, .irs, .irl): the grid each
// block gets and the values interpolated or binned onto it.
#include "formats/standard/AscendingInterpolator.h"
#include "formats/standard/NistSTDFiles.h"

#include "../convert/ConvertFixtures.h"
#include "BlockValues.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "vamas/VamasExp.h"
#include "support/ShownReporter.h"

#include <cmath>
#include <deque>

namespace {

using standardtest::Values;

// The tolerance suits expected values written with four decimals, such as 5.6667 for 17/3. A size
// mismatch returns from this helper only; the calling test goes on.
void ExpectNear(const std::vector<double>& got, const std::vector<double>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-3) << i;
}

// Reads every block of `text` in `mode` as the driver does (the .irl
// passes rewind); the last reader result in `last`.
std::deque<CVamasBlock> ReadAll(const std::string& text, int mode, const std::string& options, int& last)
{
    // One reader serves all passes, because the options and values such as the dwell time carry
    // over from block to block.
    CNistSTDFiles reader(ShownReporter());
    CVamasExp header;
    // `options` is appended directly, so a non-empty one has to begin with a blank, as in "
    // -expand 2".
    EXPECT_TRUE(reader.ReadColumnOptions("/x/a.dat -energy ke" + options, header));
    CColumnStream in(text, CNistSTDFiles::ChooseLineDelimiter(text), CNistSTDFiles::kMaxLine);
    // A deque grows at its end without moving the blocks already read.
    std::deque<CVamasBlock> blocks;
    // Passes count from one. The bound stops a reader that keeps reporting more blocks after 99
    // passes, and `last` then still says kMoreBlocks.
    for (int pass = 1; pass < 100; ++pass) {
        blocks.emplace_back();
        last = reader.ReadBlock(in, header, blocks.back(), mode, pass);
        // In this mode each pass takes the next value column from the same rows, so the stream has
        // to go back to its start. The other modes continue where the last pass stopped.
        if (mode == CNistSTDFiles::kModeIrl)
            in.Rewind();
        // The block is added before the read, so a pass that gives none or fails must take it off
        // again. kFileEnded still delivers a block and only ends the loop.
        if (last != CNistSTDFiles::kFileEnded && last != CNistSTDFiles::kMoreBlocks)
            blocks.pop_back();
        if (last != CNistSTDFiles::kMoreBlocks)
            break;
    }
    return blocks;
}

// Outside the table the end pairs are extended as straight lines: the slope of 10 gives -10 at x =
// -1 and 50 at x = 4.
TEST(Resampling, InterpolationFollowsTheLeadingRun)
{
    const double xs[] = {0, 1, 1, 3};
    const double ys[] = {0, 10, 20, 40};
    struct Case {
        double x;
        double y;
    };
    // Below the table: the first pair; above: the last; at the doubled 1
    // the zero-width pair gives its own value.
    const Case cases[] = {{-1, -10}, {0.5, 5}, {1, 20}, {2, 30}, {4, 50}};
    standard_formats::CAscendingInterpolator at(xs, ys, 4);
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(at.At(c.x), c.y) << c.x;
    // Both points share one abscissa, so no slope exists and the first value is returned for an x
    // outside the table.
    const double same_x[] = {2, 2};
    const double same_y[] = {7, 9};
    EXPECT_DOUBLE_EQ(standard_formats::CAscendingInterpolator(same_x, same_y, 2).At(5), 7);
    // Beyond a zero-width pair at the end: its first value.
    const double pair_x[] = {1, 2, 2};
    const double pair_y[] = {5, 7, 9};
    // The last pair has no width and cannot be extended. The result is 7, not the 9 that the line
    // through (1, 5) and (2, 7) would reach.
    EXPECT_DOUBLE_EQ(standard_formats::CAscendingInterpolator(pair_x, pair_y, 3).At(3), 7);
}

// Binned values from tests/tools/standard_binning_reference.py.
TEST(Resampling, BlocksGetTheirGrids)
{
    qx::CHeadlessDesktopScope desktop;
    // `starts`, `steps` and `values` have one entry per block. Where `last` is 3, the final pass
    // gave no block.
    struct Case {
        std::string name;
        int mode;
        std::string text;
        std::string options;
        int last;
        std::vector<double> starts, steps;
        std::vector<std::vector<double>> values;
    };
    // In the .irr cases the step is a third of a point spacing and the count is the span over the
    // step, rounded down: 10, 8, 7 gives 2/3 and 3 / (2/3) = 4.5, so four values. The .irm step is
    // the span over the points less one: four rows from 1 to 3 give 2/3, and ten rows with -expand
    // 2 give 9/19.
    const Case cases[] = {
        {"irr two points, file end", 1, "0 5\n1 7\n", "", 1, {0}, {1.0 / 3}, {{5, 5.6667, 6.3333}}},
        {"irr descending, short line", 1, "10 1\n8 2\n7 3\n\n", "", 3, {10}, {-2.0 / 3},
         {{1, 1.3333, 1.6667, 2}}},
        {"irr equal leading abscissae", 1, "4 1\n4 2\n0 5\n1 7\n", "", 1, {0}, {1.0 / 3}, {{5, 5.6667, 6.3333}}},
        {"irr comma line, last spacing unused", 1, "0 5\n1 7\n1.5 , 200\n", "", 1, {0}, {1.0 / 3},
         {{5, 5.6667, 6.3333, 7}}},
        {"irr comma first", 1, "0,5\n1,7\n", "", 3, {}, {}, {}},
        {"irr rate scaling", 1, "0 5\n1 7\n", " -cps -sweeps 4 -dwell 500", 1, {0}, {1.0 / 3},
         {{10, 11.3333, 12.6667}}},
        {"irm out of order, shared bin", 3, "3 30\n1 10\n2 20\n2 40\n", "", 1, {1}, {2.0 / 3}, {{10, 20, 30, 30}}},
        {"irm expanded", 3, "0 0\n1 1\n2 2\n3 3\n4 4\n5 5\n6 6\n7 7\n8 8\n9 9\n", " -expand 2", 1, {0}, {9.0 / 19},
         {{0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.3333, 4.6667, 5, 5.5, 6, 6.5, 7, 7.5, 8, 8.5, 9}}},
        {"irm two blocks", 3, "0 1\n1 2\n2 3\n \n5 1\n6 1\n7 1\n", "", 1, {0, 5}, {1, 1}, {{1, 2, 3}, {1, 1, 1}}},
        {"irl three columns", 5, "1, 10\t100 1000\n2 20 200 2000\n3,30,300,3000\n", "", 3, {1, 1, 1}, {1, 1, 1},
         {{10, 20, 30}, {100, 200, 300}, {1000, 2000, 3000}}},
    };
    for (const Case& c : cases) {
        // A text that ends with a data row reads the same without its last line end.
        std::vector<std::string> texts{c.text};
        // Texts that end in an empty or blank line are left out, because there the final line end
        // belongs to the line that closes the block.
        if (!c.text.ends_with("\n\n") && !c.text.ends_with(" \n"))
            texts.push_back(c.text.substr(0, c.text.size() - 1));
        for (const std::string& text : texts) {
            SCOPED_TRACE(c.name + (text == c.text ? "" : ", unended"));
            // Starts at a value no case expects, so a result that was not set shows up.
            int last = -1;
            const auto blocks = ReadAll(text, c.mode, c.options, last);
            EXPECT_EQ(last, c.last);
            // Must stop on a mismatch, as the loop indexes the expected lists by block number.
            ASSERT_EQ(blocks.size(), c.values.size());
            for (std::size_t b = 0; b < blocks.size(); ++b) {
                EXPECT_NEAR(blocks[b].GetAbscissaStart(), c.starts[b], 1e-9) << b;
                EXPECT_NEAR(blocks[b].GetAbscissaIncrement(), c.steps[b], 1e-9) << b;
                ExpectNear(Values(blocks[b]), c.values[b]);
            }
        }
    }
}

TEST(Resampling, BadBlocksFail)
{
    qx::CHeadlessDesktopScope desktop;
    // Each text breaks one condition. In the grid case the step of 1/3 over a span of 100,000
    // would need about 300,000 points; equal abscissae leave no span to divide into steps.
    const struct {
        const char* name;
        int mode;
        const char* text;
    } cases[] = {
        {"irr text line", 1, "0 5\n1 7\nxy\n"},
        {"irr tiny step", 1, "0 5\n0.0001 7\n"},
        {"irr grid beyond the block limit", 1, "0 5\n1 7\n100000 3\n"},
        {"irm one point", 3, "1 2\n"},
        {"irm all abscissae equal", 3, "1 2\n1 3\n1 4\n"},
        {"irs two rows", 4, "#L x\n1 2 3 4\n2 3 4 5\n"},
        {"irs row of three", 4, "#L x\n1 2 3 4\n2 3 4\n3 4 5 6\n"},
        {"irl missing column", 5, "1 2 3\n2 3\n3 4 5\n"},
    };
    for (const auto& c : cases) {
        int last = -1;
        ReadAll(c.text, c.mode, "", last);
        EXPECT_EQ(last, CNistSTDFiles::kFailed) << c.name;
    }
}

TEST(Resampling, BeamlineScansKeepTheirHeaders)
{
    qx::CHeadlessDesktopScope desktop;
    // The indented "#L" line belongs to the second header, which ends only at the "#L" at the
    // start of a line. The second scan has no "#T" of its own.
    const std::string text = "#S 1 scan\n#P0 400.5\n#T 500\n#L E I M1 M2\n1 10 100 1000\n2 20 200 2000\n3 30 300 3000\n"
                             "\n#S 2 scan\n  #L not the end\n#L E I M1 M2\n1 1 1 1\n2 2 2 2\n3 3 3 3\n\n";
    int last = -1;
    // No dwell time is given in the options, so the one used for scaling has to come from "#T
    // 500", read as milliseconds.
    const auto blocks = ReadAll(text, 4, " -cps -sweeps 4", last);
    // The empty line after the last scan ends the file without a block.
    EXPECT_EQ(last, CNistSTDFiles::kNoBlock);
    ASSERT_EQ(blocks.size(), 2u);
    std::vector<std::string> comments;
    blocks[0].GetCommentLines(comments);
    EXPECT_EQ(comments, (std::vector<std::string>{"#S 1 scan", "#P0 400.5", "#T 500", "#L E I M1 M2"}));
    EXPECT_DOUBLE_EQ(blocks[0].GetSignalCollectionTime(), 0.5);
    // The first scan reports one sweep although its values are scaled by four; the second reports
    // four.
    EXPECT_EQ(blocks[0].GetNumberOfScans(), 1);
    // Values times 4 sweeps x 0.5 s.
    ExpectNear(Values(blocks[0], 1), {200, 400, 600});
    // The M2 column: 1000 x 4 x 0.5 = 2000.
    ExpectNear(Values(blocks[0], 2), {2000, 4000, 6000});
    blocks[1].GetCommentLines(comments);
    // The same vector is passed again and must hold three lines, not seven, so the call replaces
    // its contents.
    EXPECT_EQ(comments.size(), 3u);
    // The second scan keeps the first's dwell time and takes the sweeps again.
    EXPECT_DOUBLE_EQ(blocks[1].GetSignalCollectionTime(), 0.5);
    EXPECT_EQ(blocks[1].GetNumberOfScans(), 4);
    std::string source;
    blocks[1].GetAnalysisSourceLabel(source);
    EXPECT_EQ(source, "Sync");
    EXPECT_EQ(blocks[1].GetAbscissaLabel(), "Kinetic Energy");
}

// Takes the way through files: the conversion line names t.irl, while the table lies beside it as
// t.dat.
TEST(Resampling, TableFilesConvertThroughTheFolder)
{
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    dir.Write("t.dat", "title\n1 10 100\n2 20 200\n3 30 300\n");
    // The header line is skipped before the first pass only: the second pass meets it.
    std::string conversion = dir.Path("t.irl") + " -header 1 -energy ke";
    ASSERT_NE(CNistSTDFiles(ShownReporter()).ConvertColumnFile(conversion, CNistSTDFiles::kModeIrl), 0);
    // The whole line, options included, is replaced by the path of the output file.
    EXPECT_EQ(conversion, dir.Path("t.irl.vms"));
    auto file = convtest::ReadVamas(conversion);
    ASSERT_NE(file, nullptr);
    // The second pass starts at the title line and gives no block, so the column 100, 200, 300 is
    // not in the file.
    ASSERT_EQ(file->GetNumberOfBlocks(), 1);
    ExpectNear(Values(*file->GetBlock(0)), {10, 20, 30});
    // Skipping returns from the test here, after the checks of our own reader have already run.
    if (!convtest::HaveProgram("xyconv"))
        GTEST_SKIP() << "xyconv missing";
    const auto oracle = convtest::ReadWithXyconv(conversion, "vamas");
    ASSERT_EQ(oracle.size(), 1u);
    // An independent program has to find the same abscissae, which the file stores as a start and
    // a step.
    EXPECT_EQ(oracle[0].columns, (std::vector<std::vector<double>>{{1, 2, 3}, {10, 20, 30}}));
}

}  // namespace
