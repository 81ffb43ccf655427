// Noise and peak statistics of a block: found peaks, signal to noise, the
// Poisson scale factor, the intensity histogram and the regions table.
#pragma once

#include "platform/Colour.h"

#include <string>

class CVamasBlock;
namespace qx {
struct LogFont;
}

int FindPeaks(CVamasBlock& block, int unused);
int CalculateSignalToNoise(CVamasBlock& block, double& value, int replace);
double CalculatePoissonScaleFactor(CVamasBlock& block, std::string& text, int apply);
double CalculatePoissonScaleFactorIrregular(CVamasBlock& block, std::string& text, int apply);
int ConvertToHistogram(CVamasBlock& block, int scan_mode);
void AddRegionsTableAnnotation(CVamasBlock& block, qx::COLORREF colour, const qx::LogFont& font, int extras);
