// The formula-mass dialect of the expression calculator: every variable name
// stands for the isotopic mass that the application's isotope table gives it.
#pragma once

#include "calculator/Calculator.h"

#include <string>

class CMassCalc : public CCalculator {
public:
    explicit CMassCalc(const std::string& expression = std::string());

    // One value: the isotopic mass of the name (0 for a name the table
    // lacks); false and no values without an application object.
    bool LookupVariable(const std::string& name, int& count, const double*& values) override;

private:
    double m_buffer = 0.0;
};
