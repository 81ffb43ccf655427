// One isotope: element symbol, mass number, isotopic mass and natural
// abundance.
#pragma once

#include <string>

class CMassTable {
public:
    CMassTable() = default;
    CMassTable(std::string symbol, double mass_number, double mass, double abundance)
        : m_symbol(std::move(symbol)), m_mass_number(mass_number), m_mass(mass), m_abundance(abundance)
    {
    }
    CMassTable(const CMassTable& other) = default;
    CMassTable& operator=(const CMassTable& other) = default;
    virtual ~CMassTable() = default;

    std::string m_symbol;        // C, Cl
    double m_mass_number = 0.0;  // A as a whole number
    double m_mass = 0.0;         // isotopic mass in u
    double m_abundance = 0.0;    // natural abundance in percent of the element
};
