// Average atomic masses of the elements by symbol: a handle on one built-in
// table that the first handle fills.
#pragma once

#include "elements/AvMassEntry.h"

#include <string>
#include <vector>

class CAvMassTable {
public:
    CAvMassTable();
    virtual ~CAvMassTable() = default;

    // The mass in u of the trimmed symbol, case ignored; -1 when unknown.
    double GetAverageMass(const std::string& symbol) const;
    // The rows of the table.
    static const std::vector<CAvMassEntry>& GetRows();
};
