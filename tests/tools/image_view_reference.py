#!/usr/bin/python3
"""Reference numbers for tests/images_ui: the "Spread Intensities" smoothing
of the image pages (20 passes of a three-point mean along the rows and then
the columns, interior pixels only) on the test image of
image_ops_reference.py, ((7x + 13y) mod 11) + x / 2 - y^2 / 4; and the
covariance and angle images of three spectra."""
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
    print("spread:", ", ".join("%.12g" % v for v in r.ravel()))
    a = np.array([[1, 2, 3, 4], [2, 3, 4, 5], [3, 4, 5, 6]], float)
    n = np.linalg.norm(a, axis=1)
    print("covariance:", (a @ a.T).ravel())
    print("angles:", np.degrees(np.arccos(np.clip((a @ a.T) / np.outer(n, n), -1, 1))).ravel())
