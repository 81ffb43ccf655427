// The background types: one row per type code with the name stored in the
// region line, the short form accepted as typed text, what the region class
// and the regions page decide by type, and the computations of the type on
// regular and irregular scans.
#pragma once

#include <array>
#include <span>
#include <vector>

class CQuantRegion;

// The inputs of one background computation over the channels first..last of
// a regular scan x0 + i step; y1, y2 are the end values after the offsets,
// raw_y1, raw_y2 before them.
struct BackgroundPass {
    const double* data = nullptr;
    int n = 0;
    double x0 = 0.0;
    double step = 1.0;
    double* background = nullptr;
    int first = 0;
    int last = 0;
    double y1 = 0.0;
    double y2 = 0.0;
    double raw_y1 = 0.0;
    double raw_y2 = 0.0;
    bool keep_spline = false;
    bool skip_curved = false;
};

// The same on an irregular scan: the region's points as abscissa x, value v
// and channel c lists in ascending abscissa; spline_first..spline_last are the
// channels of the lowest and highest abscissa.
struct IrregularBackgroundPass {
    const double* data;
    const double* abscissa;
    double offset;
    int n;
    double* background;
    std::vector<double>& x;
    std::vector<double>& v;
    const std::vector<int>& c;
    int spline_first;
    int spline_last;
    double y1;
    double y2;
    double raw_y1;
    double raw_y2;
    bool keep_spline;
};

// One of B, C, D, T0 as the regions page initialises it for a newly chosen
// type: a value, the present one, or one taken from the region.
struct InitialCoefficient {
    enum Source {
        kValue,          // `value`
        kKeep,           // unchanged
        kDataRange,      // largest minus smallest data value
        kMiddle,         // the middle of the limits
        kDataMinimum,    // smallest data value
        kFifteenthWidth  // |end - start| / 15
    };
    Source source = kValue;
    double value = 0.0;
};

// The coefficients the regions page offers, after `question`, when a region
// is changed to the type.
struct InitialCoefficients {
    enum Mode {
        kNone,    // nothing is offered
        kAssign,  // the cross section only
        kSet      // the background parameters (which also refit the background spline)
    };
    Mode mode = kNone;
    std::array<InitialCoefficient, 4> bcdt0{};
    double offsets = -1.0;  // both offsets in percent; negative leaves them
    const char* question = "Initialise Coefficients?";
};

struct BackgroundTypeInfo {
    enum Flag : unsigned {
        // B, C, D, T0 are the parameters an optimiser sets and reads.
        kTakesParameters = 1u << 0,
        // C is an abscissa that moves with the region's shift.
        kCentreMoves = 1u << 1,
        // A unit cross section: the default cross-section text comes with
        // the default type.
        kUnitCrossSection = 1u << 2,
        // A step, edge, Fermi edge or HV function: a shape the block fits
        // with the peaks.
        kFittedStep = 1u << 3,
        // The error-function steps and edges, rising or falling with the
        // abscissa.
        kRisingStep = 1u << 4,
        kFallingStep = 1u << 5,
        kStepOrEdge = kRisingStep | kFallingStep,
    };
    using Computation = void (*)(CQuantRegion&, const BackgroundPass&);
    using IrregularComputation = void (*)(CQuantRegion&, const IrregularBackgroundPass&);

    int code = 0;
    const char* name = "";        // as stored in the region line and shown
    const char* short_form = "";  // also accepted as typed text
    const char* alias = nullptr;  // another accepted full name
    unsigned flags = 0;
    InitialCoefficients initial{};
    // The first pass on a regular scan; null for the types computed by the
    // block (Default, Smooth, Lock, the loss series) or not at all.
    Computation regular = nullptr;
    // The pass that adds to the first passes of all regions.
    Computation second = nullptr;
    // Null where irregular scans get no background.
    IrregularComputation irregular = nullptr;

    // TRUE when any of the flags is set.
    bool Has(Flag flag) const { return (flags & flag) != 0; }
};

// Every type, row i holding code i.
std::span<const BackgroundTypeInfo> BackgroundTypeTable();
// The row of a code; null outside 0..84.
const BackgroundTypeInfo* FindBackgroundTypeInfo(int code);
// FALSE for a code outside the table.
bool BackgroundTypeHas(int code, BackgroundTypeInfo::Flag flag);
// Gives the region the initial coefficients of its type, without asking.
void ApplyInitialCoefficients(CQuantRegion& region);
