#!/usr/bin/python3
"""Reference spreads of the Monte Carlo error analysis on two Gaussian peaks.

The spectrum of tests/pages_quant/MonteCarloTest.cpp: 401 channels from 270 by
0.05, counts = two Gaussians (area, position, FWHM) = (2000, 278, 1.5) and
(1000, 282, 1.5) per unit of abscissa, no background. Each replica adds
sqrt(|v|) times a standard normal deviate to every channel and refits the six
parameters by unweighted least squares (scipy), as the components analysis
does; the region analysis sums the counts of the region 272..288.

Prints the standard deviations pasted into the test.
"""
import numpy as np
from scipy.optimize import curve_fit

REPLICAS = 4000
x = 270.0 + 0.05 * np.arange(401)
TRUE = [2000.0, 278.0, 1.5, 1000.0, 282.0, 1.5]


def gaussian(x, area, position, fwhm):
    return area * 2.0 * np.sqrt(np.log(2.0) / np.pi) / fwhm * np.exp(-4.0 * np.log(2.0) * (x - position) ** 2 / fwhm ** 2)


def model(x, a1, p1, f1, a2, p2, f2):
    return gaussian(x, a1, p1, f1) + gaussian(x, a2, p2, f2)


rng = np.random.default_rng(20261214)
y0 = model(x, *TRUE)
fits = []
for _ in range(REPLICAS):
    y = y0 + np.sqrt(np.abs(y0)) * rng.standard_normal(x.size)
    p, _ = curve_fit(model, x, y, p0=TRUE)
    fits.append(p)
fits = np.array(fits)
sd = fits.std(axis=0, ddof=1)
print("component SDs (area, position, FWHM of A, then B):")
print(", ".join("%.6g" % v for v in sd))

inside = (x >= 272.0 - 1e-9) & (x <= 288.0 + 1e-9)
sums = []
for _ in range(REPLICAS):
    y = y0 + np.sqrt(np.abs(y0)) * rng.standard_normal(x.size)
    sums.append(y[inside].sum())
sums = np.array(sums)
print("region: relative SD of the area %.6g (exact %.6g)" % (sums.std(ddof=1) / sums.mean(),
                                                           np.sqrt(y0[inside].sum()) / y0[inside].sum()))
