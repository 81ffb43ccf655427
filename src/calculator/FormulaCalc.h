// The formula calculator: a name is the text of a number (as a formula
// background substitutes it) and stands for that one number.
#pragma once

#include "calculator/Calculator.h"

#include <string>

class CFormulaCalc : public CCalculator {
public:
    explicit CFormulaCalc(const std::string& expression);

    bool LookupVariable(const std::string& name, int& count, const double*& values) override;

private:
    double m_buffer = 0.0;
};
