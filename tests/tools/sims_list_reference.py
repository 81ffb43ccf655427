#!/usr/bin/env python3
"""Reference sums for the ToF list-file tests (tests/formats_sims).

Builds the same event fixtures as ListFileTest.cpp from the same linear
congruential generator, then sums them with numpy (bincount, add.at) the
way the four list-file operations must: sum spectrum, region images, LUT
spectra, profiles and layer spectra. Also the interleaved raster tables by
their base-4 definition. Prints C++ initialiser lists to paste into the test.

Usage: sims_list_reference.py
"""
import numpy as np


class Lcg:
    def __init__(self, seed):
        self.state = seed

    def next(self, modulus):
        self.state = (self.state * 1103515245 + 12345) % 2**31
        return (self.state >> 8) % modulus


def cxx(name, values):
    return "const std::vector<double> %s = {%s};" % (name, ", ".join("%g" % v for v in values))


def spectrum_length(counts):
    nz = np.nonzero(counts[1:] > 0)[0]
    return 0 if len(nz) == 0 else int(nz[-1]) + 2


# --- IonToF .grd: 200 records on a 4 x 4 map, scans 0..5, bins 1..40 ------
def grd_records():
    g = Lcg(7)
    rec = []
    for _ in range(200):
        scan, x, y, t = g.next(6), g.next(4), g.next(4), 1 + g.next(40)
        rec.append((scan, x, y, t))
    return np.array(rec)


REGIONS = [(5.0, 20.0), (15.0, 35.0)]
LUT = np.array([0, 1, 2, -1, 1, 1, 0, 2, 2, 0, 1, 1, -1, 2, 0, 0])


def grd():
    r = grd_records()
    scan, x, y, t = r[:, 0], r[:, 1], r[:, 2], r[:, 3]
    counts = np.bincount(t, minlength=64).astype(float)
    T = spectrum_length(counts)
    print(cxx("kGrdSum", counts[:T]))
    pixel = y * 4 + x
    for i, (a, b) in enumerate(REGIONS):
        image = np.zeros(16)
        sel = (t >= a) & (t <= b)
        np.add.at(image, pixel[sel], 1)
        print(cxx("kGrdImage%d" % i, image))
    for e in range(3):
        spec = np.zeros(T)
        sel = LUT[pixel] == e
        np.add.at(spec, t[sel], 1)
        print(cxx("kGrdLut%d" % e, spec))
    layers = 6 // 2
    for i, (a, b) in enumerate(REGIONS):
        prof = np.zeros(layers)
        sel = (t >= a) & (t <= b) & (scan // 2 < layers)
        np.add.at(prof, scan[sel] // 2, 1)
        print(cxx("kGrdProfile%d" % i, prof))
    # layer spectrum: layers 0..1 inclusive with 2 scans per layer
    spec = np.zeros(T)
    sel = (scan // 2 >= 0) & (scan // 2 <= 1)
    np.add.at(spec, t[sel], 1)
    print(cxx("kGrdLayers01", spec))


# --- ToF SIMS .lst: raster code 4 (32 x 32 line raster), 2 cycles/pixel ---
def lst_words():
    g = Lcg(11)
    words = []
    for _ in range(600):
        v = g.next(50)
        if v < 8:
            words.append(0)
        elif v == 8:
            words.append(2000000)
        elif v == 9:
            words.append(-3)
        else:
            words.append(v - 9)  # 1..40
    return words


def lst():
    words = lst_words()
    side, per_pixel, per_layer = 32, 2, 10
    counts = np.zeros(2000000)
    events = []  # (word, pixel, layer)
    r, c, p = -1, 0, 0
    layer, lc = -1, 0
    markers = 0
    for w in words:
        if w == 0:
            markers += 1
            if c == 0:
                r += 1
                q = r % (side * side)
                p = (q // side) * side + q % side
            c = (c + 1) % per_pixel
            if lc == 0:
                layer += 1
            lc = (lc + 1) % per_layer
            continue
        if 1 <= w < 2000000:
            counts[w] += 1
        events.append((w, p, layer))
    T = spectrum_length(counts)
    print("// markers %d" % markers)
    print(cxx("kLstSum", counts[:T]))
    ev = np.array(events)
    w, pix, lay = ev[:, 0], ev[:, 1], ev[:, 2]
    for i, (a, b) in enumerate(REGIONS):
        image = np.zeros(side * side)
        sel = (w >= a) & (w <= b)
        np.add.at(image, pix[sel], 1)
        nz = np.nonzero(image)[0]
        print("const std::vector<std::pair<int, double>> kLstImage%d = {%s};"
              % (i, ", ".join("{%d, %g}" % (k, image[k]) for k in nz)))
    layers = markers // per_layer
    for i, (a, b) in enumerate(REGIONS):
        prof = np.zeros(layers)
        sel = (w >= a) & (w <= b) & (lay >= 0) & (lay < layers)
        np.add.at(prof, lay[sel], 1)
        print(cxx("kLstProfile%d" % i, prof))
    # layer spectrum: region 0..3 strictly inside -> layers 1, 2
    spec = np.zeros(T)
    sel = (lay > 0) & (lay < 3) & (w >= 1) & (w < T)
    np.add.at(spec, w[sel], 1)
    print(cxx("kLstLayers03", spec))
    # LUT over the first 16 pixels of the 32 x 32 raster: entry = pixel % 3
    lut = np.full(side * side, -1)
    lut[:16] = np.arange(16) % 3
    for e in range(3):
        spec = np.zeros(T)
        sel = (lut[pix] == e) & (w >= 1) & (w < T)
        np.add.at(spec, w[sel], 1)
        print(cxx("kLstLut%d" % e, spec))


# --- ToF INI .lst: 24-bit records, dead time ceil(20 ns / 2 ns) = 10 bins,
# raster code 4 (32 x 32), 2 cycles per point, 100 us cycles (10 per layer)
INI_REGIONS = [(5.0, 60.0), (40.0, 150.0)]


def ini_records():
    g = Lcg(13)
    rec = []
    for _ in range(800):
        v = g.next(60)
        if v < 8:
            rec.append(0)
        elif v == 8:
            rec.append(0xFFFF10)
        elif v == 9:
            rec.append(2000005)
        else:
            rec.append((v - 9) * 3)
    return rec


def ini():
    dead = 10
    side, per_point, per_layer = 32, 2, 10
    counts = np.zeros(2000000)
    events = []
    previous = (-dead) % 2**32
    r, c, p = -1, 0, 0
    layer, lc = -1, 0
    markers = 0
    for v in ini_records():
        if v == 0:
            previous = (-dead) % 2**32
            markers += 1
            if c == 0:
                r += 1
                q = r % (side * side)
                p = (q // side) * side + q % side
            c = (c + 1) % per_point
            if lc == 0:
                layer += 1
            lc = (lc + 1) % per_layer
            continue
        if v >= 0xFFFF00:
            continue
        accepted = (v - previous) % 2**32 > dead
        previous = v
        if not accepted:
            continue
        if v < 2000000:
            counts[v] += 1
        events.append((v, p, layer))
    T = spectrum_length(counts)
    print("// ini markers %d, accepted events %d" % (markers, len(events)))
    print(cxx("kIniSum", counts[:T]))
    ev = np.array(events)
    w, pix, lay = ev[:, 0], ev[:, 1], ev[:, 2]
    for i, (a, b) in enumerate(INI_REGIONS):
        image = np.zeros(side * side)
        sel = (w >= a) & (w <= b)
        np.add.at(image, pix[sel], 1)
        nz = np.nonzero(image)[0]
        print("const std::vector<std::pair<int, double>> kIniImage%d = {%s};"
              % (i, ", ".join("{%d, %g}" % (k, image[k]) for k in nz)))
    lut = np.full(side * side, -1)
    lut[:16] = np.arange(16) % 3
    for e in range(3):
        spec = np.zeros(T)
        sel = (lut[pix] == e) & (w >= 1) & (w < T)
        np.add.at(spec, w[sel], 1)
        print(cxx("kIniLut%d" % e, spec))
    layers = markers // per_layer
    for i, (a, b) in enumerate(INI_REGIONS):
        prof = np.zeros(layers)
        sel = (w >= a) & (w <= b) & (lay >= 0) & (lay < layers)
        np.add.at(prof, lay[sel], 1)
        print(cxx("kIniProfile%d" % i, prof))
    spec = np.zeros(T)
    sel = (lay > 0) & (lay < 3) & (w >= 1) & (w < T)
    np.add.at(spec, w[sel], 1)
    print(cxx("kIniLayers03", spec))


# --- XYT: 4 x 4 pixels in the event form, 0..7 ions each at bins 0..30 ---
def xyt():
    g = Lcg(17)
    pixel, t = [], []
    for p in range(16):
        for _ in range(g.next(8)):
            pixel.append(p)
            t.append(g.next(31))
    pixel, t = np.array(pixel), np.array(t)
    counts = np.bincount(t, minlength=64).astype(float)
    T = spectrum_length(counts)
    print(cxx("kXytSum", counts[:T]))
    for i, (a, b) in enumerate([(5.0, 20.0), (15.0, 30.0)]):
        image = np.zeros(16)
        sel = (t >= a) & (t <= b)
        np.add.at(image, pixel[sel], 1)
        print(cxx("kXytImage%d" % i, image))
    M = t.max()
    for e in range(3):
        spec = np.zeros(M + 1)
        sel = (LUT[pixel] == e) & (t >= 1)
        np.add.at(spec, t[sel], 1)
        print(cxx("kXytLut%d" % e, spec))


def interleaved(side, p):
    x = y = 0
    w = side // 2
    while True:
        d = p % 4
        if d in (1, 3):
            x += w
        if d in (1, 2):
            y += w
        p //= 4
        w //= 2
        if p == 0:
            return x, y


def raster():
    for side in (512, 256, 128):
        picks = [0, 1, 2, 3, 4, 5, 6, 7, 100, 1000, side * side // 3, side * side - 1]
        print("// side %d: %s" % (side, ", ".join("{%d, %d, %d}" % ((p,) + interleaved(side, p)) for p in picks)))


if __name__ == "__main__":
    grd()
    lst()
    ini()
    xyt()
    raster()
