#!/usr/bin/python3
"""Reference values for the calculator's tabulated complementary error function.

Builds the table independently with numpy: Gaussian density 2/sqrt(pi) exp(-t^2)
sampled at step 0.001 on [-5, 5], integrated with the Savitzky-Golay integral row
of width 5 and degree 2 (least-squares rows from numpy's pseudo-inverse), running
sum, reversed.  Prints the table at a few indices and the largest deviation of
the look-up (no interpolation) from math.erfc.

Run: /usr/bin/python3 tests/tools/calc_erfc_table.py
"""
import math

import numpy as np

STEP = 0.001
H = 2
u = np.arange(-H, H + 1) / H
P = np.linalg.pinv(np.vstack([u ** i for i in range(3)]).T)
row = sum(((-1) ** n) * P[n] / (n + 1) for n in range(3))

count = int(1 + 10 / STEP)
half = count // 2
t = (np.arange(count) - half) * STEP
g = 2 / math.sqrt(4 * math.atan(1)) * np.exp(-t * t)
padded = np.concatenate([[g[0]] * H, g, [g[-1]] * H])
c = np.array([np.dot(row, padded[i:i + 2 * H + 1]) for i in range(count)])
out = np.zeros(count)
out[1:] = STEP * np.cumsum(c[1:])
table = out[::-1]


def lookup(x):
    k = math.floor(x / STEP) + half
    if k < 0:
        return 2.0
    if k >= count:
        return 0.0
    return table[k]


print("integral row * 105:", row * 105)
print("count", count, "half", half)
for k in [0, 1, 2, 100, 2500, 4999, 5000, 5001, 7500, 9998, 9999, 10000]:
    print("    {%d, %.17g}," % (k, table[k]))
xs = np.linspace(-6, 6, 120001)
print("max |lookup - erfc| = %.6g" % max(abs(lookup(x) - math.erfc(x)) for x in xs))
