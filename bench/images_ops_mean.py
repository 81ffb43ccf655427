#!/usr/bin/python3
"""Times scipy.ndimage.uniform_filter (3 x 3, mode "nearest") on the
1,024 x 1,024 image of bench/images_ops_mean.cpp, runs that benchmark in
the same session and prints both times and their ratio.

Usage: bench/images_ops_mean.py [path to bench_images_ops_mean]
(default build/release/bench/bench_images_ops_mean)."""
import json
import subprocess
import sys
import time

import numpy as np
from scipy import ndimage

SIDE = 1024


def image():
    y, x = np.mgrid[0:SIDE, 0:SIDE].astype(np.int64)
    return ((7919 * x + 104729 * y) % 1009).astype(float) * 0.5


def scipy_ms(a, repeats=20):
    best = float("inf")
    for _ in range(repeats):
        t0 = time.perf_counter()
        ndimage.uniform_filter(a, size=3, mode="nearest")
        best = min(best, time.perf_counter() - t0)
    return best * 1000.0


def ours_ms(binary):
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_repetitions=5",
                          "--benchmark_report_aggregates_only=true"],
                         check=True, capture_output=True, text=True).stdout
    runs = json.loads(out)["benchmarks"]
    return min(r["real_time"] for r in runs if r.get("aggregate_name") in ("mean", "median", None))


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/release/bench/bench_images_ops_mean"
    a = image()
    theirs = scipy_ms(a)
    ours = ours_ms(binary)
    print(f"3x3 mean of {SIDE}x{SIDE}: QuorXPS {ours:.2f} ms, scipy.ndimage {theirs:.2f} ms, "
          f"ratio {ours / theirs:.2f}")


if __name__ == "__main__":
    main()
