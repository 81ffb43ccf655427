#!/usr/bin/python3
"""Reference numbers for tests/display/Transform3DTest.cpp.

The oblique 3D projection (rotation Rz(c) Ry(b) Rx(a) about the cube centre,
cabinet projection at 30 degrees with depth 1/2) and rotations about an axis
through two points (scipy's Rotation.from_rotvec, right-handed about B - A).
Run: /usr/bin/python3 tests/tools/transform3d_reference.py
"""
import math

import numpy as np
from scipy.spatial.transform import Rotation


def rx(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[1, 0, 0], [0, c, -s], [0, s, c]])


def ry(b):
    c, s = math.cos(b), math.sin(b)
    return np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]])


def rz(c_):
    c, s = math.cos(c_), math.sin(c_)
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]])


def project(client1, client2, ranges, angles, point):
    u = np.array([(p - lo) / (hi - lo) - 0.5 for p, (lo, hi) in zip(point, ranges)])
    r = rz(angles[2]) @ ry(angles[1]) @ rx(angles[0]) @ u + 0.5
    theta = math.pi / 6
    sx = r[1] - 0.5 * math.cos(theta) * r[0]
    sy = r[2] - 0.5 * math.sin(theta) * r[0]
    px = client1[0] + math.trunc((client2[0] - client1[0]) * sx)
    py = client1[1] + math.trunc((client2[1] - client1[1]) * sy)
    return max(-32000, min(32000, px)), max(-32000, min(32000, py))


PROJECTIONS = [
    # client1, client2, ranges (x, y, z), angles (a, b, c), point
    ((0, 0), (1000, 1000), ((0, 1), (0, 1), (0, 1)), (0, 0, 0), (0.5, 0.5, 0.5)),
    ((100, -50), (900, 700), ((-2, 6), (10, 0), (1, 3)), (0.3, -0.7, 1.1), (1.0, 7.5, 2.2)),
    ((100, -50), (900, 700), ((-2, 6), (10, 0), (1, 3)), (0.3, -0.7, 1.1), (6.0, 0.0, 1.0)),
    ((-400, 300), (400, -300), ((0, 100), (0, 50), (-5, 5)), (math.pi / 2, 0.2, math.pi / 2), (25, 40, -1)),
    ((0, 0), (2000, 1500), ((1e3, 2e3), (0, 1e-3), (5, 6)), (-1.0, 2.0, -3.0), (1750, 2.5e-4, 5.9)),
]

ROTATIONS = [
    # A, B, angle, point
    ((0, 0, 0), (1, 0, 0), 0.7, (1.0, 2.0, 3.0)),
    ((1, 2, 3), (4, -1, 5), 1.3, (0.5, -2.0, 7.0)),
    ((1, 1, 0), (1.0002, 1, 5), -2.1, (3.0, 4.0, 5.0)),  # near the z axis
    ((-3, 0.5, 2), (-3, 0.5, -8), 0.4, (2.0, 2.0, 2.0)),  # along -z
]


def main():
    print("// C3DTransform::Project: client1, client2, ranges, angles, point -> client point")
    for c1, c2, ranges, angles, point in PROJECTIONS:
        px, py = project(c1, c2, ranges, angles, point)
        print(f"    {{{c1[0]}, {c1[1]}, {c2[0]}, {c2[1]}, "
              f"{{{', '.join(f'{lo!r}, {hi!r}' for lo, hi in ranges)}}}, "
              f"{{{', '.join(repr(a) for a in angles)}}}, {{{', '.join(repr(float(p)) for p in point)}}}, {px}, {py}}},")
    print("// CRotAxisTransform::Rotate: A, B, angle, point -> rotated point")
    for a, b, angle, point in ROTATIONS:
        d = np.array(b, float) - np.array(a, float)
        d /= np.linalg.norm(d)
        rot = Rotation.from_rotvec(angle * d)
        out = rot.apply(np.array(point, float) - np.array(a, float)) + np.array(a, float)
        print(f"    {{{{{', '.join(repr(float(v)) for v in a)}}}, {{{', '.join(repr(float(v)) for v in b)}}}, {angle!r}, "
              f"{{{', '.join(repr(float(v)) for v in point)}}}, {{{', '.join(f'{v:.12g}' for v in out)}}}}},")


if __name__ == "__main__":
    main()
