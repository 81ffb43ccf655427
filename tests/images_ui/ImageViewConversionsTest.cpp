// The conversions behind the view's image commands: tile blocks joined as
// variables, the "_Norm" working copy, the reference spectrum of region
// centres and the transmission-corrected images.
#include "images/ImageTestSupport.h"
#include "images/ImageViewConversions.h"
#include "quant/QuantRegion.h"

#include <gtest/gtest.h>

namespace {

using namespace images_test;

// A file of spectra of `points` values, species and transition per block,
// label values 10, 20, 30, ...
std::unique_ptr<CVamasFile> SpectraFile(const std::vector<std::pair<std::string, int>>& blocks)
{
    // Block i gets the label value 10 * (i + 1) and counts that start at 100 * (i + 1) and rise by
    // one per channel, so a value in a result tells where it came from: channel 5 of block 1 holds
    // 205.
    auto file = std::make_unique<CVamasFile>();
    file->GetExperiment().SetExperimentalVariable("Energy", kUnitsEV);
    file->SetNumberOfBlocks(static_cast<int>(blocks.size()));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        CVamasBlock& block = *file->GetBlock(static_cast<int>(i));
        std::vector<double> counts;
        for (int k = 0; k < blocks[i].second; ++k)
            counts.push_back(100.0 * (i + 1) + k);
        vamas_test::FillCounts(block, 280.0, 0.1, counts);
        block.SetSpeciesLabel(blocks[i].first);
        block.SetTransitionLabel("1s");
        // The index in the identifier keeps blocks of one species apart, so a test can see which
        // source block named a result.
        block.SetBlockIdentifier(blocks[i].first + " " + std::to_string(i));
        block.SetNumberOfExperimentalVariables(1);
        block.SetExperimentalVariableValueAt(0, 10.0 * (i + 1));
    }
    return file;
}

std::vector<std::string> Comments(const CVamasBlock& block)
{
    std::vector<std::string> lines;
    block.GetCommentLines(lines);
    return lines;
}

TEST(BlocksToCorrespondingVariables, JoinsTheActiveVariablesWithTheirLabelValues)
{
    auto file = SpectraFile({{"C", 201}, {"C", 201}, {"C", 201}});
    Documents documents;
    std::string message;
    ASSERT_TRUE(images::BlocksToCorrespondingVariables(Source(*file, documents, "run.1.vms"), {0, 1, 2}, &message));
    EXPECT_TRUE(message.empty());
    ASSERT_EQ(documents.files.size(), 1u);
    // Just the last extension goes: "run.1.vms" becomes "run.1" before the suffix is added.
    EXPECT_EQ(documents.titles[0], "run.1_VB_CV");
    const CVamasFile& result = documents.Last();
    ASSERT_EQ(result.GetNumberOfBlocks(), 1);
    const CVamasBlock& joined = *result.GetBlock(0);
    ASSERT_EQ(joined.GetNumberOfCorrespondingVariables(), 3);
    // Source block k must end up as variable k. The first and last channels are enough to see it:
    // variable 2 runs from 300 to 500.
    for (int k = 0; k < 3; ++k) {
        const auto values = Values(joined, k);
        ASSERT_EQ(values.size(), 201u);
        EXPECT_DOUBLE_EQ(values[0], 100.0 * (k + 1));
        EXPECT_DOUBLE_EQ(values[200], 100.0 * (k + 1) + 200);
    }
    const auto comments = Comments(joined);
    // The three lines are looked up from the end, so lines that come before them do not matter.
    // The size is asserted first because size() is unsigned, and size() - 3 on a shorter list
    // would wrap round to a huge index.
    ASSERT_GE(comments.size(), 3u);
    EXPECT_EQ(comments[comments.size() - 3], "Exp variable CV0 = 10");
    EXPECT_EQ(comments[comments.size() - 2], "Exp variable CV1 = 20");
    EXPECT_EQ(comments.back(), "Exp variable CV2 = 30");
    EXPECT_EQ(joined.GetBlockIdentifier(), "C 0");
    // The source is left as it was.
    EXPECT_EQ(file->GetBlock(0)->GetNumberOfCorrespondingVariables(), 1);
}

TEST(BlocksToCorrespondingVariables, OneBlockAndTheActiveVariableClamped)
{
    auto file = SpectraFile({{"O", 5}, {"O", 5}});
    Documents documents;
    ASSERT_TRUE(images::BlocksToCorrespondingVariables(Source(*file, documents), {1}));
    EXPECT_EQ(documents.Last().GetBlock(0)->GetNumberOfCorrespondingVariables(), 1);
    // The CV number counts places in the selection, not blocks of the file: block 1 alone becomes
    // CV0, with its own label value 20.
    EXPECT_EQ(Comments(*documents.Last().GetBlock(0)).back(), "Exp variable CV0 = 20");

    // A first block whose active variable is 2: the joined block's is 1.
    CVamasBlock& first = *file->GetBlock(0);
    first.SetNumberOfCorrespondingVariables(3);
    for (int k = 0; k < 3; ++k)
        first.SetCorrespondingVariable(k, "Intensity", kUnitsDimensionless);
    first.AllocateOrdinates(5);
    first.SetActiveVariableIndex(2);
    ASSERT_TRUE(images::BlocksToCorrespondingVariables(Source(*file, documents), {0, 1}));
    // Two joined blocks give the variables 0 and 1, so the first block's active index 2 has no
    // counterpart and is brought down to the last one.
    EXPECT_EQ(documents.Last().GetBlock(0)->GetActiveVariableIndex(), 1);
}

TEST(BlocksToCorrespondingVariables, MismatchesAreReportedAndMakeNothing)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> blocks;
    };
    // Each pair differs in one property, so a refusal can be traced to it. "C" against "c" shows
    // that species are compared with their letter case.
    const std::vector<Case> cases = {
        {"species", {{"C", 10}, {"O", 10}}},
        {"letter case", {{"C", 10}, {"c", 10}}},
        {"points", {{"C", 201}, {"C", 301}}},
    };
    for (const Case& c : cases) {
        auto file = SpectraFile(c.blocks);
        Documents documents;
        std::string message;
        EXPECT_FALSE(images::BlocksToCorrespondingVariables(Source(*file, documents), {0, 1}, &message)) << c.name;
        EXPECT_EQ(message, images::kJoinMismatchMessage) << c.name;
        EXPECT_TRUE(documents.files.empty()) << c.name;
    }
    // Silent failures: no blocks, a missing block, no document.
    auto file = SpectraFile({{"C", 10}});
    Documents documents;
    std::string message;
    EXPECT_FALSE(images::BlocksToCorrespondingVariables(Source(*file, documents), {}, &message));
    // Index 4 lies beyond the single block. One missing block refuses the whole selection although
    // block 0 exists.
    EXPECT_FALSE(images::BlocksToCorrespondingVariables(Source(*file, documents), {0, 4}, &message));
    EXPECT_TRUE(message.empty());
    documents.refuse = true;
    EXPECT_FALSE(images::BlocksToCorrespondingVariables(Source(*file, documents), {0}));
}

TEST(CopyFileToNormDocument, CopiesEveryBlockWithItsRegions)
{
    // The blocks differ in species and length, which the join into one block would refuse; a plain
    // copy takes them as they are.
    auto file = SpectraFile({{"C", 20}, {"O", 30}});
    CQuantRegion region;
    region.SetName("C 1s");
    region.SetParameter(CQuantRegion::PARAM_START, 280.5);
    region.SetParameter(CQuantRegion::PARAM_END, 281.5);
    region.SetParameter(CQuantRegion::PARAM_AREA, 1234.0);
    file->GetBlock(0)->AddRegion(region);
    Documents documents;
    ASSERT_TRUE(images::CopyFileToNormDocument(Source(*file, documents, "sample.vms")));
    EXPECT_EQ(documents.titles[0], "sample_Norm");
    const CVamasFile& copy = documents.Last();
    EXPECT_EQ(copy.GetFileName(), "sample_Norm");
    ASSERT_EQ(copy.GetNumberOfBlocks(), 2);
    EXPECT_EQ(Values(*copy.GetBlock(1)), Values(*file->GetBlock(1)));
    ASSERT_EQ(copy.GetBlock(0)->GetNumberOfRegions(), 1);
    EXPECT_EQ(copy.GetBlock(0)->GetRegion(0)->GetName(), "C 1s");
    EXPECT_DOUBLE_EQ(copy.GetBlock(0)->GetRegion(0)->GetStart(), 280.5);

    // A title whose only "." is its first character is kept whole.
    ASSERT_TRUE(images::CopyFileToNormDocument(Source(*file, documents, ".hidden")));
    // Cutting at that dot would leave nothing before the suffix, and the title would be just
    // "_Norm".
    EXPECT_EQ(documents.titles.back(), ".hidden_Norm");

    CVamasFile empty;
    // A file that was never given any blocks has nothing to copy and is refused.
    EXPECT_FALSE(images::CopyFileToNormDocument(Source(empty, documents)));
}

void AddRegion(CVamasBlock& block, double start, double end)
{
    // Name and area stay at their defaults, because the centre, (start + end) / 2, needs the two
    // limits alone.
    CQuantRegion region;
    region.SetParameter(CQuantRegion::PARAM_START, start);
    region.SetParameter(CQuantRegion::PARAM_END, end);
    block.AddRegion(region);
}

TEST(RegionCentresToSpectrum, ReferencePointsInOrderOfCentre)
{
    auto file = SpectraFile({{"Ag", 50}});
    CVamasBlock& block = *file->GetBlock(0);
    // The centres are 15, 2, 35 and 2 in order of insertion, so the ascending result below cannot
    // come from copying the regions as they stand.
    AddRegion(block, 10.0, 20.0);
    AddRegion(block, 0.0, 4.0);
    AddRegion(block, 30.0, 40.0);
    AddRegion(block, 1.0, 3.0);  // the same centre as 0-4: kept after it
    Documents documents;
    ASSERT_TRUE(images::RegionCentresToSpectrum(Source(*file, documents, "ag.vms"), 0));
    EXPECT_EQ(documents.titles[0], "ag_regions");
    const CVamasFile& result = documents.Last();
    EXPECT_EQ(result.GetExperiment().GetExperimentMode(), kModeNORM);
    EXPECT_EQ(result.GetExperiment().GetScanMode(), kScanRegular);
    const CVamasBlock& reference = *result.GetBlock(0);
    // Variable 1 carries the centres and variable 0 the intensities, the same layout that
    // Reference builds for the transmission tests.
    EXPECT_EQ(Values(reference, 1), (std::vector<double>{2.0, 2.0, 15.0, 35.0}));
    // No computed background: intensities 0.
    EXPECT_EQ(Values(reference, 0), (std::vector<double>(4, 0.0)));
    EXPECT_EQ(reference.GetAbscissaLabel(), "Region Index");
    EXPECT_EQ(reference.GetBlockIdentifier(), "Ag 0");
    std::string label;
    e_units units = kUnitsDimensionless;
    reference.GetCorrespondingVariable(1, label, units);
    EXPECT_EQ(units, kUnitsEV);
    EXPECT_EQ(label, "Kinetic Energy");

    auto two = SpectraFile({{"Ag", 50}});
    AddRegion(*two->GetBlock(0), 0.0, 1.0);
    AddRegion(*two->GetBlock(0), 2.0, 3.0);
    // Two regions are too few. The document count below still includes the one made from the four
    // regions, so 1 means that nothing was added.
    EXPECT_FALSE(images::RegionCentresToSpectrum(Source(*two, documents), 0));
    EXPECT_EQ(documents.files.size(), 1u);
}

// A reference block of `n` points: transmissions `t`, energies `e`.
std::unique_ptr<CVamasFile> Reference(const std::vector<double>& t, const std::vector<double>& e)
{
    auto file = std::make_unique<CVamasFile>();
    file->SetNumberOfBlocks(1);
    CVamasBlock& block = *file->GetBlock(0);
    // The numbers of variables and points have to be set before the arrays are fetched, since the
    // pointers lead into the block's own storage and the copies write straight to it.
    block.SetNumberOfCorrespondingVariables(2);
    block.SetCorrespondingVariable(0, "counts", kUnitsDimensionless);
    block.SetCorrespondingVariable(1, "Kinetic Energy", kUnitsEV);
    block.AllocateOrdinates(static_cast<int>(t.size()));
    int n = 0;
    double* v = nullptr;
    block.GetOrdinateArray(0, n, v);
    std::copy(t.begin(), t.end(), v);
    // The array was sized by t, so e must not be longer than t.
    block.GetOrdinateArray(1, n, v);
    std::copy(e.begin(), e.end(), v);
    return file;
}

TEST(CorrectImagesForTransmission, DividesByDwellAndReference)
{
    auto images = MakeImageFile({{2, 2, {200, 0, -5, 40}}, {2, 2, {10, 20, 30, 40}}});
    images->GetBlock(0)->SetBlockIdentifier("Ag 3d");
    images->GetBlock(0)->SetSignalCollectionTime(2.0);
    images->GetBlock(1)->SetExperimentalVariableValueAt(0, 7.0);
    // Point i of the reference belongs to image i: transmission 0.5 at 1115.5 for the first, 0 at
    // 1120 for the second.
    auto reference = Reference({0.5, 0.0}, {1115.5, 1120.0});
    Documents documents;
    ASSERT_TRUE(images::CorrectImagesForTransmission(*reference->GetBlock(0), Source(*images, documents)));
    EXPECT_EQ(documents.titles[0], "sample_TransmissionImages");
    const CVamasFile& result = documents.Last();
    ASSERT_EQ(result.GetNumberOfBlocks(), 2);
    // 200 counts over 2 s and a transmission of 0.5; values <= 0 become 1.
    EXPECT_EQ(Values(*result.GetBlock(0)), (std::vector<double>{200.0, 1.0, 1.0, 40.0}));
    // A reference value of 0: every pixel 1.
    EXPECT_EQ(Values(*result.GetBlock(1)), (std::vector<double>(4, 1.0)));
    // The energy of the matching reference point is appended to the source identifier.
    EXPECT_EQ(result.GetBlock(0)->GetBlockIdentifier(), "Ag 3d 1115.5");
    EXPECT_DOUBLE_EQ(result.GetBlock(1)->GetExperimentalVariableValueAt(0), 7.0);
    ExpectSize(*result.GetBlock(1), 2, 2);
    // The source is unchanged.
    EXPECT_EQ(Values(*images->GetBlock(0)), (std::vector<double>{200, 0, -5, 40}));

    // An image without scans has a dwell time of 1 s.
    images->GetBlock(0)->SetNumberOfScans(0);
    // The collection time is still 2 s but no longer counts, so the divisor is 1 * 0.5 instead of
    // 2 * 0.5 and 200 becomes 400.
    ASSERT_TRUE(images::CorrectImagesForTransmission(*reference->GetBlock(0), Source(*images, documents)));
    EXPECT_EQ(Values(*documents.Last().GetBlock(0)), (std::vector<double>{400.0, 1.0, 1.0, 80.0}));
}

TEST(CorrectImagesForTransmission, RefusesWhatDoesNotFit)
{
    Documents documents;
    auto reference = Reference({1, 1}, {10, 20});
    // Reference and image counts differ.
    auto three = MakeImageFile({Img(3, 2), Img(3, 2), Img(3, 2)});
    EXPECT_FALSE(images::CorrectImagesForTransmission(*reference->GetBlock(0), Source(*three, documents)));
    // An image and a spectrum of another size.
    auto mixed = MakeImageFile({Img(3, 2), Img(2, 2)});
    EXPECT_FALSE(images::CorrectImagesForTransmission(*reference->GetBlock(0), Source(*mixed, documents)));
    // A single image, images narrower than 2, a file that is no map.
    auto one = MakeImageFile({Img(3, 2)});
    // One reference point for one image: the counts agree, so the refusal comes from there being a
    // single image.
    auto single = Reference({1}, {10});
    EXPECT_FALSE(images::CorrectImagesForTransmission(*single->GetBlock(0), Source(*one, documents)));
    auto narrow = MakeImageFile({Img(1, 4), Img(1, 4)});
    EXPECT_FALSE(images::CorrectImagesForTransmission(*reference->GetBlock(0), Source(*narrow, documents)));
    auto spectra = MakeImageFile({Img(3, 2), Img(3, 2)});
    // Sizes and counts fit here; changing the mode to kModeNORM is what makes the file
    // unacceptable.
    spectra->GetExperiment().SetExperimentMode(kModeNORM);
    EXPECT_FALSE(images::CorrectImagesForTransmission(*reference->GetBlock(0), Source(*spectra, documents)));
    // The five calls share one Documents object, so this single check covers them together.
    EXPECT_TRUE(documents.files.empty());
}

}  // namespace
