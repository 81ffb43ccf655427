#!/usr/bin/python3
"""Reference values for Shirley variants at parameters where they differ from
the plain Shirley (tests/quant/QuantRegionShirleyTest.cpp): the reduced
Shirley at two powers, the compress and offset Shirley with shaping (B, C)
and mixing (D), and the flex, extrap and L Shirley with splits, shifts and
offsets.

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

Flex Shirley on two peaks with a dip: Iterated Shirley passes (change test,
at most 50), split at the largest excess of the background over the data,
the right part between window means, the left part split again. Extrap
Shirley: a straight tail fitted over the last B eV (or a constant level),
the trapezoid-scaled step above it for at most C passes, moved by T0 through
linear interpolation. L Shirley: the Shirley step of the excess over a level
(D not 0) or the end line (D = 0), moved by T0, lowered by the end offset.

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


def passes(data, start, y1, y2, limit_data, most, test=True):
    """Shirley passes from `start`, stop rule scaled as above; returns the
    result and the zero-based number of the pass that met the test, or -1."""
    b = start.copy()
    limit = 0.01 * len(data) * min(1.0, np.abs(limit_data).max() / 1e4)
    for p in range(most):
        net = np.abs(data - b)
        area = net.sum()
        running = np.cumsum(net)
        new = (y1 * (area - running) + y2 * running) / area if abs(area) > 1e-200 else np.zeros_like(b)
        change = np.abs(new - b).sum()
        b = new
        if test and change < limit:
            return b, p
    return b, -1


# Flex Shirley: two peaks with a dip below the Shirley step between them
# (120 channels, 0 .. 119). Iterated Shirley passes (T0 = 5: change test, at
# most 50), split where the background exceeds the data, the right part by
# Iterated Shirley between window means, the left part split again.
xf = np.arange(120.0)


def gauss(x, centre, fwhm, height):
    return height * np.exp(-4 * np.log(2) * ((x - centre) / fwhm) ** 2)


flex_data = (100 + gauss(xf, 30, 6, 2000) + gauss(xf, 85, 6, 500) + np.where(xf > 60, 300.0, 0.0)
             - np.where((xf > 50) & (xf < 70), 250.0, 0.0))


def iterated(b, data, y1, y2, f, l):
    seg, _ = passes(data[f:l + 1], np.full(l - f + 1, min(y1, y2)), y1, y2, data[f:l + 1], 50)
    b[f:l + 1] = seg


def flex(data, y1, y2, f, l, stored, C, start_off, end_off):
    n = len(data)
    b = data.copy()
    half = stored - 1

    def inside(i):
        return i - half >= 0 and i + half < n

    def mean(i):
        return data[i - half:i + half + 1].mean()

    splits = []
    while l >= f + stored + 1:
        iterated(b, data, y1, y2, f, l)
        factor, noise = max(abs(C), 3.0), np.sqrt(abs(y2) + 9)
        largest, g = 0.0, -1
        for i in range(l, f, -1):
            e = b[i] - data[i]
            if e > largest:
                largest, g = e, i
            if largest > factor * noise and e < noise:
                break
        if g <= f or g >= l:
            break
        splits.append(g)
        ls, ll = (mean(g), mean(l)) if inside(g) and inside(l) else (data[g], data[l])
        iterated(b, data, ls, ll * (1 - end_off / 100), g, l)
        lf, ls = (mean(f), mean(g)) if inside(f) and inside(g) else (data[f], data[g])
        y1, y2, l = lf * (1 - start_off / 100), ls, g
    return b, splits


for stored, C, so, eo in ((2, 0.0, 0.0, 0.0), (4, 5.0, 10.0, 5.0)):
    b, splits = flex(flex_data, flex_data[0], flex_data[-1], 0, 119, stored, C, so, eo)
    print("// flex Shirley, stored width %d, C = %g, offsets %g %%, %g %%, splits at %s"
          % (stored, C, so, eo, splits))
    print(", ".join("%.12g" % v for v in b))


def move(xs, s, t0):
    u = xs - xs[0]
    return np.interp(np.clip(u + t0, u.min(), u.max()), u, s)


def extrap(data, y1r, y2r, B, C, T0, start_off, end_off):
    """Extrap Shirley over the whole array (abscissae x)."""
    m = len(data)
    below = np.nonzero((x < x.max() - B) & (x >= x[0]))[0]
    k0 = below[np.argmax(x[below])] if len(below) else 0
    g = y2r * end_off / 100
    level = y2r * (1 - end_off / 100)
    if m - k0 >= 3:
        c1, c0 = np.polyfit(x[k0:] - x[0], data[k0:], 1)
        tail = c0 + c1 * (x - x[0]) - g
        D = x[k0]
        low = tail[0]
    else:
        tail = np.full(m, level)
        D = x[-1]
        low = level
    e = np.where(x >= D, 0.0, data - tail)
    s = np.zeros(m)
    height = y1r * (1 - start_off / 100) - low

    def area():
        net = np.abs(e - s)
        return (0.5 * (net[:-1] + net[1:]) * np.abs(np.diff(x))).sum()

    ran = 0
    if height > 0:
        scale, previous = height / area(), 200.0
        while abs(previous - scale) > 1e-4 and ran < 25 and ran < C:
            old = s.copy()
            running = 0.0
            for k in range(m - 1, 0, -1):
                s[k] = scale * running
                running += 0.5 * (abs(e[k - 1] - old[k - 1]) + abs(e[k] - old[k])) * abs(x[k] - x[k - 1])
            s[0] = s[1]
            previous, scale = scale, height / area()
            ran += 1
    return move(x, s, T0) + tail, D, ran


for name, data, y1r, y2r, B, C, T0, so, eo in (
        ("falling", falling, 160.0, 100.0, 3.0, 10.0, 0.5, 0.0, 5.0),
        ("falling", falling, 160.0, 100.0, 0.4, 25.0, -1.0, 10.0, 0.0)):
    b, D, ran = extrap(data, y1r, y2r, B, C, T0, so, eo)
    print("// extrap Shirley, %s, B = %g, C = %g, T0 = %g, offsets %g %%, %g %%: D = %.12g, %d passes"
          % (name, B, C, T0, so, eo, D, ran))
    print(", ".join("%.12g" % v for v in b))


def lshirley(data, y1r, y2r, D, T0, start_off, end_off):
    a = y1r * (1 - start_off / 100)
    g = y2r * end_off / 100
    base = np.full(len(data), y2r) if D != 0 else a + (x - x[0]) * (y2r - a) / (x[-1] - x[0])
    e = data - base
    s, _ = passes(e, np.zeros(len(e)), y1r - base[0], 0.0, e, 20)
    return move(x, s, T0) + base - g, a - g, y2r - g


for name, data, y1r, y2r, D, T0, so, eo in (("falling", falling, 160.0, 100.0, 1.0, 0.7, 0.0, 5.0),
                                            ("rising", d, 100.0, 160.0, 0.0, -1.2, 20.0, 0.0)):
    b, B, C = lshirley(data, y1r, y2r, D, T0, so, eo)
    print("// L Shirley, %s, D = %g, T0 = %g, offsets %g %%, %g %%: B = %.12g, C = %.12g"
          % (name, D, T0, so, eo, B, C))
    print(", ".join("%.12g" % v for v in b))
