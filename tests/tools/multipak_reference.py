#!/usr/bin/python3
"""Independent reader of PHI MultiPak spectrum files, for test references.

Written from the format's description: a text header of keyword lines up to
a line holding "EOFH", then a binary section of 96-byte directory records
(N at offset 4 of the first), a 16-byte trailer and the values of each
entry (value type at offset 88: f8, f4, u4, u1; big-endian when the header
says "Platform: UNIX"). Spectrum entries (kind 1 at offset 32) hold A points
(offset 36) for B cycles (offset 40).

Prints the numbers that tests/formats_phi/PHIRealFileTest.cpp pastes in:
    python3 tests/tools/multipak_reference.py tests/data/phi-SnO2_10nm.spe
"""
import struct
import sys

import numpy as np


def read_header(data):
    lines = []
    pos = 0
    while True:
        lf = data.index(b"\n", pos)
        line = data[pos:lf].decode("latin-1").strip()
        pos = lf + 1
        lines.append(line)
        if "EOFH" in line:
            return lines, pos


def loglog_fit(x, y, degree=3):
    return np.polynomial.polynomial.polyfit(np.log10(x), np.log10(y), degree)


def loglog_eval(c, x):
    return 10.0 ** np.polynomial.polynomial.polyval(np.log10(x), c)


def main(path):
    data = open(path, "rb").read()
    lines, start = read_header(data)
    regions = []
    source_energy = 1486.6
    tfc = None
    work_function = None
    big = False
    for line in lines:
        if line.startswith("Platform:"):
            big = line.split()[1].upper() == "UNIX"
        elif line.startswith("SpectralRegDef:"):
            f = line.split()[1:]
            regions.append(dict(name=f[2], z=int(f[3]), points=int(f[4]), step=float(f[5]), first=float(f[6]),
                                last=float(f[7]), dwell=float(f[10]), pe=float(f[11])))
        elif line.startswith("XraySource:"):
            source_energy = float(line.split()[2])
        elif line.startswith("AnalyserWorkFcn:"):
            work_function = float(line.split()[1])
        elif line.startswith("TFCParameters:"):
            tfc = [s.strip() for s in line.split(":", 1)[1].split(",")]
    e = ">" if big else "<"
    n = struct.unpack_from(e + "i", data, start + 4)[0]
    records = []
    for i in range(n):
        r = start + 96 * i
        kind, a, b, c = struct.unpack_from(e + "4i", data, r + 32)
        vtype = data[r + 88:r + 90].decode()
        records.append((kind, a, b, c, vtype))
    pos = start + 96 * n + 16
    print("entries", n, "records", records, "trailer", struct.unpack_from(e + "i", data, start + 96 * n)[0])
    fmt = {"f8": "d", "f4": "f", "u4": "I", "u1": "B"}
    # Transmission: the tabulated points of the "TFCParameters:" line, in
    # three groups normalised to 1 at R = 15 by a cubic log-log fit, then one
    # cubic log-log fit over all points.
    coefficients = None
    if tfc is not None and int(tfc[0]) != 0 and int(tfc[1]) < 1000:
        count = int(tfc[2])
        values = [float(v) for v in tfc[3:3 + 2 * count]]
        x = np.array(values[:count])
        y = np.array(values[count:])
        if count % 3 == 0:
            g = count // 3
            y = np.concatenate([y[k * g:(k + 1) * g] / loglog_eval(loglog_fit(x[k * g:(k + 1) * g],
                                                                               y[k * g:(k + 1) * g]), 15.0)
                                for k in range(3)])
        coefficients = loglog_fit(x, y)
        print("tf coefficients", " ".join("%.12g" % v for v in coefficients))
    region = 0
    for kind, a, b, c, vtype in records:
        width = struct.calcsize(fmt[vtype])
        if kind != 1:
            pos += a * b * width
            continue
        reg = regions[region]
        hv = source_energy
        ke_start = hv - reg["last"] if (reg["last"] > reg["first"] and reg["step"] < 0) else hv - reg["first"]
        inc = -reg["step"]
        for cycle in range(b):
            raw = np.array(struct.unpack_from(e + fmt[vtype] * a, data, pos), dtype=float)
            pos += a * width
            intensity = raw * reg["dwell"]
            ke = ke_start + inc * np.arange(a)
            print("block", reg["name"], "points", a, "start %.12g" % ke_start, "increment %.12g" % inc,
                  "dwell %.12g" % reg["dwell"], "pe %.12g" % reg["pe"], "work function", work_function)
            for i in (0, 1, a // 2, a - 1):
                print("  intensity[%d] = %.17g (raw %.17g)" % (i, intensity[i], raw[i]))
            print("  sum of intensities %.17g" % intensity.sum())
            if coefficients is not None:
                t = reg["pe"] * loglog_eval(coefficients, ke / reg["pe"])
                for i in (0, a // 2, a - 1):
                    print("  transmission[%d] = %.12g" % (i, t[i]))
        region += 1
    print("bytes used", pos, "file size", len(data))


if __name__ == "__main__":
    main(sys.argv[1])
