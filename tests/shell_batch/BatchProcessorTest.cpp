// Batch processing over a temporary folder: copies of the example without
// their analysis take the example's regions and components exactly as the
// template applied by hand to one copy does; bad targets, damaged ones read
// with a warning among them, are reported and left as they were, and the
// others finish; the workers are as many as the processors the process may
// use.
#include "support/TempDir.h"
#include "processing/ReadVamasFile.h"
#include "support/TestPaths.h"

#include "settings/Settings.h"
#include "shell/BatchProcessor.h"
#include "fit/Component.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include "platform/StringUtil.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sched.h>
#include <sys/stat.h>

namespace {

// The files of a folder, by name.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> paths;
    // The iterator gives entries in no set order, so the paths are sorted below. ProcessFiles gets
    // them in that order, and the entries of subfolders are not visited.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The example itself is opened only for reading. The tests write to copies in their temporary
// folder, so one test can't change the input of the next.
std::string Example()
{
    return std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms";
}

// Reads in binary so that two states of a file can be compared byte for byte, line ends included.
// A file that can't be opened gives an empty string, not an error.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A copy of the example with its regions, components and annotations removed.
void WriteBareCopy(const std::string& path)
{
    std::unique_ptr<CVamasFile> file = OpenVamasFile(Example(), false);
    // A failed ASSERT returns from this helper alone. The calling test is marked as failed but
    // runs on without the copy.
    ASSERT_TRUE(file);
    for (int b = 0; b < file->GetNumberOfBlocks(); ++b) {
        CVamasBlock* block = file->GetBlock(b);
        block->SetNumberOfRegions(0);
        block->SetNumberOfComponents(0);
    }
    ASSERT_TRUE(file->Write(path));
}

// Regions and components of two files agree.
void ExpectSameAnalysis(const CVamasFile& a, const CVamasFile& b, const std::string& what)
{
    // The counts are asserted before the loops because the same index is used on both files;
    // unequal counts would reach past the end of the shorter one.
    ASSERT_EQ(a.GetNumberOfBlocks(), b.GetNumberOfBlocks()) << what;
    for (int i = 0; i < a.GetNumberOfBlocks(); ++i) {
        const CVamasBlock& x = *a.GetBlock(i);
        const CVamasBlock& y = *b.GetBlock(i);
        ASSERT_EQ(x.GetNumberOfRegions(), y.GetNumberOfRegions()) << what << " block " << i;
        ASSERT_EQ(x.GetNumberOfComponents(), y.GetNumberOfComponents()) << what << " block " << i;
        for (int r = 0; r < x.GetNumberOfRegions(); ++r) {
            EXPECT_EQ(x.GetRegion(r)->GetName(), y.GetRegion(r)->GetName());
            // The tolerance is relative: an area of 2000 may differ by 0.002. A region of area
            // zero leaves no margin and has to match exactly.
            EXPECT_NEAR(x.GetRegion(r)->GetArea(), y.GetRegion(r)->GetArea(), 1e-6 * std::fabs(x.GetRegion(r)->GetArea()));
            EXPECT_NEAR(x.GetRegion(r)->GetPosition(), y.GetRegion(r)->GetPosition(), 1e-6);
        }
        for (int c = 0; c < x.GetNumberOfComponents(); ++c) {
            EXPECT_EQ(x.GetComponent(c)->GetName(), y.GetComponent(c)->GetName());
            // Looser than for regions, at one part in 100000. The added 1e-9 leaves a component of
            // zero area a little room for rounding.
            EXPECT_NEAR(x.GetComponent(c)->GetArea(), y.GetComponent(c)->GetArea(),
                        1e-5 * std::fabs(x.GetComponent(c)->GetArea()) + 1e-9);
            EXPECT_NEAR(x.GetComponent(c)->GetPosition(), y.GetComponent(c)->GetPosition(), 1e-5);
        }
    }
}

// Gives each test a new folder with the full example as template and its report file beside it.
// Targets go to the subfolder "run", so that listing that folder doesn't pick up the template or
// other helper files.
struct BatchFixture : ::testing::Test {
    BatchFixture()
    {
        templ = dir.Path("template.vms");
        std::filesystem::copy_file(Example(), templ);
        // LoadTemplate finds this file by its name, the template's with the extension rpt. It asks
        // for one heading line of two cells, then for each file a row with its name and the
        // RAW_AREA of "r1" in "vb0", which the tests compare with GetRegion(1) of block 0.
        dir.Write("template.rpt", "header;File\nheader;C 1s RAW_AREA\nnewline\nvf;vmsfile\nvb0;RAW_AREA;r1\n");
        std::filesystem::create_directory(dir.Path("run"));
    }
    std::string Target(const std::string& name) { return dir.Path("run/" + name); }

    CScopedSettings settings;
    qxtest::CTempDir dir;
    std::string templ;
};

TEST_F(BatchFixture, FolderMatchesApplyingByHand)
{
    // The mixed case of the extensions is intended: the report has to show "b.VMS" as it is
    // spelled on disk.
    for (const char* name : {"a.vms", "b.VMS", "c.vms"})
        WriteBareCopy(Target(name));
    CBatchProcessor batch;
    batch.SetEstimateErrors(false);
    ASSERT_TRUE(batch.LoadTemplate(templ)) << batch.GetError();
    EXPECT_EQ(batch.GetRptPath(), dir.Path("template.rpt"));

    const std::vector<std::string> targets = {Target("a.vms"), Target("b.VMS"), Target("c.vms")};
    batch.ProcessFiles(targets);

    // By hand: the template applied to one bare copy in memory.
    WriteBareCopy(dir.Path("by-hand.vms"));
    // The hand-made result is written and read again before it is compared, so both sides have
    // been through the same rounding of numbers to text. Comparing the analysis still in memory
    // could show differences that come from the file format alone.
    std::unique_ptr<CVamasFile> by_hand = OpenVamasFile(dir.Path("by-hand.vms"), false);
    ASSERT_TRUE(by_hand);
    ASSERT_TRUE(batch.ApplyTemplate(*by_hand));
    ASSERT_TRUE(by_hand->Write(dir.Path("by-hand.vms")));
    by_hand = OpenVamasFile(dir.Path("by-hand.vms"), false);
    std::unique_ptr<CVamasFile> example = OpenVamasFile(Example(), false);

    // The headings come once, then a row for each target in the order of the list. With "%g" a raw
    // area of 12345.678 is expected as 12345.7, followed by a tab and the line end.
    std::string expected_report = "File\tC 1s RAW_AREA\t\r\n";
    for (const std::string& path : targets) {
        std::unique_ptr<CVamasFile> done = OpenVamasFile(path, false);
        ASSERT_TRUE(done) << path;
        ExpectSameAnalysis(*by_hand, *done, path);
        // Checked against the example as well, because the comparison with the hand-made copy
        // would also pass if neither of them had received any regions or components.
        for (int b = 0; b < example->GetNumberOfBlocks(); ++b) {
            EXPECT_EQ(done->GetBlock(b)->GetNumberOfRegions(), example->GetBlock(b)->GetNumberOfRegions());
            EXPECT_EQ(done->GetBlock(b)->GetNumberOfComponents(), example->GetBlock(b)->GetNumberOfComponents());
        }
        EXPECT_NE(ReadAll(path).find("Template File: " + templ), std::string::npos);
        expected_report += std::filesystem::path(path).filename().string() + "\t";
        expected_report += qx::Format("%g", done->GetBlock(0)->GetRegion(1)->GetRawArea()) + "\t\r\n";
    }
    EXPECT_EQ(batch.GetReport(), expected_report);
    for (const auto& outcome : batch.GetOutcomes())
        EXPECT_TRUE(outcome.processed) << outcome.path << ": " << outcome.reason;
}

TEST_F(BatchFixture, BadTargetsAreReportedAndLeftAsTheyWere)
{
    WriteBareCopy(Target("good.vms"));
    WriteBareCopy(Target("locked.vms"));
    const std::string corrupt = dir.Write("run/corrupt.vms", "VAMAS Surface Chemical Analysis Standard Data Transfer Format 1988 May 4\n1\n");
    const std::string text_file = dir.Write("run/notes.vms", "not a VAMAS file\n");
    // One block fewer than the template.
    {
        // The short file is made from good.vms before the batch runs, while that one is still
        // bare. Removing one of the four blocks leaves three, which gives the reason "has 3
        // blocks, the template 4" checked below.
        std::unique_ptr<CVamasFile> file = OpenVamasFile(Target("good.vms"), false);
        ASSERT_TRUE(file);
        file->RemoveBlock(0);
        ASSERT_TRUE(file->Write(Target("short.vms")));
    }
    // Taken before the run, to show afterwards that a refused target keeps its exact bytes.
    const std::string locked_before = ReadAll(Target("locked.vms"));
    const std::string short_before = ReadAll(Target("short.vms"));
    // A read-only folder entry: the atomic writer refuses a read-only target.
    ::chmod(Target("locked.vms").c_str(), 0444);

    CBatchProcessor batch;
    batch.SetEstimateErrors(false);
    ASSERT_TRUE(batch.LoadTemplate(templ));
    // The write permission is given back straight after the run, ahead of the assertions, since a
    // failing one would leave the test with the file still read-only.
    batch.ProcessFiles(FilesIn(dir.Path("run")));
    ::chmod(Target("locked.vms").c_str(), 0644);

    const auto& outcomes = batch.GetOutcomes();
    // The five are corrupt, good, locked, notes and short. They are looked up by file name below,
    // so these checks don't depend on their order.
    ASSERT_EQ(outcomes.size(), 5u);
    std::map<std::string, CBatchProcessor::Outcome> by_name;
    for (const auto& o : outcomes)
        by_name[std::filesystem::path(o.path).filename().string()] = o;
    EXPECT_TRUE(by_name["good.vms"].processed);
    EXPECT_FALSE(by_name["corrupt.vms"].processed);
    // rfind with position 0 can match only at the very start, so this tests the prefix and leaves
    // the rest of the reason open.
    EXPECT_EQ(by_name["corrupt.vms"].reason.rfind("cannot be read", 0), 0u);
    EXPECT_FALSE(by_name["notes.vms"].processed);
    EXPECT_FALSE(by_name["locked.vms"].processed);
    EXPECT_EQ(by_name["locked.vms"].reason.rfind("cannot be written", 0), 0u);
    EXPECT_FALSE(by_name["short.vms"].processed);
    EXPECT_EQ(by_name["short.vms"].reason, "has 3 blocks, the template 4");
    EXPECT_EQ(ReadAll(Target("locked.vms")), locked_before);
    EXPECT_EQ(ReadAll(Target("short.vms")), short_before);

    // Every target is in the summary, the failed ones with their reason.
    const std::string summary = batch.SummaryReport();
    for (const auto& o : outcomes)
        EXPECT_NE(summary.find(o.path + "\t" + (o.processed ? "Processed" : "Failed") + "\t" + o.reason + "\t\r\n"),
                  std::string::npos)
            << o.path;
    // Unreadable files give no report row; the others one each.
    int rows = 0;
    // Counts line ends; the step of 2 moves past the pair just found. The sum is the heading line
    // plus good, locked and short: the last two fail, yet they were read and so have a row.
    for (std::size_t at = 0; (at = batch.GetReport().find("\r\n", at)) != std::string::npos; at += 2)
        ++rows;
    EXPECT_EQ(rows, 1 + 3);
}

// The lines of a text, each with its line end.
std::vector<std::string> LinesOf(const std::string& text)
{
    // Each piece keeps its own line end, so joining them all gives back the text unchanged. "a\nb"
    // gives "a\n" and "b": a last line without an end is kept, and an empty text gives no lines.
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(at, next - at));
        at = next;
    }
    return lines;
}

// Puts the first lines together again. A count beyond the number of lines gives the whole text.
std::string Joined(const std::vector<std::string>& lines, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count && i < lines.size(); ++i)
        text += lines[i];
    return text;
}

TEST_F(BatchFixture, TargetsReadWithAWarningAreLeftAsTheyWere)
{
    // Damaged copies of a bare target, each with the template's four blocks:
    // written back they would hold what the reader made of the damage.
    WriteBareCopy(Target("good.vms"));
    const std::vector<std::string> lines = LinesOf(ReadAll(Target("good.vms")));
    const std::size_t n = lines.size();
    // The damage below is placed by counting back from the end, as far as n - 6. The indices are
    // unsigned, so a shorter file would make them wrap round.
    ASSERT_GT(n, 10u);
    ASSERT_EQ(qx::Trim(lines[n - 1]), "end of experiment");
    // What follows the marker's 17 characters is the line end the writer used, "\r\n" or "\n".
    // Changed lines get the same one, so that only their content differs from the good file.
    const std::string eol = lines[n - 1].substr(std::string("end of experiment").size());
    const std::string last_value = qx::Trim(lines[n - 2]);
    // Cutting one character must leave something to read: "452" becomes "45", still a number but
    // the wrong one, whereas a single digit would vanish.
    ASSERT_GE(last_value.size(), 2u);
    std::size_t count_line = 0;
    // The number of blocks is recognised as a "4" directly followed by the first block's name,
    // since a "4" alone may occur elsewhere. Zero stands for not found, and the search ends at the
    // first match.
    for (std::size_t i = 0; i + 1 < n && count_line == 0; ++i)
        if (qx::Trim(lines[i]) == "4" && qx::Trim(lines[i + 1]) == "Survey")
            count_line = i;
    ASSERT_GT(count_line, 0u);
    // Works on a copy, so each damaged file has just its own fault and the lines stay good for the
    // next entry.
    const auto with_line = [&](std::size_t index, const std::string& text) {
        std::vector<std::string> changed = lines;
        changed[index] = text + eol;
        return Joined(changed, n);
    };
    const struct {
        const char* name;
        std::string text;
        int blocks;  // as read
    } damaged[] = {
        {"cut-in-last-value.vms", Joined(lines, n - 2) + last_value.substr(0, last_value.size() - 1), 4},
        {"values-end-early.vms", Joined(lines, n - 6), 4},
        {"letter-in-value.vms", with_line(n - 3, "45x2"), 4},
        {"two-numbers.vms", with_line(n - 3, "45 2"), 4},
        {"no-end-of-experiment.vms", Joined(lines, n - 1), 4},
        {"more-blocks-announced.vms", with_line(count_line, "5"), 4},
        // The rest of the file is not read: saved, its last block would be lost.
        {"fewer-blocks-announced.vms", with_line(count_line, "3"), 3},
        // Two files joined: saved, the second would be lost.
        {"two-files-joined.vms", Joined(lines, n) + Joined(lines, n), 4},
    };
    // Shows first that each file does open and does give a warning. Otherwise the batch could
    // refuse it as unreadable and the check of the warning would not be reached.
    for (const auto& d : damaged) {
        dir.Write("run/" + std::string(d.name), d.text);
        std::unique_ptr<CVamasFile> read = OpenVamasFile(Target(d.name), false);
        ASSERT_TRUE(read) << d.name;
        EXPECT_EQ(read->GetNumberOfBlocks(), d.blocks) << d.name;
        EXPECT_FALSE(CBatchProcessor::ReadWarning(*read).empty()) << d.name;
    }

    CBatchProcessor batch;
    batch.SetEstimateErrors(false);
    ASSERT_TRUE(batch.LoadTemplate(templ));
    batch.ProcessFiles(FilesIn(dir.Path("run")), 2);
    // Eight damaged files and the good one, which shows that the bad neighbours don't hold up the
    // rest.
    ASSERT_EQ(batch.GetOutcomes().size(), std::size(damaged) + 1);
    for (const auto& outcome : batch.GetOutcomes()) {
        const std::string name = std::filesystem::path(outcome.path).filename().string();
        if (name == "good.vms") {
            EXPECT_TRUE(outcome.processed);
            continue;
        }
        EXPECT_FALSE(outcome.processed) << name;
        EXPECT_EQ(outcome.reason.rfind("read with a warning, left as it was: ", 0), 0u) << outcome.reason;
        // The summary gives each target one line, so a warning of several lines has to be joined
        // before it becomes the reason.
        EXPECT_EQ(outcome.reason.find('\n'), std::string::npos) << outcome.reason;
    }
    for (const auto& d : damaged)
        EXPECT_EQ(ReadAll(Target(d.name)), d.text) << d.name;
    const std::string summary = batch.SummaryReport();
    EXPECT_NE(summary.find(Target("letter-in-value.vms") + "\tFailed\tread with a warning, left as it was: Warning: line "),
              std::string::npos)
        << summary;
}

// A conversion's notes are kept one line each (a message box's lines
// joined); those of a file that was never begun still reach the summary.
TEST(BatchSummary, ConversionNotesOfAFileNotBegun)
{
    CBatchProcessor batch;
    // No template is loaded and no file processed here. In the first note the blank line and the
    // tab each become a single space and the final line end goes; the second note is blank and is
    // dropped.
    batch.AddConversionNotes("/run/a.spe", {"Number of VMS files Created = 0\n\nNumber of\texisting VMS files = 2\r\n",
                                            "  \n", "a.spe: the file ends early"});
    const std::string summary = batch.SummaryReport();
    EXPECT_NE(summary.find("\r\n/run/a.spe\tConversion\tNumber of VMS files Created = 0 Number of existing VMS files = "
                           "2\t\r\n/run/a.spe\tConversion\ta.spe: the file ends early\t\r\n"),
              std::string::npos)
        << summary;
    // Two of the four line ends belong to the notes. A line for the blank note would make it five.
    EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), 4) << summary;
}

TEST(BatchWorkers, OnePerProcessorTheProcessMayUse)
{
    // The present set of processors is kept, both to choose from and to restore afterwards.
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    int first = 0;
    // Processor 0 may be barred to this process, so the first permitted one is looked for. With 2,
    // 3 and 5 permitted, the test narrows to 2 and expects one worker, then restores the set and
    // expects three.
    while (!CPU_ISSET(first, &all))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    const int workers = CBatchProcessor::DefaultWorkers();
    // Restored before the checks: the last one needs the full set, and later tests in this process
    // should not stay on one processor.
    sched_setaffinity(0, sizeof(all), &all);
    EXPECT_EQ(workers, 1);
    EXPECT_EQ(CBatchProcessor::DefaultWorkers(), CPU_COUNT(&all));
}

// A template with no analysis of its own is applied all the same: its
// targets are written back with the template's comment line (its RPT
// companion may be all it is for); a template that cannot be read is refused.
TEST_F(BatchFixture, TemplateWithNothingToApplyIsStillApplied)
{
    WriteBareCopy(dir.Path("bare.vms"));
    std::unique_ptr<CVamasFile> file = OpenVamasFile(dir.Path("bare.vms"), false);
    ASSERT_TRUE(file);
    for (int b = 0; b < file->GetNumberOfBlocks(); ++b) {
        // WriteBareCopy only sets the numbers of regions and components to zero, so the history
        // and the annotations are cleared here to leave the template nothing to apply.
        file->GetBlock(b)->ClearProcessingHistory();
        while (file->GetBlock(b)->GetNumberOfAnnotations() > 0)
            file->GetBlock(b)->RemoveAnnotation(0);
    }
    ASSERT_TRUE(file->Write(dir.Path("bare.vms")));
    CBatchProcessor batch;
    // The same object then loads a good template, so a refused one must not spoil it for the next
    // attempt.
    EXPECT_FALSE(batch.LoadTemplate(dir.Path("missing.vms")));
    ASSERT_TRUE(batch.LoadTemplate(dir.Path("bare.vms"))) << batch.GetError();
    WriteBareCopy(Target("a.vms"));
    batch.ProcessFiles({Target("a.vms")});
    ASSERT_EQ(batch.GetOutcomes().size(), 1u);
    EXPECT_TRUE(batch.GetOutcomes()[0].processed) << batch.GetOutcomes()[0].reason;
    std::unique_ptr<CVamasFile> done = OpenVamasFile(Target("a.vms"), false);
    ASSERT_TRUE(done);
    std::vector<std::string> lines;
    done->GetBlock(0)->GetCommentLines(lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Template File: " + dir.Path("bare.vms"));
}

TEST_F(BatchFixture, WorkersGiveTheRowsOfOneWorkerInFileOrder)
{
    // An unreadable first file: the header cells move to the first file
    // with a row, whichever worker finishes first.
    std::vector<std::string> targets = {dir.Write("run/0-corrupt.vms", "not a VAMAS file\n")};
    for (int i = 1; i <= 4; ++i)
        targets.push_back(Target(std::to_string(i) + ".vms"));
    targets.push_back(dir.Write("run/5-corrupt.vms", "not a VAMAS file\n"));
    const auto run = [&](int workers) {
        // The earlier run has written its results into these files, so targets 1 to 4 are made
        // bare again for each run. The first and last are the unreadable ones and stay as they
        // are.
        for (std::size_t i = 1; i + 1 < targets.size(); ++i)
            WriteBareCopy(targets[i]);
        CBatchProcessor batch;
        EXPECT_TRUE(batch.LoadTemplate(templ));
        // Atomic because the callback may be called from several workers at once.
        std::atomic<int> reported{0};
        // The count returned includes the files that failed: two unreadable and four processed
        // make 6. The empty argument means that no stop is asked for.
        EXPECT_EQ(batch.ProcessFiles(targets, workers, {}, [&](int) { ++reported; }), 6);
        EXPECT_EQ(reported.load(), 6);
        std::vector<std::string> outcomes;
        for (const auto& o : batch.GetOutcomes())
            outcomes.push_back(o.path + (o.processed ? " processed" : " failed"));
        return std::make_pair(outcomes, batch.GetReport());
    };
    const auto one = run(1);
    const auto three = run(3);
    EXPECT_EQ(three.first, one.first);
    EXPECT_EQ(three.second, one.second);
    // 0-corrupt.vms gives no row, so the headings are followed directly by 1.vms.
    EXPECT_EQ(one.second.rfind("File\tC 1s RAW_AREA\t\r\n1.vms\t", 0), 0u) << one.second;
    ASSERT_EQ(one.first.size(), 6u);
    EXPECT_EQ(one.first.front(), targets.front() + " failed");
}

TEST_F(BatchFixture, StopEndsTheRunBetweenFiles)
{
    std::vector<std::string> targets;
    for (int i = 0; i < 5; ++i) {
        targets.push_back(Target(std::to_string(i) + ".vms"));
        WriteBareCopy(targets.back());
    }
    const std::string untouched = ReadAll(targets.back());
    CBatchProcessor batch;
    batch.SetEstimateErrors(false);
    ASSERT_TRUE(batch.LoadTemplate(templ));
    // Stop is pressed while the second file is processed.
    int asked = 0;
    // The question is put before each file: the first two answers, at 1 and 2, let the run go on,
    // and the third, at 3, ends it before the third file. A single worker keeps this count exact
    // and lets the counter be a plain int.
    EXPECT_EQ(batch.ProcessFiles(targets, 1, [&] { return ++asked > 2; }), 2);
    // Files that were not begun have no outcome, so the list is shorter than the targets.
    ASSERT_EQ(batch.GetOutcomes().size(), 2u);
    EXPECT_TRUE(batch.GetOutcomes()[1].processed);
    EXPECT_EQ(ReadAll(targets.back()), untouched);
}

TEST_F(BatchFixture, MonteCarloStepGivesRegionDeviations)
{
    WriteBareCopy(Target("a.vms"));
    CBatchProcessor batch;
    // Error estimation is left at its default here, unlike in most tests above, because the
    // deviations are what is tested.
    ASSERT_TRUE(batch.LoadTemplate(templ));
    ASSERT_EQ(batch.ProcessFiles({Target("a.vms")}), 1);
    const CBatchProcessor::Outcome outcome = batch.GetOutcomes().back();
    EXPECT_TRUE(outcome.processed);
    EXPECT_FALSE(batch.GetReport().empty());

    // The deviations found go to the file as a document reads it again.
    std::unique_ptr<CVamasFile> reread = OpenVamasFile(Target("a.vms"), false);
    ASSERT_TRUE(reread);
    ASSERT_TRUE(CBatchProcessor::ApplyRegionErrors(outcome, *reread));
    ASSERT_FALSE(outcome.region_errors.empty());
    ASSERT_FALSE(outcome.region_errors[0].empty());
    // The errors are indexed by block, then by region. An entry may be empty, so it is checked
    // before its numbers are read: area at 0 and full width at 2.
    ASSERT_TRUE(outcome.region_errors[0][0].has_value());
    double area = 0, position = 0, fwhm = 0;
    ASSERT_TRUE(reread->GetBlock(0)->GetRegion(0)->GetParameterErrors(area, position, fwhm));
    EXPECT_GT(area, 0.0);
    // Compared for equality, not nearness: the deviations are handed to the region in memory as
    // they were found, with no rounding through text.
    EXPECT_EQ(area, (*outcome.region_errors[0][0])[0]);
    EXPECT_EQ(fwhm, (*outcome.region_errors[0][0])[2]);
    // A file of another shape is left alone.
    reread->RemoveBlock(0);
    // Three blocks no longer match the outcome's four, so the call has to refuse instead of giving
    // errors to the wrong blocks.
    EXPECT_FALSE(CBatchProcessor::ApplyRegionErrors(outcome, *reread));
}

} // namespace
