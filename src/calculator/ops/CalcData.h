// The data calculator: vbN, vb$N and vb#N stand for the data, abscissa and
// background of block N (vb-1 the reference block), all resampled onto one
// common regular grid so that blocks of any range and step combine.
#pragma once

#include "calculator/Calculator.h"

#include <string>
#include <vector>

class CCalcBlockSource;

class CCalcData : public CCalculator {
public:
    // Technique code 7 (SIMS) takes the grid step 0.001 with `fine_step`,
    // 1.0 without. `source` gives the blocks (none: nothing resolves).
    CCalcData(const std::string& expression, int technique, bool fine_step, CCalcBlockSource* source);

    bool LookupVariable(const std::string& name, int& count, const double*& values) override;

    // The grid count as the number of points (truncated, clamped to int).
    int GetGridPoints() const;

    // Settings read at every look-up; callers set them before Evaluate.
    double m_grid_count = 1048576.0;
    double m_grid_step = 0.05;
    double m_grid_start = 0.0;
    bool m_divide_by_dwell = false;
    bool m_align_source_energy = false;
    double m_reference_energy = 0.0;
    CCalcBlockSource* m_source = nullptr;

private:
    bool Resolve(const std::string& name, int& count);
    bool FillGrid(int count);

    std::vector<double> m_buffer;
};
