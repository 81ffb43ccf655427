// The grid file the browser tests share and a document that hands it out.
#pragma once

#include "browser/BrowserDocument.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <string>

namespace browser_test {

struct FileDocument : IBrowserDocument {
    CVamasFile* file = nullptr;
    CVamasFile* GetVamasFile() override { return file; }
};

// Rows of etch times 0, 10, .. by C 1s, O 1s and N 1s (block = 3 * row +
// column, sample "S0" or "S1" by row); with 20 blocks the last row, at
// 60 s, holds C 1s (18) and N 1s (19) with the O 1s cell empty. Block
// identifiers are "C 1s", or "C 1s/<row>" with `numbered_ids`.
inline void MakeGridFile(CVamasFile& file, int blocks = 20, bool numbered_ids = false)
{
    file.GetExperiment().AddExperimentalVariable("Etch Time", kUnitsSecond);
    const char* species[] = {"C", "O", "N"};
    file.SetNumberOfBlocks(blocks);
    for (int i = 0; i < blocks; ++i) {
        CVamasBlock& b = *file.GetBlock(i);
        b.SetNumberOfCorrespondingVariables(1);
        b.InitialiseOrdinates(5);
        const int row = i / 3;
        const int column = i < 18 ? i % 3 : (i == 18 ? 0 : 2);
        const std::string id = std::string(species[column]) + " 1s";
        b.SetSpeciesLabel(species[column]);
        b.SetTransitionLabel("1s");
        b.SetBlockIdentifier(numbered_ids ? id + "/" + std::to_string(row) : id);
        b.SetSampleIdentifier("S" + std::to_string(row % 2));
        b.SetExperimentalVariableValue(10.0 * row);
    }
}

}  // namespace browser_test
