#!/usr/bin/python3
"""Reference numbers of the ToF-SIMS mass calibration and time-to-mass
rebinning tests (tests/vamas/VamasBlockToFMassTest.cpp,
tests/processing/ProcessingRebinMassTest.cpp).

Run: python3 tests/tools/tof_reference.py
"""
import numpy as np

np.set_printoptions(precision=17)


def calibration():
    # Planted law t = t0 + k sqrt(m), with times moved off it a little so
    # that the fits are true least-squares problems.
    t0, k = 1234.5, 2100.25
    masses = np.array([1.007825, 12.0, 22.98977, 38.96371, 55.9349, 68.9256])
    offsets = np.array([0.3, -0.2, 0.1, -0.25, 0.15, 0.05])
    times = t0 + k * np.sqrt(masses) + offsets
    print("times", ", ".join(repr(float(t)) for t in times))

    # Two-term law over regions (time scale 1): t = a sqrt(m) + b.
    a, b = np.polyfit(np.sqrt(masses), times, 1)
    c = 1.0 / a ** 2
    print("two-term alpha, beta, gamma:", repr(c), repr(-2 * c * b), repr(c * b * b))

    # Three-term law: m = alpha t^2 + beta t + gamma.
    alpha, beta, gamma = np.polyfit(times, masses, 2)
    print("three-term alpha, beta, gamma:", repr(alpha), repr(beta), repr(gamma))


def autocalibration():
    # The synthetic spectrum of the automatic calibration test: peaks of
    # masses 1..30 at t = 1000 sqrt(m) channels, Gaussian with sigma
    # 0.0015 t and height 400 counts, on a background of 2 counts, Poisson
    # noise, 40000 channels. The test builds it with its own generator;
    # this shows what the calibration must recover: m = C (t - t0)^2.
    k, t0 = 1000.0, 0.0
    c = 1.0 / k ** 2
    print("auto: alpha, beta, gamma =", c, -2 * c * t0, c * t0 * t0)
    rng = np.random.default_rng(1)
    t = np.arange(40000.0)
    lam = np.full_like(t, 2.0)
    for m in range(1, 31):
        centre = k * np.sqrt(m)
        sigma = 0.0015 * centre
        lam += 400.0 * np.exp(-0.5 * ((t - centre) / sigma) ** 2)
    y = rng.poisson(lam)
    print("auto: sample spectrum total counts", int(y.sum()))


def rebin():
    # A time-bin spectrum of 40 channels (start 0, step 1) and 25 mass bins.
    alpha, beta, gamma = 2e-3, 0.05, 0.5
    n, bins = 40, 25
    y = np.array([((7 * c) % 11) + 0.5 * c for c in range(n)], dtype=float)
    mass = lambda t: alpha * t * t + beta * t + gamma
    slope = lambda t: 2 * alpha * t + beta
    inverse = lambda m: (-beta + np.sqrt(beta * beta - 4 * alpha * (gamma - m))) / (2 * alpha)
    c = np.arange(n, dtype=float)
    m0, ml = mass(0.0), mass(n - 1.0)
    dm = (ml - m0) / (bins - 1)

    # Summed: each channel into the bin of nearest centre (np.histogram
    # over the edges halfway between bin centres).
    edges = m0 + (np.arange(bins + 1) - 0.5) * dm
    summed, _ = np.histogram(mass(c), bins=edges, weights=y)

    # Interpolated: np.interp at each bin's time (the last channel's value
    # up to the next channel), scaled by the slope ratio.
    tk = inverse(m0 + np.arange(bins) * dm)
    inside = (np.floor(tk) >= 0) & (np.floor(tk) <= n - 1)
    interpolated = np.where(inside, np.interp(tk, c, y), 0.0) * slope(n - 1) / slope(tk)

    # Averaged: channels from one past the previous run's end to the channel
    # nearest the time of the bin's upper mass; mean times the slope ratio.
    averaged = np.zeros(bins)
    start = 0
    for kk in range(bins):
        end = int(np.floor(inverse(m0 + (kk + 1) * dm) + 0.5))
        run = y[start:min(end, n - 1) + 1]
        mean = run.mean() if run.size else 0.0
        averaged[kk] = mean * slope(n - 1) / slope((start + end) * 0.5)
        start = end + 1

    for name, values in (("summed", summed), ("averaged", averaged), ("interpolated", interpolated)):
        print(name, "{" + ", ".join(repr(float(v)) for v in values) + "}")
    print("m0, dm", repr(m0), repr(dm), "total", repr(float(y.sum())))


if __name__ == "__main__":
    calibration()
    autocalibration()
    rebin()
