#!/usr/bin/python3
"""Reference concentrations for the quantification report tests.

Independent of the program: atomic concentrations, mass concentrations and
atomic-concentration error bars of the regions of examples/SiO2-on-Si.vms,
from the region areas the program integrates (the same areas), the RSFs of
the regions, the transmission and escape-depth rules of the example (its
blocks carry no transmission function and no escape-depth exponent: T = 1,
h = 1, so the corrected area is raw area x h / T) and the standard atomic
weights of the periodictable package. Area standard deviations are taken as
sqrt(area) (the fixture sets them so).

    c_i = 100 (A_i / S_i) / sum_j (A_j / S_j)
    m_i = 100 (A_i M_i / S_i) / sum_j (A_j M_j / S_j)
    sd(c_i) = 100 sqrt(d_i^2 (V - e_i) + (S - d_i)^2 e_i) / S^2,
      d_i = A_i / S_i, e_i = (sd_i / S_i)^2, S = sum d, V = sum e

Run: /usr/bin/python3 tests/tools/quant_report_reference.py
"""
import math

import periodictable

# name, area (as integrated), RSF, kinetic energy of the peak (eV)
SURVEY = [
    ("O 1s", 22571.16903984793, 2.93, 953.6),
    ("C 1s", 4257.39858261462, 1.0, 1201.6),
    ("Si 2p", 3943.3230461778217, 0.817, 1386.6),
]
NARROW = [  # the three narrow scans, one region each, on one browser line
    ("C 1s", 4983.4027215734113, 1.0, 1201.7),
    ("O 1s", 22242.433809030954, 2.93, 953.7),
    ("Si 2p", 5340.9101907764962, 0.817, 1387.2),
]
MASS = {"O": periodictable.O.mass, "C": periodictable.C.mass, "Si": periodictable.Si.mass}


def transmission(kinetic_energy):
    return 1.0


def escape_depth_ratio(kinetic_energy):
    return 1.0


def report(rows):
    d, masses, e = [], [], []
    for name, area, rsf, energy in rows:
        corrected = area * escape_depth_ratio(energy) / transmission(energy)
        d.append(corrected / rsf)
        masses.append(MASS[name.split()[0]])
        e.append((math.sqrt(area) / rsf) ** 2)
    s = sum(d)
    sm = sum(di * mi for di, mi in zip(d, masses))
    v = sum(e)
    out = []
    for (name, _, _, _), di, mi, ei in zip(rows, d, masses, e):
        q = di * di * (v - ei) + (s - di) ** 2 * ei
        out.append((name, 100 * di / s, 100 * di * mi / sm, 100 * math.sqrt(q) / (s * s), mi))
    return out


for title, rows in (("survey", SURVEY), ("narrow", NARROW)):
    print(title)
    for name, c, m, sd, mass in report(rows):
        print(f'    {{"{name}", {c:.10g}, {m:.10g}, {sd:.10g}, {mass:.10g}}},')
