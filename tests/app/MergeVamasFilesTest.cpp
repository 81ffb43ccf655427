// Merging VAMAS files: from paths (by original index or by experimental
// variable) and from files in memory; modes that differ, values a block
// lacks, names, comment lines and row labels.
#include "settings/ImportSettings.h"
#include "settings/Settings.h"
#include "dataops/MergeVamasFiles.h"
#include "app/QuorXPSApp.h"
#include "support/TempDir.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

namespace {

// `blocks` C 1s blocks with `values` experimental-variable values each
// (block b holds 100 b + v for value v), the file holding two variables.
void MakeFile(CVamasFile& file, int blocks, int values, int scan_mode = 0)
{
    // The scan mode decides which sources a merge takes; tests that pass none get mode 0 for their
    // files.
    file.GetExperiment().SetScanMode(scan_mode);
    file.GetExperiment().AddExperimentalVariable("Etch Time", kUnitsSecond);
    file.GetExperiment().AddExperimentalVariable("Angle", kUnitsDimensionless);
    file.SetSourceAnalyserAngle(0.5);
    file.SetNumberOfBlocks(blocks);
    // With two blocks of one value each, block 0 holds 0 and block 1 holds 100, so a value seen in
    // a merged file tells which source block it came from.
    for (int b = 0; b < blocks; ++b) {
        CVamasBlock& block = *file.GetBlock(b);
        block.SetNumberOfCorrespondingVariables(1);
        block.InitialiseOrdinates(4);
        block.SetSpeciesLabel("C");
        block.SetTransitionLabel("1s");
        block.SetBlockIdentifier("C 1s");
        block.SetSampleIdentifier("Not Specified");
        // The count may fall short of the two variables named in the header. That gap is what the
        // tests of missing values rely on.
        block.SetNumberOfExperimentalVariables(values);
        for (int v = 0; v < values; ++v)
            block.SetExperimentalVariableValueAt(v, 100.0 * b + v);
    }
}

// gtest builds a new fixture for each test, so two tests can both write an "a.vms" without meeting
// each other's file.
struct MergeFiles : ::testing::Test {
    CScopedSettings settings;
    qxtest::CTempDir dir;
    std::string Write(const std::string& name, int blocks, int values, int scan_mode = 0)
    {
        CVamasFile file;
        MakeFile(file, blocks, values, scan_mode);
        const std::string path = dir.Path(name);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a string cannot do.
        EXPECT_TRUE(file.Write(path).Ok());
        return path;
    }
};

TEST_F(MergeFiles, SourcesOfOtherModesArePassedOverButKeepTheirPosition)
{
    // The second file has scan mode 1 and the others 0, so its three blocks drop out and 2 + 1 = 3
    // remain.
    const std::vector<std::string> paths = {Write("a.vms", 2, 1), Write("b.vms", 3, 1, 1), Write("c.VMS", 1, 1)};
    CMergeVamasFiles merge;
    const std::unique_ptr<CVamasFile> merged = merge.MergeByOriginalIndex(paths, false);
    ASSERT_TRUE(merged);
    ASSERT_EQ(merged->GetNumberOfBlocks(), 3);
    // Value 0 of a merged block is its source's position in the list of paths. The last block says
    // 2, not 1, because the file passed over still counts.
    const double data_sets[] = {0, 0, 2};
    // Value 1 is the value the block had in its source: 100 * 1 + 0 = 100 for the second block of
    // "a.vms".
    const double originals[] = {0, 100, 0};
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(merged->GetBlock(b)->GetExperimentalVariableValueAt(0), data_sets[b]) << b;
        EXPECT_EQ(merged->GetBlock(b)->GetExperimentalVariableValueAt(1), originals[b]) << b;
    }
    EXPECT_EQ(merged->GetBlock(0)->GetSampleIdentifier(), "a");
    EXPECT_EQ(merged->GetBlock(2)->GetSampleIdentifier(), "c") << "extension compared without case";
    std::vector<std::string> comment;
    merged->GetBlock(0)->GetCommentLines(comment);
    ASSERT_FALSE(comment.empty());
    EXPECT_EQ(comment.front(), "a.vms Dir:" + dir.Path(""));

    // One path that cannot be read fails the whole merge with a null result, even though the other
    // path is good.
    const std::vector<std::string> with_missing = {paths[0], dir.Path("missing.vms")};
    EXPECT_EQ(merge.MergeByOriginalIndex(with_missing, false), nullptr);
}

TEST_F(MergeFiles, ValuesABlockLacksFromPathsAndFromMemory)
{
    // The first source has two variables; blocks hold two, one or no values.
    CVamasFile two, one, none;
    MakeFile(two, 1, 2);
    MakeFile(one, 1, 1);
    MakeFile(none, 1, 0);
    // Only the name is set and no such file is read; its stem becomes the sample identifier "two".
    two.SetPath("/data/two.vms");
    CMergeVamasFiles merge;
    const std::unique_ptr<CVamasFile> in_memory = merge.MergeFilesByExpVariable({&two, &one, &none}, false);
    ASSERT_TRUE(in_memory);
    ASSERT_EQ(in_memory->GetNumberOfBlocks(), 3);
    EXPECT_EQ(in_memory->GetBlock(0)->GetExperimentalVariableValueAt(1), 1.0);
    // Merging by variable puts no data-set number in front: this block is from the second source,
    // yet value 0 is its own 100 * 0 + 0.
    EXPECT_EQ(in_memory->GetBlock(1)->GetExperimentalVariableValueAt(0), 0.0);
    EXPECT_EQ(in_memory->GetBlock(1)->GetExperimentalVariableValueAt(1), 1e-37) << "in memory: a missing value";
    EXPECT_EQ(in_memory->GetBlock(2)->GetExperimentalVariableValueAt(1), 0.0) << "no values at all";
    EXPECT_EQ(in_memory->GetBlock(0)->GetSampleIdentifier(), "two");
    EXPECT_EQ(in_memory->GetBlock(1)->GetSampleIdentifier(), "Dataset 1") << "a file without a path";
    EXPECT_DOUBLE_EQ(in_memory->GetSourceAnalyserAngle(), 0.5) << "the first source's angle";
    EXPECT_EQ(two.GetNumberOfBlocks(), 1) << "the caller's files are left as they were";

    // The same shapes as `two` and `one`, now by way of files, where the absent second value reads
    // 0.0 instead of 1e-37.
    const std::vector<std::string> paths = {Write("two.vms", 1, 2), Write("one.vms", 1, 1)};
    const std::unique_ptr<CVamasFile> from_paths = merge.MergeByExpVariable(paths, false);
    ASSERT_TRUE(from_paths);
    EXPECT_EQ(from_paths->GetBlock(1)->GetExperimentalVariableValueAt(1), 0.0) << "from a path: a missing value";

    // A null pointer in the list, or an empty list, gives a null result and not a partial or empty
    // file.
    EXPECT_EQ(merge.MergeFilesByExpVariable({&two, nullptr}, false), nullptr);
    EXPECT_EQ(merge.MergeFilesByExpVariable({}, false), nullptr);
}

TEST_F(MergeFiles, NoFileNameCommentWhenTheOptionIsOn)
{
    // This turns off the "name Dir:folder" line that the first test finds at the front of a
    // block's comment.
    GetImportSettings()->m_copy_vb_no_filename = true;
    CMergeVamasFiles merge;
    const std::unique_ptr<CVamasFile> merged = merge.MergeByExpVariable({Write("a.vms", 1, 1)}, false);
    ASSERT_TRUE(merged);
    std::vector<std::string> comment;
    merged->GetBlock(0)->GetCommentLines(comment);
    for (const std::string& line : comment)
        EXPECT_EQ(line.find("Dir:"), std::string::npos) << line;
    EXPECT_EQ(merged->GetBlock(0)->GetSampleIdentifier(), "a") << "the data-set name is still given";
}

TEST_F(MergeFiles, RowLabelsByIndexOnlyWhenEverySourceHasThem)
{
    CVamasFile labelled, bare;
    MakeFile(labelled, 2, 1);
    MakeFile(bare, 1, 1);
    // Three labels for two blocks: one to keep, one equal to the placeholder text and one past the
    // last row.
    labelled.AddRowLabel("first");
    labelled.AddRowLabel("Not Specified");
    labelled.AddRowLabel("beyond the rows");
    CMergeVamasFiles merge;
    // Here `bare` has no labels, yet those of `labelled` are carried over; merging by original
    // index below is stricter.
    const std::unique_ptr<CVamasFile> merged = merge.MergeFilesByExpVariable({&labelled, &bare}, true);
    ASSERT_TRUE(merged);
    // Two rows of C 1s: the first two labels, less "Not Specified".
    ASSERT_EQ(merged->GetNumberOfRowLabels(), 1);
    EXPECT_EQ(merged->GetRowLabel(0), "first");

    const std::string a = dir.Path("labelled.vms"), b = dir.Path("bare.vms");
    // Written directly, since the fixture's Write makes its own file and would lose the labels.
    ASSERT_TRUE(labelled.Write(a).Ok());
    ASSERT_TRUE(bare.Write(b).Ok());
    const std::unique_ptr<CVamasFile> by_index = merge.MergeByOriginalIndex({a, b}, true);
    ASSERT_TRUE(by_index);
    EXPECT_EQ(by_index->GetNumberOfRowLabels(), 0) << "one source without labels: none transferred";
}

}  // namespace
