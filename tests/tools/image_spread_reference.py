#!/usr/bin/python3
"""Reference numbers for the "Spread Intensities" smoothing of the image
pages: 20 passes of a three-point mean along the rows and then the columns,
interior pixels only. The test image is the one of image_ops_reference.py:
((7x + 13y) mod 11) + x / 2 - y^2 / 4."""
import numpy as np


def test_image(width, height):
    y, x = np.mgrid[0:height, 0:width].astype(float)
    return np.fmod(7 * x + 13 * y, 11) + 0.5 * x - 0.25 * y * y


def spread(a, passes=20):
    a = a.copy()
    for _ in range(passes):
        c = a.copy()
        a[:, 1:-1] = (c[:, :-2] + c[:, 1:-1] + c[:, 2:]) / 3.0
        c = a.copy()
        a[1:-1, :] = (c[:-2, :] + c[1:-1, :] + c[2:, :]) / 3.0
    return a


if __name__ == "__main__":
    r = spread(test_image(5, 4))
    print(", ".join("%.12g" % v for v in r.ravel()))
