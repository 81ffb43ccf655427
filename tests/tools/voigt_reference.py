#!/usr/bin/python3
"""Reference values of the Voigt profile for the VGT line-shape test.

VGT(a,b) is a Lorentzian of FWHM a convolved with a Gaussian of FWHM b, of
unit area, evaluated at the normalised abscissa u. scipy's voigt_profile
takes the Gaussian standard deviation and the Lorentzian half width.
Prints C++ initialiser rows {a, b, u, value}.
"""
import math

from scipy.special import voigt_profile

CASES = [(1.0, 0.5), (0.5, 1.0), (2.0, 2.0), (0.2, 3.0)]
POINTS = [0.0, 0.3, 0.7, 1.5, 3.0]

for a, b in CASES:
    sigma = b / (2.0 * math.sqrt(2.0 * math.log(2.0)))
    gamma = a / 2.0
    for u in POINTS:
        print("    {%g, %g, %g, %.9g}," % (a, b, u, voigt_profile(u, sigma, gamma)))
