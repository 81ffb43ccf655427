#!/usr/bin/python3
"""Reference values of the per-pixel formulas of the peak-model images:
depth from a height ("depth d0 a b") and the overlayer value of a
"rexp E x theta" tag. Numbers are pasted into tests/images/PeakModelImagesTest.cpp."""
import numpy as np


def depth(h, d0, a, b):
    h = min(h, d0 * (1.0 - np.exp(-3.0)))
    u = h / d0
    if u >= 1.0:
        return 0.0
    return max(a * np.log(1.0 / (1.0 - u)) + b, 0.0)


def rexp(e, x, theta_deg, cross_b, area=1.0, length=1.0):
    c = np.cos(np.radians(theta_deg))
    w = cross_b * x * c / (e - cross_b)
    a1 = 1.0 - np.exp(-3.0 * x / w)
    a2 = 1.0 - np.exp(-(3.0 * x * c + w) / (w * c))
    return (w + x * c) * area * a1 / (a2 * length)


if __name__ == "__main__":
    print("depth h=40 d0=100 a=2 b=0.5: %.15g" % depth(40.0, 100.0, 2.0, 0.5))
    print("depth h=99 d0=100 a=2 b=0.5 (clamped): %.15g" % depth(99.0, 100.0, 2.0, 0.5))
    print("depth h=10 d0=100 a=2 b=-5 (negative): %.15g" % depth(10.0, 100.0, 2.0, -5.0))
    print("rexp E=1000 x=5 theta=30 B=400: %.15g" % rexp(1000.0, 5.0, 30.0, 400.0))
