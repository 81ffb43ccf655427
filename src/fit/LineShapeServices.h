// What line shapes take from the rest of the program: the application's
// option for centring on the maximum, the expression calculator for formula
// shapes and the blocks of the current VAMAS file for data shapes. The
// program connects them once at start-up; a service left unconnected makes
// the shapes that need it fail (the option reads as off).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CQuorXPSApp;

// Evaluates one calculator expression in which `variable` is the only
// variable name ("$X" followed by a number, whose value is that number).
class CLineShapeFormulaCalc {
public:
    virtual ~CLineShapeFormulaCalc() = default;
    // False when the expression does not parse and evaluate; otherwise the
    // values left as the single result.
    virtual bool Evaluate(const std::string& expression, const std::string& variable, std::vector<double>& values) = 0;
};

// One block's data as a data line shape reads it.
struct CLineShapeBlockData {
    std::string identifier;
    bool has_abscissa = false;  // false when the displayed abscissa cannot be given
    double start = 0.0;
    double increment = 0.0;
    int count = 0;
    std::vector<double> values;  // the active variable; empty when missing
};

// The current VAMAS file as data line shapes read it.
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
    // The application option "use position of line shape maximum".
    std::function<bool(const CQuorXPSApp&)> use_line_shape_maximum;
    // A calculator for formula shapes.
    std::function<std::unique_ptr<CLineShapeFormulaCalc>()> make_formula_calc;
    // The open VAMAS file whose path is the application's current-file path.
    std::function<std::unique_ptr<CLineShapeDataFile>(const CQuorXPSApp&)> find_current_file;
};

// Installs the services for every line shape; returns the previous ones.
CLineShapeServices SetLineShapeServices(CLineShapeServices services);
const CLineShapeServices& GetLineShapeServices();
