// What a report template evaluates against: one VAMAS file's item
// references and its named file and block items. The report calculator
// serves it over a file; tests serve it from a table.
#pragma once

#include <string>
#include <vector>

class IRptItemSource {
public:
    virtual ~IRptItemSource() = default;

    // Number of blocks, of regions and of components of block `block`.
    virtual int GetBlockCount() const = 0;
    virtual int GetRegionCount(int block) const = 0;
    virtual int GetComponentCount(int block) const = 0;

    // The value of an item reference ("vb0;POSITION;c1" and the like).
    // FALSE when the name does not resolve.
    virtual bool GetItemValue(const std::string& name, double& value) const = 0;

    // A "vf..." line's file item, or a "vb..." line's block item;
    // "Undefined" for an item the source does not know.
    virtual std::string EvaluateFileItem(const std::string& line) const = 0;
    virtual std::string EvaluateBlockItem(const std::string& line) const = 0;
};
