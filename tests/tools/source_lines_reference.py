#!/usr/bin/python3
"""X-ray line energies (eV) for the source-label tests
(tests/vamas/VamasBlockAcquisitionTest.cpp and
tests/formats_vendor/ScientaSourceTest.cpp), from xraylib; the helium
resonance lines, which xraylib lacks, from the NIST Atomic Spectra Database.

Run: python3 tests/tools/source_lines_reference.py
"""
import xraylib

LINES = [
    ("Al K-alpha1", 13, xraylib.KL3_LINE),
    ("Mg K-alpha1", 12, xraylib.KL3_LINE),
    ("Ag L-alpha1", 47, xraylib.L3M5_LINE),
    ("Cr K-alpha1", 24, xraylib.KL3_LINE),
    ("Cr K-beta1", 24, xraylib.KM3_LINE),
]

for name, z, line in LINES:
    print(f"{name}: {xraylib.LineEnergy(z, line) * 1000.0!r}")
# NIST ASD: He I 1s2p 1P1 -> 1s2 (58.4334 nm), He II n=2 -> 1 (30.3781 nm).
for name, nm in (("He I", 58.4334), ("He II", 30.3781)):
    print(f"{name}: {1239.84198 / nm!r}")
