#!/usr/bin/python3
"""Writes the small MultiPak seeds of fuzz/seeds/PHIMultiPak (the real
spectrum seed is a copy of tests/data/phi-SnO2_10nm.spe). Run from the
repository root: python3 fuzz/make_phi_seeds.py"""
import struct


def build(lines, entries, be=False, t0=0):
    e = '>' if be else '<'
    out = ("\n".join(lines) + "\nEOFH\n").encode()
    for i, (kind, region, a, b, c, typ, vals) in enumerate(entries):
        r = bytearray(96)
        struct.pack_into(e + 'i', r, 4, len(entries) if i == 0 else 0)
        struct.pack_into(e + 'i', r, 28, region)
        struct.pack_into(e + '4i', r, 32, kind, a, b, c)
        r[88:90] = typ.encode()
        out += bytes(r)
    out += struct.pack(e + '4i', t0, 0, 0, 0)
    fmt = {'f8': 'd', 'f4': 'f', 'u4': 'I', 'u1': 'B'}
    for (kind, region, a, b, c, typ, vals) in entries:
        for v in vals:
            out += struct.pack(e + fmt[typ], v)
    return out


def region(name, points):
    return "SpectralRegDef: 1 1 %s 6 %d -1 290 280 0 0 0.1 23.5 AREA" % (name, points)


d = 'fuzz/seeds/PHIMultiPak/'
open(d + 'profile-be.pro', 'wb').write(build(
    ["SOFH", "Platform: UNIX", "Technique: XPS", "XraySource: Al 1486.6", "IntensityCalCoeff: 38.627 0.239",
     "NoSpectralReg: 2", region("C1s", 3), region("O1s", 3), "NoSpatialArea: 2", "SpatialAreaDesc: a",
     "SpatialAreaDesc: b", "SpatialAreaDef: 1 A 1", "SpatialAreaDef: 1 B 2"],
    [(1, 1, 3, 2, 1, 'f4', [1, 2, 3, 4, 5, 6]), (1, 2, 3, 2, 1, 'u4', [7, 8, 9, 10, 11, 12]),
     (8, 0, 2, 2, 0, 'f8', [0.5, 1.5, 2.5, 3.5])], True))
open(d + 'map.map', 'wb').write(build(
    ["SOFH", "FileType: MAP", "Technique: AES", "XrayScanIncXY: 2 3 um", "NoSpectralReg: 1", region("Cu", 2)],
    [(1, 1, 2, 2, 2, 'u1', [1, 2, 3, 4, 5, 6, 7, 8]), (4, 1, 2, 2, 1, 'f4', [1, 2, 3, 4])]))
open(d + 'photo.pho', 'wb').write(build(
    ["SOFH", "FileType: PHOTO", "PlatenDesc: p1", "PlatenDesc: p2", "NoSpectralReg: 0"],
    [(4, 1, 2, 1, 2, 'u1', [1, 2, 3, 4])]))
open(d + 'linepro.lin', 'wb').write(build(
    ["SOFH", "FileType: LINEPRO", "ScanMode: 3point", "EBeamScanIncXY: 3 4 um",
     "TFCParameters: 1 , 1000 , 3 , 2 , 0.1 , 0.2", "NoSpectralReg: 2", region("C1s", 2), region("O1s", 2)],
    [(8, 0, 2, 2, 0, 'f8', [1, 2, 3, 4]), (1, 1, 2, 2, 2, 'f8', [1, 2, 3, 4, 5, 6, 7, 8]),
     (2, 1, 2, 3, 1, 'f4', [1, 2, 3, 4, 5, 6])]))
