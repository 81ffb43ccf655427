// Batch processing over a temporary folder: copies of the example without
// their analysis take the example's regions and components exactly as the
// template applied by hand to one copy does; bad targets are reported and
// left as they were, and the others finish.
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include "settings/Settings.h"
#include "shell/BatchProcessor.h"
#include "fit/Component.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include "platform/StringUtil.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace {

std::string Example()
{
    return std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms";
}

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
    std::unique_ptr<CVamasFile> file = CVamasFile::Open(Example(), false);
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
    ASSERT_EQ(a.GetNumberOfBlocks(), b.GetNumberOfBlocks()) << what;
    for (int i = 0; i < a.GetNumberOfBlocks(); ++i) {
        const CVamasBlock& x = *a.GetBlock(i);
        const CVamasBlock& y = *b.GetBlock(i);
        ASSERT_EQ(x.GetNumberOfRegions(), y.GetNumberOfRegions()) << what << " block " << i;
        ASSERT_EQ(x.GetNumberOfComponents(), y.GetNumberOfComponents()) << what << " block " << i;
        for (int r = 0; r < x.GetNumberOfRegions(); ++r) {
            EXPECT_EQ(x.GetRegion(r)->GetName(), y.GetRegion(r)->GetName());
            EXPECT_NEAR(x.GetRegion(r)->GetArea(), y.GetRegion(r)->GetArea(), 1e-6 * std::fabs(x.GetRegion(r)->GetArea()));
            EXPECT_NEAR(x.GetRegion(r)->GetPosition(), y.GetRegion(r)->GetPosition(), 1e-6);
        }
        for (int c = 0; c < x.GetNumberOfComponents(); ++c) {
            EXPECT_EQ(x.GetComponent(c)->GetName(), y.GetComponent(c)->GetName());
            EXPECT_NEAR(x.GetComponent(c)->GetArea(), y.GetComponent(c)->GetArea(),
                        1e-5 * std::fabs(x.GetComponent(c)->GetArea()) + 1e-9);
            EXPECT_NEAR(x.GetComponent(c)->GetPosition(), y.GetComponent(c)->GetPosition(), 1e-5);
        }
    }
}

struct BatchFixture : ::testing::Test {
    BatchFixture()
    {
        templ = dir.Path("template.vms");
        std::filesystem::copy_file(Example(), templ);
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
    for (const char* name : {"a.vms", "b.VMS", "c.vms"})
        WriteBareCopy(Target(name));
    CBatchProcessor batch;
    batch.SetEstimateErrors(false);
    ASSERT_TRUE(batch.LoadTemplate(templ)) << batch.GetError();
    EXPECT_EQ(batch.GetRptPath(), dir.Path("template.rpt"));

    const std::vector<std::string> targets = CBatchProcessor::FindTargets(dir.Path("run"), "vms");
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[1], Target("b.VMS"));
    batch.ProcessFiles(targets);

    // By hand: the template applied to one bare copy in memory.
    WriteBareCopy(dir.Path("by-hand.vms"));
    std::unique_ptr<CVamasFile> by_hand = CVamasFile::Open(dir.Path("by-hand.vms"), false);
    ASSERT_TRUE(by_hand);
    ASSERT_TRUE(batch.ApplyTemplate(*by_hand));
    ASSERT_TRUE(by_hand->Write(dir.Path("by-hand.vms")));
    by_hand = CVamasFile::Open(dir.Path("by-hand.vms"), false);
    std::unique_ptr<CVamasFile> example = CVamasFile::Open(Example(), false);

    std::string expected_report = "File\tC 1s RAW_AREA\t\r\n";
    for (const std::string& path : targets) {
        std::unique_ptr<CVamasFile> done = CVamasFile::Open(path, false);
        ASSERT_TRUE(done) << path;
        ExpectSameAnalysis(*by_hand, *done, path);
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
        std::unique_ptr<CVamasFile> file = CVamasFile::Open(Target("good.vms"), false);
        ASSERT_TRUE(file);
        file->RemoveBlock(0);
        ASSERT_TRUE(file->Write(Target("short.vms")));
    }
    const std::string locked_before = ReadAll(Target("locked.vms"));
    const std::string short_before = ReadAll(Target("short.vms"));
    // A read-only folder entry: the atomic writer refuses a read-only target.
    ::chmod(Target("locked.vms").c_str(), 0444);

    CBatchProcessor batch;
    batch.SetEstimateErrors(false);
    ASSERT_TRUE(batch.LoadTemplate(templ));
    batch.ProcessFiles(CBatchProcessor::FindTargets(dir.Path("run"), "vms"));
    ::chmod(Target("locked.vms").c_str(), 0644);

    const auto& outcomes = batch.GetOutcomes();
    ASSERT_EQ(outcomes.size(), 5u);
    std::map<std::string, CBatchProcessor::Outcome> by_name;
    for (const auto& o : outcomes)
        by_name[std::filesystem::path(o.path).filename().string()] = o;
    EXPECT_TRUE(by_name["good.vms"].processed);
    EXPECT_FALSE(by_name["corrupt.vms"].processed);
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
    for (std::size_t at = 0; (at = batch.GetReport().find("\r\n", at)) != std::string::npos; at += 2)
        ++rows;
    EXPECT_EQ(rows, 1 + 3);
}

TEST_F(BatchFixture, TemplateWithNothingToApplyIsRefused)
{
    WriteBareCopy(dir.Path("bare.vms"));
    std::unique_ptr<CVamasFile> file = CVamasFile::Open(dir.Path("bare.vms"), false);
    ASSERT_TRUE(file);
    for (int b = 0; b < file->GetNumberOfBlocks(); ++b) {
        file->GetBlock(b)->ClearProcessingHistory();
        while (file->GetBlock(b)->GetNumberOfAnnotations() > 0)
            file->GetBlock(b)->RemoveAnnotation(0);
    }
    ASSERT_TRUE(file->Write(dir.Path("bare.vms")));
    CBatchProcessor batch;
    EXPECT_FALSE(batch.LoadTemplate(dir.Path("bare.vms")));
    EXPECT_NE(batch.GetError().find("no regions"), std::string::npos) << batch.GetError();
    EXPECT_FALSE(batch.LoadTemplate(dir.Path("missing.vms")));
    EXPECT_FALSE(batch.ProcessFile(dir.Path("bare.vms")).processed);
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
        for (std::size_t i = 1; i + 1 < targets.size(); ++i)
            WriteBareCopy(targets[i]);
        CBatchProcessor batch;
        EXPECT_TRUE(batch.LoadTemplate(templ));
        std::atomic<int> reported{0};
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
    EXPECT_EQ(batch.ProcessFiles(targets, 1, [&] { return ++asked > 2; }), 2);
    ASSERT_EQ(batch.GetOutcomes().size(), 2u);
    EXPECT_TRUE(batch.GetOutcomes()[1].processed);
    EXPECT_EQ(ReadAll(targets.back()), untouched);
}

TEST_F(BatchFixture, MonteCarloStepGivesRegionDeviations)
{
    WriteBareCopy(Target("a.vms"));
    CBatchProcessor batch;
    ASSERT_TRUE(batch.LoadTemplate(templ));
    const CBatchProcessor::Outcome outcome = batch.ProcessFile(Target("a.vms"));
    EXPECT_TRUE(outcome.processed);
    EXPECT_FALSE(batch.GetReport().empty());

    // The deviations found go to the file as a document reads it again.
    std::unique_ptr<CVamasFile> reread = CVamasFile::Open(Target("a.vms"), false);
    ASSERT_TRUE(reread);
    ASSERT_TRUE(CBatchProcessor::ApplyRegionErrors(outcome, *reread));
    ASSERT_FALSE(outcome.region_errors.empty());
    ASSERT_FALSE(outcome.region_errors[0].empty());
    ASSERT_TRUE(outcome.region_errors[0][0].has_value());
    double area = 0, position = 0, fwhm = 0;
    ASSERT_TRUE(reread->GetBlock(0)->GetRegion(0)->GetParameterErrors(area, position, fwhm));
    EXPECT_GT(area, 0.0);
    EXPECT_EQ(area, (*outcome.region_errors[0][0])[0]);
    EXPECT_EQ(fwhm, (*outcome.region_errors[0][0])[2]);
    // A file of another shape is left alone.
    reread->RemoveBlock(0);
    EXPECT_FALSE(CBatchProcessor::ApplyRegionErrors(outcome, *reread));
}

} // namespace
