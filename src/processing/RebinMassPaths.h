// The ways the in-place time-to-mass sums run, widest first. Each gives the
// same sums bit for bit; the widest the CPU has is taken unless capped, so
// that tests and benchmarks can run each on one machine.
#pragma once

namespace rebin_mass {

enum class SumPath {
    Avx512,  // eight channels at a time
    Avx2,    // eight channels at a time, in two halves
    Sse2,    // two channels at a time (one without SSE2)
};

// Caps the path at `widest` (the CPU's own widest when narrower) and returns
// the cap before.
SumPath CapSumPath(SumPath widest);

// The path the in-place sums take now.
SumPath ChosenSumPath();

}  // namespace rebin_mass
