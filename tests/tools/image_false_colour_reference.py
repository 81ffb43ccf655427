#!/usr/bin/env python3
"""Reference false-colour picture of a small image for the image tile tests.

The image is 12 x 10 pixels: two rows of zeros (the fullest histogram bin is
the lowest, so it is dropped before the 10 % cuts) over a sloping field.
Autoscaled, palette type 2, no frame, no colour bar. Prints one C++ row of
0xRRGGBB words per image row, to paste into tests/tiles/ImageTileTest.cpp.
"""
import numpy as np

W, H = 12, 10


def image():
    y, x = np.mgrid[0:H, 0:W]
    v = 100.0 + 40.0 * x + 25.0 * y + ((x * y) % 5) * 10.0
    v[:2, :] = 0.0
    return v


def palette_type2():
    i = np.arange(256)
    a = 3 * np.pi / 2 + (np.pi / 2) * i / 255.0
    s = 1 + np.sin(a)
    c = np.cos(a)
    u = np.trunc(255 * s * s).astype(np.int64) & 0xFF
    w = np.trunc(255 * np.sqrt(np.abs(c))).astype(np.int64) & 0xFF
    return np.stack([w, u, u], axis=1)


def stretch(v):
    dmax, dmin = v.max(), v.min()
    n = int(np.clip(np.floor(abs(dmax - dmin) * 2), 302, 4543))
    width = dmax - dmin if dmax - dmin >= 1e-200 else 1.0
    b = np.floor((n - 1) * (v - dmin) / width / 2) * 2
    b = np.clip(b, 0, n - 1).astype(int)
    counts = np.bincount(b.ravel(), minlength=n)
    total = counts.sum()
    if np.argmax(counts) == 0:
        total -= counts[0]
        counts[0] = 0
    t = int(0.1 * total)
    up = np.nonzero(np.cumsum(counts) > t)[0]
    low = up[0] if len(up) else n - 1
    down = np.nonzero(np.cumsum(counts[::-1]) > t)[0]
    high = n - 1 - down[0] if len(down) else 0
    lo, hi = int(low / (n - 1) * 255), int(high / (n - 1) * 255)
    if lo == hi:
        lo, hi = 0, 255
    f = (v - dmin) / (dmax - dmin)
    p = np.where(f < 0, 0, np.where(f > 1, 255, np.trunc(255 * f))).astype(int)
    idx = np.where(p < lo, 0, np.where(p > hi, 255, (p - lo) * 255 // max(hi - lo, 1)))
    return idx, lo, hi


def main():
    v = image()
    idx, lo, hi = stretch(v)
    pal = palette_type2()
    print(f"// palette cuts lo = {lo}, hi = {hi}")
    for y in range(H):
        row = []
        for x in range(W):
            r, g, b = pal[idx[y, x]]
            row.append(f"0x{(r << 16) | (g << 8) | b:06X}")
        print("    {" + ", ".join(row) + "},")


if __name__ == "__main__":
    main()
