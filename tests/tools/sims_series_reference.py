#!/usr/bin/env python3
"""Folder series of the SIMS reader tests: builds the ".xyt" series files,
the KGC SPC files and the SAI list directory that SeriesTest.cpp and
ToFFolderCommandsTest.cpp build in C++, and prints the numbers those tests
expect (numpy bincount / add.at sums, SPC scaling 2^e v / 2^32).

    python3 tests/tools/sims_series_reference.py [--write FOLDER]
"""
import argparse
import os
import struct

import numpy as np


def xyt_header(record_type, side, events):
    h = bytearray(4656)
    struct.pack_into("<i", h, 0, record_type)
    struct.pack_into("<i", h, 128, side)
    h[180] = 1 if events else 0
    return bytes(h)


def xyt_series_ions(extra, scale):
    """Time bins of one pixel: 5 ions per peak (t-1, t, t, t, t+1), `scale` times."""
    centres = [346, 400, 529] + ([519] if extra else [])
    return [t + d for t in centres for _ in range(scale) for d in (-1, 0, 0, 0, 1)]


def xyt_series_file(extra, scale):
    ions = xyt_series_ions(extra, scale)
    out = bytearray(xyt_header(1034, 4, True))
    for _ in range(16):
        out += struct.pack("<i", len(ions)) + struct.pack("<%di" % len(ions), *ions)
    return bytes(out)


def spc_file(exponent, date, y, flags=0, memo=b"memo", resolution=b"res"):
    h = bytearray(512)
    h[0] = flags
    h[1] = 0x4B
    h[3] = exponent & 0xFF
    struct.pack_into("<i", h, 4, len(y))
    struct.pack_into("<I", h, 32, date)
    h[36:36 + len(resolution)] = resolution
    h[88:88 + len(memo)] = memo
    out = bytes(h)
    if flags & 0x80:
        out += b"\x7f" * (4 * len(y))
    return out + bytes(32) + struct.pack("<%di" % len(y), *y)


def xtspc(pixels):
    header = b"".join(struct.pack("<I", len(pixels) if w == 10 else 7) for w in range(12))
    table, records = b"", b""
    start = 48 + 16 * len(pixels)
    for events in pixels:
        offset = start + len(records)
        for b, c in events:
            records += struct.pack("<iH", b, c)
        table += struct.pack("<IIII", offset, 0xFFFF0000, 6 * len(events), 0)
    return header + table + records


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--write", help="folder to write the fixtures into")
    args = parser.parse_args()

    # Region image "C" (bins 340..352 with the series' own calibration) of
    # the file of scale 3: 3 x 5 ions in every pixel.
    ions = np.array(xyt_series_ions(True, 3))
    image_c = np.full(16, np.count_nonzero((ions >= 340) & (ions <= 352)))
    print("xyt image C, scale 3:", image_c.tolist())
    # LUT spectra of a 4 x 4 raster, rows 0-1 entry 0 and rows 2-3 entry 1:
    # the point at time bin 346 of entry 0 in the file of scale 2.
    lut = np.zeros((2, 600))
    raster = np.repeat([0, 1], 8)
    for p in range(16):
        np.add.at(lut[raster[p]], np.array(xyt_series_ions(True, 2)), 1.0)
    print("xyt LUT entry 0 at bin 346, scale 2:", lut[0, 346])
    # SPC values 2^e v / 2^32.
    for e, v in ((0, 2**31 - 1), (32, 7), (16, 65536)):
        print("spc e=%d v=%d:" % (e, v), np.ldexp(float(v), e - 32))
    # SAI directory: depths 0..2, four images (rows) of four pixels; pixel p
    # has p + 1 ions at bin 3 and one at bin 5; region bins 2..4.
    counts = np.arange(1, 17, dtype=float)
    print("sai image:", (3 * counts).tolist())
    print("sai profile:", [counts.sum()] * 3)

    if args.write:
        folder = args.write
        os.makedirs(os.path.join(folder, "xyt"), exist_ok=True)
        for name, extra, scale in (("A.xyt", True, 1), ("b.xyt", True, 2), ("c.xyt", True, 3)):
            with open(os.path.join(folder, "xyt", name), "wb") as f:
                f.write(xyt_series_file(extra, scale))
        os.makedirs(os.path.join(folder, "run.kgc"), exist_ok=True)
        for name, data in (("c.spc", spc_file(32, 30, [7, 8])), ("B.SPC", spc_file(0, 20, [2**31 - 1, 0], 0x80))):
            with open(os.path.join(folder, "run.kgc", name), "wb") as f:
                f.write(data)
        for d in range(3):
            os.makedirs(os.path.join(folder, "scan", "Depth%d" % d), exist_ok=True)
            for row in range(4):
                pixels = [[(3, 4 * row + c + 1), (5, 1)] for c in range(4)]
                with open(os.path.join(folder, "scan", "Depth%d" % d, "Image%d.xtspc" % (row + 1)), "wb") as f:
                    f.write(xtspc(pixels))


if __name__ == "__main__":
    main()
