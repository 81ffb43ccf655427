#!/usr/bin/env python3
"""Writes the run-folder fixtures of the run-folder reader's tests
(tests/formats_standard/data/runs) after the folders' layouts.

    make_run_folder_fixtures.py [OUTDIR]

runs/pick.jeg selects the folder; its subfolders:
  r1/      region spectra (data type 4) of two regions, CR LF lines:
           "C 1s" with counts 1, 2, 3 and "Region 2" (a name that begins with
           a digit) with counts 10, 20; primary energy 3 keV, a comment
  r2/      one spectrum (data type 3) of counts 100..103, primary energy 5 keV
  p1/      a depth profile (data type 6) of two regions over three cycles,
           etch times 10, 20, 30 s; block k (cycle by cycle, region by region)
           holds 1000 + 10 k and 1000 + 10 k + 1
  .hidden/ a run folder that is skipped; other/ holds no data file
"""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), '..', 'formats_standard', 'data', 'runs')


def write(name, data):
    path = os.path.join(out, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data.encode('latin-1') if isinstance(data, str) else data)


def counts(values):
    return b''.join(struct.pack('>i', v) for v in values)


def region(kind, number, name, start, step, points, dwell, sweeps):
    k = '$AP_%s_ROI_' % kind
    return [k + 'EXEMOD 1', '%sNAME %d %s' % (k, number, name), '%sSTART %d %g' % (k, number, start),
            k + 'STOP %d 0' % number, '%sSTEP %d %g' % (k, number, step), '%sPOINTS %d %d' % (k, number, points),
            '%sDWELL %d %g' % (k, number, dwell), '%sSWEEPS %d %d' % (k, number, sweeps),
            '%sACQRSF %d 1' % (k, number)]


write('pick.jeg', '')
r1 = ['$AP_ACQDATE 20201231235958', '$AP_COMMENT first line', 'second line $AP_END_COMMENT',
      '$AP_DATATYPE 4', '$AP_SPC_ES 50', '$AP_PENERGY 3', '$AP_SPC_ROI_NOFEXE 2']
r1 += region('SPC', 1, 'C 1s', 270, 0.5, 3, 100, 2) + region('SPC', 2, '2nd', 520, 1, 2, 200, 1)
write('r1/para', '\r\n'.join(r1))
write('r1/data', counts([1, 2, 3, 10, 20]))
r2 = ['$AP_DATATYPE 3', '$AP_PENERGY 5', '$AP_SPC_WSTART 100', '$AP_SPC_WSTEP 0.25', '$AP_SPC_WPOINTS 4',
      '$AP_SPC_WDWELL 50', '$AP_SPC_WSWEEPS 3', '']
write('r2/para', '\n'.join(r2))
write('r2/data', counts([100, 101, 102, 103]))
p1 = ['$AP_DATATYPE 6', '$AP_DEP_CYCLES 3', '$AP_PENERGY 10', '$AP_DEP_ROI_NOFEXE 2']
p1 += region('DEP', 1, 'Si', 90, 1, 2, 10, 1) + region('DEP', 2, 'O', 500, 1, 2, 10, 1)
write('p1/para.peak', '\n'.join(p1))
write('p1/data.peak', counts([v for k in range(6) for v in (1000 + 10 * k, 1000 + 10 * k + 1)]))
write('p1/sput.dat', b''.join(struct.pack('>4si20s', b'', t, b'') for t in (10, 20, 30)))
write('.hidden/para', '$AP_DATATYPE 3\n$AP_SPC_WPOINTS 1\n$AP_SPC_WSWEEPS 1\n')
write('.hidden/data', counts([7]))
write('other/notes', 'no run here\n')
