#!/usr/bin/python3
"""Reference statistics for tests/display/ResidualTest.cpp.

A fitted example: 201 channels at x = 280 + 0.1 i of two Gaussian peaks on a
sloping level with a fixed ripple as noise; a linear background between the
data at 283 and 297 eV (the data elsewhere); two Gaussian components slightly
off the true peaks as the fit. The residual r = background + model - data is
summarised over the channels where the background differs from the data:
    STD  = sqrt(sum(r^2 / |d|) / (k - 1))
    RMS  = sqrt(sum(r^2) / k)
    Abbe = sum((r[i+1] - r[i])^2) / (2 sum(r^2))   (i counted, i + 1 any channel)
Run: /usr/bin/python3 tests/tools/residual_reference.py
"""
import numpy as np


def gaussian(x, area, position, fwhm):
    return area / fwhm * 2.0 * np.sqrt(np.log(2.0) / np.pi) * np.exp(-4.0 * np.log(2.0) * ((x - position) / fwhm) ** 2)


def main():
    i = np.arange(201)
    x = 280.0 + 0.1 * i
    d = (100.0 + 2.0 * (x - 280.0) + gaussian(x, 500.0, 290.0, 1.5) + gaussian(x, 200.0, 292.5, 1.2)
         + 3.0 * np.sin(1.7 * i) + 2.0 * np.cos(0.37 * i))
    b = d.copy()
    a, e = 30, 170  # channels at 283 and 297 eV
    b[a:e + 1] = d[a] + (d[e] - d[a]) * (x[a:e + 1] - x[a]) / (x[e] - x[a])
    m = gaussian(x, 480.0, 290.05, 1.55) + gaussian(x, 210.0, 292.45, 1.18)
    r = b + m - d
    counted = (np.abs(b - d) > 1e-40) & (np.abs(d) > 1e-40)
    k = int(counted.sum())
    std = np.sqrt(np.sum(r[counted] ** 2 / np.abs(d[counted])) / (k - 1))
    s = np.sum(r[counted] ** 2)
    idx = np.nonzero(counted[:-1])[0]
    abbe = np.sum((r[idx + 1] - r[idx]) ** 2) / (2.0 * s)
    rms = np.sqrt(s / k)
    print(f"counted = {k}")
    print(f"std = {std!r}")
    print(f"rms = {rms!r}")
    print(f"abbe = {abbe!r}")


if __name__ == "__main__":
    main()
