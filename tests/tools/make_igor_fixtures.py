#!/usr/bin/env python3
"""Writes the Igor wave fixtures of the SES wave reader's tests after the
published WaveMetrics binary wave layout (technical note TN003).

    make_igor_fixtures.py [OUTDIR]    (default tests/formats_vendor/data/igor)

Values follow value(i, k, l) = i * step + 1000 * k + 100000 * l + 1 for
point i of slice k and layer l (step 0.5 for floating types, 1 otherwise),
stored with the first dimension varying fastest. The fixtures are read back
with igor_wave.py, the independent reader, before the script ends.
"""
import os
import struct
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import igor_wave  # noqa: E402

CODES = {'f4': 2, 'f8': 4, 'i2': 16, 'i4': 32, 'u2': 80, 'u4': 96}


def values(dims, kind):
    n0, n1, n2 = (list(dims) + [0, 0])[:3]
    step = 0.5 if kind[0] == 'f' else 1
    i, k, l = np.meshgrid(np.arange(n0), np.arange(max(n1, 1)), np.arange(max(n2, 1)), indexing='ij')
    v = i * step + 1000 * k + 100000 * l + 1
    return v.reshape(-1, order='F')


def checksum(e, header):
    # Chosen so that the 16-bit words of the headers sum to zero.
    words = struct.unpack(e + '%dh' % (len(header) // 2), header)
    return -sum(words) & 0xffff


def wave_v2(e, kind, n, note, name=b'wave2'):
    data = values([n], kind).astype(e + kind).tobytes()
    wh = bytearray(110)
    struct.pack_into(e + 'h', wh, 0, CODES[kind])
    wh[6:6 + len(name)] = name
    struct.pack_into(e + 'h', wh, 26, 1)
    struct.pack_into(e + 'i', wh, 42, n)
    struct.pack_into(e + 'dd', wh, 48, 1.0, 0.0)
    wfm = 126 + len(data) - 16
    bh = bytearray(struct.pack(e + 'hiiih', 2, wfm, len(note), 0, 0))
    cs = checksum(e, bytes(bh[:14]) + bytes(wh) + data[:16].ljust(16, b'\0'))
    struct.pack_into(e + 'H', bh, 14, cs)
    return bytes(bh) + bytes(wh) + data + note


def wave_v5(e, kind, dims, note, name=b'wave5', formula=b'', units=b'', labels=()):
    data = values(dims, kind).astype(e + kind).tobytes()
    npnts = int(np.prod([d for d in dims if d > 0]))
    wh = bytearray(320)
    struct.pack_into(e + 'ih', wh, 12, npnts, CODES[kind])
    struct.pack_into(e + 'h', wh, 26, 1)
    wh[28:28 + len(name)] = name
    struct.pack_into(e + '4i', wh, 68, *(list(dims) + [0, 0, 0, 0])[:4])
    struct.pack_into(e + '4d', wh, 84, *([1.0] * 4))
    label_sizes = [0, 0, 0, 0]
    label_bytes = b''
    for d, texts in enumerate(labels):
        block = b''.join(t.ljust(32, b'\0') for t in texts)
        label_sizes[d] = len(block)
        label_bytes += block
    bh = bytearray(struct.pack(e + 'hhiiii4i4iiii', 5, 0, 320 + len(data), len(formula), len(note), len(units),
                               0, 0, 0, 0, *label_sizes, 0, 0, 0))
    struct.pack_into(e + 'H', bh, 2, checksum(e, bytes(bh) + bytes(wh)))
    return bytes(bh) + bytes(wh) + data + formula + note + units + label_bytes


def record(e, rtype, payload):
    return struct.pack(e + 'hhi', rtype, 0, len(payload)) + payload


def note(*lines):
    return ('\r'.join(lines) + '\r').encode('latin-1')


NOTE_1D = note('[SES]', 'Version=1.2.5', 'Region Name=C1s', 'Lens Mode=Transmission', 'Pass Energy=20',
               'Number of Sweeps=3', 'Excitation Energy=1486,6', 'Energy Scale=Binding', 'Low Energy=280',
               'Energy Step=0.1', 'Step Time=100', 'Detector First X-Channel=1', 'Detector Last X-Channel=512',
               'Detector First Y-Channel=1', 'Detector Last Y-Channel=256', 'Instrument=R4000', 'Location=Lab',
               'User=Me', 'Sample=Foil', 'Comments=first', 'second line', 'ScanSize: 3', 'Date=3/4/05',
               'Time=1:05:00 PM')
NOTE_2D = note('[SES]', 'Region Name=Valence', 'Lens Mode=Angular30', 'Pass Energy=5', 'Number of Sweeps=3',
               'Excitation Energy=21.2', 'Energy Scale=Kinetic', 'Low Energy=10', 'Energy Step=0.02',
               'Step Time=100', 'Date=2005-03-04', 'Time=12:30:00 PM', 'Theta=12,5', 'X-Axis=3')
NOTE_3D = note('[SES]', 'Region Name=Map', 'Pass Energy=100', 'Number of Sweeps=0', 'Excitation Energy=1489',
               'Low Energy=500', 'Energy Step=0.5', 'ScanSize: 0,002', 'Time=12:10:00 AM')


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'formats_vendor', 'data', 'igor')
    os.makedirs(out, exist_ok=True)
    files = {}
    for e, tag in (('<', 'le'), ('>', 'be')):
        files['v2_%s_1d.ibw' % tag] = wave_v2(e, 'f4', 20, NOTE_1D)
        files['v5_%s_2d.ibw' % tag] = wave_v5(e, 'f8', (10, 3), NOTE_2D)
        files['v5_%s_3d.ibw' % tag] = wave_v5(e, 'i4', (5, 2, 4), NOTE_3D)
        # History, a wave with formula, units and dimension labels, two more
        # waves and a trailing procedure record.
        files['packed_%s.pxt' % tag] = (
            record(e, 2, b'history line\r') +
            record(e, 3, wave_v5(e, 'i2', (8,), NOTE_2D, b'first', b'x*2', b'cps', [[b'', b'a'] * 4])) +
            record(e, 3, wave_v2(e, 'u4', 6, NOTE_1D, b'second')) +
            record(e, 3, wave_v5(e, 'u2', (4, 2), NOTE_3D, b'third')) +
            record(e, 5, b'Function f()\rEnd\r'))
    for name, data in files.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)
    # Every fixture reads back through the independent reader.
    for name in sorted(files):
        for w in igor_wave.read_file(os.path.join(out, name)):
            expect = values(w['dims'] if w['version'] == 5 else (w['dims'][0],), 'f4' if w['type'] in (2, 4) else 'i4')
            assert np.array_equal(w['values'].reshape(-1, order='F'), expect), name
            assert w['note'].startswith(b'[SES]'), name
    print('wrote %d fixtures to %s' % (len(files), out))


if __name__ == '__main__':
    main()
