// Number texts of the quantification reports: the application's
// decimal-places settings, read at the time of the call.
#pragma once

#include <string>

namespace qx::report {

// Divisors not above this count as zero.
inline constexpr double kTiny = 1e-200;
// Technique codes of a block.
inline constexpr int kTechniqueSims = 7;
inline constexpr int kTechniqueUps = 11;
inline constexpr int kTechniqueXps = 12;


// Whether an application object exists.
bool HasApplication();
// Which decimal-places setting a number follows.
enum class Places { Position, Fwhm, Area, Height, Concentration, StdDev, ExpVar };

// The setting's decimals when it is 0..8, else -1 (also without an
// application object).
int DecimalPlaces(Places kind);
// `value` with n fixed decimals.
std::string Fixed(double value, int n);
// "%lg" of `value`.
std::string G(double value);
// The application's clip-concentration option (off without one).
bool ClipConcentration();
// Rows of a group ordered by position (also without an application object).
bool OrderByPosition();
// The "quant report component fwhm" option.
bool QuantReportComponentFwhm();
// The browser's row-label (edit) mode.
bool RowLabelMode();

}  // namespace qx::report
