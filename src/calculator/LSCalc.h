// The line-shape calculator: a name "$X" followed by a number stands for that
// number (the abscissa offset of the point being computed); every other name,
// the empty name of a constant included, stands for the single value 0.
#pragma once

#include "calculator/Calculator.h"

#include <string>

class CLSCalc : public CCalculator {
public:
    CLSCalc() = default;

    bool LookupVariable(const std::string& name, int& count, const double*& values) override;

private:
    double m_buffer = 0.0;
};
