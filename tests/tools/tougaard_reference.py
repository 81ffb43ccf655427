#!/usr/bin/python3
"""Reference values for the Tougaard background test (tests/quant/QuantRegionTougaardTest.cpp).

Universal cross section K(T) = B T / (C + T^2)^2 with B = 2866 eV^2, C = 1643 eV^2.
A synthetic step on a kinetic-energy scale, 41 channels at 960 .. 1000 eV, step 1:
a peak at 990 eV (Gaussian, FWHM 2, height 1000) above a level of 20, whose
inelastic tail at lower energy is the loss integral of the peak itself:
    d_k = 20 + P_k + sum_{l > k} P_l K((l - k) * 1) * 1.
Backgrounds over the whole range (end values the single end channels y1 = d_0,
y2 = d_40; the high-energy end is the lower one):
  * U 4 Tougaard with B 2866, C -1643, D 0, T0 0: y2 + I_k, with
    I_k = step * sum_{l >= k} max(d_l - y2, 0) K((l - k) step);
  * W Tougaard (scaled to the low end): y2 + s I_k with s = (y1 - y2) / I_0 and the
    cross section without its factor B (the scale absorbs it).

Run: /usr/bin/python3 tests/tools/tougaard_reference.py
"""
import numpy as np

B, C = 2866.0, 1643.0
step = 1.0
x = 960.0 + step * np.arange(41)
peak = 1000 * np.exp(-4 * np.log(2) * ((x - 990.0) / 2.0) ** 2)
m = len(x)


def kernel(t):
    return B * t / (C + t * t) ** 2


def integral(p, k_of_t):
    out = np.zeros(m)
    for k in range(m):
        out[k] = step * sum(p[l] * k_of_t((l - k) * step) for l in range(k, m))
    return out


tail = np.array([sum(peak[l] * kernel((l - k) * step) * step for l in range(k + 1, m)) for k in range(m)])
d = 20 + peak + tail
y1, y2 = d[0], d[-1]
excess = np.maximum(d - y2, 0.0)
u4 = y2 + integral(excess, kernel)
unit = integral(excess, lambda t: t / (C + t * t) ** 2)
w = y2 + (y1 - y2) / unit[0] * unit
fmt = lambda a: ", ".join("%.12g" % v for v in a)
print("// data"); print(fmt(d))
print("// U 4 Tougaard (B 2866, C -1643)"); print(fmt(u4))
print("// W Tougaard"); print(fmt(w))
