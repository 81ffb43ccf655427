// The background under the peaks of a spectrum estimated by window
// clipping, on plain arrays: the estimate of the smooth background type and
// the start of the automatic peak-region search.
#pragma once

// `b` holds a copy of the n data `y`; it becomes the data smoothed for the
// peak search (`sigma`, where given, their noise statistic), then clipped in two passes by
// windows that start 7 channels or 7 abscissa units (`step`) wide and halve.
// FALSE, `b` untouched, for fewer than two points; FALSE when the smoothing fails.
bool EstimatePeakBackground(const double* y, double* b, int n, double step, double* sigma = nullptr);
