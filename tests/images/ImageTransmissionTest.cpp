// Transmission division, committing corrected data and charge correction.
#include "images/ImageTransmission.h"

#include "ImageTestSupport.h"

namespace {

using namespace images_test;

// Transmission images at kinetic energies 100, 200, 300.
std::unique_ptr<CVamasFile> Transmission()
{
    auto file = MakeImageFile({{2, 1, {1, 2}}, {2, 1, {3, 4}}, {2, 1, {0, 4}}});
    for (int i = 0; i < 3; ++i)
        file->GetBlock(i)->SetExperimentalVariableValueAt(0, 100.0 * (i + 1));
    file->SetPath("trans.vms");
    return file;
}

// Data images at source energy 1000 and binding energies that give the kinetic energies.
std::unique_ptr<CVamasFile> Data(std::vector<double> kinetic)
{
    std::vector<Grid> grids(kinetic.size(), {2, 1, {12, 12}});
    auto file = MakeImageFile(grids);
    for (std::size_t i = 0; i < kinetic.size(); ++i) {
        file->GetBlock(static_cast<int>(i))->SetSourceEnergy(1000.0);
        file->GetBlock(static_cast<int>(i))->SetExperimentalVariableValueAt(0, 1000.0 - kinetic[i]);
    }
    return file;
}

TEST(ApplyTransmission, InterpolatesBetweenNeighbours)
{
    auto transmission = Transmission();
    auto data = Data({150, 50, 200});
    ASSERT_TRUE(images::ApplyTransmissionFile(*transmission, *data));
    EXPECT_EQ(Values(*data->GetBlock(0)), (std::vector<double>{6, 4}));   // (1+3)/2, (2+4)/2
    EXPECT_EQ(Values(*data->GetBlock(1)), (std::vector<double>{12, 12}));  // below the first: unchanged
    int kept = 0;
    double* saved = nullptr;
    EXPECT_TRUE(data->GetBlock(1)->GetOriginalOrdinateArray(0, kept, saved) && kept == 2)
        << "unchanged blocks keep their values from before too";
    EXPECT_EQ(Values(*data->GetBlock(2)), (std::vector<double>{4, 3}));
    std::vector<std::string> comments;
    data->GetBlock(0)->GetCommentLines(comments);
    EXPECT_EQ(comments.back(), "trans.vms");
    // Committed: the corrected values become the values to restore.
    EXPECT_TRUE(images::CommitCorrectedData(*data));
    data->GetBlock(0)->RestoreOriginalData();
    EXPECT_EQ(Values(*data->GetBlock(0)), (std::vector<double>{6, 4}));
}

// At a transmission block's own energy the division is by exactly its values.
TEST(ApplyTransmission, AtABlocksEnergyItsSpectrumDivides)
{
    auto transmission = MakeImageFile({{2, 1, {0.7, 3}}, {2, 1, {0.1, 0.1}}});
    transmission->GetBlock(0)->SetExperimentalVariableValueAt(0, 100.0);
    transmission->GetBlock(1)->SetExperimentalVariableValueAt(0, 200.0);
    auto data = Data({200});
    ASSERT_TRUE(images::ApplyTransmissionFile(*transmission, *data));
    EXPECT_EQ(Values(*data->GetBlock(0)), (std::vector<double>{12 / 0.1, 12 / 0.1}));
}

TEST(ApplyTransmission, AFailurePartOfTheWayChangesNothing)
{
    auto transmission = Transmission();
    // The first image divides well; the second meets a zero transmission.
    auto data = Data({150, 300});
    EXPECT_FALSE(images::ApplyTransmissionFile(*transmission, *data));
    EXPECT_EQ(Values(*data->GetBlock(0)), (std::vector<double>{12, 12}));
    EXPECT_EQ(data->GetBlock(0)->GetNumberOfCommentLines(), 0);
    // A transmission file of one block.
    auto one = MakeImageFile({{2, 1, {1, 1}}});
    EXPECT_FALSE(images::ApplyTransmissionFile(*one, *data));
    // A data block without values, even one below every transmission energy.
    auto empty = Data({150});
    ASSERT_TRUE(empty->SetNumberOfBlocks(2));
    EXPECT_FALSE(images::ApplyTransmissionFile(*transmission, *empty));
    EXPECT_EQ(Values(*empty->GetBlock(0)), (std::vector<double>{12, 12}));
}

TEST(ChargeCorrection, ShiftsEachPixelSpectrum)
{
    struct Case {
        double shift;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {1, {0, 1, 2}}, {2, {0, 0, 1}}, {0, {1, 2, 3}}, {-0.5, {1.5, 2.5, 3.5}},
    };
    for (const Case& c : cases) {
        std::vector<double> v = {1, 2, 3};
        ASSERT_TRUE(images::ShiftPixelSpectrum(v, {10, 11, 12}, c.shift));
        EXPECT_EQ(v, c.expected) << c.shift;
    }
    std::vector<double> one = {1};
    EXPECT_FALSE(images::ShiftPixelSpectrum(one, {10}, 1));
}

TEST(ChargeCorrection, ImagesSortedByEnergyAndShiftedPerPixel)
{
    // Shift image (block 0) and images at energies 12, 10, 11 (browser order).
    auto file = MakeImageFile({{2, 1, {1, 0}}, {2, 1, {3, 7}}, {2, 1, {1, 5}}, {2, 1, {2, 6}}});
    const double energies[] = {0, 12, 10, 11};
    for (int i = 0; i < 4; ++i)
        file->GetBlock(i)->SetExperimentalVariableValueAt(0, energies[i]);
    std::vector<int> order = {2, 3, 1};
    ASSERT_TRUE(images::SortImagesByLabelValue(*file, 2, 1, order));
    EXPECT_EQ(order, (std::vector<int>{1, 3, 2}));
    ASSERT_TRUE(images::ChargeCorrectImages(file.get(), {0}, {2, 3, 1}).changed);
    EXPECT_EQ(Values(*file->GetBlock(2)), (std::vector<double>{0, 5}));
    EXPECT_EQ(Values(*file->GetBlock(3)), (std::vector<double>{1, 6}));
    EXPECT_EQ(Values(*file->GetBlock(1)), (std::vector<double>{2, 7}));
    // Two images, two tile blocks or another size: nothing changes.
    EXPECT_FALSE(images::ChargeCorrectImages(file.get(), {0}, {2, 3}).changed);
    EXPECT_FALSE(images::ChargeCorrectImages(file.get(), {0, 1}, {1, 2, 3}).changed);
    auto odd = MakeImageFile({{2, 1, {1, 0}}, {2, 1, {3, 7}}, {2, 1, {1, 5}}, {1, 2, {2, 6}}});
    EXPECT_FALSE(images::ChargeCorrectImages(odd.get(), {0}, {1, 2, 3}).changed);
    EXPECT_EQ(Values(*odd->GetBlock(1)), (std::vector<double>{3, 7}));
}

}  // namespace
