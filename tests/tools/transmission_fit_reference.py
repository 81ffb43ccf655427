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


def spectra_source(n):
    """Blocks at pass energies 10, 20, 40, 80 and 160 on n bins from 500 eV
    by 7 eV, dwell 2 * 0.5 s: intensity = D * PE * T(E / PE) * S(E)."""
    passes = [10.0, 20.0, 40.0, 80.0, 160.0]
    e = 500.0 + 7.0 * np.arange(n)
    blocks = []
    for k, pe in enumerate(passes):
        rr = e / pe
        t = 3.0 * rr ** -0.7 * (1.0 + 0.02 * np.log10(rr) ** 2)
        s = 1000.0 + 300.0 * np.exp(-((e - 560.0) / 30.0) ** 2) + 5.0 * k
        blocks.append((pe, e, 1.0 * pe * t * s))
    return blocks


def reference_ratio(curves):
    lo = max(min(c[0]) for c in curves)
    hi = min(max(c[0]) for c in curves)
    return lo + 3.0 * (hi - lo) / 10.0


def value_at(curve, degree, r):
    c = loglog(np.array(curve[0]), np.array(curve[1]), degree)
    return 10 ** np.polyval(c[::-1], np.log10(r))


def spectra(n, degree):
    """The curve from spectra: bins normalised per segment (n >= 20) or over
    all bins, segments brought to a common reference, one final fit."""
    blocks = spectra_source(n)
    bins = [([e[i] / pe for pe, e, _ in blocks], [y[i] / 1.0 / pe for pe, e, y in blocks]) for i in range(n)]
    w = n // 10
    if w >= 2:
        segments = []
        for k in range(10):
            members = bins[k * w: n if k == 9 else (k + 1) * w]
            r = reference_ratio(members)
            seg = ([], [])
            for b in members:
                v = value_at(b, degree, r)
                seg[0].extend(b[0])
                seg[1].extend([y / v for y in b[1]])
            segments.append(seg)
        r = reference_ratio(segments)
        final = ([], [])
        for seg in segments:
            v = value_at(seg, degree, r)
            final[0].extend(seg[0])
            final[1].extend([y / v for y in seg[1]])
    else:
        r = reference_ratio(bins)
        final = ([], [])
        for b in bins:
            v = value_at(b, degree, r)
            final[0].extend(b[0])
            final[1].extend([y / v for y in b[1]])
    c = loglog(np.array(final[0]), np.array(final[1]), degree)
    print(f"// spectra n={n} degree={degree}: reference ratio {r:.17g}")
    show(f"kSpectra{n}", c)


def reference_regions():
    """The curve from a reference block's regions: the region-curve points
    scaled by each region's area relative to the strongest, one overall fit."""
    passes = [10.0, 20.0, 40.0]
    pos = {"A": 1200.0, "B": 900.0}
    relative = {"A": 1.0, "B": 0.5}
    xs, ys = [], []
    for name in ("A", "B"):
        for k, pe in enumerate(passes):
            area = pe * 50.0 * (pos[name] / pe) ** -0.8 * relative[name] * (1.0 + 0.01 * k)
            xs.append(pos[name] / pe)
            ys.append(area / pe / relative[name])
    show("kReferenceRegions", loglog(np.array(xs), np.array(ys), 3))


if __name__ == "__main__":
    x, y = points()
    c, (s, ce, rg) = normalised(x, y, 3)
    show("kNormalisedCubic", c)
    print(f"// scale {s:.17g} centre {ce:.17g} range {rg:.17g}")
    show("kNormalisedDegree7", normalised(x, y, 7)[0])
    show("kLogLogCubic", loglog(x, y, 3))
    curve()
    spectra(12, 3)
    spectra(25, 3)
    reference_regions()
