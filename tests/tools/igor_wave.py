#!/usr/bin/env python3
"""Independent reader of Igor binary waves (.ibw) and packed experiments
(.pxt) after the published WaveMetrics binary wave layout (technical note
TN003): versions 1, 2, 3 and 5, either byte order.

    igor_wave.py FILE...      prints each wave's header, note and values

Used to check the fixtures of make_igor_fixtures.py and to take the
reference numbers of the real SES wave pasted into the reader's tests.
"""
import struct
import sys

import numpy as np

TYPES = {2: 'f4', 4: 'f8', 8: 'i1', 16: 'i2', 32: 'i4', 72: 'u1', 80: 'u2', 96: 'u4'}


def _endian(buf, offset):
    # The version (or record type) is small: a zero first byte is big-endian.
    return '>' if buf[offset] == 0 else '<'


def read_wave(buf, offset=0):
    """One binary wave at `offset`; returns a dict and the offset after it."""
    e = _endian(buf, offset)
    version, = struct.unpack_from(e + 'h', buf, offset)
    pos = offset + 2
    formula = note = extra = 0
    if version == 1:
        wfm, _ = struct.unpack_from(e + 'ih', buf, pos)
        pos += 6
    elif version == 2:
        wfm, note, pict, _ = struct.unpack_from(e + 'iiih', buf, pos)
        pos += 14
    elif version == 3:
        wfm, note, formula, pict, _ = struct.unpack_from(e + 'iiiih', buf, pos)
        pos += 18
    elif version == 5:
        _, wfm, formula, note, deu = struct.unpack_from(e + 'hiiii', buf, pos)
        dim_units = struct.unpack_from(e + '4i', buf, pos + 18)
        dim_labels = struct.unpack_from(e + '4i', buf, pos + 34)
        sindices, = struct.unpack_from(e + 'i', buf, pos + 50)
        extra = deu + sum(dim_units) + sum(dim_labels) + sindices
        pos += 62
    else:
        raise ValueError('unknown wave version %d' % version)
    wave = pos
    if version == 5:
        npnts, wtype = struct.unpack_from(e + 'ih', buf, wave + 12)
        dims = struct.unpack_from(e + '4i', buf, wave + 68)
        name = buf[wave + 28:wave + 60].split(b'\0')[0].decode('latin-1')
        data = wave + 320
    else:
        wtype, = struct.unpack_from(e + 'h', buf, wave)
        npnts, = struct.unpack_from(e + 'i', buf, wave + 42)
        name = buf[wave + 6:wave + 26].split(b'\0')[0].decode('latin-1')
        dims = (npnts, 0, 0, 0)
        data = wave + 110  # wData: the last 16 bytes of the 126-byte header
    dtype = np.dtype(e + TYPES[wtype])
    values = np.frombuffer(buf, dtype, npnts, data).astype(float)
    shape = [d for d in dims if d > 0] or [npnts]
    values = values.reshape(shape, order='F')  # first dimension varies fastest
    pos = data + npnts * dtype.itemsize
    if version == 5:
        pos += formula
    text = buf[pos:pos + note]
    pos += note + extra
    return {'version': version, 'endian': e, 'type': wtype, 'name': name, 'dims': dims,
            'values': values, 'note': text}, pos


def read_file(path):
    buf = open(path, 'rb').read()
    if path.lower().endswith('.pxt'):
        waves, pos = [], 0
        while len(buf) - pos >= 8:
            e = _endian(buf, pos)
            rtype, _, size = struct.unpack_from(e + 'hhi', buf, pos)
            pos += 8
            if rtype & 0x7fff == 3:
                waves.append(read_wave(buf, pos)[0])
            pos += size
        return waves
    return [read_wave(buf)[0]]


def main():
    np.set_printoptions(precision=17)
    for path in sys.argv[1:]:
        for w in read_file(path):
            v = w['values']
            print('%s: version %d %s type %d dims %s name %r' % (path, w['version'], w['endian'], w['type'],
                                                              w['dims'], w['name']))
            print('  note:', w['note'].replace(b'\r', b'|').decode('latin-1')[:300])
            flat = v.reshape(-1, order='F')
            print('  first %r last %r sum %r' % (flat[0], flat[-1], float(flat.sum())))


if __name__ == '__main__':
    main()
