#!/usr/bin/env python3
"""Reference numbers for tests/sims: dynamic SIMS depth-profile statistics,
the implant RSF and sputter rate, and the unit-mass windows of a ToF
spectrum, computed with numpy from the textbook definitions.

1. Gaussian implant: depth x = 0, 2, ..., 400 nm; atom density
   y = B + P exp(-(x - R)^2 / (2 S^2)), R = 120 nm, S = 25 nm,
   P = 1e19 atoms/cm3, B = 1e16; count rate s = y / 1e15. Box 10..390 nm,
   background level B. Areal density = trapz(y - B) over the window (one
   point beyond each box edge) x 1e-7 cm/nm, against the analytic dose
   P S sqrt(2 pi) 1e-7; peak depth and height; decay lengths from the
   first point past the peak below a tenth of the peak count rate.
2. Error-function interface: depth x = 0, 1.5, ..., 300 nm; count rate
   s = 50 + 950 (1 + erf((x - 150) / (sqrt(2) 12))) / 2 (a rising interface
   of Gaussian width sigma = 12 nm); atom density y = 1e18 s. Box 40..260 nm.
   The 16/50/84 % depths by linear interpolation at the first point at or
   above each level, scanning up from the minimum; width 84 - 16 against
   the analytic 2 sigma (the 16-84 % width of an erf interface is 2 sigma
   up to the 15.87/84.13 % levels).
3. Implant standard of known dose: 100 cycles of 1 s, sputter rate
   r = 2e-7 cm/s, planted RSF F = 3e22 atoms/cm3, matrix count rate
   M = 1e6 c/s; implant count rate c = (C(z)/F) M with C(z) Gaussian,
   dose D = 1e15 atoms/cm2, range 60 nm, straggle 15 nm, plus background
   b = 20 c/s from cycle 0. The RSF recovered from the dose:
   D M / sum((c - b) r dt) over cycles 0..99 (etch time at cycle i is
   i + 1 s), and as the calibration page's regions give it: from cycle 2,
   above the mean count rate of cycles 66 to 98. The sputter rate recovered from a crater of depth 100 x r x 1 s.
4. ToF windows: mass = 1e-7 t^2 + 1e-3 t + 0.4; for M = 5, 50, 500 the
   half-width u = min(250 dm/dt at t(M), 0.65) and the channels
   trunc(t(M -/+ u)).
"""
import math

import numpy as np
from scipy.special import erf

np.set_printoptions(precision=17)


def window(x, x1, x2):
    below = np.nonzero(x < x1)[0]
    lo = int(below[-1]) if below.size else 0
    beyond = np.nonzero(x > x2)[0]
    hi = int(beyond[0]) if beyond.size else len(x) - 1
    return lo, hi


def implant():
    x = np.arange(0, 401, 2.0)
    R, S, P, B = 120.0, 25.0, 1e19, 1e16
    y = B + P * np.exp(-((x - R) ** 2) / (2 * S * S))
    s = y / 1e15
    lo, hi = window(x, 10.0, 390.0)
    w = slice(lo, hi + 1)
    area = np.trapz(y[w] - B, x[w]) * 1e-7
    ip = lo + int(np.argmax(y[w]))
    j = next(j for j in range(ip, hi + 1) if s[j] < 0.1 * s[ip])
    le = (x[j] - x[ip]) / math.log(s[ip] / s[j])
    l10 = (x[j] - x[ip]) / math.log10(s[ip] / s[j])
    print("implant window", lo, hi)
    print("implant areal density %.17g analytic %.17g" % (area, P * S * math.sqrt(2 * math.pi) * 1e-7))
    print("implant peak depth %.17g height %.17g" % (x[ip], y[ip] - B))
    print("implant decay e %.17g ten %.17g" % (le, l10))


def interface():
    x = np.arange(0, 300.0001, 1.5)
    sigma = 12.0
    s = 50 + 950 * (1 + erf((x - 150) / (math.sqrt(2) * sigma))) / 2
    y = 1e18 * s
    lo, hi = window(x, 40.0, 260.0)
    ws = s[lo:hi + 1]
    imin = lo + int(np.argmin(ws))
    imax = lo + int(np.argmax(ws))
    smin, smax = s[imin], s[imax]
    depths = []
    for L in (0.16, 0.5, 0.84):
        i = next(i for i in range(imin, imax + 1) if s[i] - smin >= L * (smax - smin))
        t = (L * (smax - smin) - (s[i - 1] - smin)) / (s[i] - s[i - 1])
        depths.append((i, x[i - 1] + (x[i] - x[i - 1]) * t))
    (i16, d16), (i50, d50), (i84, d84) = depths
    a = slice(min(i16, i84), max(i16, i84) + 1)
    area = np.trapz(y[a] - y[imin], x[a]) * 1e-7
    print("interface window", lo, hi, "imin", imin, "imax", imax, "i", i16, i50, i84)
    print("interface depths %.17g %.17g %.17g width %.17g (2 sigma %.17g)" % (d16, d50, d84, d84 - d16, 2 * sigma))
    print("interface areal density %.17g background %.17g" % (area, y[imin]))


def rsf_and_rate():
    cycles = 100
    r = 2e-7
    F, M, D = 3e22, 1e6, 1e15
    Rp, dRp, b = 60.0, 15.0, 20.0
    z_nm = (np.arange(cycles) + 1) * r * 1e7  # depth after each cycle, nm
    conc = D / (dRp * 1e-7 * math.sqrt(2 * math.pi)) * np.exp(-((z_nm - Rp) ** 2) / (2 * dRp * dRp))
    counts = conc / F * M + b
    # depth step of cycle i: r (e_i - e_{i-1}), e_{-1} = 0 for the first
    steps = np.full(cycles, r * 1.0)
    integral = np.sum((counts - b) * steps)
    print("implant counts[0..3]", ", ".join("%.17g" % c for c in counts[:4]))
    print("rsf recovered %.17g planted %.17g" % (D * M / integral, F))
    # As the calibration page measures it: a "Peak" region from cycle 2 and
    # a mean background over the "Background" region, cycles 66 to 98.
    mean_bg = np.mean(counts[66:99])
    from2 = np.sum((counts[2:] - mean_bg) * steps[2:])
    print("background over cycles 66..98 %.17g" % mean_bg)
    print("rsf from cycle 2 above that background %.17g" % (D * M / from2))
    print("sputter rate from crater %.17g" % ((cycles * r * 1.0) / cycles))


def tof_windows():
    alpha, beta, gamma = 1e-7, 1e-3, 0.4

    def t_of(m):
        return (-beta + math.sqrt(beta * beta - 4 * alpha * (gamma - m))) / (2 * alpha)

    for M in (5, 50, 500):
        t = int(t_of(M))
        u = (2 * alpha * t + beta) * 250.0
        if u < 0 or u > 0.65:
            u = 0.65
        print("tof mass %d half-width %.17g lo %d hi %d" % (M, u, int(t_of(M - u)), int(t_of(M + u))))


if __name__ == "__main__":
    implant()
    interface()
    rsf_and_rate()
    tof_windows()
