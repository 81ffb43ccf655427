#!/usr/bin/python3
"""Reference values for the Shirley background test (tests/quant/QuantRegionShirleyTest.cpp).

A synthetic XPS-like peak on a rising step, 31 channels at 280 .. 295 eV, step 0.5:
    d(x) = 100 + 60 * erfc((287.5 - x) / 1.2) / 2 + 800 * exp(-4 ln2 ((x - 287.5) / 1.5)^2)
The textbook Shirley iteration: the background at channel i is the high end level
plus the end-level difference times the net area above channel i over the whole
net area,
    B(i) = y2 + (y1 - y2) * sum_{j > i} |d_j - B_j| / sum_j |d_j - B_j|,
started from the lower end level and iterated with the start-of-pass values, at
most 20 passes, stopping after the pass whose summed absolute change is below
0.01 times the number of channels, that limit scaled by the largest data value
over 1e4 when that value is below 1e4.  End levels are the single end channels.

Run: /usr/bin/python3 tests/tools/shirley_reference.py
"""
import numpy as np
from scipy.special import erfc

x = 280.0 + 0.5 * np.arange(31)
d = 100 + 60 * erfc((287.5 - x) / 1.2) / 2 + 800 * np.exp(-4 * np.log(2) * ((x - 287.5) / 1.5) ** 2)
y1, y2 = d[0], d[-1]
b = np.full_like(d, min(y1, y2))
for p in range(20):
    net = np.abs(d - b)
    total = net.sum()
    above = total - np.cumsum(net)          # sum over j > i
    new = y2 + (y1 - y2) * above / total
    change = np.abs(new - b).sum()
    b = new
    if change < 0.01 * len(d) * min(1.0, np.abs(d).max() / 1e4):
        break
print("// data")
print(", ".join("%.12g" % v for v in d))
print("// background after %d passes" % (p + 1))
print(", ".join("%.12g" % v for v in b))
