#!/usr/bin/python3
"""The headline comparisons of QuorXPS against open tools of the field and
against the floor of the same work, in one table of ratios: each the median
and range of interleaved rounds (every round runs each comparison's two
sides one after the other), after one round that warms both sides and is not
counted. Each row compares the same work on both sides, and its label says
what is timed:

  read cold     the 72 MB VAMAS file (2,000 blocks x 4,000 points) read by a
                fresh process from a cold page cache (the file dropped from
                the cache with posix_fadvise before each run), whole process
                from start to exit: ours against xylib's
  read warm     the same, the file in the page cache
  cold/warm     inside one process: our first read of the file (in the page
                cache) against a second read
  read/bytes    inside one process: our first read against reading the same
                bytes into a reused buffer
  write         inside one process: our write of the file's text to a real
                file, without the final flush, against our warm read of it
  save          inside one process: our save of the file (the text to a
                temporary file, flushed to the disk and renamed over the
                target) against the disk's own time to write and flush the
                same bytes (handed to the disk every 8 MB, as a save does)
  fit per fit   the ten-peak Levenberg-Marquardt fit of a built-in
                pseudo-Voigt shape from the same start on the same data
                (ours SGL(30), fityk's PseudoVoigt with its shape fixed at
                0.3): the fit alone, ours timed in its process, fityk's as a
                script that fits less one that only loads
  fit process   the same fits as whole processes: read the data, fit, report
  svd           our SVD engine against Eigen's BDCSVD, one decomposition
                (median of bench_SVDBench's interleaved rounds)
  pca           our PCA of 200 spectra x 1,000 channels (bench_pca_bench)
                against numpy.linalg.svd of a matrix of that size and kind
  mean          the 3x3 mean filter of a 1,024 x 1,024 image against
                scipy.ndimage.uniform_filter on the same image
  startup frame the program to its first painted window on the example file
                against a minimal Qt window to its first painted window,
                whole processes (offscreen platform)
  startup ready the program until its deferred start-up work (the element
                libraries) is done, against the same minimal window

Run it on one core, on a quiet machine, after a release build with the
benchmarks (make build). The fit rows need cfityk (Debian package fityk,
installed by `make bench`), numpy and scipy come with `make tools-deps`.
  taskset -c 2 bench/headline.py [--build build/release] [--rounds 7] [--only read,write]
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

# One core per side: numpy's linear algebra on one thread.
for _name in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ.setdefault(_name, "1")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run(command, env=None):
    """Seconds the process took from start to end, and its standard output."""
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                          text=True, env=env)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed: {done.stderr.strip()}")
    return seconds, done.stdout


def numbers(text):
    return [float(v) for v in text.split()]


def flush_to_disk(path):
    fd = os.open(path, os.O_RDONLY)
    try:
        os.fsync(fd)
    finally:
        os.close(fd)


def drop_from_cache(path):
    """Drops the (clean) pages of `path` from the page cache."""
    fd = os.open(path, os.O_RDONLY)
    try:
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    finally:
        os.close(fd)


def benchmark_counters(binary, pattern):
    """The counters and times of each benchmark of `binary` matching `pattern`."""
    _, out = run([binary, f"--benchmark_filter={pattern}", "--benchmark_format=json"])
    out = out[:out.rindex("}") + 1]  # the table some programs print after the JSON
    return {b["name"]: b for b in json.loads(out)["benchmarks"]}


class Comparison:
    """One row: `measure` returns (ours, baseline, ratio) for a round."""

    def __init__(self, name, ours_label, baseline_label, ratio_label, goal, measure):
        self.name, self.ours_label, self.baseline_label = name, ours_label, baseline_label
        self.ratio_label, self.goal, self.measure = ratio_label, goal, measure
        self.rounds = []
        self.notes = ""


def comparisons(build, work):
    bench = os.path.join(build, "bench")
    vamas = os.path.join(bench, "bench_vamas_process")
    xylib = os.path.join(bench, "bench_xylib_read_process")
    big = os.path.join(work, "large.vms")
    out = os.path.join(work, "written.vms")
    saved = os.path.join(work, "saved.vms")
    raw = os.path.join(work, "raw.vms")
    run([vamas, "generate", big])
    flush_to_disk(big)
    rows = []

    def read_round(cold):
        def measure():
            if cold:
                drop_from_cache(big)
            ours, _ = run([vamas, "read", big])
            if cold:
                drop_from_cache(big)
            theirs, _ = run([xylib, big])
            return ours, theirs, theirs / ours
        return measure
    rows.append(Comparison("read cold", "ours, process, cold cache", "xylib, process, cold cache", "xylib / ours",
                           ">= 5", read_round(True)))
    rows.append(Comparison("read warm", "ours, process, file cached", "xylib, process, file cached", "xylib / ours",
                           ">= 5", read_round(False)))

    def cold_round():
        cold, warm = numbers(run([vamas, "read-twice", big])[1])
        return cold, warm, cold / warm
    rows.append(Comparison("cold/warm", "first read in a process", "second read, same process", "first / second",
                           "<= 1.3", cold_round))

    def bytes_round():
        cold = numbers(run([vamas, "read", big])[1])[0]
        floor = numbers(run([vamas, "bytes", big])[1])[0]
        return cold, floor, cold / floor
    rows.append(Comparison("read/bytes", "first read in a process", "its bytes into a buffer", "read / bytes", "",
                           bytes_round))

    def write_round():
        warm, written = numbers(run([vamas, "write", big, out])[1])[:2]
        return written, warm, written / warm
    rows.append(Comparison("write", "write, no flush, in process", "warm read, in process", "write / read", "<= 1",
                           write_round))

    def save_round():
        ours = numbers(run([vamas, "save", big, saved])[1])[0]
        disk = numbers(run([vamas, "disk", big, raw])[1])[0]
        return ours, disk, ours / disk
    rows.append(Comparison("save", "save with flush + rename", "disk: write + flush, bytes", "save / disk", "",
                           save_round))

    fit = os.path.join(bench, "bench_fit_process")
    per_fit = Comparison("fit per fit", "ours SGL(30), the fit", "fityk PseudoVoigt, the fit", "ours / fityk", "",
                         None)
    whole_fit = Comparison("fit process", "ours, process: read + fit", "cfityk, process: read + fit", "ours / fityk",
                           "", None)
    if subprocess.run(["which", "cfityk"], stdout=subprocess.DEVNULL).returncode == 0:
        run([fit, "fityk", work])
        data = os.path.join(work, "tenpeaks.dat")
        # -n: no plotting (cfityk starts gnuplot otherwise); -q: leave after the script.
        cfityk = ["cfityk", "-n", "-q"]

        def fit_rounds():
            ours_process, ours_out = run([fit, "fit", data])
            ours_s, ours_chi, _ = numbers(ours_out)
            fitting, text = run(cfityk + [os.path.join(work, "fit.fityk")])
            loading, _ = run(cfityk + [os.path.join(work, "load.fityk")])
            wssr = float(re.search(r"WSSR=([0-9.eE+-]+)", text).group(1))
            per_fit.notes = f"chi-square: ours {ours_chi:.6g}, fityk {wssr:.6g}"
            return ours_s, fitting - loading, ours_process, fitting

        state = {}

        def per_fit_round():
            state["round"] = fit_rounds()
            ours_s, theirs, _, _ = state["round"]
            return ours_s, theirs, ours_s / theirs

        def whole_fit_round():
            _, _, ours_p, theirs_p = state["round"]
            return ours_p, theirs_p, ours_p / theirs_p
        per_fit.measure = per_fit_round
        whole_fit.measure = whole_fit_round
    else:
        per_fit.notes = "cfityk not installed (Debian package fityk): not measured"
    rows.append(per_fit)
    rows.append(whole_fit)

    svd = os.path.join(bench, "bench_SVDBench")
    for shape in ("rows:4000/cols:200", "rows:1000/cols:1000"):
        def svd_round(shape=shape):
            found = benchmark_counters(svd, f"BM_SVDecomAgainstBDCSVD/{shape}/illcond:0/")
            b = next(iter(found.values()))
            return b["ours_ms"] / 1e3, b["bdcsvd_ms"] / 1e3, b["ours_over_bdcsvd"]
        rows.append(Comparison(f"svd {shape.replace('rows:', '').replace('/cols:', 'x')}", "ours, one (median of 7)",
                               "Eigen BDCSVD, one (median of 7)", "ours / Eigen", "<= 1", svd_round))

    pca = os.path.join(bench, "bench_pca_bench")

    def pca_round():
        import numpy as np
        found = benchmark_counters(pca, "BM_PCAAgainstBDCSVD/points:1000/blocks:200/")
        ours = next(iter(found.values()))["pca_ms"] / 1e3
        rng = np.random.default_rng(2024)
        i = np.arange(1000)[:, None]
        components = np.hstack([1000 * np.exp(-0.5 * ((i - 1000 * (0.3 + 0.2 * k)) / 50.0) ** 2) for k in range(3)])
        a = components @ rng.random((3, 200)) + 50 + 3 * rng.standard_normal((1000, 200))
        times = []
        for _ in range(5):
            t0 = time.perf_counter()
            np.linalg.svd(a, full_matrices=False)
            times.append(time.perf_counter() - t0)
        theirs = statistics.median(times)
        return ours, theirs, ours / theirs
    rows.append(Comparison("pca 1000x200", "ours PCA (median of 5)", "numpy svd (median of 5)", "ours / numpy", "",
                           pca_round))

    mean = os.path.join(bench, "bench_images_ops_mean")

    def mean_round():
        import numpy as np
        from scipy import ndimage
        found = benchmark_counters(mean, "BM_ImageMean3x3")
        b = next(iter(found.values()))
        ours = b["real_time"] / {"ns": 1e9, "us": 1e6, "ms": 1e3, "s": 1.0}[b["time_unit"]]
        y, x = np.mgrid[0:1024, 0:1024].astype(np.int64)
        image = ((7919 * x + 104729 * y) % 1009).astype(float) * 0.5
        times = []
        for _ in range(5):
            t0 = time.perf_counter()
            ndimage.uniform_filter(image, size=3, mode="nearest")
            times.append(time.perf_counter() - t0)
        theirs = statistics.median(times)
        return ours, theirs, ours / theirs
    rows.append(Comparison("mean 3x3", "ours", "scipy (median of 5)", "ours / scipy", "", mean_round))

    program = os.path.join(build, "quorxps")
    window = os.path.join(bench, "bench_minimal_qt_window")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QUORXPS_DATA_DIR=os.path.join(ROOT, "data"),
               XDG_CONFIG_HOME=os.path.join(work, "config"))
    example = os.path.join(ROOT, "examples", "SiO2-on-Si.vms")

    def startup_round(flag):
        def measure():
            ours, _ = run([program, flag, example], env)
            theirs, _ = run([window, "--quit-when-shown"], env)
            return ours, theirs, ours / theirs
        return measure
    rows.append(Comparison("startup frame", "quorxps to first frame", "minimal Qt window, frame", "ours / window",
                           "<= 1.3", startup_round("--quit-when-shown")))
    rows.append(Comparison("startup ready", "quorxps to ready", "minimal Qt window, frame", "ours / window", "",
                           startup_round("--quit-when-ready")))
    return rows


def summary(values):
    return statistics.median(values), min(values), max(values)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--only", default="", help="comma-separated row names (first word), e.g. read,write")
    args = parser.parse_args()
    if args.rounds < 5:
        sys.exit("at least 5 rounds")
    with tempfile.TemporaryDirectory(prefix="quorxps-headline-") as work:
        rows = comparisons(os.path.abspath(args.build), work)
        wanted = {w for w in args.only.split(",") if w}
        rows = [r for r in rows if r.measure is not None and (not wanted or r.name.split()[0] in wanted)] + \
               [r for r in rows if r.measure is None]
        active = [r for r in rows if r.measure is not None]
        for r in active:  # warm-up round, not counted
            r.measure()
        for n in range(args.rounds):
            for r in active:
                r.rounds.append(r.measure())
            print(f"round {n + 1} of {args.rounds} done", file=sys.stderr)
    print(f"{'comparison':<14} {'ours':<29} {'baseline':<32} {'ours s':>9} {'base s':>9}  "
          f"{'ratio':<15} {'median':>7} {'range':>15}  goal")
    for r in rows:
        if r.measure is None:
            print(f"{r.name:<14} {r.notes}")
            continue
        ours = statistics.median(v[0] for v in r.rounds)
        base = statistics.median(v[1] for v in r.rounds)
        mid, low, high = summary([v[2] for v in r.rounds])
        print(f"{r.name:<14} {r.ours_label:<29} {r.baseline_label:<32} {ours:9.4f} {base:9.4f}  "
              f"{r.ratio_label:<15} {mid:7.3f} {low:7.3f}-{high:<7.3f}  {r.goal}")
        if r.notes:
            print(f"{'':<14} {r.notes}")
    print(f"({args.rounds} interleaved rounds after one warm-up round; times are medians)")


if __name__ == "__main__":
    main()
