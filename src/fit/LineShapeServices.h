// What data line shapes take from the document classes: the blocks of a
// VAMAS file. A caller that works on a file hands it to the parser; for the
// others the program connects a service once at start-up that gives the
// application's current file. Without either, data line shapes fail (no
// file is open).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

// One block's data as a data line shape reads it.
struct CLineShapeBlockData {
    std::string identifier;
    bool has_abscissa = false;  // false when the displayed abscissa cannot be given
    double start = 0.0;
    double increment = 0.0;
    int count = 0;
    std::vector<double> values;  // the active variable; empty when missing
};

// A VAMAS file as data line shapes read it.
class CLineShapeDataFile {
public:
    virtual ~CLineShapeDataFile() = default;
    virtual int GetScanMode() const = 0;
    virtual int GetNumberOfBlocks() const = 0;
    // False for a missing block.
    virtual bool GetBlockIdentifier(int block, std::string& identifier) const = 0;
    // The displayed abscissa and the active variable of a block.
    virtual bool GetBlockData(int block, CLineShapeBlockData& data) const = 0;
    // The abscissa variable and the active variable of a block of an
    // irregular file; false when either index is unset or unreadable.
    virtual bool GetIrregularData(int block, std::vector<double>& x, std::vector<double>& y) const = 0;
};

struct CLineShapeServices {
    // The open VAMAS file whose path is the application's current-file path.
    std::function<std::unique_ptr<CLineShapeDataFile>()> find_current_file;
};

// Installs the services for every line shape; returns the previous ones.
CLineShapeServices SetLineShapeServices(CLineShapeServices services);
const CLineShapeServices& GetLineShapeServices();
