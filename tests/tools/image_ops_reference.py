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


def overlayer():
    """Overlayer correction of three 2 x 2 images: the overlayer (theta = 45,
    label 500 eV) first, then images at 1000 and 1500 eV."""
    imgs = np.array([[40.0, 10.0, 0.0, 90.0], [30.0, 60.0, 5.0, 10.0], [30.0, 30.0, -1.0, 0.0]])
    energies = np.array([500.0, 1000.0, 1500.0])
    pos = np.where(imgs > 0, imgs, 0)
    pct = np.where(pos > 0, 100 * imgs / pos.sum(axis=0), 0)
    lam = 0.016 * energies ** 0.7608
    c = np.cos(np.radians(45.0))
    co = pct[0]
    depth = np.where(np.exp(-3 / c) > 1 - co / 100, 3 * lam[0], -lam[0] * c * np.log(1 - co / 100))
    corr = pct[1:] * np.exp(depth / (lam[1:, None] * c))
    s2 = corr.sum(axis=0)
    out = np.where((s2 > 1e-200) & (corr > 0), 100 * corr / s2, 0)
    show("overlayer depth (nm)", depth)
    show("corrected 1000 eV", out[0])
    show("corrected 1500 eV", out[1])
    show("lambda(1000) ln 2", [0.016 * 1000 ** 0.7608 * np.log(2)])


def statistics():
    """Image and zone statistics (std with n - 1, negative values left out
    of the zones) of the 4 x 3 image of tests/images/ImageStatisticsTest.cpp."""
    vals = np.array([1, 2, 3, 4, 5, 6, -7, 8, 9, 10, 11, 12], float)
    labels = np.array([0, 0, 1, 1, 0, 1, 1, 1, 0, 2, 2, -1])
    print(f"// image: mean {vals.mean()!r} sd {vals.std(ddof=1)!r}")
    for z in range(labels.max() + 1):
        v = vals[(labels == z) & (vals >= 0)]
        if len(v) > 2:
            print(f"// zone {z}: n {len(v)} mean {v.mean()!r} sd {v.std(ddof=1)!r} min {v.min()} max {v.max()}")


def line_scans():
    """Column sums over the rows of three zones of image(64, 64) and of the
    same image turned half round (a[::-1, ::-1]); columns past the right
    edge add nothing."""
    a = image(64, 64)
    for name, img in (("image", a), ("turned image", a[::-1, ::-1])):
        for x1, y1, x2, y2 in ((10, 0, 19, 4), (60, 2, 66, 3), (0, 63, 2, 63)):
            out = np.zeros(x2 - x1 + 1)
            inside = img[y1 : y2 + 1, x1 : min(x2 + 1, 64)].sum(axis=0)
            out[: len(inside)] = inside
            show(f"line scan of {name} ({x1},{y1})-({x2},{y2})", out)


def maf():
    """3 x 3 neighbourhood noise reduction: rows are the windows, column 0
    (the top-left pixel) is projected on the dominant left singular vector
    and written to the window's centre."""
    offsets = [(0, 0), (1, 0), (0, 1), (1, 1), (2, 0), (2, 1), (2, 2), (0, 2), (1, 2)]
    for w, h in ((7, 6), (6, 8)):
        a = image(w, h)
        cols = np.stack([a[dy : dy + h - 2, dx : dx + w - 2].ravel() for dx, dy in offsets], axis=1)
        u, s, vt = np.linalg.svd(cols, full_matrices=False)
        u1 = u[:, 0] * s[0]
        out = a.copy()
        out[1:-1, 1:-1] = ((cols[:, 0] @ u1) / (u1 @ u1) * u1).reshape(h - 2, w - 2)
        show(f"MAF noise reduction of image({w}, {h})", out)


def dominant_projection(cols):
    """Each column (of the rows x k matrix) projected on the dominant left
    singular vector of the columns."""
    u, s, vt = np.linalg.svd(cols, full_matrices=False)
    u1 = u[:, 0] * s[0]
    return np.stack([(cols[:, k] @ u1) / (u1 @ u1) * u1 for k in range(cols.shape[1])], axis=1)


def maf_2x2_and_split():
    """The 2 x 2 form: the four window columns of image(5, 4), each projected
    on their dominant factor, and the image taking the first one (last column
    and row repeated, last pixel kept). The split: the four parity images of
    image(6, 5), projected together."""
    a = image(5, 4)
    h, w = a.shape
    offsets = [(0, 0), (1, 0), (0, 1), (1, 1)]
    proj = dominant_projection(
        np.stack([a[dy : dy + h - 1, dx : dx + w - 1].ravel() for dx, dy in offsets], axis=1))
    for k in range(4):
        show(f"2 x 2 window column {k} of image(5, 4), projected", proj[:, k])
    out = a.copy()
    out[: h - 1, : w - 1] = proj[:, 0].reshape(h - 1, w - 1)
    out[: h - 1, w - 1] = out[: h - 1, w - 2]
    out[h - 1, : w - 1] = out[h - 2, : w - 1]
    show("image(5, 4) after the 2 x 2 form", out)
    b = image(6, 5)
    hh, ww = b.shape[0] // 2, b.shape[1] // 2
    proj = dominant_projection(
        np.stack([b[dy : 2 * hh : 2, dx : 2 * ww : 2].ravel() for dx, dy in offsets], axis=1))
    for k in range(4):
        show(f"parity image {k} of image(6, 5), projected", proj[:, k])


def series_images():
    """Four images of 4 x 4 that no two factors span."""
    base = image(4, 4).ravel()
    ramp = np.arange(16, dtype=float)
    return [base + 2.0, 0.5 * base + ramp, base - 0.25 * ramp**1.5 + 7.0, np.cos(ramp) * 3.0 + 0.2 * base + 5.0]


def two_factor_rebuild(a, b, c, t, keep):
    """t projected on the score images of the two leading eigenvectors of
    the sums of products of a, b, c (no mean removed); keep: 2 both terms,
    1 the first, other the second only where the first leaves more than 0.9
    of it."""
    x = np.stack([a, b, c], axis=1)
    lam, vec = np.linalg.eigh(x.T @ x)
    order = np.argsort(lam)[::-1]
    s1, s2 = x @ vec[:, order[0]], x @ vec[:, order[1]]
    f1, f2 = (t @ s1) / (s1 @ s1) * s1, (t @ s2) / (s2 @ s2) * s2
    if keep == 1 or (keep != 2 and not np.abs(t - f1).sum() > 0.9 * np.abs(f2).sum()):
        return f1
    return f1 + f2


def series_reconstruction():
    """One reconstruction of series_images() (n = 4), then the iterative one
    with type 1 (first factor only) to its fixed point or 12 passes."""
    imgs = series_images()
    show("series image 0", imgs[0])
    show("series image 1", imgs[1])
    show("series image 2", imgs[2])
    show("series image 3", imgs[3])

    def rebuild(images, keep):
        n = len(images)
        out = [im.copy() for im in images]
        for i in range(1, n - 1):
            a, b, c = images[i - 1], images[i], images[i + 1]
            out[i] = two_factor_rebuild(a, b, c, b, keep)
            if i == 1:
                out[0] = two_factor_rebuild(a, b, c, a, keep)
            if i == n - 2:
                out[n - 1] = two_factor_rebuild(a, b, c, c, keep)
        return out

    for k, im in enumerate(rebuild(imgs, 2)):
        show(f"series reconstruction, image {k}", im)
    work = [im.copy() for im in imgs]
    for p in range(12):
        res = rebuild(work, 1)
        if p == 11:
            break
        settled = all(np.abs(r - w).mean() <= 1e-4 * max(1.0, w.max()) for r, w in zip(res, work))
        work = res
        if settled:
            break
    for k, im in enumerate(res):
        show(f"iterative reconstruction (first factor), image {k}", im)


def factor_svd():
    """Singular values of the 12 x 3 matrix whose columns are image(4, 3),
    image(3, 4) and image(6, 2) (the norms of the vectors that the iterative
    SVD leaves orthogonal)."""
    m = np.stack([image(4, 3).ravel(), image(3, 4).ravel(), image(6, 2).ravel()], axis=1)
    show("singular values of image(4, 3), image(3, 4), image(6, 2)", np.linalg.svd(m, compute_uv=False))


def profile_statistics():
    """Mean, standard deviation (n - 1), minimum and maximum of image(4, 3)
    and image(5, 2): the statistics profile of two images."""
    for w, h in ((4, 3), (5, 2)):
        a = image(w, h)
        show(f"mean, sd, min, max of image({w}, {h})", [a.mean(), a.std(ddof=1), a.min(), a.max()])


def test_spectra():
    """Noise-free synthetic image spectra: pixel (k, j), x = 0.2 l, with
    gain 0.1 and offset 20 (set 0) and 0.8, 160 (set 4)."""
    def value(k, j, x, g, o):
        tk, tj = 15.71 * k / 96, 15.71 * j / 96
        a = [80 + 40 * np.sin(tk) + 40 * np.sin(tj), 70 + 35 * np.sin(tk) + 20 * np.cos(tj),
             60 + 20 * np.cos(tk) + 30 * np.sin(tj), 200 + 70 * np.cos(tk) + 60 * np.cos(0.7855 + tj),
             80 + 10 * np.cos(tk) + 60 * np.cos(tj)]
        c = np.array([17, 14.3, 11.3, 7.48, 3.7])
        return g * np.sum(np.array(a) * np.exp(-(x - c) ** 2)) + o
    show("(k, j, l) = (0, 0, 85), (0, 0, 37), (5, 40, 50), (95, 95, 0) set 0",
         [value(0, 0, 17.0, 0.1, 20), value(0, 0, 0.2 * 37, 0.1, 20), value(5, 40, 10.0, 0.1, 20),
          value(95, 95, 0.0, 0.1, 20)])
    show("(k, j, l) = (5, 40, 50) set 4", [value(5, 40, 10.0, 0.8, 160)])


def bitmap_holder():
    """The 8-bit bitmap of image(5, 3): 255 (v - min) / (max - min)
    truncated, rows padded to 8 bytes; and the kind 1 ramp at entries 239,
    200, 100 and 47 (counters from 767, 511, 255 falling by 4 per entry)."""
    a = image(5, 3)
    b = np.floor(255 * (a - a.min()) / (a.max() - a.min())).astype(int)
    show("bitmap of image(5, 3)", np.pad(b, ((0, 0), (0, 3))))
    for e in (239, 200, 100, 47):
        k = 239 - e
        print(f"// entry {e}: " + ", ".join(str(max(min(c - 4 * k, 255), 0)) for c in (767, 511, 255)))


if __name__ == "__main__":
    bitmap_holder()
    main()
    test_spectra()
    profile_statistics()
    factor_svd()
    maf()
    maf_2x2_and_split()
    series_reconstruction()
    overlayer()
    line_scans()
    statistics()
