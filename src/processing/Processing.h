// The processing engine: applies one processing-history text (a keyword and
// its parameters) to a block, and the operations behind the keywords:
// smoothing, differentiation and integration, energy and intensity
// calibration, rebinning, replacement, noise, test spectra, background
// subtraction, normalisation and scaling. Built on the stack for one command.
// Definitions by topic: Processing.cpp (language, dispatcher),
// ProcessingSmooth.cpp, ProcessingCalibration.cpp, ProcessingIntensity.cpp,
// ProcessingReplace.cpp, ProcessingBackground.cpp, ProcessingRebinMass.cpp,
// ProcessingMonteCarlo.cpp.
#pragma once

#include "elements/ElementLibraries.h"
#include "numerics/ProcessingFormulas.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class CComponent;
class CQuantRegion;
class CVamasBlock;
class CVamasFile;

class CProcessing : public CProcessingFormulas {
public:
    // Energy that stands for "none given" (normalisation) and the exponent
    // that selects the escape-depth correction instead of a power law.
    static constexpr double kNoEnergy = 1e37;
    static constexpr double kEscapeDepthExponent = 1e38;
    // Limits of the language.
    static constexpr int kMaxWidth = 101;
    static constexpr int kMaxPasses = 10000;
    static constexpr int kMaxLoops = 100;

    CProcessing() = default;
    // An engine whose steps look lines up in `libraries` (the peak-region
    // search of "stripbg" identifies elements with them); none without.
    explicit CProcessing(const CElementLibraries& libraries) : m_libraries(libraries) {}
    CProcessing(const CProcessing&) = delete;
    CProcessing& operator=(const CProcessing&) = delete;
    virtual ~CProcessing();

    // Applies one history text to the block. `text` may be rewritten (the
    // calibration marks of a block without regions or components, the Poisson
    // factor texts); the caller records it afterwards. A text that matches no
    // keyword, reads no parameters or breaks a range rule leaves the block as
    // it was. TRUE when a keyword was recognised, its parameters read and its
    // operation carried out; the history is recorded either way. A block
    // changed in place is flagged modified.
    bool ApplyHistoryEntry(std::string& text, CVamasBlock* block);

    // --- Smoothing, differentiation, integration ---------------------------
    bool SmoothSavitzkyGolay(CVamasBlock* block, int degree, int width, int passes);
    bool SmoothGaussian(CVamasBlock* block, int width);
    bool SmoothMovingAverage(CVamasBlock* block, int width);
    bool SmoothSpikeAverage(CVamasBlock* block, int width);
    bool SmoothCauchy(CVamasBlock* block, int width);
    bool SmoothOutliers(CVamasBlock* block, double percent);
    bool SmoothPolynomial(CVamasBlock* block, int terms);
    bool SmoothAllVariables(CVamasBlock* block, int degree, int width, int passes);
    bool Differentiate(CVamasBlock* block, int degree, int width);
    bool SecondDifferentiate(CVamasBlock* block, int degree, int width);
    bool DifferentiateAll(CVamasBlock* block, int degree, int width);
    bool Integrate(CVamasBlock* block, bool zero_adjust);

    // --- Energy calibration, data shift, rebinning -------------------------
    bool FindPeakPosition(CVamasBlock* block, double e1, double e2, double& position);
    bool FindCalibrationPeak(CVamasBlock* block, double e1, double e2, bool binding, double& position);
    bool Rebin(CVamasBlock* block, double m1, double a1, double m2, double a2);

    // --- Intensity calibration and transmission -----------------------------
    bool IntensityCalibrate(CVamasBlock* block, double exponent, int variable, int divide);
    bool KineticEnergyCalibrate(CVamasBlock* block, double exponent);
    bool SetTransmission(CVamasBlock* block, int variable, double value);

    // --- Replacement, noise, test spectra -----------------------------------
    bool CreateTestSpectrum(CVamasBlock* block, int test);
    bool ReplaceByPositive(CVamasBlock* block);
    bool ReflectValues(CVamasBlock* block, int mode);
    bool ReplaceByComponents(CVamasBlock* block, int comp_index);
    bool ReplaceByComponentsIrregular(CVamasBlock* block, int comp_index);
    bool ReplaceByDerivativeComponents(CVamasBlock* block, int comp_index);
    bool ReplaceByDerivativeComponentsIrregular(CVamasBlock* block, int comp_index);
    bool ReplaceByEnvelope(CVamasBlock* block);
    bool ReplaceByEnvelopeIrregular(CVamasBlock* block);
    bool AddNoiseToEnvelope(CVamasBlock* block);
    bool AddPoissonNoise(CVamasBlock* block);

    // --- Background subtraction, normalisation, scaling ---------------------
    bool SubtractBackgroundComponents(CVamasBlock* block);
    bool SubtractBackgroundComponentsIrregular(CVamasBlock* block);
    bool SubtractComponentBackground(CVamasBlock* block);
    bool LayerBackground(CVamasBlock* block);
    bool SubtractBackground(CVamasBlock* block);
    bool DataMinusBackgroundOverBackground(CVamasBlock* block);
    bool Normalise(CVamasBlock* block, int type, bool scale_model, double energy);
    bool CalcStandardize(CVamasBlock* block, double a, double b);
    bool CalcScale(CVamasBlock* block, double a, double b, bool scale_model, bool image);
    bool CalcAreaScale(CVamasBlock* block, double a, double b, bool scale_model);

    // --- Mass spectra from ToF time-bin spectra ----------------------------
    // A new file (named after the document title `title`, cut before its
    // last ".", with "_MassCalib") of the averaged, summed and interpolated
    // spectra of `block` over `bins` mass bins. 1 also for a block without
    // points (no file then); 0, no file, on failure. Opening the file as a
    // document is the caller's.
    int RebinTimeToMass(const std::string& title, const CVamasFile* file, const CVamasBlock* block,
                        std::unique_ptr<CVamasFile>& new_file, int bins);
    // The summed spectrum of every block, in order, in one new file.
    int RebinTimeToMassSelection(const std::string& title, const CVamasFile* file,
                                 const std::vector<const CVamasBlock*>& blocks, std::unique_ptr<CVamasFile>& new_file,
                                 int bins);
    // The first variable replaced by its summed spectrum over as many mass
    // bins as it has points; 1 also for 2 points or fewer (unchanged).
    int RebinTimeToMassInPlace(CVamasBlock* block);

    // --- Image series (ProcessingImageSeries.cpp) ---------------------------
    // TRUE when at least three blocks of a "MAP" or "MAPSV" file share one
    // grid and one dwell time and their label values step evenly.
    static bool IsRegularImageSeries(const CVamasFile* file, const std::vector<int>& blocks);

    // --- Monte Carlo error analysis (ProcessingMonteCarlo.cpp) --------------
    // Replicas of the block's fitted model (components) or of its smoothed
    // data (regions) with noise added, refitted one by one; the block itself
    // is not changed, except that the regions analysis stores the standard
    // deviations in its regions. A run is Begin, one MonteCarloReplica per
    // simulation (a worker may run them one at a time) and EndMonteCarlo;
    // MonteCarloComponents and MonteCarloRegions do all three, asking `stop`
    // after each replica and telling `progress` the replicas done.
    bool BeginMonteCarloComponents(const CVamasFile* file, const CVamasBlock* block);
    bool BeginMonteCarloRegions(const CVamasFile* file, const CVamasBlock* block);
    // One replica; false when no run is open or all its replicas are done.
    bool MonteCarloReplica();
    // Statistics of the completed replicas; `block` is the analysed block.
    void EndMonteCarlo(CVamasBlock* block);
    bool MonteCarloComponents(const CVamasFile* file, const CVamasBlock* block,
                              const std::function<bool()>& stop = {}, const std::function<void(int)>& progress = {});
    bool MonteCarloRegions(const CVamasFile* file, CVamasBlock* block, const std::function<bool()>& stop = {},
                           const std::function<void(int)>& progress = {});
    // The result table (`completed` rows of `columns` values; `rows` allocated); false without one.
    bool GetMonteCarloTable(int& completed, int& columns, int& rows, const double*& table) const;
    // The covariance matrix (dimension x dimension); false without one.
    bool GetMonteCarloDeviations(int& dimension, const double*& matrix) const;
    // Scores of the replicas (the points of the listed blocks' active
    // variables): their distance from the centre of the cloud in whitened
    // principal-component space. Empty with TRUE when there are not more
    // replicas than blocks; FALSE for an empty, oversized or ragged list.
    static bool ComputeMonteCarloScores(CVamasFile* file, const std::vector<int>& blocks,
                                        std::vector<double>& scores);
    // Spread around the mean that holds 68.3 % of the values; 0 for fewer than 20.
    static double GetSpreadFor683Percent(const double* values, int count);
    // Result file of a table of `rows` rows of `params` parameters and
    // `quantities` quantities: one block per column with one point per row,
    // the scores block last, and an error comment line per column. The file
    // goes to `out` (named "QuorXPS_MC_Analysis") when given.
    static bool AnalyseMonteCarloTable(int value_count, const double* table, int params, int quantities, int rows,
                                       const std::vector<std::string>& names, std::unique_ptr<CVamasFile>* out);
    // Result file of a components run (`completed` rows of `columns`
    // values, component columns as ratios to their means): per component
    // and region column a block of the replicas' changes, the scores, and
    // per component a block of its percentage; the errors of the 68.3 %
    // region go into the block's components. Needs a region in the block.
    static bool AnalyseMonteCarloComponents(int columns, int completed, const double* table, CVamasBlock* block,
                                            std::unique_ptr<CVamasFile>* out);
    // Result file of a regions run: per region a block of its RSF-corrected
    // area and one of its percentage, and the scores; the percentage's
    // spread goes into the region's tag. Needs the covariance matrix.
    static bool AnalyseMonteCarloRegions(int columns, int completed, const double* table, int dimension,
                                         const double* matrix, CVamasBlock* block, std::unique_ptr<CVamasFile>* out);
    // "<identifier without its last extension>_MC_Simulations".
    static std::string MonteCarloDocumentName(const std::string& block_identifier);
    void SetNumberOfSimulations(int count) { m_mc_replicas = count; }
    int GetNumberOfSimulations() const { return m_mc_replicas; }

    // ===== The record =====
    std::string m_text;
    // Monte Carlo results (rows x columns), filled by the error analysis.
    std::vector<double> m_mc_table;
    int m_mc_rows = 0;
    int m_mc_columns = 0;
    int m_mc_filled = 0;
    int m_mc_replicas = 200;
    std::vector<double> m_mc_deviations;
    int m_mc_deviation_count = 0;
    // Factor vectors of the PCA projections.
    std::vector<double> m_pca_vectors;
    int m_pca_vector_count = 0;
    int m_pca_vector_length = 0;
    int m_pca_weighting = -1;

private:
    struct MonteCarloRun;
    bool BeginMonteCarlo(const CVamasFile* file, const CVamasBlock* block, bool regions);
    void ComponentReplica(MonteCarloRun& run, double* row);
    void RegionReplica(MonteCarloRun& run, double* row);
    std::shared_ptr<MonteCarloRun> m_mc_run;
    CElementLibraries m_libraries;

    bool ApplyKeyword(std::string& text, const std::string& trimmed, CVamasBlock* block);
    bool ApplyCalibration(std::string& text, const std::string& trimmed, CVamasBlock* block);
    bool ApplySmoothing(const std::string& trimmed, CVamasBlock* block);
    bool SmoothWithKernel(CVamasBlock* block, const char* kernel, int width);
    bool DifferentiateActive(CVamasBlock* block, int degree, int width, bool second);
    bool ReplaceByComponentSum(CVamasBlock* block, int comp_index, bool derivative, bool irregular);
    bool SubtractBackgroundComponentSum(CVamasBlock* block, bool irregular);

    // Scales the components with the data and recomputes the backgrounds.
    static void ScaleModel(CVamasBlock* block, double factor);
};
