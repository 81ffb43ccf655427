// Paste and Fit: the reference block's peak model pasted into the first
// block of every tile and refitted there, the tiles' blocks together when a
// tile overlays several or the file is irregular.
#pragma once

#include <functional>
#include <vector>

class CVamasBlock;
class CVamasFile;
namespace qx {
class IReporter;
}

class CPasteAndFit {
public:
    // Runs `step` for items 0 .. items-1 (on a worker behind the stop
    // dialog, or here); the items done. A step answering false was skipped
    // and moves no progress bar.
    using Runner = std::function<int(int items, const std::function<bool(int item)>& step)>;

    // Every tile must show as many blocks as the first (at least one), each
    // one a block of `file` with regions; a block without regions is
    // told through `reporter`, the other breaks end silently. After
    // "Continue with the Fit?", asked there, the tiles are fitted through
    // `run`. The tiles done; 0 when nothing was started.
    static int Run(CVamasFile& file, const CVamasBlock& reference, const std::vector<std::vector<int>>& tiles,
                   const Runner& run, qx::IReporter& reporter);
};
