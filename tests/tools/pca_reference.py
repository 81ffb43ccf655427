#!/usr/bin/env python3
"""Reference numbers for the factor analysis tests (tests/factor/FactorAnalysisTest.cpp
and tests/multivariate/PrincipalComponentsTest.cpp).

The data are the synthetic mixtures the tests build: three Gaussian component
spectra mixed in n = 6 proportions on N = 40 channels, a small deterministic
ripple standing in for noise, and a constant level. numpy's SVD gives the
eigenvalues, factors (sign aligned by the tests) and loadings; Malinowski's
RE, IE and IND follow from the eigenvalues; numpy.linalg.lstsq gives the
target factor analysis predictions; numpy.interp the resampled regions.
Run: python3 tests/tools/pca_reference.py
"""
import numpy as np

N, n = 40, 6
MU = (10.0, 20.0, 28.0)
SIGMA = (3.0, 4.0, 2.5)
AMP = (100.0, 80.0, 120.0)


def component(k):
    i = np.arange(N, dtype=float)
    return AMP[k] * np.exp(-0.5 * ((i - MU[k]) / SIGMA[k]) ** 2)


def proportions(j):
    return (1.0 / (1.0 + j), j / (n - 1.0), np.sin(0.5 + 0.4 * j) ** 2)


def spectrum(j, ripple=0.5):
    i = np.arange(N, dtype=float)
    c = proportions(j)
    y = sum(c[k] * component(k) for k in range(3))
    return y + ripple * np.sin(1.3 * i + 0.7 * j * j) + 10.0


def arr(name, values):
    body = ", ".join(repr(float(v)) for v in np.ravel(values))
    print(f"const double {name}[] = {{{body}}};")


def indicators(ev, r, n2=1.0):
    c = len(ev)
    re, ie, ind = [], [], []
    for k in range(1, c):
        s = ev[k:].sum()
        e = np.sqrt(n2 * s / (r * (c - k)))
        re.append(e)
        ie.append(e * np.sqrt(k / c))
        ind.append(e / (c - k) ** 2)
    return np.array(re), np.array(ie), np.array(ind)


def main():
    X = np.column_stack([spectrum(j) for j in range(n)])  # N x n
    U, s, Vt = np.linalg.svd(X, full_matrices=False)
    ev = s ** 2
    print("// Whole spectra (mode 0): eigenvalues, factors U*s at channels 0, 10, 20, 30, loadings V")
    arr("kEigenvalues", ev)
    arr("kFactorSamples", [(U[:, k] * s[k])[[0, 10, 20, 30]] for k in range(3)])
    arr("kLoadings", Vt.T)  # row j: coordinates of spectrum j
    re, ie, ind = indicators(ev, N)
    arr("kRE", re)
    arr("kIE", ie)
    arr("kIND", ind)

    # Mode 2: square root of every value above 1e-100.
    Xs = np.sqrt(np.where(X > 1e-100, X, 0.0)) + np.where(X > 1e-100, 0.0, X)
    s2 = np.linalg.svd(Xs, compute_uv=False)
    print("// Whole spectra, mode 2 (square roots)")
    arr("kSqrtEigenvalues", s2 ** 2)

    # Regions: channels 5 .. 34 on abscissa 100 + 0.5 i, resampled over N points, unit length.
    first, last = 5, 34
    x = 100.0 + 0.5 * np.arange(N)
    x0, x1 = x[first], x[last]
    grid = x0 + np.arange(N) * (x1 - x0) / (N - 1)
    R = np.column_stack([np.interp(grid, x[first:last + 1], X[first:last + 1, j]) for j in range(n)])
    norms = np.linalg.norm(R, axis=0)
    Rn = R / norms
    Ur, sr, Vtr = np.linalg.svd(Rn, full_matrices=False)
    print("// Regions 5..34, resampled, mode 2 (unit length)")
    arr("kRegionNorms", norms)
    arr("kRegionEigenvalues", sr ** 2)
    arr("kRegionResampled0", R[[0, 13, 39], 0])
    n2 = (norms ** 2).mean()
    rre, _, _ = indicators(sr ** 2, N, n2)
    arr("kRegionRE", rre)
    # Results table: each spectrum rebuilt from m factors (times its norm)
    # against its resampled data.
    rms, chi = [], []
    for m in range(1, n + 1):
        Rm = (Ur[:, :m] * sr[:m]) @ Vtr[:m] * norms
        d2 = (R - Rm) ** 2
        rms.append(np.sqrt(d2.sum() / (N * n)))
        chi.append((d2 / np.abs(R)).sum())
    print("// Results table of the region analysis: RMS and chi-square for 1 .. 6 factors")
    arr("kRegionRMS", rms)
    arr("kRegionChi", chi)

    # Target factor analysis on the first three factors of X: the planted components
    # and a pure spectrum outside the span.
    F = U[:, :3] * s[:3]
    print("// TFA: lstsq predictions of the planted components on 3 factors, at channels 0, 10, 20, 30")
    for k in range(3):
        t = component(k)
        coef, *_ = np.linalg.lstsq(F, t, rcond=None)
        arr(f"kTarget{k}Prediction", (F @ coef)[[0, 10, 20, 30]])
    # Without the ripple and level the components are recovered exactly.
    X0 = np.column_stack([spectrum(j, ripple=0.0) - 10.0 for j in range(n)])
    U0, s0, _ = np.linalg.svd(X0, full_matrices=False)
    F0 = U0[:, :3] * s0[:3]
    err = max(np.abs(F0 @ np.linalg.lstsq(F0, component(k), rcond=None)[0] - component(k)).max() for k in range(3))
    print(f"// clean mixtures: largest error of the recovered components {err:.3g}")

    # Factor-space axes of the first three spectra, each less its mean:
    # sqrt(e_k) R / sqrt(e_0) along right singular vector k, R the largest
    # 5/8 of the range (with 0) of the scores of the channels on an axis.
    C = X[:, :3] - X[:, :3].mean(axis=0)
    Uc, sc, Vtc = np.linalg.svd(C, full_matrices=False)
    scores = Uc * sc
    R = max(abs(5.0 * (max(0.0, col.max()) - min(0.0, col.min())) / 8.0) for col in scores.T)
    rows = [np.sqrt(sc[k] ** 2) * R / sc[0] * Vtc[k] for k in range(3)]
    print("// Factor-space axes of spectra 0..2 centred on their means, scaled by singular values")
    arr("kAxesEigenvalues", sc ** 2)
    arr("kAxesRows", rows)

    # Ordering processes on the six spectra as vectors: the rebuild from c
    # factors is the rank-c projection of the (scaled) spectra.
    def rebuild(Y, c):
        Uy = np.linalg.svd(Y, full_matrices=False)[0][:, :c]
        return Uy @ (Uy.T @ Y)

    ch = [0, 10, 20, 30]
    print("// Ordering: rebuilds with 2 factors of spectra 0 and 5 at channels 0, 10, 20, 30 (types 1, 3, 4)")
    R1 = rebuild(X, 2)
    arr("kOrderRebuild1", np.concatenate([R1[ch, 0], R1[ch, 5]]))
    Ys = np.sign(X) * np.sqrt(np.abs(X))
    R3 = rebuild(Ys, 2)
    R3 = R3 * np.abs(R3)
    arr("kOrderRebuild3", np.concatenate([R3[ch, 0], R3[ch, 5]]))
    D = np.sqrt(np.abs(X.sum(axis=1)) / n)
    D[D < 1e-200] = 1.0
    R4 = rebuild(X / D[:, None], 2) * D[:, None]
    arr("kOrderRebuild4", np.concatenate([R4[ch, 0], R4[ch, 5]]))
    print("// Ordering type 5: lengths of the first three factors (singular values of the scaled spectra)")
    arr("kOrderFactorLengths5", np.linalg.svd(X / D[:, None], compute_uv=False)[:3])

    windowed_passes()
    deflation()
    micro_factor_analysis()
    deconvolution()


def window_step(Y, cols):
    """Overwrites the window's columns by U * s, largest first."""
    U, s, _ = np.linalg.svd(Y[:, cols], full_matrices=False)
    Y[:, cols] = U * s


def sliding_starts(count, w):
    starts, s = [], count - w
    while s >= 0:
        starts.append(s)
        s -= w // 2
    return starts + [0]


def windowed_passes():
    """Windowed subspace passes; vector norms, which do not depend on signs."""
    X = np.column_stack([spectrum(j) for j in range(n)])
    # PCA Order with a = 3: vectors 0, 1 fixed, one sliding.
    Y, a = X.copy(), 3
    s0 = s1 = d0 = d1 = 1e200
    p0 = p1 = 0.0
    m = 0
    while m < 10 and d0 > s0 * 1e-6 and d1 > s1 * 1e-6:
        for t in range(n - 1, a - 2, -1):
            cols = [0, 1, t]
            window_step(Y, cols)
            sv = np.linalg.svd(Y[:, cols], compute_uv=False)
        s0, s1 = sv[0], sv[1]
        d0, p0 = abs(s0 - p0), s0
        d1, p1 = abs(s1 - p1), s1
        m += 1
    print("// Windowed passes: vector norms after PCA Order 3 on the six spectra")
    arr("kOrderNorms", np.linalg.norm(Y, axis=0))
    # PCA windowed SVD on 25 spectra (N = 40 > 25): windows of 10, two passes.
    B = 25
    Z = np.column_stack([spectrum(j) for j in range(B)])
    for _ in range(2):
        for s in sliding_starts(B, 10):
            window_step(Z, list(range(s, s + 10)))
    print("// PCA windowed SVD of 25 spectra: vector norms")
    arr("kWindowedNorms25", np.linalg.norm(Z, axis=0))
    # Sum and difference, one pass of pairs.
    Z = np.column_stack([spectrum(j) for j in range(n)])
    for s in sliding_starts(n, 2):
        a_, b_ = Z[:, s].copy(), Z[:, s + 1].copy()
        S, D = a_ + b_, a_ - b_
        Z[:, s], Z[:, s + 1] = S, D - (S @ D) / (S @ S) * S
    print("// Windowed sum and difference of the six spectra: channels 0, 10, 20, 30 of vectors 0 and 5")
    arr("kSumDifference", np.concatenate([Z[[0, 10, 20, 30], 0], Z[[0, 10, 20, 30], 5]]))
    # Group sort on 13 spectra, square-root mode 2.
    B = 13
    Z = np.column_stack([spectrum(j) for j in range(B)])
    Z = np.where(Z > 1e-100, np.sqrt(np.abs(Z)), Z)
    order, score, g = list(range(B)), [1e200] * B, 6
    for cycle in range(6):
        for q in range(B // g - cycle):
            cols = order[q * g:(q + 1) * g]
            sv = np.linalg.svd(Z[:, cols], compute_uv=False)
            window_step(Z, cols)
            for c in range(g):
                score[cols[c]] = sv[c] ** 2 / sv[g - 1] ** 2
        for _ in range(B):
            for p in range(B - 1):
                if score[order[p + 1]] > score[order[p]]:
                    order[p], order[p + 1] = order[p + 1], order[p]
    for _ in range(B):
        for p in range(B - 1):
            if score[p + 1] > score[p]:
                score[p], score[p + 1] = score[p + 1], score[p]
                Z[:, [p, p + 1]] = Z[:, [p + 1, p]]
    window_step(Z, list(range(min(2 * g, B))))
    print("// PCA group sort of 13 spectra (square roots): vector norms")
    arr("kGroupSortNorms", np.linalg.norm(Z, axis=0))


def deflation():
    X = np.column_stack([spectrum(j) for j in range(n)])
    ch = [0, 10, 20, 30]
    # Gram-Schmidt deflation by the first two targets: numpy.linalg.qr.
    Q, R = np.linalg.qr(X[:, :2])
    Q = Q * np.sign(np.diag(R))
    rest = X[:, 2:] - Q @ (Q.T @ X[:, 2:])
    print("// Deflation by 2 targets (Gram-Schmidt): target 1 and vector 4 at channels 0, 10, 20, 30")
    arr("kDeflateGS", np.concatenate([Q[ch, 1], rest[ch, 2]]))
    # Summed Gram-Schmidt with a = 2.
    Y = X.copy()
    for p in range(2):
        Y[:, p] = Y[:, p:].sum(axis=1)
        for q in range(p + 1, n):
            Y[:, q] -= (Y[:, p] @ Y[:, q]) / (Y[:, p] @ Y[:, p]) * Y[:, p]
    print("// Summed Gram-Schmidt, a = 2: vectors 0, 1 and 5 at channels 0, 10, 20, 30")
    arr("kSummedGS", np.concatenate([Y[ch, 0], Y[ch, 1], Y[ch, 5]]))
    # Summed vector deflation, 3 factors.
    def svd_deflation(Y, F):
        Y = Y.copy()
        factors = []
        for k in range(F):
            for l in range(1, Y.shape[1]):
                f, g = np.linalg.norm(Y[:, 0]), np.linalg.norm(Y[:, l])
                Y[:, 0] += Y[:, l]
                h = np.linalg.norm(Y[:, 0])
                if h > 1e-200:
                    Y[:, 0] *= (f + g) / h
            fac = Y[:, 0] / np.linalg.norm(Y[:, 0])
            sc = Y.T @ fac
            Y -= np.outer(fac, sc)
            factors.append(fac * np.sqrt(sc @ sc))
        return Y, np.array(factors)
    res, F = svd_deflation(X, 3)
    print("// Summed vector deflation, 3 factors: factors 0 and 2, residual 5 at channels 0, 10, 20, 30")
    arr("kSVDFactors", np.concatenate([F[0, ch], F[2, ch], res[ch, 5]]))
    Fn = F / np.linalg.norm(F, axis=1)[:, None]
    rebuild = Fn[:2].T @ (Fn[:2] @ X)
    print("// Summed vector deflation, rebuild from 2 of 3 factors: spectrum 5 at channels 0, 10, 20, 30")
    arr("kSVDRebuild", rebuild[ch, 5])
    # Cyclic rotation of the first four spectra.
    V = [X[:, j].copy() for j in range(4)]
    N4 = 4
    out = []
    for k in range(N4):
        w = V[k].copy()
        x = V[(k + 1) % N4]
        A, B, C = w @ w, w @ x, x @ x
        for l in range(1, N4):
            x = V[(k + l) % N4]
            phi = np.arctan(abs(2 * B / (C - A))) if abs(C - A) > 1e-200 else np.pi / 2
            theta = -(np.pi - phi / 2) if B < 0 else -phi / 2
            w = w * np.cos(theta) - x * np.sin(theta)
            A = w @ w
            if l < N4 - 1:
                y = V[(k + l + 1) % N4]
                B, C = y @ w, y @ y
        out.append(w)
    print("// Cyclic rotation of spectra 0..3: rows 0 and 3 at channels 0, 10, 20, 30")
    arr("kCyclic", np.concatenate([out[0][ch], out[3][ch]]))



def mfa_window(x, minimum, mode):
    """Rebuilds of three spectra from one or two factors of their 3 x 3 Gram matrix."""
    o = np.array([v.min() if minimum else v.mean() for v in x])
    y = [v - oo for v, oo in zip(x, o)]
    G = np.array([[a @ b for b in y] for a in y])
    ev, E = np.linalg.eigh(G)
    S, M, L = ev
    two = mode == 2 if mode in (1, 2) else not (20000 * (M + L) > ((M + L) - (S + L)) * (S + M))
    tL = sum(E[a, 2] * y[a] for a in range(3))
    tM = sum(E[a, 1] * y[a] for a in range(3))
    out = []
    for a in range(3):
        z = o[a] + (y[a] @ tL) / (tL @ tL) * tL
        if two:
            z = z + (y[a] @ tM) / (tM @ tM) * tM
        out.append(z)
    return out


def mfa_image(r, i):
    """Pixel i of image r of the test stack."""
    return 10.0 + 5.0 * np.sin(0.3 * i + 0.7 * r) + 2.0 * np.cos(0.11 * i * (r + 1)) + 0.5 * r


def micro_factor_analysis():
    X = [spectrum(j) for j in range(5)]
    ch = [0, 10, 20, 30]
    print("// Micro FA of spectra 0..4: outputs 0, 2 and 4 at channels 0, 10, 20, 30 for modes 2, 4 and 3")
    for mode in (2, 4, 3):
        minimum = mode > 3
        m = mode - 3 if minimum else mode
        out = [v.copy() for v in X]
        for k in range(1, 4):
            w = mfa_window(X[k - 1:k + 2], minimum, m)
            out[k] = w[1]
            if k == 1:
                out[0] = w[0]
            if k == 3:
                out[4] = w[2]
        arr(f"kMicroFA{mode}", np.concatenate([out[0][ch], out[2][ch], out[4][ch]]))
    # Image stack: 9 images of D1 = 4 by D2 = 5 pixels, pixel (p, q) at q * D1 + p.
    D1, D2, n_img = 4, 5, 9
    for centring, image_pass in ((0, 1), (1, 0)):
        I = np.array([[mfa_image(r, i) for i in range(D1 * D2)] for r in range(n_img)])
        mean = I.mean(axis=0)
        if centring == 0:
            I -= mean
        at = lambda p, q: q * D1 + p
        for i in range(1, D1 - 1):
            for j in range(1, D2 - 1):
                cols = np.column_stack([I[:, at(i - 1 + t % 3, j - 1 + t // 3)] for t in range(9)])
                u1 = np.linalg.svd(cols, full_matrices=False)[0][:, 0]
                if i == 1 and j == 1:
                    e = (i - 1, j - 1)
                elif i == 1 and j == D2 - 2:
                    e = (i - 1, j + 1)
                elif i == D1 - 2 and j == 1:
                    e = (i + 1, j - 1)
                elif i == D1 - 2 and j == D2 - 2:
                    e = (i + 1, j + 1)
                elif i == 1:
                    e = (i - 1, j)
                elif i == D1 - 2:
                    e = (i + 1, j)
                elif j == 1:
                    e = (i, j - 1)
                elif j == D2 - 2:
                    e = (i, j + 1)
                else:
                    e = None
                I[:, at(i, j)] = (cols[:, 4] @ u1) * u1
                if e is not None:
                    edge = cols[:, (e[0] - i + 1) + 3 * (e[1] - j + 1)]
                    I[:, at(*e)] = (edge @ u1) * u1
        if image_pass:
            for k in range(1, n_img - 1):
                u1 = np.linalg.svd(I[k - 1:k + 2].T, full_matrices=False)[0][:, 0]
                I[k] = (u1 @ I[k]) * u1
                if k == 1:
                    I[0] = (u1 @ I[0]) * u1
                if k == n_img - 2:
                    I[n_img - 1] = (u1 @ I[n_img - 1]) * u1
        if centring == 0:
            I += mean
        print(f"// Micro FA of 9 images of 4 x 5 pixels, centring {centring}, image pass {image_pass}: images 0 and 8")
        arr(f"kMicroFAImages{centring}", np.concatenate([I[0], I[8]]))


def deconvolution():
    """Gaussian SVD deconvolution, a = 3: element 2a + 1 of the least-squares solutions."""
    a, n_pts = 3, 40
    e, w = 4 * a + 1, 2 * a + 1
    x = (np.arange(w) - a) / (a / 3.0)
    g = np.exp(-x * x)
    g /= g.sum()
    K = np.zeros((e, e))
    for m in range(a, 3 * a + 1):
        K[m, m - a:m - a + w] = g
    row = np.linalg.pinv(K, rcond=1e-9)[2 * a + 1]
    i_ = np.arange(n_pts, dtype=float)
    y = 50 * np.exp(-0.5 * ((i_ - 15) / 2.0) ** 2) + 30 * np.exp(-0.5 * ((i_ - 24) / 3.0) ** 2) + 5
    res = y.copy()
    for i in range(a, n_pts - a):
        idx = np.minimum(np.arange(i - a, i - a + e), n_pts - 1)
        res[i + a] = row @ y[idx]
    out = y.copy()
    out[2 * a + 1:n_pts - 2 * a - 1] = res[2 * a + 1:n_pts - 2 * a - 1]
    print("// Gaussian SVD deconvolution, a = 3, of 40 samples: the whole result")
    arr("kDeconvolved", out)


if __name__ == "__main__":
    main()
