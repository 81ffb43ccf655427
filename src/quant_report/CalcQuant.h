// The custom report's formula evaluator: a calculator whose variables are
// quantification item names, each a vector with one value per report row.
#pragma once

#include "calculator/Calculator.h"

#include <string>
#include <vector>

class CQuantRowCollector;

class CCalcQuant : public CCalculator {
public:
    // The threshold acts with its fractional part dropped (1.5 acts as 1).
    CCalcQuant(const std::string& formula, int kind, int mode, double threshold, const CQuantRowCollector* rows);

    bool LookupVariable(const std::string& name, int& count, const double*& values) override;

private:
    std::vector<double> m_values;
    int m_mode = 0;
    int m_threshold = 0;
    int m_kind = 0;
    const CQuantRowCollector* m_rows = nullptr;
};
