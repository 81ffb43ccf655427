#!/usr/bin/env python3
"""Writes the text-table fixtures of the column-table readers' tests
(tests/formats_standard/data/tables) after the tables' layouts.

    make_table_fixtures.py [OUTDIR]

Values follow a formula the tests check point by point:
  .dt   etch time t_j = 0.5 * j, count of channel i in row j = 100 * (i + 1) + j
  .arx  value of column k in row j = 1000 * (file + 1) + 10 * k + j, abscissa 280 + 0.25 * j
  .tbl  value i of row j = 1000 * (file + 1) + 10 * j + i
  .dit  see the comment above its rows
"""
import os
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), '..', 'formats_standard', 'data', 'tables')


def write(name, text):
    path = os.path.join(out, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', newline='') as f:
        f.write(text)


def g(v):
    return '%g' % v


# A SIMS depth profile: blank lines before the table, CR LF line ends.
rows = ['\r\n', '\r\n']
for j in range(6):
    rows.append(' '.join([g(0.5 * j)] + [g(100 * (i + 1) + j) for i in range(3)]) + '\r\n')
write('run7.dt', ''.join(rows))

# Beamline columns: the first file with a keyword header and a variable
# row of angles, the second plain with its variable row.
header = ['Lines\t12', 'No Scans\t3', 'Frames Per Step\t5', 'Pass Energy\tPE20', 'Lens Mode\tWide',
          'RegNo\t\t12', 'RegName\t\t\tC 1s', 'Ignored\tline', 'TIMESTAMP:\t10:00', '  Operator\tme', 'DATA:']
for f, (lines, angles) in enumerate([(header, [10, 20, 30]), ([], [40, 50, 60])]):
    body = list(lines) + ['\t'.join(g(a) for a in angles)]
    for j in range(5):
        body.append('\t'.join([g(280 + 0.25 * j)] + [g(1000 * (f + 1) + 10 * k + j) for k in range(3)]))
    write('arx/%s.txt' % 'ab'[f], '\n'.join(body) + '\n')
write('arx/beam.arx', '')

# Beamline rows: two files of 4 rows and 5 values behind a leading field.
for f in range(2):
    body = []
    for j in range(4):
        body.append('\t'.join(['0'] + [g(1000 * (f + 1) + 10 * j + i) for i in range(5)]))
    write('tbl/%s.txt' % 'ab'[f], '\n'.join(body) + '\n')
write('tbl/rows.tbl', '')

# A dynamic SIMS export: a total column first, three abscissa columns.
#   plots variable 0 sputter time 2.5 * j, 2 depth 0.1 * j, 3 data point j;
#   signal of species i in row j: (1000, 200, 300)[i] + j
rows = ['Total\tSi\tO', '28\t16', 'Data Point\tSputter Time\tDepth\tTotal\tSi\tO']
for j in range(5):
    rows.append('\t'.join([g(j), g(2.5 * j), g(0.1 * j), g(1000 + j), g(200 + j), g(300 + j)]))
write('run1.DIT', '\n'.join(rows) + '\n')
