// How the space axes of a spectrum or profile dump lay out its blocks: an
// outer and an inner axis (blocks run through the inner axis first), the
// number of "Counts" variables and whether blocks carry a transmission.
// The pre-scan counts blocks by the same rule as the parser fills them.
#pragma once

#include "formats/avantage/AvantageDump.h"

struct CAvantageSpectrumAxes {
    explicit CAvantageSpectrumAxes(int data_axes) : n(data_axes) {}

    void Apply(const CAvantageSpaceAxis& axis);
    long long Blocks() const { return static_cast<long long>(outer_count) * inner_count; }

    int n;
    double outer_start = 0.0, outer_step = 1.0;
    int outer_count = 1;
    bool outer_set = false;
    double inner_start = 0.0, inner_step = 1.0;
    int inner_count = 1;
    bool inner_set = false;
    bool position = false;
    int ordinates = 1;
    bool transmission = true;
};
