// Small helpers the factor analyses share: a message that ends an
// operation, the length of a vector, and the active data of a listed block.
// Messages are told through the reporter handed in.
#pragma once

#include <vector>

class CVamasBlock;
class CVamasFile;
namespace qx {
class IReporter;
}

class CFactorBlocks {
public:
    static constexpr const char* kSameChannels = "Spectra must have same number of data channels.";
    static constexpr const char* kSameVectorChannels = "Vectors must have same number of data channels.";

    // Tells the message (when given) and gives 0, the failure result.
    static int Fail(qx::IReporter& reporter, const char* message);
    static double Norm(const double* values, int n);
    // The block and its active ordinate; false when either is missing.
    static bool ReadActive(CVamasFile& file, int index, int& count, double*& values, CVamasBlock*& block);
    // The point count all listed blocks share, read before anything is
    // changed: -1 (silently) when a block or its data is missing, -2 after
    // the message on unequal counts (and, with `refuse_empty`, on a later
    // block with no points); a null message fails silently.
    static int CommonLength(qx::IReporter& reporter, CVamasFile& file, const std::vector<int>& blocks,
                            bool refuse_empty, const char* message = kSameChannels);
    // Every corresponding variable of every block as one vector, variable
    // major (variable v of the k-th block is vector v x B + k), after the
    // checks and after saving each block's data; the saved arrays (null
    // where missing) alongside. With `irregular_check` an irregular scan's
    // abscissa variable, which must be the last, is left out; with
    // `first_variable` only variable 0 is taken. False (after any message)
    // when the list cannot be used.
    static bool GatherVariables(qx::IReporter& reporter, CVamasFile& file, const std::vector<int>& blocks,
                                bool irregular_check, bool first_variable, std::vector<double*>& vectors,
                                std::vector<const double*>& unprocessed, int& n,
                                const char* length_message = kSameVectorChannels);
    // The active data of each block (n values, checked before) saved, then
    // its norm recorded in the PCA data settings (background flag 0) and,
    // in mode 2, every value above 1e-100 replaced by its square root; with
    // `factor_abscissa` the block is marked as an abstract factor.
    static bool PrepareScaled(qx::IReporter& reporter, CVamasFile& file, const std::vector<int>& blocks, int n,
                              int mode, std::vector<double*>& vectors, bool factor_abscissa);
    // Replaces the block's active data by the projection of its unprocessed
    // data (square roots of |x| with `square_root`, the result squared back)
    // onto the factors (n values each) and adds its "PCA Coefs = " line.
    // False when either array is missing or not n long.
    static bool RebuildFromFactors(CVamasBlock& block, const std::vector<const double*>& factors, int n,
                                   bool square_root);
};
