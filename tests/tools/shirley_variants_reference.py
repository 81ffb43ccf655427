#!/usr/bin/python3
"""Reference values for Shirley variants at parameters where they differ from
the plain Shirley (tests/quant/QuantRegionShirleyTest.cpp): the reduced
Shirley at two powers, and the compress and offset Shirley with shaping
(B, C) and mixing (D).

The data are those of shirley_reference.py (a peak on a rising step, 31
channels at 280 .. 295 eV, step 0.5). The reduced Shirley runs the textbook
Shirley passes on d(i) p(i), p(i) = E(i)^T0, with end levels y1 p(first) and
y2 p(last), then divides p out again. The passes stop after the one whose
summed absolute change is below 0.01 times the number of channels, that limit
scaled by the largest |d p| over 1e4 when that value is below 1e4; at most 20.

Compress and offset Shirley: the Shirley values of each pass, computed from
the values at the start of the pass, are written to the channel that the
linear map of f..l onto f..k (compress) or the shift by l - k (offset)
gives; the same stop rule on the data; then flat beyond k, mirrored about
the end line for a rising step, the excess over the line scaled by 1 + B
above and 1 + C below, and mixed with the line by D.

Run: /usr/bin/python3 tests/tools/shirley_variants_reference.py
"""
import numpy as np
from scipy.special import erfc

x = 280.0 + 0.5 * np.arange(31)
d = 100 + 60 * erfc((287.5 - x) / 1.2) / 2 + 800 * np.exp(-4 * np.log(2) * ((x - 287.5) / 1.5) ** 2)


def shirley(data, left, right):
    b = np.full_like(data, min(left, right))
    limit = 0.01 * len(data) * min(1.0, np.abs(data).max() / 1e4)
    for p in range(20):
        net = np.abs(data - b)
        total = net.sum()
        above = total - np.cumsum(net)
        new = right + (left - right) * above / total
        change = np.abs(new - b).sum()
        b = new
        if change < limit:
            break
    return b, p + 1


for t0 in (2.0, -3.0):
    weight = x ** t0
    b, passes = shirley(d * weight, d[0] * weight[0], d[-1] * weight[-1])
    print("// reduced Shirley, T0 = %g, %d passes" % (t0, passes))
    print(", ".join("%.12g" % v for v in b / weight))


def compress_offset(data, y1, y2, k, mode, B, C, D):
    """Compress (mode 1) or offset (mode 2) Shirley over the whole array."""
    n = len(data)
    f, l = 0, n - 1
    i = np.arange(n)
    line = (y1 * (l - i) + y2 * (i - f)) / (l - f)
    b = line.copy()
    limit = 0.01 * n * min(1.0, np.abs(data).max() / 1e4)
    for p in range(20):
        net = np.abs(data - b)
        area = net.sum()
        running = np.cumsum(net)
        v = (y1 * (area - running) + y2 * running) / area
        change = np.abs(v - b).sum()
        if mode == 1:
            target = np.floor((i - l) * f / (f - l) + (f - i) * k / (f - l)).astype(int)
        else:
            target = k + i - l
        new = b.copy()
        for src, dst in zip(i, target):  # later channels win a shared target
            if f <= dst <= l:
                new[dst] = v[src]
        b = new
        if change < limit:
            break
    b[k + 1:] = b[k]
    if y2 > y1:
        b = 2 * line - b
    excess = b - line
    b = b + np.where(excess > 0, B, C) * excess
    if D > 0:
        D = min(D, 1.0)
        b = (1 - D) * b + D * line
    return b, p + 1


falling = d[::-1].copy()
for name, data, y1, y2, k, mode in (("compress, falling", falling, 160.0, 100.0, 20, 1),
                                    ("compress, rising", d, 100.0, 160.0, 22, 1),
                                    ("offset, falling", falling, 160.0, 100.0, 24, 2)):
    b, passes = compress_offset(data, y1, y2, k, mode, 0.2, 0.1, 0.3)
    print("// %s, k = %d, B = 0.2, C = 0.1, D = 0.3, %d passes" % (name, k, passes))
    print(", ".join("%.12g" % v for v in b))
