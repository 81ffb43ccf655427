// The blocks of one VAMAS file as the data and image calculators read them:
// block N of the file, and for any N below 0 the reference block the caller
// gives (none when it gives none).
#pragma once

#include "calculator/CalcBlockSource.h"

class CVamasBlock;
class CVamasFile;

class CCalcFileSource : public CCalcBlockSource {
public:
    // `file` and `reference` stay the caller's; without a file nothing
    // resolves, not even the reference.
    explicit CCalcFileSource(CVamasFile* file, CVamasBlock* reference = nullptr)
        : m_file(file), m_reference(reference)
    {
    }
    // Resolves block names in the active browser's current file
    // (GetCalcActiveFile), or in `override_file` when given; either way
    // nothing resolves without an active browser file.
    static CCalcFileSource ActiveBrowser(CVamasFile* override_file = nullptr, CVamasBlock* reference = nullptr);

    bool BeginLookup() override;
    int GetExperimentMode() override;
    bool HasBlock(int index) override;
    bool GetTotalDwellTime(int index, double& value) override;
    bool HasAbscissaVariable(int index) override;
    bool InterpolateOntoGrid(int index, double start, double step, int count, double* values, Kind kind) override;
    bool GetAbscissa(int index, double& start, double& step, int& count) override;
    double GetCalibrationShift(int index) override;
    double GetSourceEnergy(int index) override;
    bool GetValues(int index, Kind kind, int& count, const double*& values) override;
    bool GetImageDimensions(int index, int& first, int& second) override;

private:
    CVamasBlock* Find(int index) const;

    CVamasFile* m_file;
    CVamasBlock* m_reference;
    bool m_use_active_browser = false;
    CVamasFile* m_override_file = nullptr;
};
