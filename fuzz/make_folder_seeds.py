#!/usr/bin/env python3
"""Writes the seeds of the folder fuzz targets (ScientaSci, PHIAscii,
ScientaDos, ImageFolder, OpDirectory, RbdFolder) into fuzz/seeds/<target>.
Parts of one input are joined with "QXFZ", as the targets cut them. The DOS
and RBD seeds are the test fixtures of tests/formats_vendor/data; the others
follow the layouts the tests build."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SEP = b"QXFZ"


def write(target, name, data):
    folder = os.path.join(HERE, "seeds", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def read(*parts):
    with open(os.path.join(ROOT, *parts), "rb") as f:
        return f.read()


def sci_region(name, hv, first, points, step=0.5, sep=" "):
    text = "filename a.dat, date 2005-03-04, 13:05\n"
    text += "region name %s , more\npass energy 20\nstart energy 0 end energy 0\n" % name
    text += "step energy %g time per step 0.2\nnumber of sweeps 3, X-ray energy %g\n\n" % (step, hv)
    for i in range(points):
        text += "%g%s%d\n" % (first - step * i, sep, 100 + i)
    return text


def phi_ascii(regions, tech="XPS"):
    n = len(regions)
    text = "FileName = spot1\nComment = first file\nAnalTech = %s\n" % tech
    text += "NoRegions = %d\nRegionName[ %d ][ 1 ]\n" % (n, n)
    for r in regions:
        text += r[0] + "\n"
    text += "RegionTable[ 14 ][ %d ]\n" % n
    for row in range(1, 15):
        for name, scans, step, start, end, time, counts in regions:
            v = {6: scans, 7: step, 9: start, 10: end, 13: time}.get(row, row)
            text += "%g " % v
        text += "\n"
    for _ in regions:
        text += "Ignored[ 1 ][ 1 ]\n7\n"
    for r in regions:
        counts = r[6]
        text += "Counts[ %d ][ 1 ]\n" % len(counts)
        for c in counts:
            text += "%g extra\n" % c
    return text


def sai(lead1, lead2, first, second, pixels):
    data = bytearray(24)
    data[0] = lead1
    data[2] = lead2
    struct.pack_into("<i", data, 8, first)
    struct.pack_into("<i", data, 12, second)
    for p in pixels:
        data += struct.pack("<H", p & 0xFFFF)
    return bytes(data)


# Header keys the reader acts on; the other lines are only carried along.
SPE_KEYS = ("SOFH", "Platform", "Technique", "FileType", "FileDesc", "SoftwareVersion", "InstrumentModel",
            "AcqFilename", "FileDate", "AcqFileDate", "Institution", "Operator", "ExperimentID",
            "AnalyserWorkFcn", "IntensityCalCoeff", "PlatenID", "TFCParameters", "XpsScanMode", "AnalyserMode",
            "NoSpectralReg", "NoSpatialArea", "Spectral", "Spatial", "Xray", "Sputter", "StagePosition", "Defect", "Number Of Channels")


def short_spe(spe, points, operator="", whole_header=True):
    """The real spectrum cut to its first `points` values: the region
    definitions, the directory's value count and the data follow. Without
    `whole_header` only the lines of SPE_KEYS stay."""
    text, binary = spe.split(b"EOFH\r\n", 1)
    lines = []
    for line in text.decode("latin-1").split("\r\n"):
        if not whole_header and line and not line.startswith(SPE_KEYS):
            continue
        if line.startswith(("SpectralRegDef:", "SpectralRegDefFull:")):
            f = line.split()
            step, first = float(f[6]), float(f[7])
            f[5] = str(points)
            f[8] = "%.4f" % (first + step * (points - 1))
            line = " ".join(f)
        elif line.startswith("Operator:"):
            line = "Operator: " + operator
        lines.append(line)
    directory = bytearray(binary[:112])
    struct.pack_into("<i", directory, 36, points)
    struct.pack_into("<i", directory, 92, 4 * points)
    return "\r\n".join(lines).encode("latin-1") + b"EOFH\r\n" + bytes(directory) + binary[112:112 + 4 * points]


def main():
    write("ScientaSci", "two-regions.sci",
          (sci_region("C 1s", 1486.6, 290, 5) + sci_region("O 1s", 1487.5, 535, 4, 0.5, ",")).encode())
    write("ScientaSci", "one-region.sci", sci_region("N 1s", 41.5, 30, 3).encode())

    c1s = ("C1s", 2, 0.5, 280, 282, 0.1, [10, 20, 30, 40, 50])
    o1s = ("O1s", 1, 1.0, 530, 533, 0.2, [5, 6, 7, 8])
    write("PHIAscii", "two-regions.asc", phi_ascii([c1s, o1s]).encode())
    write("PHIAscii", "aes.asc", phi_ascii([c1s], "AES").encode())

    for name in ("set", "case", "short", "badcount"):
        base = os.path.join("tests", "formats_vendor", "data", "dos", name)
        files = []
        for folder in sorted(os.listdir(os.path.join(ROOT, base)), key=lambda f: ["specific", "regions", "results"].index(f.lower())):
            inner = os.listdir(os.path.join(ROOT, base, folder))
            files.append(read(base, folder, inner[0]))
        write("ScientaDos", name + ".dos", SEP.join(files))

    write("ImageFolder", "two-sai", SEP.join([sai(1, 1, 3, 2, [0, 1, 32767, 65535, 32768, 7]),
                                               sai(1, 1, 2, 2, [1, 2, 3, 4])]))
    text_image = "".join(" ".join(str(10 * k + j) for k in range(5)) + " \n" for j in range(3))
    write("ImageFolder", "text-images", SEP.join([text_image.encode()] * 2))

    # Short spectra keep every input quick; the input's length picks the
    # operation (length % 4), so the seeds cover all four. The first keeps
    # the whole header, the others only the lines the reader acts on.
    spe = read("fuzz", "seeds", "PHIMultiPak", "real-spectrum.spe")
    for mode in range(1, 5):
        whole = mode == 1
        parts = [short_spe(spe, 24, "", whole), short_spe(spe, 9 + mode, "", whole)]
        pad = (mode - 1 - len(SEP.join(parts))) % 4
        parts[1] = short_spe(spe, 9 + mode, "x" * pad, whole)
        write("OpDirectory", "two-sites-op%d" % mode, SEP.join(parts))

    rbd = os.path.join("tests", "formats_vendor", "data", "rbd")
    write("RbdFolder", "folder", SEP.join([read(rbd, "folder", "A.txt"), read(rbd, "folder", "b.txt")]))
    for name in ("xps.txt", "kinds.txt", "dynamic.txt"):
        write("RbdFolder", name, read(rbd, name))


if __name__ == "__main__":
    main()
