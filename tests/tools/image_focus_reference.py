#!/usr/bin/python3
"""Reference values for tests/images/ImageFocusAnalysisTest.cpp: the
intensity centroid of a synthetic aperture image and the erfc edges fitted to
its profiles with scipy.optimize.curve_fit. The edges are
T0 + (B/2) erfc((C - x)/D) rising and T0 + (B/2) erfc((x - C)/D) falling.
Prints the numbers to paste."""
import numpy as np
from scipy.optimize import curve_fit
from scipy.special import erfc


def edge(t, left, right, d):
    return 0.25 * erfc((left - t) / d) * erfc((t - right) / d)


def aperture(d, width=40, height=30):
    """The 40 x 30 aperture of the test: edges at x 12.2 / 27.4 and
    y 8.3 / 21.6 of width d, height 100 over a level of 5."""
    y, x = np.mgrid[0:height, 0:width].astype(float)
    return 100.0 * edge(y, 8.3, 21.6, d) * edge(x, 12.2, 27.4, d) + 5.0


def up(x, b, c, d, t0):
    return t0 + 0.5 * b * erfc((c - x) / d)


def down(x, b, c, d, t0):
    return t0 + 0.5 * b * erfc((x - c) / d)


def fit_edges(profile, step, split, end, w0, w1):
    """Rising edge over [0, split], falling over [split, end] (abscissa in
    units of `step`), each on its own side of the profile maximum, as the
    one-region background fit does."""
    x = np.arange(len(profile)) * step
    out = []
    for model, lo, hi, w in ((up, 0.0, split, w0), (down, split, end, w1)):
        inside = (x >= lo - 1e-9) & (x <= hi + 1e-9)
        xs, ys = x[inside], profile[inside]
        p0 = [ys.max() - ys.min(), 0.5 * (lo + hi), w, ys.min()]
        p, _ = curve_fit(model, xs, ys, p0=p0, maxfev=20000)
        out.append(p)
    return out


def main():
    for d in (2.5, 1.6, 1.0):
        a = aperture(d)
        h, w = a.shape
        yy, xx = np.mgrid[0:h, 0:w]
        s = a.sum()
        cx, cy = (a * xx).sum() / s, (a * yy).sum() / s
        print(f"// aperture d = {d}: centroid {cx!r} {cy!r}")
        row = a[int(cy), :]
        (b0, c0, d0, t0), (b1, c1, d1, t1) = fit_edges(row, 1.0, cx, w - 1.0, cx / 2.5, abs(w - cx) / 2.5)
        print(f"//   horizontal C {c0!r} {c1!r} D {d0!r} {d1!r} B-T0 {b0 - t0!r} {b1 - t1!r}")
        col = a[:, int(cx)]
        (b0, c0, d0, t0), (b1, c1, d1, t1) = fit_edges(col, 1.0, cy, h - 1.0, cy / 5.0, abs(h - cy) / 2.5)
        print(f"//   vertical C {c0!r} {c1!r} D {d0!r} {d1!r}")


if __name__ == "__main__":
    main()
