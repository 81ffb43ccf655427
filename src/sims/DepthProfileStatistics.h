// Statistics of a calibrated dynamic SIMS depth profile inside a marked
// depth window: an implant's areal density, peak and decay lengths, and an
// interface's 16/50/84 % crossing depths, width and areal density.
#pragma once

#include <string>

class CVamasFile;

// The marked box of the calibration page: the depth window [x1, x2] (any
// order) and the background level y in atoms/cm3. Unmarked while y is -1e200.
struct SSimsMarkedBox {
    static constexpr double kUnmarked = -1e200;
    double x1 = kUnmarked;
    double x2 = kUnmarked;
    double y_start = kUnmarked;
    double y = kUnmarked;
    bool IsMarked() const { return y != kUnmarked; }
};

struct SImplantStatistics {
    int lo = 0, hi = 0;        // window of points
    int peak_index = -1;
    double peak_depth = 0.0;
    double peak_height = 0.0;  // above the background level
    double decay_e = 0.0;      // 1/e decay length, depth units
    double decay_10 = 0.0;     // 1/10 decay length
    double areal_density = 0.0;  // atoms/cm2
    double background = 0.0;
};

struct SInterfaceStatistics {
    int lo = 0, hi = 0;
    int imin = -1, imax = -1;
    int i16 = -1, i50 = -1, i84 = -1;
    double depth16 = 0.0, depth50 = 0.0, depth84 = 0.0;
    double width = 0.0;          // |depth84 - depth16|
    double areal_density = 0.0;  // atoms/cm2
    double background = 0.0;     // atom density at the minimum
};

class CDepthProfileStatistics {
public:
    // The window of points for the box [x1, x2]: lo is the last point below
    // x1 (0 when none), hi the first point beyond x2 (the last when none).
    static void FindWindow(const double* x, int n, double x1, double x2, int& lo, int& hi);

    // x depth, y atom density (atoms/cm3), s count rate, n points; k turns
    // depth units into centimetres (1e-7 for nm, 1e-4 for um). n >= 1.
    static SImplantStatistics Implant(const double* x, const double* y, const double* s, int n,
                                      const SSimsMarkedBox& box, double k);
    static SInterfaceStatistics Interface(const double* x, const double* y, const double* s, int n,
                                          const SSimsMarkedBox& box, double k);

    // Report lines (lines joined by "\r\n"), depths in nm or um.
    static std::string FormatImplant(const SImplantStatistics& stats, bool nanometres);
    static std::string FormatInterface(const SInterfaceStatistics& stats, bool nanometres);

    // The statistics of block `block` of the file (columns 0 depth, 1 atom
    // density, 3 count rate; nm when its abscissa units are nm). False,
    // with no text, when the block or one of the columns is missing.
    static bool ProfileStatistics(const CVamasFile& file, int block, const SSimsMarkedBox& box, std::string& text);
    static bool InterfaceStatistics(const CVamasFile& file, int block, const SSimsMarkedBox& box, std::string& text);

    // The text the comment editor offers: the block's own comment lines,
    // each ended by "\r\n", then the statistics.
    static std::string CommentPreview(const CVamasFile& file, int block, const std::string& statistics);
    // The block's comment replaced by the edited text, cut at each "\r\n";
    // every line is kept, a last unterminated piece when not empty.
    static void ApplyCommentText(CVamasFile& file, int block, const std::string& text);

    static constexpr const char* kNoBoxMessage =
        "Please mark the peak and background:\nHold down the Shift Key and drag out a box using the Left Mouse button.";
};
