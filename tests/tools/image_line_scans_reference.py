#!/usr/bin/python3
"""Reference numbers for tests/images/ImageGridLineScansTest.cpp: rectangle
sums over the test image of tests/images/ImageTestSupport.h
(((7x + 13y) mod 11) + x / 2 - y^2 / 4, row after row), per second of dwell."""
import numpy as np


def test_image(width, height):
    y, x = np.mgrid[0:height, 0:width].astype(float)
    return np.fmod(7.0 * x + 13.0 * y, 11.0) + 0.5 * x - 0.25 * y * y


if __name__ == "__main__":
    img = test_image(6, 5)
    # Rectangle (1, 1)-(3, 2) inclusive, dwell 2 s.
    print("rect (1,1)-(3,2) / 2: %.15g" % (img[1:3, 1:4].sum() / 2.0))
    # Rectangle (4, 3)-(9, 9) reaching beyond the image, dwell 2 s.
    print("rect (4,3)-(9,9) / 2: %.15g" % (img[3:, 4:].sum() / 2.0))
