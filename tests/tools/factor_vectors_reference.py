#!/usr/bin/python3
"""Reference eigenvalues for the three- and two-vector rotations of
CFactorVectors: the eigenvalues of the Gram matrix of fixed vectors, by
numpy.linalg.eigvalsh, largest first.

Run:  /usr/bin/python3 tests/tools/factor_vectors_reference.py
The printed numbers are pasted into tests/multivariate/FactorVectorsTest.cpp.
"""
import numpy as np

a = np.array([3.0, 1.0, 4.0, 1.0, 5.0, 9.0, 2.0, 6.0])
b = np.array([2.0, 7.0, 1.0, 8.0, 2.0, 8.0, 1.0, 8.0])
c = np.array([1.0, 4.0, 1.0, 4.0, 2.0, 1.0, 3.0, 5.0])

X = np.vstack([a, b, c])
w3 = np.sort(np.linalg.eigvalsh(X @ X.T))[::-1]
print("triple:", ", ".join(repr(float(x)) for x in w3))
P = np.vstack([a, b])
w2 = np.sort(np.linalg.eigvalsh(P @ P.T))[::-1]
print("pair:", ", ".join(repr(float(x)) for x in w2))
