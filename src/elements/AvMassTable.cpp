/*
 * Turns the literal mass rows into one shared table and looks symbols up in it. GetRows builds the
 * table on its first call, with each symbol trimmed and in lower case; the constructor triggers
 * that build, and GetAverageMass normalises its argument the same way before scanning the rows.
 * Handles hold no data of their own, so making a temporary one for a single lookup costs little.
 */
#include "elements/AvMassTable.h"

#include "platform/StringUtil.h"

namespace {

struct Row {
    const char* symbol;
    double mass;
};

// Helium to lawrencium; hydrogen and mendelevium have no row.
const Row kRows[] = {
    {"He", 4.0026},   {"Li", 6.94193},  {"Be", 9.01218},  {"B", 10.823},    {"C", 12.011},    {"N", 14.0067},
    {"O", 15.9994},   {"F", 18.9984},   {"Ne", 20.1713},  {"Na", 22.9898},  {"Mg", 24.3118},  {"Al", 26.9815},
    {"Si", 28.0858},  {"P", 30.9738},   {"S", 32.0648},   {"Cl", 35.4601},  {"Ar", 39.9476},  {"K", 39.1019},
    {"Ca", 40.078},   {"Sc", 44.9559},  {"Ti", 47.8784},  {"V", 50.9415},   {"Cr", 51.9957},  {"Mn", 54.938},
    {"Fe", 55.8458},  {"Co", 58.9332},  {"Ni", 58.7018},  {"Cu", 63.549},   {"Zn", 65.3873},  {"Ga", 69.7253},
    {"Ge", 72.626},   {"As", 74.9216},  {"Se", 78.9823},  {"Br", 79.9054},  {"Kr", 83.8018},  {"Rb", 85.4671},
    {"Sr", 87.6165},  {"Y", 88.9059},   {"Zr", 91.2254},  {"Nb", 92.9064},  {"Mo", 95.9219},  {"Tc", 96.9064},
    {"Ru", 101.069},  {"Rh", 102.906},  {"Pd", 106.534},  {"Ag", 107.878},  {"Cd", 112.422},  {"In", 114.82},
    {"Sn", 118.744},  {"Sb", 121.759},  {"Te", 127.62},   {"I", 126.904},   {"Xe", 131.307},  {"Cs", 132.905},
    {"Ba", 137.328},  {"La", 138.898},  {"Ce", 140.115},  {"Pr", 140.908},  {"Nd", 144.237},  {"Pm", 144.913},
    {"Sm", 150.346},  {"Eu", 151.964},  {"Gd", 158.424},  {"Tb", 158.925},  {"Dy", 162.848},  {"Ho", 164.93},
    {"Er", 167.266},  {"Tm", 168.934},  {"Yb", 173.03},   {"Lu", 174.967},  {"Hf", 178.495},  {"Ta", 180.948},
    {"W", 183.847},   {"Re", 186.21},   {"Os", 190.239},  {"Ir", 192.193},  {"Pt", 195.084},  {"Au", 196.967},
    {"Hg", 200.596},  {"Tl", 204.384},  {"Pb", 207.206},  {"Bi", 208.98},   {"Po", 208.982},  {"At", 209.987},
    {"Rn", 222.018},  {"Fr", 223.02},   {"Ra", 226.025},  {"Ac", 227.028},  {"Th", 232.038},  {"Pa", 231.036},
    {"U", 238.029},   {"Np", 237.048},  {"Pu", 244.064},  {"Am", 243.061},  {"Cm", 247.07},   {"Bk", 247.07},
    {"Cf", 251.08},   {"Es", 254.088},  {"Fm", 257.095},  {"No", 255.093},  {"Lr", 260.105},
};

}  // namespace

const std::vector<CAvMassEntry>& CAvMassTable::GetRows()
{
    // A function-local static is initialised once even when threads race for the first call, and
    // it lives until the process ends, so the returned reference can be kept.
    static const std::vector<CAvMassEntry> rows = [] {
        std::vector<CAvMassEntry> table;
        table.reserve(std::size(kRows));
        for (const Row& row : kRows)
            table.emplace_back(qx::ToLower(qx::Trim(row.symbol)), row.mass);
        return table;
    }();
    return rows;
}

CAvMassTable::CAvMassTable()
{
    GetRows();
}

double CAvMassTable::GetAverageMass(const std::string& symbol) const
{
    // " SI " becomes "si" and finds 28.0858; without this step the case-sensitive comparison below
    // would miss it.
    const std::string key = qx::ToLower(qx::Trim(symbol));
    for (const CAvMassEntry& row : GetRows()) {
        if (row.m_symbol == key)
            return row.m_mass;
    }
    // The masses in the table are positive, so -1 cannot be mistaken for one; an empty symbol,
    // hydrogen and mendelevium end here.
    return -1.0;
}
