// The calculator dialect of the mean-Z estimate: every element symbol
// stands for the pair (atomic number, 1), so a sum of symbol x count terms
// gives (sum of count Z, sum of counts).
#pragma once

#include "calculator/Calculator.h"

#include <string>

class CAtomicNumberCalc : public CCalculator {
public:
    explicit CAtomicNumberCalc(const std::string& expression = std::string());
    bool LookupVariable(const std::string& name, int& count, const double*& values) override;

private:
    double m_buffer[2] = {0.0, 0.0};
};
