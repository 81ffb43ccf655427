// Small helpers the factor analyses share: a message that ends an
// operation, the length of a vector, and the active data of a listed block.
#pragma once

#include <vector>

class CVamasBlock;
class CVamasFile;

class CFactorBlocks {
public:
    // Shows the message (when given) and gives 0, the failure result.
    static int Fail(const char* message);
    static double Norm(const double* values, int n);
    // The block and its active ordinate; false when either is missing.
    static bool ReadActive(CVamasFile& file, int index, int& count, double*& values, CVamasBlock*& block);
    // The point count all listed blocks share, read before anything is
    // changed: -1 (silently) when a block or its data is missing, -2 after
    // the message on unequal counts (and, with `refuse_empty`, on a later
    // block with no points).
    static int CommonLength(CVamasFile& file, const std::vector<int>& blocks, bool refuse_empty);
    // Replaces the block's active data by the projection of its unprocessed
    // data (square roots of |x| with `square_root`, the result squared back)
    // onto the factors (n values each) and adds its "PCA Coefs = " line.
    // False when either array is missing or not n long.
    static bool RebuildFromFactors(CVamasBlock& block, const std::vector<const double*>& factors, int n,
                                   bool square_root);
};
