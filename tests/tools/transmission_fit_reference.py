#!/usr/bin/python3
"""Reference coefficients for tests/processing/TransmissionFitTest.cpp and
the transmission curve from region areas: numpy.polyfit on the same bases
(normalised: y*scale against (x-centre)/range; log-log: log10 y against
log10 x). Prints C++ initialisers to paste into the tests."""
import numpy as np


def points():
    x = np.array([100.0 + 20.0 * i for i in range(50)])
    y = 1000.0 / (1.0 + x / 300.0) ** 0.7 + 5.0 * np.sin(0.37 * np.arange(50))
    return x, y


def normalised(x, y, degree):
    scale = 1.0 / np.max(np.abs(y))
    centre = (x.max() + x.min()) / 2.0
    rng = x.max() - x.min()
    c = np.polyfit((x - centre) / rng, y * scale, degree)[::-1]
    return c, (scale, centre, rng)


def loglog(x, y, degree):
    return np.polyfit(np.log10(x), np.log10(y), degree)[::-1]


def show(name, values):
    print(f"const double {name}[] = {{" + ", ".join(f"{v:.17g}" for v in values) + "};")


def curve():
    """Four pass energies, regions A and B (positions, areas), degree 3 as in
    the curve test: series fits, scaling at the reference ratio, overall fit."""
    passes = [10.0, 20.0, 40.0, 80.0]
    pos = {"A": 1200.0, "B": 900.0}
    pts = {}
    for name in ("A", "B"):
        rr = np.array([pos[name] / pe for pe in passes])
        area = np.array([pe * 50.0 * (pos[name] / pe) ** -0.8 * (1.3 if name == "B" else 1.0) *
                         (1.0 + 0.01 * k) for k, pe in enumerate(passes)])
        pts[name] = (rr, area / np.array(passes))
    a = max(v[0].min() for v in pts.values())
    b = min(v[0].max() for v in pts.values())
    r = a + (b - a) / 5.0
    xs, ys = [], []
    for name in ("A", "B"):
        rr, y = pts[name]
        c = loglog(rr, y, 3)
        p = 10 ** np.polyval(c[::-1], np.log10(r))
        xs += list(rr)
        ys += list(y / p)
    c = loglog(np.array(xs), np.array(ys), 3)
    print(f"// reference ratio {r:.17g}")
    show("kCurveCoefficients", c)


if __name__ == "__main__":
    x, y = points()
    c, (s, ce, rg) = normalised(x, y, 3)
    show("kNormalisedCubic", c)
    print(f"// scale {s:.17g} centre {ce:.17g} range {rg:.17g}")
    show("kNormalisedDegree7", normalised(x, y, 7)[0])
    show("kLogLogCubic", loglog(x, y, 3))
    curve()
