// NIPALS extraction of the leading factors of a set of equal-length
// vectors, one factor at a time: a power iteration of at most 70 passes for
// each factor, after which the factor is removed from every vector (the
// vectors are changed in place). Stops early when the relative size of
// the factors levels off, unless asked to find every factor.
#pragma once

#include <span>
#include <vector>

class CNipals {
public:
    CNipals() = default;
    virtual ~CNipals() = default;

    // vectors: M pointers to n values. Finds at most `factors` factors;
    // factor f (n values, the unit loading times its singular value) goes to
    // row f of `table` (resized to factors x n). Returns the number found;
    // `passes` receives the passes summed over all factors.
    static int Run(std::span<double* const> vectors, int n, int factors, bool keep_going, std::vector<double>& table,
                   int& passes);
};
