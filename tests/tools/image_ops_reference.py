#!/usr/bin/python3
"""Reference values for tests/images: filters, resizing and rotation of small
images with numpy and scipy.ndimage. Images are row after row (y * width + x),
the numpy array shaped (height, width). Prints C++ initialisers to paste."""
import numpy as np
from scipy import ndimage


def image(width, height):
    """The test image of tests/images/ImageTestSupport.h."""
    y, x = np.mgrid[0:height, 0:width].astype(float)
    return ((x * 7 + y * 13) % 11) + 0.5 * x - 0.25 * y * y


def show(name, a):
    flat = np.asarray(a, dtype=float).ravel()
    print(f"// {name}")
    print("{" + ", ".join(repr(float(v)) for v in flat) + "}")


def main():
    a = image(5, 4)
    show("clamped 3x3 mean of image(5, 4)", ndimage.uniform_filter(a, size=3, mode="nearest"))
    inner = a.copy()
    full = ndimage.uniform_filter(image(7, 6), size=3, mode="nearest")
    inner = image(7, 6).copy()
    inner[2:-2, 2:-2] = full[2:-2, 2:-2]
    show("inner 3x3 mean of image(7, 6)", inner)
    s = a.copy()
    for _ in range(10):
        s = ndimage.uniform_filter1d(s, size=3, axis=1, mode="nearest")
        s = ndimage.uniform_filter1d(s, size=3, axis=0, mode="nearest")
    show("ten separable 3-point means of image(5, 4)", s)
    show("3x3 median of image(6, 5)", ndimage.median_filter(image(6, 5), size=3, mode="nearest"))

    # Outlier filter (code 5) with fraction 0.7 on image(5, 4) with a spike.
    b = image(5, 4)
    b[1, 2] = 60.0
    b[2, 3] = -30.0
    foot = np.ones((3, 3))
    low = ndimage.minimum_filter(b, footprint=foot, mode="nearest")
    ring = foot.copy()
    ring[1, 1] = 0
    m = ndimage.correlate(b, ring / 8.0, mode="nearest")
    out = np.where(np.abs(b - m) > np.abs(m - low) * 0.7, m, b)
    show("outlier filter 0.7 of spiked image(5, 4)", out)

    # Sizes: sum over 2x2 blocks, pixel parity, repetition.
    c = image(5, 7)
    h2, w2 = 7 // 2, 5 // 2
    show("2x2 sums of image(5, 7)", c[: 2 * h2, : 2 * w2].reshape(h2, 2, w2, 2).sum(axis=(1, 3)))
    show("parity block 1 of image(5, 7)", c[0 : 2 * h2 : 2, 1 : 2 * w2 : 2])
    show("parity block 2 of image(5, 7)", c[1 : 2 * h2 : 2, 0 : 2 * w2 : 2])
    show("replicated by 3 of image(2, 3)", np.kron(image(2, 3), np.ones((3, 3))))
    # Midpoint refinement: bilinear at the half-pixel points.
    d = image(3, 2)
    yy, xx = np.mgrid[0:3, 0:5] / 2.0
    show("midpoint refinement of image(3, 2)", ndimage.map_coordinates(d, [yy.ravel(), xx.ravel()], order=1))

    # A line straight down turns image(5, 5) a quarter about its centre pixel:
    # result (x, y) takes source (2 - (y - 2), x).
    show("quarter turn of image(5, 5)", np.rot90(image(5, 5), k=1))


if __name__ == "__main__":
    main()
