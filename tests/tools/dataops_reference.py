#!/usr/bin/python3
"""Reference numbers of the data-operation tests (tests/dataops), computed
with numpy independently of the program: difference spectra and the vector
angle, Euclidean normalisation, rebinning onto a reference abscissa, column
sums and a spike removed under a straight background."""
import numpy as np

np.set_printoptions(precision=17)


def show(name, values):
    values = np.atleast_1d(values)
    print(f"{name} = {{" + ", ".join(repr(float(v)) for v in values) + "}")


# Difference list: A on 0..7 step 1, B on 0.5..6.5 step 1 (clamped beyond).
a = np.array([1.0, 3.0, 7.0, 4.0, 2.0, 5.0, 6.0, 2.0])
xa = np.arange(8.0)
b = np.array([2.0, 1.0, 5.0, 3.0, 8.0, 2.0, 4.0])
xb = 0.5 + np.arange(7.0)
b_at_a = np.interp(xa, xb, b)
for i in (0, 333, 500, 1000):
    t = min(i * 0.1 / 100.0, 1.0)
    y = (1 - t) * a - t * b_at_a
    if y.sum() < 0:
        y = -y
    show(f"difference_{i}", y)
u = a
w = b_at_a if b_at_a.sum() >= 0 else -b_at_a
angle = np.degrees(np.arccos(np.dot(u, w) / (np.linalg.norm(u) * np.linalg.norm(w))))
print(f"angle = {angle!r}")

# Euclidean normalisation of three spectra to the length of the first.
s1 = np.array([3.0, 4.0, 12.0])
s2 = np.array([1.0, 2.0, 2.0])
s3 = np.array([0.5, -1.5, 2.0, 7.0])
target = np.linalg.norm(s1)
show("norm_lengths", [np.linalg.norm(s1), np.linalg.norm(s2), np.linalg.norm(s3)])
show("norm_s2", target * s2 / np.linalg.norm(s2))
show("norm_s3", target * s3 / np.linalg.norm(s3))

# Rebinning onto the reference abscissa 10, 10.5, ... 14 (clamped at the ends).
xr = 10.0 + 0.5 * np.arange(9)
xs = 10.2 + 0.4 * np.arange(10)
ys = np.array([5.0, 9.0, 4.0, 6.0, 11.0, 3.0, 8.0, 7.0, 2.0, 10.0])
show("rebinned", np.interp(xr, xs, ys))

# Column sums: three matching spectra of 5 points.
c = np.array([[1.5, 2.0, 3.0, 4.0, 5.0], [0.5, 0.25, 8.0, 1.0, 2.0], [10.0, 20.0, 30.0, 40.0, 50.0]])
show("column_sum", c.sum(axis=0))

# Spike under a region 4..8 (channels) whose linear background joins the
# data at its ends.
spike = np.array([10.0, 11.0, 12.0, 13.0, 14.0, 500.0, 16.0, 17.0, 18.0, 19.0, 20.0])
first, last = 4, 8
line = np.interp(np.arange(first, last + 1), [first, last], [spike[first], spike[last]])
removed = spike.copy()
removed[first:last + 1] = line
show("spike_removed", removed)
