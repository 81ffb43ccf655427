// The multi-block command language of factor analysis: one text applied to
// a list of blocks at once ("PCA %d %d ", "PCA Image %d %d ", "PCA
// Eigenanalysis %d %d %d %d", the ordering processes "PCA data NIPALS",
// "PCA CV=0 NIPALS" and "PCA data ORTHOSORT", the windowed "PCA Order", the
// group rotations "PCA 2x2", "PCA data 2x2" and "PCA full 2x2", "PCA data
// TEST CODE", "Centre Data", "Mean Centre", "divsqrt").
// The dispatcher runs the operation the text names, restores every listed
// block from its saved copy when that operation fails, and replaces the
// text by a report where the language says so. Texts beginning "calc" and
// "Transmission Raw Data" belong to the calculator's engine and give FALSE
// here.
#pragma once

#include <string>
#include <vector>

class CVamasFile;

class CFactorCommands {
public:
    // TRUE when the text was applied (and for texts outside the language
    // that do not begin with "PCA"); FALSE otherwise.
    static int CalculatePCA(std::string& text, CVamasFile* file, const std::vector<int>& blocks);
    // RestoreOriginalData on every listed block that exists.
    static void RestoreBlocks(CVamasFile& file, const std::vector<int>& blocks);
};
