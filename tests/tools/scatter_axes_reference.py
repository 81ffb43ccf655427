#!/usr/bin/env python3
"""Reference principal axes of the scatter-plot clouds used by
tests/tiles/TileScatterTest.cpp.

Each cloud's points are the channels of two or three spectra; the spectra
are centred on their means (or shifted by their minima), and numpy's
eigen-decomposition of X^T X gives the eigenvalues (descending) and the axis
directions. Axis k is drawn with length R sqrt(lambda_k / lambda_0), R being
5/8 of the largest span of a score vector (the points projected onto an
axis; each span taken to include 0).
Paste the printed numbers into the test.
"""
import numpy as np

CLOUDS = {
    # Three blocks of twelve channels, correlated.
    "three": [
        [3.0, 5.0, 4.0, 8.0, 9.0, 7.0, 12.0, 11.0, 14.0, 13.0, 16.0, 18.0],
        [2.0, 3.5, 3.0, 5.0, 6.5, 5.0, 8.0, 7.0, 9.5, 9.0, 10.0, 12.0],
        [1.0, 0.5, 2.0, 1.5, 3.0, 2.0, 2.5, 4.0, 3.0, 4.5, 3.5, 5.0],
    ],
    # Two blocks of eight channels.
    "two": [
        [1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0],
        [2.0, 1.0, 4.0, 3.0, 6.0, 5.0, 8.0, 7.5],
    ],
}


def axes(columns, centre_on_mean=True):
    x = np.array(columns, dtype=float).T
    shift = x.mean(axis=0) if centre_on_mean else x.min(axis=0)
    x = x - shift
    values, vectors = np.linalg.eigh(x.T @ x)
    order = np.argsort(values)[::-1]
    values, vectors = values[order], vectors[:, order]
    scores = x @ vectors
    span = max(5.0 * (max(0.0, c.max()) - min(0.0, c.min())) / 8.0 for c in scores.T)
    rows = [span * np.sqrt(max(v, 0.0) / values[0]) * vectors[:, k] for k, v in enumerate(values)]
    return values, np.array(rows)


def main():
    for name, columns in CLOUDS.items():
        values, rows = axes(columns)
        print(f"// {name}: means {', '.join(f'{m:.12g}' for m in np.mean(columns, axis=1))}")
        print("eigenvalues {" + ", ".join(f"{v:.12g}" for v in values) + "}")
        for k, r in enumerate(rows):
            print(f"axis {k} {{" + ", ".join(f"{v:.12g}" for v in r) + "}")


if __name__ == "__main__":
    main()
