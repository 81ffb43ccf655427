#!/usr/bin/env python3
"""Writes the fixtures of the beamline-scan, region-table and keyword-file
readers' tests (tests/formats_standard/data/scans) after the files' layouts.

    make_scan_fixtures.py [OUTDIR]

Values follow formulas the tests check point by point:
  .bbl  records at x = 100, 100.5, 101, 102; signal l (0..2) of record k = 1000 * (l + 1) + k * k
  .cea  see the comment above its rows
  .sfb  see the comment above its rows
"""
import os
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), '..', 'formats_standard', 'data', 'scans')


def write(name, text):
    path = os.path.join(out, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', newline='') as f:
        f.write(text)


def g(v):
    return '%g' % v


# Beamline scan: ring currents on header lines 3 and 5, a photon-energy
# scan type, a pass energy, the underscore line, two skipped lines, then
# records spread over lines (six numbers each, whatever the line ends).
def bbl(end='\n', scan_type='SCAN TYPE: PHOTON ENERGY', underscores=True):
    head = ['  Beamline U4 scan  ', 'Sample: Au foil', 'Ring current (mA): 200.4', scan_type,
            'Ring current (mA): 199.6', 'Pass Energy (eV): 20']
    if underscores:
        head.append('_' * 40)
    head += ['Point Energy I0 I1 I2 Time', '---']
    numbers = []
    for k, x in enumerate([100, 100.5, 101, 102]):
        numbers += [k, x] + [1000 * (l + 1) + k * k for l in range(3)] + [0.1]
    # Three numbers a line, so records straddle line ends.
    rows = [' '.join(g(v) for v in numbers[i:i + 3]) for i in range(0, len(numbers), 3)]
    return end.join(head + rows) + end


write('scan01.bbl', bbl())
write('twin/scan02.txt', bbl('\r\n', 'SCAN TYPE: ELECTRON ANALYZER'))
write('dbb/pick.dbb', '')
write('dbb/a.txt', bbl())
write('dbb/b.txt', bbl(underscores=False))
write('dbb/c.txt', bbl('\r\n'))


# Region table: an XPS region "C 1s" of 3 points (intensity 10 (k + 1),
# 2 scans of 50 ms: stored as 0.1 x intensity, last point first) and an
# Auger region without names of 5 points (intensity 100 + k, 1 scan of
# 1000 ms), CR LF line ends.
def cea_row(label, values):
    cells = [label, '']
    for i, v in enumerate(values):
        cells.append(v)
        if i < len(values) - 1:
            cells.append('')
    return '\t'.join(cells)


regions = [dict(name='C 1s', spectrum='Survey', kind='XPS Region', first=1480, last=1200, step=0.5, dwell=50,
                points=3, scans=2, hv=1486.6, y=lambda k: 10 * (k + 1)),
           dict(name='', spectrum='', kind='Auger Scan', first=50, last=60, step=2, dwell=1000, points=5, scans=1,
                hv=1253.0, y=lambda k: 100 + k)]
rows = [cea_row('Acquisition Name:', [r['name'] for r in regions]),
        cea_row('Spectrum Name:', [r['spectrum'] for r in regions]),
        cea_row('Region:', [r['kind'] for r in regions])]
for label, key in [('First Energy', 'first'), ('Last Energy', 'last'), ('Step', 'step'), ('Dwell', 'dwell'),
                   ('Unused', 'step'), ('Points', 'points'), ('Scans', 'scans'), ('Excitation', 'hv')]:
    rows.append(cea_row(label, [g(r[key]) for r in regions]))
for k in range(max(r['points'] for r in regions)):
    cells = []
    for r in regions:
        cells += [g(r['first'] + k * r['step']), g(r['y'](k))] if k < r['points'] else ['', '']
    rows.append('\t'.join(cells))
write('acq.cea', '\r\n'.join(rows) + '\r\n')
write('twin/acq2.txt', '\n'.join(rows) + '\n')


# Keyword file: two data sets (one further after "[DATA_CONFIG]"); value
# of channel c (0..3) in row k of data set d = 100 * (d + 1) + 10 * c + k.
# The first set ends at the last energy 281, the second at 280.9 (within
# 0.9 x step of it); lines between the sets are skipped.
head = ['[HEADER]', 'E_SCAN=1', 'PE= 1486.7', 'EPASS = 20', 'E_START = 280', 'E_STOP=281', 'E_STEP=0.5',
        'T_DWELL=200', 'N_SCAN=3', 'COMMENT=gold foil', 'TIMESTAMP=10:00 1.1.2020', '[DATA_CONFIG]', 'N_SCAN=1',
        '[DATA]']
body = []
for d, energies in enumerate([[280, 280.5, 281], [280, 280.5, 280.9]]):
    if d:
        body += ['after the set', '[DATA_1]']
    for k, e in enumerate(energies):
        body.append(' '.join([g(e)] + [g(100 * (d + 1) + 10 * c + k) for c in range(4)]))
write('scan.sfb', '\n'.join(head + body) + '\n')
