// The formula-mass dialect of the expression calculator: every variable name
// stands for the isotopic mass that the given isotope table gives it.
#pragma once

#include "calculator/Calculator.h"

#include <memory>
#include <string>

class CIsotopeMassTable;

class CMassCalc : public CCalculator {
public:
    explicit CMassCalc(CIsotopeMassTable* table, const std::string& expression = std::string());

    // One value: the isotopic mass of the name (0 for a name the table
    // lacks); false and no values without a table.
    bool LookupVariable(const std::string& name, int& count, const double*& values) override;

private:
    CIsotopeMassTable* m_table = nullptr;
    std::unique_ptr<double[]> m_values;  // the array of the last lookup
};
