// Factor analyses of a block list of one VAMAS file, in place on the blocks'
// own arrays: principal component analysis of whole spectra and images and
// of quantification regions, the eigenanalysis by NIPALS or the iterative
// SVD engine, and target factor analysis. Each operation saves a block's
// data before it changes it; on FALSE the caller restores every listed
// block from its saved copy. At most one message is shown per call, through
// the desktop services. Refusals found before any block is touched leave
// the data unchanged.
#pragma once

#include <vector>

class CVamasFile;

class CFactorAnalysis {
public:
    static constexpr int kMaxRegionBlocks = 200;
    static constexpr int kMaxImageBlocks = 2000;
    static constexpr int kMaxTargetFactors = 2000;

    // Whole active data of each block; mode 2 takes the square root of
    // every value above 1e-100; the background flag is only recorded. Block
    // j receives factor j (carrying its singular value) and its factor data.
    static int PCAImage(CVamasFile& file, const std::vector<int>& blocks, int mode, int background);
    // Region 0 of each block (exactly one region), background subtracted
    // with the flag, resampled over all channels; mode 2 scales to unit
    // length. Unit factors put the singular values on the loadings.
    static int PCAFromRegions(CVamasFile& file, const std::vector<int>& blocks, int mode, int background,
                              int unit_factors);
    // At most `factors` leading factors of the blocks' data (NIPALS when
    // sweeps < 0 on entry, else the engine); the factors overwrite the first
    // blocks and, with `coefficients`, every block is rebuilt from its
    // unprocessed data and gets a "PCA Coefs = " line. Without `raw` the
    // square root of |x| is analysed and the rebuild squared. Returns the
    // number of factors, 0 on failure.
    static int PCAEigenanalysis(CVamasFile& file, const std::vector<int>& blocks, int& passes, int& sweeps,
                                int factors, int coefficients, int keep_going, int raw);

    // Fits each target's active data by least squares on the first
    // `factors` abstract factors and replaces it by the prediction (with the
    // background flag of the analysis: by what the factors leave). FALSE
    // when nothing could be done.
    static int TargetFactorAnalysis(CVamasFile& file, const std::vector<int>& factor_blocks, int factors,
                                    const std::vector<int>& targets);
    // As TargetFactorAnalysis, for every corresponding variable of each target.
    static int TargetFactorAnalysisAllVariables(CVamasFile& file, const std::vector<int>& factor_blocks,
                                                int factors, const std::vector<int>& targets);
    // Only the term of factor `chosen` (0-based) enters the prediction.
    static int TargetFactorComponent(CVamasFile& file, const std::vector<int>& factor_blocks, int factors,
                                     const std::vector<int>& targets, int chosen);
    // Angle in degrees between each target and the first factor block.
    static int TargetFactorAngles(CVamasFile& file, const std::vector<int>& factor_blocks,
                                  const std::vector<int>& targets, std::vector<double>& angles);

    // Rotation of the listed spectra among themselves ("PCA Vector"): a pair
    // turned by the angle of the first spectrum's scores after shifting
    // (mode 1: by the mean, 0: by the minimum); three or more by sweeps of
    // plane rotations of the leading vectors, in full mode (mode 1) followed
    // by factors in the first `factors` blocks and, with `coefficients`,
    // every block's projection onto them and its "PCA Coefs = " line.
    static int RotateDataPair(CVamasFile& file, const std::vector<int>& blocks, int mode);
    static int RotateDataVectors(CVamasFile& file, const std::vector<int>& blocks, int mode, int factors,
                                 int coefficients);

    // Principal axes of the cloud whose points are the channels of the
    // listed spectra (each shifted by its mean, or by its minimum): row k of
    // `axes` (N x N) is axis k scaled for drawing, `axis_sum` the sum of the
    // rows, and the N eigenvalues are appended to `eigenvalues`. The blocks
    // are not changed. TRUE with a zero matrix when N >= the channel count.
    static int FactorSpaceAxes(CVamasFile& file, const std::vector<int>& blocks, std::vector<double>& axes,
                               std::vector<double>& axis_sum, std::vector<double>& eigenvalues, int centre_on_mean,
                               int scale_by_singular_values);

private:
    static int RunTargetFactorAnalysis(CVamasFile& file, const std::vector<int>& factor_blocks, int factors,
                                       const std::vector<int>& targets, int all_variables, int chosen);
};
