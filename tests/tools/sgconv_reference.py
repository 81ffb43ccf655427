#!/usr/bin/python3
"""Reference values for the Savitzky-Golay filter tests (tests/processing/SGConvTest.cpp).

Rows: scipy.signal.savgol_coeffs with use='dot' (weights in window order, lowest
index first) for smoothing and the first derivative per point.  The filter's
second-derivative row is 2 a2 / h (a2 the coefficient of u^2, u = offset / h),
which is scipy's per-point second derivative 2 a2 / h^2 times h; the script
prints it scaled that way.  The integral row (mean of the fitted polynomial over
u in [-1, 0]) comes from numpy's pseudo-inverse of the design matrix.

Filtered arrays: scipy.signal.savgol_filter with mode='nearest' (end values
repeated), on y_i = (7 i^2 + 13 i) % 97 + i, i = 0 .. 19, step 0.5.

Run: /usr/bin/python3 tests/tools/sgconv_reference.py
"""
import numpy as np
from scipy.signal import savgol_coeffs, savgol_filter


def fmt(values):
    return ", ".join("%.17g" % v for v in values)


def integral_row(width, degree):
    h = width // 2
    u = np.arange(-h, h + 1) / h
    pinv = np.linalg.pinv(np.vstack([u ** i for i in range(degree + 1)]).T)
    return sum(((-1) ** n) * pinv[n] / (n + 1) for n in range(degree + 1))


print("// rows: width, degree, smooth, first derivative, second derivative (x h), integral")
for width, degree in [(5, 2), (7, 3), (9, 4), (9, 6), (21, 8)]:
    h = width // 2
    smooth = savgol_coeffs(width, degree, use="dot")
    first = savgol_coeffs(width, degree, deriv=1, use="dot")
    second = savgol_coeffs(width, degree, deriv=2, use="dot") * h
    print("{%d, %d," % (width, degree))
    print(" {%s}," % fmt(smooth))
    print(" {%s}," % fmt(first))
    print(" {%s}," % fmt(second))
    print(" {%s}}," % fmt(integral_row(width, degree)))

i = np.arange(20)
y = ((7 * i * i + 13 * i) % 97 + i).astype(float)
step = 0.5
width, degree = 7, 3
h = width // 2
print("// input:", fmt(y))
print("// smooth (7, 3):")
print("{%s}" % fmt(savgol_filter(y, width, degree, mode="nearest")))
print("// first derivative (7, 3), step 0.5:")
print("{%s}" % fmt(savgol_filter(y, width, degree, deriv=1, delta=step, mode="nearest")))
print("// second derivative (7, 3), step 0.5, times h * step:")
print("{%s}" % fmt(savgol_filter(y, width, degree, deriv=2, delta=step, mode="nearest") * h * step))
