#!/usr/bin/python3
"""Reference values for tests/processing/CubicSplineTest.cpp and FindPeakTest.cpp.

Spline: scipy.interpolate.CubicSpline with bc_type='natural' (second derivative
0 at both ends), the end condition of the spline under test.

Peaks: the synthetic spectrum of FindPeakTest (three Gaussians on a sloping
background with a deterministic noise-like ripple); prints the true centres,
scipy.signal.find_peaks as a loose second opinion, and the net height of each
peak above the known background at the found index.

Run: /usr/bin/python3 tests/tools/spline_peaks_reference.py
"""
import numpy as np
from scipy.interpolate import CubicSpline
from scipy.signal import find_peaks


def fmt(values):
    return ", ".join("%.17g" % v for v in values)


knots = [
    ([0.0, 0.7, 1.5, 2.1, 3.6, 4.0, 5.5], [1.0, 2.5, 0.3, -1.0, 2.0, 2.2, 0.0]),
    ([0.0, 1.0, 2.0, 3.0, 4.0, 5.0], [0.0, 2.0, 3.0, 3.0, 2.0, 0.0]),
]
for x, y in knots:
    spline = CubicSpline(x, y, bc_type="natural")
    at = np.array([0.0, 0.35, 0.5, 0.7, 1.2, 2.0, 2.5, 3.0, 3.9, 4.6, 5.0])
    at = at[at <= x[-1]]
    print("// knots x {%s} y {%s}" % (fmt(x), fmt(y)))
    print("// second derivatives at the knots {%s}" % fmt(spline(x, 2)))
    for a, v in zip(at, spline(at)):
        print("{%.17g, %.17g}," % (a, v))

# Synthetic spectrum, same formula as the C++ test.
CENTRES = [(120, 3000.0, 4.0), (300, 800.0, 5.0), (450, 5000.0, 3.0)]
i = np.arange(600)
background = 200.0 + 0.3 * i
y = background.copy()
for c, a, s in CENTRES:
    y += a * np.exp(-0.5 * ((i - c) / s) ** 2)
y += 0.8 * np.sqrt(y) * np.sin(i * 12.9898)
found, _ = find_peaks(y, prominence=100)
print("// true centres", [c for c, _, _ in CENTRES])
print("// find_peaks (prominence 100):", list(found))
print("// net heights at the found indices:", fmt(y[found] - background[found]))
