// Isotopic masses and natural abundances of the elements H to Lr, looked up
// by element symbol (the most abundant isotope) or isotope name (C13, U235),
// and the mass of a formula written as an expression over those names.
#pragma once

#include "elements/MassTable.h"

#include <string>
#include <vector>

namespace qx {
class IReporter;
}

class CIsotopeMassTable {
public:
    CIsotopeMassTable() = default;
    virtual ~CIsotopeMassTable() = default;

    // Fills the process-wide isotope list with the built-in table (once).
    static void LoadBuiltInIsotopes();
    // The process-wide isotope list.
    static const std::vector<CMassTable>& GetIsotopes();

    // Builds the lookup names: element symbols, then isotope names; returns
    // their number, 0 when the isotope list is empty.
    int BuildLookupLists();
    const std::vector<std::string>& GetNames() const { return m_names; }

    // Mass in u; 0 for an unknown name.
    double GetIsotopeMass(const std::string& name);
    // Abundance as a fraction; -1 for an unknown name.
    double GetAbundance(const std::string& name);
    // Mass of a formula expression (C * 2 + H * 5, C13 + O * 2); 0 when it
    // cannot be evaluated, told "Error in Formula : " through `report_to`
    // where given.
    double GetFormulaMass(const std::string& formula, qx::IReporter* report_to);
    // Value of a plain numeric expression (no element or isotope names); 0
    // when it cannot be evaluated, told as GetFormulaMass does.
    double EvaluateExpression(const std::string& expression, qx::IReporter* report_to);
    // Rewrites a compact formula such as C2H5OH as C*2+H*5+O+H.
    static bool ExpandCompactFormula(std::string& formula);
    // Mass of a formula read as an expression or, when that gives none, as a
    // compact formula (then `formula` holds its expansion); 0 when neither.
    double GetExpressionOrCompactMass(std::string& formula);

private:
    void FillOnFirstUse();
    int FindName(const std::string& name) const;

    std::vector<std::string> m_names;
    std::vector<int> m_entry_index;
    int m_count = -1;
};
