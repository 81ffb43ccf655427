#!/usr/bin/python3
"""Reference values for the binned column readers (tests/formats_standard/
ResampledColumnTest.cpp): points binned at k = floor((x - min) / step + 0.5)
with scipy's binned mean, the filled bins interpolated with numpy onto the
grid min + k * step (inside the filled range, where numpy.interp and the
readers agree)."""
import numpy as np
from scipy.stats import binned_statistic


def binned(xs, ys, bins):
    xs, ys = np.asarray(xs, float), np.asarray(ys, float)
    lo, hi = xs.min(), xs.max()
    step = (hi - lo) / (bins - 1)
    k = np.floor((xs - lo) / step + 0.5)
    mean, _, _ = binned_statistic(k, ys, "mean", bins=bins, range=(-0.5, bins - 0.5))
    filled = ~np.isnan(mean)
    grid = lo + np.arange(bins) * step
    return lo, step, np.interp(grid, grid[filled], mean[filled])


for name, xs, ys, bins in [
    ("irm out of order, shared bin", [3, 1, 2, 2], [30, 10, 20, 40], 4),
    ("irm expanded", list(range(10)), list(range(10)), 20),
]:
    lo, step, values = binned(xs, ys, bins)
    print(name, lo, step, "{" + ", ".join("%.4f" % v for v in values) + "}")
