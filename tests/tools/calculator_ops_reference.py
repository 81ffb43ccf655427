#!/usr/bin/env python3
"""Reference numbers of the calculator operation tests (tests/calculator):
the rotation of three spectra, least squares of spectra against
numpy.linalg.lstsq and non-negative least squares against scipy.optimize.nnls.
Run it and paste the printed numbers into the tests."""
import numpy as np
from scipy.optimize import nnls


def rotation():
    # A on 0,1,..; B on the same abscissa; C starts at 0.5 (np.interp clamps
    # at both ends, as the clamped interpolation of the program does).
    x = np.arange(5.0)
    a = np.array([1, 3, 7, 4, 2], float)
    b = np.array([2, 1, 5, 3, 8], float)
    c = np.array([0.5, 4, 1, 2, 6], float)
    cx = x + 0.5
    alpha, beta = np.radians(30.0), np.radians(-50.0)
    ca, sa, cb, sb = np.cos(alpha), np.sin(alpha), np.cos(beta), np.sin(beta)
    rz = np.array([[ca, -sa, 0], [sa, ca, 0], [0, 0, 1]])
    ry = np.array([[cb, 0, sb], [0, 1, 0], [-sb, 0, cb]])
    r = rz @ ry
    v = np.vstack([a, b, np.interp(x, cx, c)])
    out = r @ v
    print("rotation 30, -50:")
    for row in out:
        print("  {" + ", ".join(repr(float(t)) for t in row) + "},")


def least_squares():
    rng = np.random.default_rng(7)
    a = rng.normal(size=(12, 4))
    b = rng.normal(size=12)
    x, res, rank, sv = np.linalg.lstsq(a, b, rcond=None)
    print("lstsq 12 x 4 (seed 7):")
    print("  A = {" + ", ".join(repr(float(t)) for t in a.T.ravel()) + "}  # column-major")
    print("  b = {" + ", ".join(repr(float(t)) for t in b) + "}")
    print("  x = {" + ", ".join(repr(float(t)) for t in x) + "}")


def non_negative():
    # Two orthogonal columns, target 2 col0 - col1: NNLS gives 2, 0.
    a = np.array([[1, 0], [0, 1], [1, 0], [0, 1], [1, 0]], float)
    t = 2 * a[:, 0] - a[:, 1]
    print("nnls orthogonal:", nnls(a, t)[0])
    rng = np.random.default_rng(11)
    a = np.abs(rng.normal(size=(9, 3)))
    t = rng.normal(size=9) + a @ np.array([1.0, -0.5, 0.8])
    print("nnls 9 x 3 (seed 11):")
    print("  A = {" + ", ".join(repr(float(v)) for v in a.T.ravel()) + "}  # column-major")
    print("  t = {" + ", ".join(repr(float(v)) for v in t) + "}")
    print("  x = {" + ", ".join(repr(float(v)) for v in nnls(a, t)[0]) + "}")


if __name__ == "__main__":
    rotation()
    least_squares()
    non_negative()
