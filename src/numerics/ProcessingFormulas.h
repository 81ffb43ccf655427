// The stateless parts of the processing engine that the block model and the
// quantification use as well: the reader of history texts, the refinement of
// a peak position and the escape-depth and attenuation-length formulas.
#pragma once

#include <initializer_list>
#include <string_view>
#include <variant>

class CProcessingFormulas {
public:
    // Reads `text` against a scanf-like pattern: a blank matches any run of
    // white space (also none), "%d" reads a signed decimal integer (saturated
    // to the int range), "%lg" a finite floating-point number, each after
    // white space; other characters must match one for one. Returns the
    // number of values read before the first mismatch; trailing text is
    // ignored.
    using ScanTarget = std::variant<int*, double*>;
    static int ScanText(std::string_view text, std::string_view pattern, std::initializer_list<ScanTarget> targets);

    // The position of the maximum at `index` refined by a parabola through
    // the points around it (seven, five or three as the low side falls off);
    // the channel's own abscissa when it cannot be refined.
    static bool RefinePeakPosition(const double* values, int count, int index, double start, double step,
                                   double& position);

    // Ratio of the escape depths at e1 and e2 for the correction `type`
    // (1 a power law with exponent `parameter`, 2 to 6 attenuation-length
    // forms; 1 for any other type).
    static double EscapeDepthRatio(double e1, int type, double e2, double parameter);
    // Overlayer thickness from the intensities i1 and i2 at the energies e1
    // and e2 (lengths scaled by z^-0.38); -1 when none can be found.
    static double AttenuationLengthFormula(double e1, double i1, double e2, double i2, double z);
};
