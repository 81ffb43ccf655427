// Factor analysis of image sets as the image processing page runs it: the
// processing text of each variant, the analysis on a block set with its
// history line, and the iterative SVD of a set with its sweep schedule.
#pragma once

#include "images/ImageFrame.h"

namespace qx {
class IReporter;
}

namespace images {

// The page's settings ("No AFs:", "No Scans:", "Use SVD"), kept for the run
// of the program.
struct CFactorSettings {
    int factors = 6;
    int scans = 12;
    bool use_svd = false;
};

// Code below 0: "PCA data NIPALS %d %d %d" with m = ~code, the scans and
// the factors, then " SVD" or " NPL". Code 0 or above: "PCA data ORTHOSORT
// %d %d %d" with the code. A variant (or code) of 1000: "PCA data TEST CODE
// %d" with the scans.
std::string FactorAnalysisText(int code, const CFactorSettings& settings);

// Runs the analysis of `code` on the blocks and, when it succeeds, appends
// its text to the history of every block; abstract-factor images open
// through `documents`, refusals are told through `reporter`. Returns whether
// the views should be refreshed (false on failure or an empty set, with no
// history line).
bool FactorAnalyseBlocks(qx::IReporter& reporter, CVamasFile* file, const std::vector<int>& blocks, int code,
                         const CFactorSettings& settings, IImageDocuments* documents = nullptr);

// Sweep schedule of the iterative SVD and the block size and letter of its
// history line, chosen by the number of factors.
struct CSweepSchedule {
    int schedule = 4;
    int block_size = 3;
    char letter = 'q';
};
CSweepSchedule QuickSVDSchedule(const CFactorSettings& settings);

// The page's "Quick SVD Sort": nothing for fewer than 2 blocks or for a
// file of irregular scans that is no image set; else the iterative SVD of
// the blocks (CFactorAnalysis::IterativeSVD, with its messages and timing
// comment line) with the schedule of the settings, the scans as its number
// of factors, and the history line "iSVD %dx%d%c Iter = %d [%d Total Mins]
// [%d Total Secs]" on every block. Returns whether the views should be
// refreshed.
bool QuickSVDSort(qx::IReporter& reporter, CVamasFile* file, const std::vector<int>& blocks,
                  const CFactorSettings& settings);

}  // namespace images
