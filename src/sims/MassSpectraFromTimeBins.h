// Mass spectra from ToF-SIMS time-bin spectra, as the view's and the
// browser's commands ask for them: the checks and the remembered number of
// mass bins around the processing engine's rebinning.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CVamasBlock;
class CVamasFile;

class CMassSpectraFromTimeBins {
public:
    static constexpr int kMinBins = 100;
    static constexpr int kMaxBins = 2000001;
    static constexpr int kDefaultBins = 250000;
    static constexpr const char* kNoCalibration = "No valid time-to-mass calibration available.";

    // The accepted numbers of bins: 100 to 2000001.
    static bool IsValidBinCount(int bins) { return bins >= kMinBins && bins <= kMaxBins; }
    // The number the view's and the browser's commands last accepted.
    static int& RememberedViewBins();
    static int& RememberedBrowserBins();

    // The averaged, summed and interpolated spectra of one block. False with
    // the message when the block is no time-bin spectrum or the number of
    // bins is refused; true also for a block without points (no file).
    static bool FromBlock(const std::string& title, const CVamasFile& file, const CVamasBlock& block, int bins,
                          std::unique_ptr<CVamasFile>& result, std::string& message);
    // The summed spectra of the blocks, stopping with the message at the
    // first that is no time-bin spectrum.
    static bool FromSelection(const std::string& title, const CVamasFile& file,
                              const std::vector<const CVamasBlock*>& blocks, int bins,
                              std::unique_ptr<CVamasFile>& result, std::string& message);
};
