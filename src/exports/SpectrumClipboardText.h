// Tab-separated texts of one spectrum for pasting into a spreadsheet: the
// spectrum table (measured points with components, background, envelope,
// residuals and component-group sums, in counts per second) and the peak
// model resampled on a regular energy grid. Lines end in CR LF.
#pragma once

#include <string>

class CVamasFile;
class CVamasBlock;

class CSpectrumClipboardText {
public:
    // Settings of the tile that shows the block.
    struct TileOptions {
        bool combine_components = false;
        bool use_comps_for_background = false;
    };
    enum class Result { Appended, NothingAppended, Refused, Failed };

    static constexpr int kMaxPoints = 102400;
    static constexpr int kMaxGridPoints = 4096;
    static constexpr const char* kTooManyPoints =
        "Too many data points for clipboard. Please use TAB Spaced File to transfer data";

    // Appends the spectrum table of `block_index`. Refused replaces `text`
    // with kTooManyPoints.
    static Result AppendSpectrumTabText(CVamasFile& file, int block_index, const TileOptions& options,
                                        std::string& text);
    // The peak-model table of the block with the grid step in eV; true
    // also when the block's abscissa values cannot be obtained (no text).
    static bool BuildPeakModelTabText(CVamasFile& file, int block_index, const TileOptions& options, double step,
                                      std::string& text);
};
