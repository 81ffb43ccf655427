// SNMS sensitivity factors from standards of known composition.
#include "sims/SnmsCalibration.h"

#include "SimsTestProfiles.h"
#include "quant/QuantRegion.h"

#include <gtest/gtest.h>

using sims_test::Uniform;

namespace {

// Two standards with a first region over all their cycles.
std::unique_ptr<CVamasFile> Standards(double rate0, double rate1)
{
    // Both standards have ten cycles of constant counts, so the intensity expected from a region
    // is simply the rate passed in.
    auto file = sims_test::ProfileFile({Uniform(std::vector<double>(10, rate0)), Uniform(std::vector<double>(10, rate1))});
    for (int b = 0; b < 2; ++b) {
        CQuantRegion region;
        // The abscissa of a profile block is the cycle number from 0, so ten cycles end at 9, not
        // at 10.
        region.m_spline_range = {0.0, 9.0};
        file->GetBlock(b)->AddRegion(region);
    }
    return file;
}

void Store(CVamasBlock& block, double concentration, int kind, double mass_per_mole)
{
    SSnmsValues v;
    v.concentration = concentration;
    v.mass_per_mole = mass_per_mole;
    // Signal mass and mass per mole get the same value, so these tests cannot tell which of the
    // two a calculation used.
    v.signal_mass = mass_per_mole;
    CSnmsCalibration::StoreValues(block, v, kind);
}

// Returns -1 when the block has no factor, because the value set beforehand is then left as it is.
// The failure test relies on this to see that nothing was written.
double Factor(CVamasBlock& block)
{
    e_units units = kUnitsDimensionless;
    double value = -1.0;
    block.GetAdditionalParameter("SNMS Sensitivity Factor", units, value);
    return value;
}

}  // namespace

TEST(SnmsCalibration, WeightAndAtomicStandards)
{
    auto file = Standards(100.0, 100.0);
    // 40 / 20 and 60 / 30 both give 2 moles, and the counts are equal too, so the factors must
    // agree. Without the division by mass, 100 / 40 and 100 / 60 would differ.
    Store(*file->GetBlock(0), 40.0, CSnmsCalibration::kWeight, 20.0);
    Store(*file->GetBlock(1), 60.0, CSnmsCalibration::kWeight, 30.0);
    CSnmsCalibration::Messages messages;
    ASSERT_TRUE(CSnmsCalibration::CalculateFactors(*file, {0, 1}, false, -1, messages));
    EXPECT_DOUBLE_EQ(Factor(*file->GetBlock(0)), 1.0);
    EXPECT_DOUBLE_EQ(Factor(*file->GetBlock(1)), 1.0);
    EXPECT_TRUE(messages.empty());

    // Counts per atomic percent agree, 1 / 25 = 3 / 75, so both factors relative to P1 are 1.
    // Treating the percentages as weights would give 1 / 1.25 = 0.8 and 3 / 2.5 = 1.2 instead.
    auto atomic = Standards(1.0, 3.0);
    Store(*atomic->GetBlock(0), 25.0, CSnmsCalibration::kAtomic, 20.0);
    Store(*atomic->GetBlock(1), 75.0, CSnmsCalibration::kAtomic, 30.0);
    ASSERT_TRUE(CSnmsCalibration::CalculateFactors(*atomic, {0, 1}, true, 1, messages));
    EXPECT_DOUBLE_EQ(Factor(*atomic->GetBlock(0)), 1.0);
    EXPECT_DOUBLE_EQ(Factor(*atomic->GetBlock(1)), 1.0);
    // The first calculation left messages empty, so the single entry comes from the second one,
    // which named block 1 as its reference.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Relative SF calculated with respect to:\n\n\tP1");
    // The RSF column takes the factor.
    int n = 0;
    const double* rsf = nullptr;
    atomic->GetBlock(1)->GetOrdinateArray(3, n, rsf);
    EXPECT_EQ(rsf[9], 1.0);
    // An atomic standard shows dashes in column 1 and its concentration in column 2, so the two
    // columns keep the kinds of percentage apart.
    EXPECT_EQ(CSnmsCalibration::ListText(atomic->GetBlock(0), 0, 1), "--");
    EXPECT_EQ(CSnmsCalibration::ListText(atomic->GetBlock(0), 0, 2), "25");
    EXPECT_EQ(CSnmsCalibration::ListText(atomic->GetBlock(0), 0, 0), "P0");
    EXPECT_EQ(CSnmsCalibration::ListText(atomic->GetBlock(0), 0, 7), "0 , 7");
    EXPECT_EQ(CSnmsCalibration::ReadValues(*atomic->GetBlock(1)).concentration, 75.0);
    // The intensity is the level per cycle, 3, and not the sum of 30 over the ten cycles.
    EXPECT_EQ(CSnmsCalibration::ReadValues(*atomic->GetBlock(1)).intensity, 3.0);
}

TEST(SnmsCalibration, FailuresWriteNothing)
{
    auto file = Standards(100.0, 100.0);
    Store(*file->GetBlock(0), 40.0, CSnmsCalibration::kWeight, 20.0);
    // The percentages still add up to 100, so the mixed kinds are the only reason for the refusal.
    Store(*file->GetBlock(1), 60.0, CSnmsCalibration::kAtomic, 30.0);
    CSnmsCalibration::Messages messages;
    EXPECT_FALSE(CSnmsCalibration::CalculateFactors(*file, {0, 1}, false, -1, messages));
    EXPECT_EQ(messages.at(0), "Error due to mixed %Wt and %Atomic table.");
    // Block 0 was valid by itself, yet it has no factor: the kinds are compared before any result
    // is stored.
    EXPECT_EQ(Factor(*file->GetBlock(0)), -1.0);

    // The list is cleared because the calculation appends to it and the checks read entry 0.
    messages.clear();
    // There is no block 5 in this file. The kinds are still mixed here, but the message is about
    // collecting, so that step is checked first.
    EXPECT_FALSE(CSnmsCalibration::CalculateFactors(*file, {0, 5}, false, -1, messages));
    EXPECT_EQ(messages.at(0), "Failed to collect calibration information for all Blocks.");

    // A block without a region counts with intensity 0 and gets factor 0.
    auto noregion = Standards(100.0, 100.0);
    noregion->GetBlock(1)->SetNumberOfRegions(0);
    // Both blocks hold 50 / 20 = 2.5 moles, which leaves the missing intensity as the only
    // difference between them.
    Store(*noregion->GetBlock(0), 50.0, CSnmsCalibration::kWeight, 20.0);
    Store(*noregion->GetBlock(1), 50.0, CSnmsCalibration::kWeight, 20.0);
    messages.clear();
    // Relative factors are asked for with -1 as the reference. The call still succeeds, writes
    // direct factors and adds a message that asks for a selection.
    ASSERT_TRUE(CSnmsCalibration::CalculateFactors(*noregion, {0, 1}, true, -1, messages));
    EXPECT_EQ(Factor(*noregion->GetBlock(1)), 0.0);
    EXPECT_DOUBLE_EQ(Factor(*noregion->GetBlock(0)), 1.0);
    EXPECT_EQ(messages.at(0), "Please select an entry from the scrolled-list before pressing button.\n\n"
                              "Updating list with direct Sensitivity Factors.");
}

TEST(SnmsCalibration, MissingElementIsAPlaceholderCopyOfTheFirstBlock)
{
    auto file = Standards(100.0, 300.0);
    Store(*file->GetBlock(0), 40.0, CSnmsCalibration::kWeight, 20.0);
    const auto parameter = [](CVamasBlock& block, const char* label) {
        e_units units = kUnitsDimensionless;
        // The start value -99 separates a parameter that is missing from one stored as 0, which
        // the checks below expect.
        double value = -99.0;
        block.GetAdditionalParameter(label, units, value);
        return value;
    };
    // A formula mass names the species by its nearest whole mass.
    ASSERT_TRUE(CSnmsCalibration::AddMissingElement(*file, "  56Fe", 55.5, 55.845));
    ASSERT_EQ(file->GetNumberOfBlocks(), 3);
    CVamasBlock& added = *file->GetBlock(2);
    EXPECT_EQ(added.GetBlockIdentifier(), "56Fe");
    std::string species;
    added.GetSpeciesLabel(species);
    // The mass 55.5 is rounded up to 56; cutting off the fraction would name the species 55.
    EXPECT_EQ(species, "Mass 56");
    // The first block has a region, but the copy does not take it over.
    EXPECT_EQ(added.GetNumberOfRegions(), 0);
    EXPECT_DOUBLE_EQ(parameter(added, "SNMS Signal Mass"), 55.5);
    EXPECT_DOUBLE_EQ(parameter(added, "SNMS Mass per Mole"), 55.845);
    // The concentration of 40 stored in the first block is not inherited either.
    EXPECT_DOUBLE_EQ(parameter(added, "SNMS % Weight"), 0.0);
    int count = 0;
    const double* counts = nullptr;
    const CVamasBlock& constant = added;
    ASSERT_TRUE(constant.GetOrdinateArray(1, count, counts));
    // The copy keeps the ten cycles of its source and sets all their counts to 0.
    EXPECT_EQ(std::vector<double>(counts, counts + count), std::vector<double>(10, 0.0));
    // The source keeps its counts.
    const CVamasBlock& first = *file->GetBlock(0);
    ASSERT_TRUE(first.GetOrdinateArray(1, count, counts));
    EXPECT_EQ(counts[0], 100.0);

    // No formula mass: the text is the species; an unknown element has no mass per mole.
    ASSERT_TRUE(CSnmsCalibration::AddMissingElement(*file, "Xx", 0.0, -1.0));
    file->GetBlock(3)->GetSpeciesLabel(species);
    EXPECT_EQ(species, "Xx");
    // The -1 passed in is stored as 0. Since the lambda starts from -99, the 0 also proves that
    // the parameter was written.
    EXPECT_DOUBLE_EQ(parameter(*file->GetBlock(3), "SNMS Mass per Mole"), 0.0);

    // Blank text: nothing is added.
    EXPECT_FALSE(CSnmsCalibration::AddMissingElement(*file, "  ", 1.0, 1.0));
    // Two standards and two successful additions make four; the blank text left the number alone.
    EXPECT_EQ(file->GetNumberOfBlocks(), 4);
}
