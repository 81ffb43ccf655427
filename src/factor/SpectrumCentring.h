// Centring and scaling of the spectra of a block list in place, before a
// factor analysis: each spectrum about its own mean or mid-range, all about
// their common mean spectrum, each variable divided by the square root of
// its values, or the whole list less its grand mean. Each returns TRUE or
// FALSE; on FALSE the caller restores the listed blocks from their saved
// copies. Why an operation stopped is told through the reporter the object
// is handed.
#pragma once

#include <string>
#include <vector>

class CVamasFile;
namespace qx {
class IReporter;
}

class CSpectrumCentring {
public:
    explicit CSpectrumCentring(qx::IReporter& reporter) : m_reporter(reporter) {}

    int MeanCentre(CVamasFile& file, const std::vector<int>& blocks, int normalise, int by_range);
    int CentreData(CVamasFile& file, const std::vector<int>& blocks, int normalise);
    // Tells nothing.
    static int DivideBySquareRoot(CVamasFile& file, const std::vector<int>& blocks);
    int SubtractGrandMean(CVamasFile& file, const std::vector<int>& blocks);
    // Runs the operation a command text names ("Mean Centre", "Centre
    // Data", "divsqrt" and their options); FALSE for any other text.
    int RunCommand(CVamasFile& file, const std::vector<int>& blocks, const std::string& command);

private:
    qx::IReporter& m_reporter;
};
