// The large VAMAS file of the read and write benchmarks: 2,000 blocks of
// 4,000 counts with one decimal (about 72 MB of text), the same bytes on
// every run; and the files of rows of regions the program benchmarks open.
#pragma once

#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <cmath>
#include <string>

namespace bench {

constexpr int kLargeFileBlocks = 2000;
constexpr int kLargeFilePoints = 4000;

// Fills `file` with the blocks of the large file.
inline void FillLargeVamasFile(CVamasFile& file, int blocks = kLargeFileBlocks)
{
    file.GetExperiment().SetExperimentMode(kModeNORM);
    file.GetExperiment().AddExperimentalVariable("Etch Time", kUnitsSecond);
    file.SetNumberOfBlocks(blocks);
    for (int b = 0; b < blocks; ++b) {
        CVamasBlock& block = *file.GetBlock(b);
        block.SetBlockIdentifier("Block " + std::to_string(b));
        block.SetSpeciesLabel("C");
        block.SetTransitionLabel("1s");
        block.SetAbscissaLabel("Kinetic Energy");
        block.SetAbscissaUnits(kUnitsEV);
        block.SetAbscissaStart(1000.0);
        block.SetAbscissaIncrement(0.05);
        block.SetSourceEnergy(1486.6);
        block.SetSignalCollectionTime(0.1);
        block.SetExperimentalVariableValue(b * 10.0);
        block.SetNumberOfCorrespondingVariables(1);
        block.InitialiseOrdinates(kLargeFilePoints);
        int count = 0;
        double* values = nullptr;
        block.GetOrdinateArray(0, count, values);
        for (int i = 0; i < kLargeFilePoints; ++i) {
            const double u = (i - 2000.0) / 300.0;
            // Counts with one decimal, written exactly ("12345.6"): about 9 bytes a value.
            values[i] =
                std::round(10.0 * (10000.0 + 80000.0 * std::exp(-u * u)) + 37.0 * ((i * 7919 + b * 104729) % 997)) / 10.0;
        }
    }
}

constexpr int kRegionsPerRow = 50;

// Fills `file` with the blocks of the program benchmarks' files: `rows` rows
// of 50 regions (blocks "Region 0" to "Region 49", species R0 to R49), each
// region a peak of `points` counts with one decimal over its own 20 eV.
inline void FillRegionRowsFile(CVamasFile& file, int rows, int points)
{
    file.GetExperiment().SetExperimentMode(kModeNORM);
    file.GetExperiment().AddExperimentalVariable("Etch Time", kUnitsSecond);
    file.SetNumberOfBlocks(kRegionsPerRow * rows);
    for (int b = 0; b < kRegionsPerRow * rows; ++b) {
        CVamasBlock& block = *file.GetBlock(b);
        const int region = b % kRegionsPerRow;
        block.SetBlockIdentifier("Region " + std::to_string(region));
        block.SetSpeciesLabel("R" + std::to_string(region));
        block.SetTransitionLabel("1s");
        block.SetTechnique(kTechniqueXPS);
        block.SetAbscissaLabel("Kinetic Energy");
        block.SetAbscissaUnits(kUnitsEV);
        block.SetAbscissaStart(200.0 + 20.0 * region);
        block.SetAbscissaIncrement(20.0 / points);
        block.SetSourceEnergy(1486.6);
        block.SetSignalCollectionTime(0.1);
        block.SetNumberOfScans(1);
        block.SetExperimentalVariableValue(10.0 * (b / kRegionsPerRow));
        block.SetNumberOfCorrespondingVariables(1);
        block.InitialiseOrdinates(points);
        int count = 0;
        double* values = nullptr;
        block.GetOrdinateArray(0, count, values);
        for (int i = 0; i < points; ++i) {
            const double u = (i - 0.5 * points) / (points / 16.0);
            values[i] = std::round(10.0 * (5000.0 + 60000.0 * std::exp(-u * u)) + 31.0 * ((i * 7919 + b * 104729) % 991)) / 10.0;
        }
    }
}

// Writes the file at `path` (of `blocks` blocks, about 36 KB each); false
// when it could not be written.
inline bool WriteLargeVamasFile(const std::string& path, int blocks = kLargeFileBlocks)
{
    CVamasFile file;
    FillLargeVamasFile(file, blocks);
    return file.Write(path).Ok();
}

}  // namespace bench
