#!/usr/bin/env python3
"""Reference for the unit-mass split and the block store (tests/formats_sims
UnitMassTest.cpp): a numpy windowing of two calibrated time-bin spectra.

Spectrum A: 20000 time bins, mass = 1e-7 t^2 + 1e-3 t + 0.4, counts
(7919 t) mod 13. Spectrum B: the same with gamma 0.43 and counts
(104729 t) mod 7. For each nominal mass M the window is the time bins from
t(M - u) to t(M + u), u = 250 dm/dt at t(M), at most 0.65; the window's
counts are summed onto an even mass axis over the window (each bin to the
nearest new point). Prints, per block of A, the points, first mass, step,
sum and index-weighted sum; then, per store slot after storing A and B
(B interpolated onto A's axis with end values held, as np.interp does),
the sum and index-weighted sum.
"""
import math

import numpy as np

N = 20000
ALPHA, BETA = 1e-7, 1e-3


def mass(t, gamma):
    return ALPHA * t * t + BETA * t + gamma


def time_bin(m, gamma):
    d = BETA * BETA - 4.0 * ALPHA * (gamma - m)
    return (-BETA + math.sqrt(d)) / (2.0 * ALPHA) if d >= 0 else m


def split(gamma, y):
    m0, m1 = mass(0, gamma), mass(N - 1, gamma)
    D = int(m1 - m0)
    blocks = []
    for i in range(D):
        M = math.floor(m0) + 1 + i
        t = int(time_bin(M, gamma))
        u = (2 * ALPHA * t + BETA) * 250.0
        if u < 0 or u > 0.65:
            u = 0.65
        lo = max(0, int(time_bin(M - u, gamma)))
        hi = min(N - 1, int(time_bin(M + u, gamma)))
        n = hi - lo + 1
        ts = np.arange(lo, hi + 1, dtype=float)
        first, last = mass(lo, gamma), mass(hi, gamma)
        dm = (last - first) / (n - 1)
        k = np.clip(np.floor((mass(ts, gamma) - first) / dm + 0.5).astype(int), 0, n - 1)
        vals = np.zeros(n)
        np.add.at(vals, k, y[lo:hi + 1])
        blocks.append((M, n, first, dm, vals))
    return blocks


def weighted(v):
    return float(np.sum(v * np.arange(len(v))))


t = np.arange(N)
ya = ((7919 * t) % 13).astype(float)
yb = ((104729 * t) % 7).astype(float)
a = split(0.4, ya)
print("// M, points, first mass, step, sum, weighted sum")
for M, n, first, dm, vals in a:
    print("{%d, %d, %.12g, %.12g, %.12g, %.12g}," % (M, n, first, dm, vals.sum(), weighted(vals)))

store = {}
for blocks in (a, split(0.43, yb)):
    for M, n, first, dm, vals in blocks:
        slot = math.floor(first + dm * (n - 1) / 2 + 0.5)
        if slot not in store:
            store[slot] = (first, dm, vals.copy())
        else:
            f0, d0, v0 = store[slot]
            x = f0 + d0 * np.arange(len(v0))
            src = first + dm * np.arange(n)
            v0 += np.interp(x, src, vals)
print("// slot, sum, weighted sum")
for slot in sorted(store):
    print("{%d, %.12g, %.12g}," % (slot, store[slot][2].sum(), weighted(store[slot][2])))
