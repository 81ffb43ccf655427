// Factor analyses of a block list of one VAMAS file, in place on the blocks'
// own arrays: principal component analysis of whole spectra and images and
// of quantification regions, the eigenanalysis by NIPALS or the iterative
// SVD engine, and target factor analysis. Each operation saves a block's
// data before it changes it; on FALSE the caller restores every listed
// block from its saved copy. At most one message is told per call, through
// the reporter the object is handed. Refusals found before any block is
// touched leave the data unchanged.
#pragma once

#include <string>
#include <vector>

class CVamasFile;
namespace qx {
class IReporter;
}

class CFactorAnalysis {
public:
    explicit CFactorAnalysis(qx::IReporter& reporter) : m_reporter(reporter) {}

    static constexpr int kMaxRegionBlocks = 200;
    static constexpr int kMaxImageBlocks = 2000;
    static constexpr int kMaxTargetFactors = 2000;

    // Whole active data of each block; mode 2 takes the square root of
    // every value above 1e-100; the background flag is only recorded. Block
    // j receives factor j (carrying its singular value) and its factor data.
    int PCAImage(CVamasFile& file, const std::vector<int>& blocks, int mode, int background);
    // Region 0 of each block (exactly one region), background subtracted
    // with the flag, resampled over all channels; mode 2 scales to unit
    // length. Unit factors put the singular values on the loadings.
    int PCAFromRegions(CVamasFile& file, const std::vector<int>& blocks, int mode, int background,
                       int unit_factors);
    // At most `factors` leading factors of the blocks' data (NIPALS when
    // sweeps < 0 on entry, else the engine); the factors overwrite the first
    // blocks and, with `coefficients`, every block is rebuilt from its
    // unprocessed data and gets a "PCA Coefs = " line. Without `raw` the
    // square root of |x| is analysed and the rebuild squared. Returns the
    // number of factors, 0 on failure.
    int PCAEigenanalysis(CVamasFile& file, const std::vector<int>& blocks, int& passes, int& sweeps,
                         int factors, int coefficients, int keep_going, int raw);

    // Fits each target's active data by least squares on the first
    // `factors` abstract factors and replaces it by the prediction (with the
    // background flag of the analysis: by what the factors leave). Refusals
    // are told by their messages: the result is TRUE on every path, so that
    // no caller restores targets that were never changed.
    int TargetFactorAnalysis(CVamasFile& file, const std::vector<int>& factor_blocks, int factors,
                             const std::vector<int>& targets);
    // As TargetFactorAnalysis, for every corresponding variable of each target.
    int TargetFactorAnalysisAllVariables(CVamasFile& file, const std::vector<int>& factor_blocks,
                                         int factors, const std::vector<int>& targets);
    // Only the term of factor `chosen` (0-based) enters the prediction.
    int TargetFactorComponent(CVamasFile& file, const std::vector<int>& factor_blocks, int factors,
                              const std::vector<int>& targets, int chosen);
    // Angle in degrees between each target and the first factor block.
    int TargetFactorAngles(CVamasFile& file, const std::vector<int>& factor_blocks,
                           const std::vector<int>& targets, std::vector<double>& angles);

    // Rotation of the listed spectra among themselves ("PCA Vector"): a pair
    // turned by the angle of the first spectrum's scores after shifting
    // (mode 1: by the mean, 0: by the minimum); three or more by sweeps of
    // plane rotations of the leading vectors, in full mode (mode 1) followed
    // by factors in the first `factors` blocks and, with `coefficients`,
    // every block's projection onto them and its "PCA Coefs = " line.
    int RotateDataPair(CVamasFile& file, const std::vector<int>& blocks, int mode);
    int RotateDataVectors(CVamasFile& file, const std::vector<int>& blocks, int mode, int factors,
                          int coefficients);

    // Principal axes of the cloud whose points are the channels of the
    // listed spectra (each shifted by its mean, or by its minimum): row k of
    // `axes` (N x N) is axis k scaled for drawing, `axis_sum` the sum of the
    // rows, and the N eigenvalues are appended to `eigenvalues`. The blocks
    // are not changed and nothing is told. TRUE with a zero matrix when N >=
    // the channel count.
    static int FactorSpaceAxes(CVamasFile& file, const std::vector<int>& blocks, std::vector<double>& axes,
                               std::vector<double>& axis_sum, std::vector<double>& eigenvalues, int centre_on_mean,
                               int scale_by_singular_values);

    // The blocks' active data handed, as one vector set, to the iterative
    // SVD engine's schedule `type` with `pivot_limit` pivots; every block
    // gets the timing comment line. `sweeps` receives the engine's count.
    int IterativeSVD(CVamasFile& file, const std::vector<int>& blocks, int type, int pivot_limit,
                     int& sweeps);
    static std::string IterativeSVDCommentLine(int type, int gram_seconds, int seconds, int pivot_limit,
                                               int count, int length);
    // As IterativeSVD on the active data scaled as by PCAImage (mode 2:
    // square roots), three-vector sweeps for mode 0, else four-vector.
    int PCAGroupRotation(CVamasFile& file, const std::vector<int>& blocks, int mode, int pivot_limit,
                         int& sweeps);
    // Every corresponding variable of every block (variable major) rotated
    // by three-vector sweeps (flag 0) or four-vector sweeps.
    int PCADataGroupRotation(CVamasFile& file, const std::vector<int>& blocks, int flag, int pivot_limit,
                             int& sweeps);

    // Windowed passes (the blocks' arrays overwritten by each window's
    // scaled left singular vectors, largest first). PCAOrder: every
    // variable of every block, a - 1 fixed vectors and one sliding over the
    // rest, until the two largest singular values settle (at most 10
    // cycles). OrderWindowedSVD: every variable, windows of 2a (2..20)
    // sliding from the end, two passes. PCAWindowedSVD: the active data
    // scaled as by PCAImage, windows of 10, two passes;
    // PCAWindowedSumAndDifference: pairs combined into sum and difference,
    // one pass; PCAGroupSort: groups of 6 ranked by their eigenvalue ratios,
    // the vectors sorted by rank and the first 12 decomposed.
    int PCAOrder(CVamasFile& file, const std::vector<int>& blocks, int a);
    int OrderWindowedSVD(CVamasFile& file, const std::vector<int>& blocks, int a);
    int PCAWindowedSVD(CVamasFile& file, const std::vector<int>& blocks, int mode);
    int PCAWindowedSumAndDifference(CVamasFile& file, const std::vector<int>& blocks, int mode);
    int PCAGroupSort(CVamasFile& file, const std::vector<int>& blocks, int mode);
    // Window starts of one sliding pass over `count` vectors: count - w down
    // by w / 2 while not negative, then 0 once more. Empty when w < 2 or
    // count < w.
    static std::vector<int> SlidingWindowStarts(int count, int w);

    // The first `targets` vectors normalised one by one, each removed from
    // every later vector (Gram-Schmidt) or, with `gram_schmidt` 0, every
    // later vector replaced by its projection onto it, its old values going
    // to the block's background array. FALSE at a target of no length.
    int DeflateByTargets(CVamasFile& file, const std::vector<int>& blocks, int targets, int gram_schmidt);
    // Each of the first a vectors replaced by the sum of itself and all
    // later vectors, which are then made orthogonal to it.
    int SummedGramSchmidt(CVamasFile& file, const std::vector<int>& blocks, int a);
    // Factors of every variable of every block by summing, normalising and
    // deflating; output 0 factors, 1 rebuild from `rebuild` factors, 2
    // residuals, 3 rebuild of signed square roots.
    int SummedVectorDeflation(CVamasFile& file, const std::vector<int>& blocks, int output, int factors,
                              int rebuild);
    // Pair rotations of the first `columns` channel columns with every
    // later column (over the rows from the column's index on), of adjacent
    // vectors from the last pair back, and half-angle turns of each vector
    // towards every other one in cyclic order (which tell nothing).
    int RotateChannelPairs(CVamasFile& file, const std::vector<int>& blocks, int columns);
    int RotateAdjacentPairs(CVamasFile& file, const std::vector<int>& blocks);
    static int CyclicRotation(CVamasFile& file, const std::vector<int>& blocks);

private:
    // The number of targets predicted.
    int RunTargetFactorAnalysis(CVamasFile& file, const std::vector<int>& factor_blocks, int factors,
                                const std::vector<int>& targets, int all_variables, int chosen);

    qx::IReporter& m_reporter;
};
