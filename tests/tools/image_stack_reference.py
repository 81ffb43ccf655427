#!/usr/bin/python3
"""Reference bins for the image-stack test (tests/formats_standard/
ImageStackTest.cpp): images of 24 x 24 unsigned 16-bit pixels
p(x, y, k) = (37 x + 101 y + 7919 k) mod 65536 for image k, summed over
b x b squares for b = 4, 6, 12 with numpy; printed for image k = 1 as C++
initialisers (row by row, x fastest)."""
import numpy as np

W = H = 24
y, x = np.mgrid[0:H, 0:W]
for b in (4, 6, 12):
    k = 1
    image = ((37 * x + 101 * y + 7919 * k) % 65536).astype(np.int64)
    bins = image[: H // b * b, : W // b * b].reshape(H // b, b, W // b, b).sum(axis=(1, 3))
    print("{%d, {%s}}," % (b, ", ".join(str(v) for v in bins.ravel())))
