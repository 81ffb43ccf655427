/*
 * Looks up isotope masses and abundances by name and works out the mass of chemical formulae. The
 * isotope rows sit in one list shared by all tables and filled once, while each table keeps its
 * own name list pointing into it. The lookups and GetFormulaMass fill that name list on first use;
 * FormulaResult then hands the names to CMassCalc and turns its outcome into one number. Formulae
 * written without operators, such as "C2H5OH", can be rewritten as sums and products and tried
 * again.
 */
#include "elements/IsotopeMassTable.h"

#include "elements/ElementLib.h"
#include "elements/MassCalc.h"
#include "platform/Reporter.h"
#include "platform/StringUtil.h"

#include <cctype>
#include <mutex>

namespace {

struct BuiltInIsotope {
    const char* symbol;
    int mass_number;
    double mass;
    double abundance;
};

const BuiltInIsotope kBuiltInIsotopes[] = {
#include "elements/BuiltInIsotopes.inc"
};

// A local static is built on the first call, so the list exists whenever it is asked for, whatever
// the order in which other globals are set up.
std::vector<CMassTable>& IsotopeList()
{
    static std::vector<CMassTable> list;
    return list;
}

std::once_flag g_fill_once;

// A result counts only if the calculator gives exactly one value. A failed evaluation returns 0.0,
// so a caller cannot tell it from a true zero; the report is optional.
double FormulaResult(CMassCalc& calc, const std::vector<std::string>& names, const std::string& formula,
                     qx::IReporter* report_to)
{
    if (!calc.Evaluate(names)) {
        if (report_to != nullptr)
            report_to->Warn("Error in Formula : " + formula);
        return 0.0;
    }
    int count = 0;
    const double* values = nullptr;
    if (calc.GetResult(count, values) && count == 1 && values)
        return values[0];
    const std::string trimmed = qx::Trim(formula);
    // Text made of digits and points is still read as a plain number when the calculator gave no
    // single value, so "12.5" can yield 12.5.
    if (formula.size() < 100 && trimmed.find_first_not_of("0123456789.") == std::string::npos) {
        double value = 0.0;
        if (qx::ParseDouble(trimmed, value))
            return value;
    }
    return 0.0;
}

}  // namespace

void CIsotopeMassTable::LoadBuiltInIsotopes()
{
    std::call_once(g_fill_once, [] {
        std::vector<CMassTable>& list = IsotopeList();
        list.reserve(std::size(kBuiltInIsotopes));
        for (const BuiltInIsotope& row : kBuiltInIsotopes)
            list.emplace_back(row.symbol, row.mass_number, row.mass, row.abundance);
    });
}

const std::vector<CMassTable>& CIsotopeMassTable::GetIsotopes()
{
    return IsotopeList();
}

// A negative m_count means not yet filled. An empty list sets it to 0, which counts as filled and
// is not tried again.
void CIsotopeMassTable::FillOnFirstUse()
{
    if (m_count >= 0)
        return;
    LoadBuiltInIsotopes();
    m_count = static_cast<int>(GetIsotopes().size());
    if (m_count > 0)
        BuildLookupLists();
}

// Builds two parallel lists, names and row indexes, which must keep equal length. Bare symbols
// come first, then symbol plus mass number for every row: with rows C 12 and C 13, "C" points to
// the more abundant one and "C12" and "C13" to their own.
int CIsotopeMassTable::BuildLookupLists()
{
    if (m_count <= 0)
        return 0;
    const std::vector<CMassTable>& list = GetIsotopes();
    const int count = std::min<int>(m_count, static_cast<int>(list.size()));
    // The most abundant isotope of each element; the earlier on a tie.
    int slots[104];
    std::fill(std::begin(slots), std::end(slots), -1);
    for (int j = 0; j < count; ++j) {
        const int z = CElementLib::GetAtomicNumber(list[j].m_symbol);
        // Slots are indexed directly by atomic number, 1 to 103. Symbols outside that range get no
        // bare name but are still listed with their mass number below.
        if (z < 1 || z > 103)
            continue;
        if (slots[z] < 0 || list[j].m_abundance > list[slots[z]].m_abundance)
            slots[z] = j;
    }
    m_names.clear();
    m_entry_index.clear();
    m_names.reserve(count + 103);
    m_entry_index.reserve(count + 103);
    for (int z = 1; z <= 103; ++z) {
        if (slots[z] >= 0) {
            m_names.push_back(list[slots[z]].m_symbol);
            m_entry_index.push_back(slots[z]);
        }
    }
    for (int k = 0; k < count; ++k) {
        m_names.push_back(list[k].m_symbol + qx::Format("%d", static_cast<int>(list[k].m_mass_number)));
        m_entry_index.push_back(k);
    }
    return static_cast<int>(m_names.size());
}

// Returns a row in the shared list, not a position in m_names, or -1 for an unknown name. The
// comparison is exact, including case.
int CIsotopeMassTable::FindName(const std::string& name) const
{
    const std::vector<CMassTable>& list = GetIsotopes();
    if (m_names.size() != m_entry_index.size())
        return -1;
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i] != name)
            continue;
        const int p = m_entry_index[i];
        if (p >= 0 && p < m_count && p < static_cast<int>(list.size()))
            return p;
    }
    return -1;
}

double CIsotopeMassTable::GetIsotopeMass(const std::string& name)
{
    FillOnFirstUse();
    const int p = FindName(name);
    return p < 0 ? 0.0 : GetIsotopes()[p].m_mass;
}

double CIsotopeMassTable::GetAbundance(const std::string& name)
{
    FillOnFirstUse();
    const int p = FindName(name);
    // An unknown name gives -1, because 0 is a possible abundance. Stored values are percentages:
    // 98.9 comes back as 0.989.
    return p < 0 ? -1.0 : GetIsotopes()[p].m_abundance / 100.0;
}

double CIsotopeMassTable::GetFormulaMass(const std::string& formula, qx::IReporter* report_to)
{
    CMassCalc calc(this, formula);
    FillOnFirstUse();
    return FormulaResult(calc, m_names, formula, report_to);
}

double CIsotopeMassTable::EvaluateExpression(const std::string& expression, qx::IReporter* report_to)
{
    // A name list of its own: numbers and operators only, the table untouched.
    CMassCalc calc(this, expression);
    static const std::vector<std::string> kNoNames{"Dummy"};
    return FormulaResult(calc, kNoNames, expression, report_to);
}

// The formula is rewritten in place when the first reading gives no positive mass, so the caller
// must expect changed text afterwards, even if the second reading fails as well. Neither attempt
// reports an error.
double CIsotopeMassTable::GetExpressionOrCompactMass(std::string& formula)
{
    const double mass = GetFormulaMass(formula, nullptr);
    if (mass > 0.0)
        return mass;
    ExpandCompactFormula(formula);
    return GetFormulaMass(formula, nullptr);
}

// After blanks are removed, a group runs from one capital to the next, which keeps "Na" together.
// A count becomes a product and groups are joined by plus signs: "C2H5OH" turns into
// "C*2+H*5+O+H".
bool CIsotopeMassTable::ExpandCompactFormula(std::string& formula)
{
    std::string copy;
    for (char c : qx::Trim(formula)) {
        if (c != ' ')
            copy.push_back(c);
    }
    formula.clear();
    std::size_t pos = 0;
    while (pos < copy.size()) {
        std::size_t end = pos + 1;
        while (end < copy.size() && !(copy[end] >= 'A' && copy[end] <= 'Z'))
            ++end;
        const std::string group = copy.substr(pos, end - pos);
        pos = end;
        while (pos < copy.size() && std::isspace(static_cast<unsigned char>(copy[pos])))
            ++pos;
        const bool more = pos < copy.size();
        const std::size_t digit = group.find_first_of("0123456789");
        if (digit == std::string::npos) {
            formula += group;
            if (more)
                formula += '+';
        } else if (digit > 0) {
            formula += group.substr(0, digit) + "*" + group.substr(digit);
            if (more)
                formula += '+';
        }
    }
    return true;
}
