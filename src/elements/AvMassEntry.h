// One row of the average atomic mass table: an element symbol and its mass.
#pragma once

#include <string>

class CAvMassEntry {
public:
    CAvMassEntry() = default;
    CAvMassEntry(std::string symbol, double mass) : m_symbol(std::move(symbol)), m_mass(mass) {}
    CAvMassEntry(const CAvMassEntry& other) = default;
    CAvMassEntry& operator=(const CAvMassEntry& other) = default;
    virtual ~CAvMassEntry() = default;

    std::string m_symbol;  // trimmed, lower case
    double m_mass = 0.0;   // average atomic mass in u
};
