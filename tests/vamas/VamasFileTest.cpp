/*
 * Checks the in-memory file object: its block array, file-level lists and experiment header, plus
 * the exception type for unusable data. The tests build small files with the helpers, resize them
 * or remove and append blocks, then read the results back through the block accessors. Blocks live
 * inside the file's array, so a pointer or reference to one holds only until that array next
 * changes size. Several cases feed bad input and check that the file keeps its former state.
 */
#include "app/QuorXPSApp.h"
#include "annotations/Annotate.h"
#include "processing/BlockPropagation.h"
#include "processing/Processing.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasException.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

namespace {

// Gives the block one variable rising in steps of 2, so the last of 50 points is 49 * 2 = 98.
// InitialiseOrdinates comes after the variable count, and y points into the block's own storage,
// so the loop fills the block itself.
void VamasFileMakeBlock(CVamasBlock& b, const char* id, int points)
{
    b.SetBlockIdentifier(id);
    b.SetNumberOfCorrespondingVariables(1);
    b.InitialiseOrdinates(points);
    double* y = nullptr;
    int n = 0;
    b.GetOrdinateArray(0, n, y);
    for (int i = 0; i < n; ++i)
        y[i] = i * 2.0;
}

TEST(VamasFile, NewFileObject)
{
    CQuorXPSApp app;
    // The application state is set before the file is constructed, because the checks compare
    // against it: the path must survive, and the file's row label mode must be 1 as it is in app.
    app.SetCurrentFilePath("/old/path.vms");
    app.m_row_label_mode = 1;
    const CVamasFile file;
    EXPECT_EQ(file.GetNumberOfBlocks(), 0);
    EXPECT_EQ(file.GetFileName(), "");
    EXPECT_EQ(file.GetSourceAnalyserAngle(), 1e37);
    EXPECT_EQ(file.GetExperiment().GetLabelVariableIndex(), 0);
    EXPECT_EQ(app.m_current_file_path, "/old/path.vms") << "a new file object leaves the open file alone";
    EXPECT_EQ(file.m_row_label_mode, 1);
}

TEST(VamasFile, BlockCountLimitsAndLookUps)
{
    CVamasFile file;
    EXPECT_EQ(file.SetNumberOfBlocks(-1), 0);
    // 100000 is the largest count accepted. A refused count returns 0 and leaves the number of
    // blocks as it was.
    EXPECT_EQ(file.SetNumberOfBlocks(100001), 0);
    EXPECT_EQ(file.GetNumberOfBlocks(), 0);
    EXPECT_EQ(file.SetNumberOfBlocks(100000), 1);
    EXPECT_EQ(file.GetNumberOfBlocks(), 100000);
    EXPECT_EQ(file.SetNumberOfBlocks(3), 1);
    EXPECT_EQ(file.GetBlock(-1), nullptr);
    EXPECT_EQ(file.GetBlock(3), nullptr);
    ASSERT_NE(file.GetBlock(2), nullptr);
    file.RenumberBlocks();
    EXPECT_EQ(file.GetBlock(2)->GetBlockIndex(), 2);
}

TEST(VamasFile, AppendRemoveAndMap)
{
    CVamasFile file;
    file.SetNumberOfBlocks(1);
    VamasFileMakeBlock(*file.GetBlock(0), "first", 50);
    // A plain copy carries no regions, so this one must not turn up in it. The shift of 0.25 moves
    // into the copy's abscissa start, and the copy's own shift is then 0.
    file.GetBlock(0)->AddRegion(CQuantRegion(1));
    file.GetBlock(0)->m_calibration_shift = 0.25;
    for (int i = 0; i < 20; ++i)  // the array grows and moves while copying from itself
        EXPECT_EQ(file.AppendBlockCopy(*file.GetBlock(0), i == 19), 1);
    EXPECT_EQ(file.GetNumberOfBlocks(), 21);
    // The second argument was nonzero for i == 19 alone, so the last copy gets the Pr: prefix
    // while the one before it keeps the plain identifier.
    const CVamasBlock* last = file.GetBlock(20);
    EXPECT_EQ(last->GetBlockIdentifier(), "Pr:first");
    EXPECT_EQ(file.GetBlock(19)->GetBlockIdentifier(), "first");
    EXPECT_EQ(last->GetBlockIndex(), 20);
    EXPECT_EQ(last->GetNumberOfRegions(), 0);
    EXPECT_DOUBLE_EQ(last->GetAbscissaStart(), 0.25) << "the calibration is built into the copy";
    EXPECT_EQ(last->GetCalibrationShift(), 0.0);
    const double* y = nullptr;
    int n = 0;
    last->GetOrdinateArray(0, n, y);
    EXPECT_EQ(n, 50);
    EXPECT_EQ(y[49], 98.0);

    // Three ordinate values cannot be split between two variables, and no storage was initialised
    // for them. The append must throw before it adds a block.
    CVamasBlock broken;
    broken.SetNumberOfCorrespondingVariables(2);
    broken.m_number_of_ordinate_values = 3;
    EXPECT_THROW(file.AppendBlockCopy(broken, 0), CVamasException);
    EXPECT_EQ(file.GetNumberOfBlocks(), 21) << "the file is unchanged";

    EXPECT_EQ(file.RemoveBlock(0), 1);
    EXPECT_EQ(file.GetNumberOfBlocks(), 20);
    EXPECT_EQ(file.GetBlock(0)->GetBlockIndex(), 1) << "indices are not renumbered";
    // A position out of range also returns 1, so the count, not the return value, tells whether a
    // block went away.
    EXPECT_EQ(file.RemoveBlock(99), 1);
    EXPECT_EQ(file.GetNumberOfBlocks(), 20);
    CVamasFile one;
    one.SetNumberOfBlocks(1);
    EXPECT_EQ(one.RemoveBlock(0), 1);
    EXPECT_EQ(one.GetNumberOfBlocks(), 1);

    std::vector<int> map = {7};
    EXPECT_EQ(file.MapBlockIndices(map, 100, {}), 0);
    EXPECT_TRUE(map.empty());
    // The listed blocks get new positions from 100 in list order: 3 becomes 100 and 0 becomes 101.
    // Unlisted blocks get -1, and 99, beyond the 20 blocks, adds no entry.
    EXPECT_EQ(file.MapBlockIndices(map, 100, {3, 0, 99}), 1);
    ASSERT_EQ(map.size(), 20u);
    EXPECT_EQ(map[3], 100);
    EXPECT_EQ(map[0], 101);
    EXPECT_EQ(map[1], -1);
}

// The copy starts from the source's raw data and replays its processing;
// regions, components and annotations come along, and the source may be a
// block of the same file while the array grows.
TEST(VamasFile, AppendWithAnalysisReplaysOnTheRawData)
{
    CVamasFile file;
    file.SetNumberOfBlocks(1);
    // This reference is good only until the first append, which can move the array. The append
    // loop therefore asks for block 0 again each time.
    CVamasBlock& source = *file.GetBlock(0);
    VamasFileMakeBlock(source, "raw", 40);
    {
        double* y = nullptr;
        int n = 0;
        source.GetOrdinateArray(0, n, y);
        for (int i = 0; i < n; ++i)
            y[i] = (i % 3) * 10.0;  // smoothing changes it every time
    }
    source.SetTransitionLabel("C 1s");
    // The raw values are saved before the smoothing, since a copy's replay starts from them.
    // Applying the entry changes the ordinates; inserting it records the step, without which a
    // copy would have nothing to replay.
    source.SaveOriginalData();
    std::string smooth = "Sm MA P(5)";
    CProcessing().ApplyHistoryEntry(smooth, &source);
    source.InsertHistoryEntry(-1, smooth);
    CQuantRegion region(1);
    region.SetParameter(CQuantRegion::PARAM_START, 5.0);
    region.SetParameter(CQuantRegion::PARAM_END, 30.0);
    source.AddRegion(region);
    source.SetNumberOfComponents(1);
    source.InsertAnnotation(-1, "annot text Display 0.1 0.1", "note");
    source.InsertAnnotation(-1, "annot title", "title stays behind");
    const std::vector<double> processed = [&] {
        const double* y = nullptr;
        int n = 0;
        source.GetOrdinateArray(0, n, y);
        return std::vector<double>(y, y + n);
    }();

    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(AppendBlockWithAnalysis(file, *file.GetBlock(0), i == 11), 1);
    ASSERT_EQ(file.GetNumberOfBlocks(), 13);
    for (int index : {1, 12}) {
        SCOPED_TRACE(index);
        const CVamasBlock& copy = *file.GetBlock(index);
        EXPECT_EQ(copy.GetBlockIndex(), index);
        ASSERT_EQ(copy.GetNumberOfHistoryEntries(), 1);
        const double* y = nullptr;
        int n = 0;
        copy.GetOrdinateArray(0, n, y);
        ASSERT_EQ(n, 40);
        EXPECT_EQ(std::vector<double>(y, y + n), processed) << "processed once, from the raw data";
        EXPECT_EQ(copy.GetNumberOfRegions(), 1);
        EXPECT_EQ(copy.GetNumberOfComponents(), 1);
        ASSERT_EQ(copy.GetNumberOfAnnotations(), 1);
        EXPECT_EQ(copy.GetAnnotation(0)->GetText(), "note");
    }
    std::string label;
    file.GetBlock(1)->GetTransitionLabel(label);
    EXPECT_EQ(label, "C 1s");
    file.GetBlock(12)->GetTransitionLabel(label);
    // The nonzero argument adds digits to the label: at least one character must follow C 1s, and
    // nothing but digits may.
    ASSERT_GT(label.size(), 4u);
    EXPECT_EQ(label.substr(0, 4), "C 1s");
    EXPECT_EQ(label.find_first_not_of("0123456789", 4), std::string::npos) << label;

    CVamasBlock broken;
    broken.SetNumberOfCorrespondingVariables(2);
    broken.m_number_of_ordinate_values = 3;
    EXPECT_THROW(AppendBlockWithAnalysis(file, broken, 0), CVamasException);
    EXPECT_EQ(file.GetNumberOfBlocks(), 13) << "the file is unchanged";
}

// A dynamic SIMS profile names blocks of its file in variable 6.
void MakeProfile(CVamasBlock& b, const char* label, int technique, int variables, std::vector<double> indices)
{
    b.SetTechnique(technique);
    b.SetNumberOfCorrespondingVariables(variables);
    b.InitialiseOrdinates(static_cast<int>(indices.size()));
    b.SetCorrespondingVariable(variables - 1, label, kUnitsDimensionless);
    double* y = nullptr;
    int n = 0;
    b.GetOrdinateArray(variables - 1, n, y);
    std::copy(indices.begin(), indices.end(), y);
}

std::vector<double> LastVariable(const CVamasBlock& b)
{
    const double* y = nullptr;
    int n = 0;
    b.GetOrdinateArray(b.GetNumberOfCorrespondingVariables() - 1, n, y);
    return std::vector<double>(y, y + n);
}

// Only block 0 meets the conditions for remapping. Block 1 differs in the case of its label, block
// 2 has six variables and block 4 has technique 12; after the removal that last one sits at
// position 3.
TEST(VamasFile, MatrixIndicesFollowRemovedAndCopiedBlocks)
{
    CVamasFile file;
    file.SetNumberOfBlocks(5);
    MakeProfile(*file.GetBlock(0), "Matrix Index", 7, 7, {1, 3, 5});
    file.GetBlock(0)->SaveOriginalData();
    MakeProfile(*file.GetBlock(1), "matrix index", 7, 7, {1, 3, 5});
    MakeProfile(*file.GetBlock(2), "Matrix Index", 7, 6, {1, 3, 5});
    MakeProfile(*file.GetBlock(4), "Matrix Index", 12, 7, {1, 3, 5});
    // Removing block 3 lowers the indices from 3 upwards by one: 1 stays, 3 becomes 2 and 5
    // becomes 4.
    EXPECT_EQ(file.RemoveBlock(3), 1);
    EXPECT_EQ(LastVariable(*file.GetBlock(0)), (std::vector<double>{1, 2, 4}));
    file.GetBlock(0)->RestoreOriginalData();
    EXPECT_EQ(LastVariable(*file.GetBlock(0)), (std::vector<double>{1, 2, 4})) << "the saved data move too";
    for (int untouched : {1, 2, 3})
        EXPECT_EQ(LastVariable(*file.GetBlock(untouched)), (std::vector<double>{1, 3, 5})) << untouched;

    CVamasBlock copy;
    MakeProfile(copy, "Matrix Index", 7, 7, {1, 3, 2, 9, -0.5});
    // The map is read by old index: 1 becomes 0 and 3 becomes 1. Index 2 maps to -1, 9 lies past
    // the four entries and -0.5 is negative, so these three stay as they are.
    EXPECT_EQ(copy.RemapMatrixIndices({-1, 0, -1, 1}), 1);
    EXPECT_EQ(LastVariable(copy), (std::vector<double>{0, 1, 2, 9, -0.5}));
}

TEST(VamasFile, FileLevelItems)
{
    CVamasFile file;
    EXPECT_EQ(file.GetRowLabel(0), "Not Specified");
    file.SetNumberOfRowLabels(2);
    EXPECT_EQ(file.SetRowLabel(1, "B"), 1);
    EXPECT_EQ(file.SetRowLabel(2, "C"), 0);
    EXPECT_EQ(file.GetRowLabel(1), "B");
    EXPECT_EQ(file.GetRowLabel(5), "Not Specified");

    file.SetNumberOfSpatialAreas(3);
    // Two descriptions for three areas is a mismatch, which counts as no areas at all. Setting the
    // number again brings the lists back into step.
    file.m_spatial_area_descriptions.pop_back();
    EXPECT_EQ(file.GetNumberOfSpatialAreas(), 0);
    file.SetNumberOfSpatialAreas(2);
    file.SetSpatialAreaDefinition(1, "def");
    file.SetSpatialAreaDefinition(5, "ignored");
    std::string text;
    file.GetSpatialAreaDefinition(1, text);
    EXPECT_EQ(text, "def");
    file.GetSpatialAreaDescription(7, text);
    EXPECT_EQ(text, "");

    std::vector<CDoubleArray> rows;
    EXPECT_EQ(file.GetReportValues(rows), 0);
    const double three[] = {1, 2, 3};
    const double five[] = {1, 2, 3, 4, 5};
    // GetReportValues returns the length of the longest row, 5, not the number of rows, 3. A count
    // of -1 makes an empty array.
    file.SetReportValues({CDoubleArray(3, three), CDoubleArray(5, five), CDoubleArray(-1, five)});
    EXPECT_EQ(file.GetReportValues(rows), 5);
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[2].GetArray().empty());

    std::string name = "a:b/c";
    CVamasFile::MakeValidFileName(name);
    EXPECT_EQ(name, "a_b_c");
}

TEST(VamasFile, CopyFileInfo)
{
    CVamasFile source;
    // An empty description still replaces the target's old one. The target's spatial areas survive
    // the copy, and the source's row label is not taken over.
    source.SetFileDescription("");
    source.SetSourceAnalyserAngle(1.0);
    source.SetReportSpec({"n"}, {"f"});
    source.AddRowLabel("row");
    CVamasFile target;
    target.SetFileDescription("old");
    target.SetNumberOfSpatialAreas(2);
    target.SetSpatialAreaDefinition(0, "kept");
    target.CopyFileInfo(&source);
    target.CopyFileInfo(nullptr);
    EXPECT_EQ(target.GetFileDescription(), "");
    EXPECT_EQ(target.GetSourceAnalyserAngle(), 1.0);
    EXPECT_EQ(target.GetNumberOfSpatialAreas(), 2);
    std::string def;
    target.GetSpatialAreaDefinition(0, def);
    EXPECT_EQ(def, "kept");
    std::vector<std::string> names, formulas;
    target.GetReportSpec(names, formulas);
    EXPECT_EQ(names, (std::vector<std::string>{"n"}));
    EXPECT_EQ(target.GetNumberOfRowLabels(), 0);
}

TEST(VamasFile, EnsureExperimentalVariable)
{
    CVamasFile none;
    none.SetNumberOfBlocks(2);
    none.EnsureExperimentalVariable();
    std::string label;
    e_units units;
    ASSERT_TRUE(none.GetExperiment().GetExperimentalVariable(0, label, units));
    EXPECT_EQ(label, "None");
    EXPECT_EQ(none.GetBlock(1)->GetExperimentalVariableValueAt(0), 0.0);
    EXPECT_EQ(none.GetBlock(1)->GetNumberOfExperimentalVariableValues(), 1);

    CVamasFile map;
    map.GetExperiment().SetExperimentMode(kModeMAPSV);
    map.GetExperiment().AddExperimentalVariable("X", kUnitsDimensionless);
    map.SetNumberOfBlocks(3);
    const double values[] = {0.0, 0.0, 2.0};
    for (int i = 0; i < 3; ++i)
        map.GetBlock(i)->SetExperimentalVariableValue(values[i]);
    map.EnsureExperimentalVariable();
    map.GetExperiment().GetExperimentalVariable(0, label, units);
    EXPECT_EQ(label, "X");

    // With the 2.0 gone, X is 0 in all three blocks and no longer tells them apart, so it is
    // replaced. The source energy 1486.6 less the 1000 in the comment line gives 486.6.
    map.GetBlock(2)->SetExperimentalVariableValue(0.0);
    map.GetBlock(1)->SetSourceEnergy(1486.6);
    map.GetBlock(1)->AddCommentLine("Energy(eV): 1000");
    map.EnsureExperimentalVariable();
    map.GetExperiment().GetExperimentalVariable(0, label, units);
    EXPECT_EQ(label, "Energy (eV)");
    EXPECT_EQ(units, kUnitsEV);
    EXPECT_NEAR(map.GetBlock(1)->GetExperimentalVariableValueAt(0), 486.6, 1e-9);
}

TEST(VamasException, FatalOrWarningWithItsMessage)
{
    try {
        throw CVamasException("Illegal or No Technique found.", 1);
    } catch (const CVamasException& x) {
        EXPECT_TRUE(x.IsFatal());
        EXPECT_STREQ(x.GetMessage(), "Illegal or No Technique found.");
    }
    const CVamasException warning("w", 0);
    EXPECT_FALSE(warning.IsFatal());
    const CVamasException copy(warning);
    EXPECT_STREQ(copy.GetMessage(), "w");
}

}  // namespace
