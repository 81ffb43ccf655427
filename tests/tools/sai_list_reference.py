#!/usr/bin/env python3
"""Reference sums for the SAI list-directory test (tests/formats_sims/SaiListTest.cpp).

Depth folders 0, 1 and 2 hold image files 1 to 4 (image rows 0 to 3) of 4
pixel entries (columns 0 to 3). Pixel (d, r, j) holds two events:
(time bin (d + r + j) % 6, count 1 + j) and (time bin 3, count d + 1).
Prints the sum spectrum, the region images, LUT spectra on a 4 x 4 raster,
the profile and the layer spectra, summed with numpy.add.at and bincount.
"""
import numpy as np

BINS = 6
events = []  # depth, row, column, bin, count
for d in range(3):
    for r in range(4):
        for j in range(4):
            events.append((d, r, j, (d + r + j) % 6, 1 + j))
            events.append((d, r, j, 3, d + 1))
e = np.array(events)
depth, row, col, tbin, count = e.T

total = np.bincount(tbin, weights=count, minlength=BINS)
print('sum', total.tolist())

regions = [(1, 2), (2, 4)]
for a, b in regions:
    img = np.zeros(16)
    sel = (tbin >= a) & (tbin <= b)
    np.add.at(img, row[sel] * 4 + col[sel], count[sel])
    print('image', (a, b), img.tolist())

raster = np.array([0, 1, 2, -1, 1, 1, 0, 2, 2, 0, 1, 1, -1, 2, 0, 0])
entry = raster[row * 4 + col]
for k in range(3):
    sel = entry == k
    print('lut', k, np.bincount(tbin[sel], weights=count[sel], minlength=BINS).tolist())

for a, b in regions:
    prof = np.zeros(3)
    sel = (tbin >= a) & (tbin <= b)
    np.add.at(prof, depth[sel], count[sel])
    print('profile', (a, b), prof.tolist())

for a, b in [(0, 1), (1.5, 2)]:
    sel = (depth >= a) & (depth <= b)
    print('layers', (a, b), np.bincount(tbin[sel], weights=count[sel], minlength=BINS).tolist())
