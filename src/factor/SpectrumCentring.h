// Centring and scaling of the spectra of a block list in place, before a
// factor analysis: each spectrum about its own mean or mid-range, all about
// their common mean spectrum, each variable divided by the square root of
// its values, or the whole list less its grand mean. Each returns TRUE or
// FALSE; on FALSE the caller restores the listed blocks from their saved
// copies. Messages go through the desktop services.
#pragma once

#include <string>
#include <vector>

class CVamasFile;

class CSpectrumCentring {
public:
    static int MeanCentre(CVamasFile& file, const std::vector<int>& blocks, int normalise, int by_range);
    static int CentreData(CVamasFile& file, const std::vector<int>& blocks, int normalise);
    static int DivideBySquareRoot(CVamasFile& file, const std::vector<int>& blocks);
    static int SubtractGrandMean(CVamasFile& file, const std::vector<int>& blocks);
    // Runs the operation a command text names ("Mean Centre", "Centre
    // Data", "divsqrt" and their options); FALSE for any other text.
    static int RunCommand(CVamasFile& file, const std::vector<int>& blocks, const std::string& command);
};
