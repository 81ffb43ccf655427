// Blocks as the 70 MB benchmark file holds them: C 1s on a background,
// whole counts, kinetic energy from 1000 eV by 0.05 eV, 4,000 points each.
#pragma once

#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <cmath>
#include <memory>
#include <string>

namespace bench {

constexpr int kC1sPoints = 4000;

// The caller owns the returned file. Contents depend on the block index alone, so two calls with
// the same count give equal files.
inline std::unique_ptr<CVamasFile> MakeC1sFile(int blocks)
{
    auto file = std::make_unique<CVamasFile>();
    file->GetExperiment().SetExperimentMode(kModeNORM);
    file->SetNumberOfBlocks(blocks);
    for (int b = 0; b < blocks; ++b) {
        CVamasBlock& block = *file->GetBlock(b);
        block.SetBlockIdentifier("Block " + std::to_string(b));
        block.SetTechnique(kTechniqueXPS);
        block.SetAbscissaLabel("Kinetic Energy");
        block.SetAbscissaUnits(kUnitsEV);
        block.SetAbscissaStart(1000.0);
        block.SetAbscissaIncrement(0.05);
        block.SetSourceEnergy(1486.6);
        block.SetSignalCollectionTime(0.1);
        block.SetNumberOfScans(1);
        block.SetNumberOfCorrespondingVariables(1);
        block.InitialiseOrdinates(kC1sPoints);
        int count = 0;
        double* values = nullptr;
        block.GetOrdinateArray(0, count, values);
        for (int i = 0; i < kC1sPoints; ++i) {
            // The peak moves 5 channels (0.25 eV) per block and starts again after 100: block 0
            // has it at channel 2000, block 99 at 2495, block 100 at 2000 again.
            const double u = (i - 2000.0 - 5.0 * (b % 100)) / 300.0;
            // The remainder, 0 to 996, stands in for noise and adds up to 36,852 counts,
            // repeatably: channel 1 of block 0 gets 940 * 37 = 34,780. With a 32-bit int the sum
            // fits for b up to 20,202.
            values[i] = std::round(10000.0 + 90000.0 * std::exp(-u * u) + 37.0 * ((i * 7919 + b * 104729) % 997));
        }
    }
    return file;
}

}  // namespace bench
