#!/usr/bin/python3
"""Reference values for the processing-operation tests
(tests/processing/ProcessingOperationsTest.cpp).

The spectrum: y_i = 100 exp(-((i - 12) / 3)^2) + 5 i + (7 i^2 + 13 i) % 11,
i = 0 .. 24, on an abscissa with step 0.5.  Every filter pads the ends with
the end values (scipy mode='nearest').

- "Sm SG D(3) P(7) I(2)": scipy.signal.savgol_filter(y, 7, 3) applied twice.
- "Diff SG D(2) P(5)": savgol_filter(y, 5, 2, deriv=1, delta=0.5).
- "SecondDiff SG D(2) P(7)": the engine's second derivative is 2 a2 / h per
  point divided by the step once, that is scipy's per-point second
  derivative times h = 3, divided by 0.5.
- "Sm MA P(5)": scipy.ndimage.uniform_filter1d(y, 5).
- "Sm Poly D (2) ": numpy.polyfit of degree 2 (a separate array, below).
- "Sm GC P(7)": correlation with exp(-((j - 3) / 1)^2), j = 0..6, normalised.

Run: /usr/bin/python3 tests/tools/processing_reference.py
"""
import numpy as np
from scipy.ndimage import correlate1d, uniform_filter1d
from scipy.signal import savgol_filter

i = np.arange(25)
y = 100 * np.exp(-((i - 12) / 3.0) ** 2) + 5 * i + (7 * i * i + 13 * i) % 11
step = 0.5


def show(name, values):
    print("// %s" % name)
    print("{%s}," % ", ".join("%.17g" % v for v in values))


show("input", y)
show("Sm SG D(3) P(7) I(2)", savgol_filter(savgol_filter(y, 7, 3, mode="nearest"), 7, 3, mode="nearest"))
show("Diff SG D(2) P(5)", savgol_filter(y, 5, 2, deriv=1, delta=step, mode="nearest"))
show("SecondDiff SG D(2) P(7)", savgol_filter(y, 7, 2, deriv=2, delta=1.0, mode="nearest") * 3 / step)
show("Sm MA P(5)", uniform_filter1d(y, 5, mode="nearest"))
kernel = np.exp(-((np.arange(7) - 3) / 1.0) ** 2)
show("Sm GC P(7)", correlate1d(y, kernel / kernel.sum(), mode="nearest"))

# "Sm Poly D (2) ": the least-squares quadratic through
# y_i = (7 i^2 + 13 i) % 97 + i on x_i = 100 + 0.5 i, i = 0 .. 19.
j = np.arange(20)
yp = (7 * j * j + 13 * j) % 97 + j
xp = 100 + 0.5 * j
show("Sm Poly D (2) input", yp)
show("Sm Poly D (2)", np.polyval(np.polyfit(xp, yp, 2), xp))
