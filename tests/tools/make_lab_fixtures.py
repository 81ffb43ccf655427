#!/usr/bin/env python3
"""Writes one small file of each laboratory format into fuzz/seeds/LabFormats
(the seeds of fuzz/LabFormatsFuzz.cpp, also run by test_formats_lab):
Montreal ".mtl", Bristol keyword ".SP_" and ".seq", Dovrent ".run", ".sp0"
and region data, Quesh XPS and SIMS records, ASD, SP files in both data
layouts, and Eclipse data sets in both layouts. The layouts are those the readers document in their headers."""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fuzz", "seeds", "LabFormats")


def montreal():
    t = "Title: run\nSource: Al K alpha\nAnode: 15 kV\nWindows: 2\nSets: 2\nDate: x\nTime: y\n"
    for k in range(2):
        t += "WINDOW %d\nName: w%d\nFirst: -295\nSecond: 280\nThird: 0\nPoints: 4\n" % (k, k)
    for j in range(2):
        for k in range(2):
            t += "DATA\n" + "".join("%d %d\n" % (295 - i, 10 * j + k + i) for i in range(4))
    return t.encode()


def bristol():
    t = ("SOFTWARE_VERSION 99.6\nINSTRUMENT ESCALAB\nSAMPLE s\nMODE XPS\nLABEL C 1s\nDATE 12 / 03 / 99\n"
         "TIME 10 : 20 : 30\nY_AXIS_LABEL Counts\nSOURCE_E 1253.6\nX_AXIS_MIN 280\nX_AXIS_MAX 282\nDATA_BLOCK\n")
    t += "".join("%g %d\n" % (280 + 0.5 * i, i) for i in range(5))
    return t.encode()


def dovrent_run():
    t = ("[Run]\nUserID=a\nInstrument=b\nNo Groups=1\nGroup1=G\n[G]\nTech=XPS\nAcqMode=Spectrum\nSource=Al\n"
         "Mode=CAE\nPass Energy=20\nNo Regions=1\nRegion1=R1\n[G R1]\nDwell=0.1\nScansDone=2\nScale=BE\nFileExt=1\n"
         "Element=C\nState=1s\n")
    return t.encode()


def dovrent_sp0():
    t = "a\nb\nc\nd\n1 0\n" + "s\n" * 11
    t += "Cu2p\nMg Ka\nx\nx\nFAT\n50\ncomment\n4.5\n0\n0\n0\n0.2\n7\n0\n0\n" + "z\n" * 6
    return t.encode()


def dovrent_data():
    return ("E,C\n" + "".join("%g,%d\n" % (280 + 0.5 * i, i) for i in range(6))).encode()


def quesh_xps():
    return b"desc\n280 0 0.5 2 0.1 4 20 1486.6\nC 1s\n1 2 3\n4\n"


def quesh_sims():
    return b"depth\n28 0 0 4 0.5 90003 0\nSi\n1 2 3\n28 0 1 4 0.5 3 -1\nO\n5 6 7\n"


def asd():
    return ("4 -290 0.5 0.2 3 1486.6 20 4.5\n" + "".join("0 0 %d\n" % i for i in range(4))).encode()


def sp(new):
    def floats(values, fmt):
        return b"".join(struct.pack(fmt, v) for v in values)
    t = b"head\n### MAGICNUMBER\n\xcd\x40\xab\x50\n### ESCA COMMENT\n12\nSample steel\n"
    t += b"### ESCA PARAMETER\n1\n0\n100\nx\n2200\n### ESCA TABLE\n1\nC 1s\n1486.6\n0\n290\n0.5\n0.05\n20\n"
    t += b"### ESCA REGION TIMES\n1\n10\n"
    region = b"3\nskip\nxs line\nName\n" + b"s\n" * 15
    if new:
        t += b"### DATA(NEW)\n1\na\nb\nc\nd\n" + region + floats([0, 0, 0], "<f") + floats([1, 2, 3], "<f") + b"\n"
    else:
        t += b"### DATA\n1\na\nb\nc\nd\n" + region + floats([280, 280.5, 281], ">f") + floats([4, 5, 6], ">f") + b"\n"
    return t


def eclipse(extended):
    """An Eclipse data set: header, analyser, source, timing, variable,
    points, abscissa, groups and labels (little-endian)."""
    z = lambda n: b"\0" * n
    b = z(10) + struct.pack("<h", 1) + z(4) + struct.pack("<h", 100) + z(6)
    b += struct.pack("<i", 0x8000 if extended else 0) + z(36 if extended else 28)
    b += z(4) + struct.pack("<hBBBBB", 2021, 3, 14, 10, 20, 30) + z(6) + struct.pack("<hfff", 0, 20, 1, 4.5)
    b += z(16) + struct.pack("<f", 0) + z(2) + struct.pack("<i", 6) + z(4) + b"Medium"
    b += (struct.pack("<I", 0xF000F000) if extended else b"") + z(6)
    b += struct.pack("<hf", 1, 1486.6) + z(30) + struct.pack("<h", 5) + z(4)
    b += (struct.pack("<h", 0) + z(4) if extended else b"") + b"Al Ka"
    b += struct.pack("<ifh", 20, 50, 1) + z(6) + struct.pack("<i", 3)
    b += z(60) + struct.pack("<hf", 5, 120)
    if extended:
        b += z(40) + struct.pack("<h", 5) + struct.pack("<8f", 0.5, 0, -1, 0, 0, 0, 0, 0)
    b += z(4) + struct.pack("<ii", 0, 0) + z(4) + struct.pack("<i", 16) + z(4) + struct.pack("<4f", 1, 2, 3, 4)
    b += z(56) + struct.pack("<d", 280.0) + z(18) + struct.pack("<f", 0.5) + z(8)
    b += z(4) + struct.pack("<h", 1) + z(4) + struct.pack("<hh", 4, 4) + z(8)
    b += z(4) + struct.pack("<h", 1) + z(4) + z(12) + struct.pack("<hh", 2, 0) + z(8) + b"ab" + b"C_1s" + b"note"
    return b


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {"montreal.mtl": montreal(), "bristol.sp_": bristol(),
             "bristol.seq": b"-Next in Sequence 120\nC:\\x\\a.sp_\n", "dovrent.run": dovrent_run(),
             "dovrent.sp0": dovrent_sp0(), "dovrent.1": dovrent_data(), "quesh.1": quesh_xps(),
             "quesh.sim": quesh_sims(), "tokyo.asd": asd(), "new.sp": sp(True), "old.sp": sp(False),
             "compact.dts": eclipse(False), "extended.dts": eclipse(True)}
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
