#!/usr/bin/python3
"""The headline comparisons of QuorXPS against open tools of the field and
against the floor of the same work, in one table of ratios: each the median
and range of interleaved rounds (every round runs each comparison's two
sides one after the other), after one round that warms both sides and is not
counted. Each row compares the same work on both sides, the peer called as
its users call it, and its label says what is timed:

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
                same bytes (handed to the disk every 8 MB, as a save does);
                each side starts once the file system has committed what it
                held pending (blocks freed by the round before)
  fit per fit   the ten-peak Levenberg-Marquardt fit of a built-in
                pseudo-Voigt shape from the same start on the same data
                (ours SGL(30), fityk's PseudoVoigt with its shape fixed at
                0.3): the fit alone, the mean of ten fits from the start in
                one process, ours timed in its process, fityk's as a script
                that fits ten times less one that only sets the start ten times
  fit process   the same fits as whole processes: read the data, fit, report
  svd RxC       one thin SVD (U, singular values, V) of an R x C matrix of
                uniform random entries: ours through the SVD wrapper (a wide
                matrix as its transpose, the transposition timed), Eigen's
                BDCSVD as a plain call (bench_SVDBench, the median of its 7
                interleaved rounds)
  pca           our PCA of 200 spectra x 1,000 channels (bench_pca_bench:
                the decomposition with the factors and loadings written into
                the blocks; our own code, no BLAS) against numpy.linalg.svd
                (thin) of a matrix of that size and kind, numpy on the BLAS
                the system gives it (the row says which library) and again
                on OpenBLAS (Debian package libopenblas0, loaded for that
                run alone)
  mean 3x3      the 3x3 mean filter (box average, edges repeated) of a
                1,024 x 1,024 image against scipy.ndimage.uniform_filter on
                the same image
  startup frame the program to its first painted window on the example file
                against a minimal Qt window to its first painted window,
                whole processes (offscreen platform, no display needed)
  startup menus the same against the minimal window with a bar of text
                menus (File, View, Help), as the program's first frame has
  startup ready the program until the example is open and its deferred
                start-up work (the element libraries) is done, against the
                same minimal window
  open large    inside the program (offscreen, main window 1600 x 1000): a
                70 MB file (2,000 blocks x 4,000 points, 50 regions a row)
                opened to its first painted page of 50 tiles, against the
                budget of 200 ms (bench_TileInteractionBench, the median of
                its iterations)
  open 10000    the same for a file of 10,000 blocks of 200 points, against
                100 ms
  region change on the large file's page, a region of the active tile dragged
                to a new place (background and areas computed again) to the
                painted window, against 8 ms
  overlay N     in the same window on the large file, N blocks selected in
                the browser put into the active tile (Overlay, F2) to the
                painted window, against 16 ms for 100 blocks and 70 ms for
                1,000 (bench_TileCommandsBench, the median of its 7 rounds)
  zoom N        the same tile zoomed in to a box to the painted window,
                against the same budgets
  repaint 1000  the 1,000 overlaid spectra painted again as they stand,
                against 25 ms

It runs with Debian's /usr/bin/python3, for which the project installs its
Python packages (`make tools-deps`: numpy, scipy), whichever python3 comes
first on the PATH, and says at the start what is missing for which rows.
Run it on one core, on a quiet machine, after a release build with the
benchmarks (make build). The fit rows need cfityk (Debian package fityk,
installed by `make bench`).
  taskset -c 2 python3 bench/headline.py [--build build/release] [--rounds 7] [--only read,write]
"""
import argparse
import glob
import importlib.util
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# The interpreter the project installs its Python packages for (Debian's).
PROJECT_PYTHON = "/usr/bin/python3"


def use_project_python():
    """Runs the script again with PROJECT_PYTHON when another one runs it."""
    if not os.path.exists(PROJECT_PYTHON) or os.environ.get("QUORXPS_HEADLINE_PYTHON") == PROJECT_PYTHON:
        return
    try:
        if os.path.samefile(sys.executable, PROJECT_PYTHON):
            return
    except OSError:
        pass
    os.environ["QUORXPS_HEADLINE_PYTHON"] = PROJECT_PYTHON
    os.execv(PROJECT_PYTHON, [PROJECT_PYTHON, os.path.abspath(__file__)] + sys.argv[1:])


# One core per side: numpy's linear algebra on one thread.
for _name in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ.setdefault(_name, "1")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# numpy's thin SVD of a 1,000 x 200 matrix of three Gaussian components in
# random proportions with noise (the kind bench_pca_bench decomposes), run
# in a process of its own so that each run may load another BLAS: prints the
# median seconds of five decompositions after one untimed, then the BLAS
# and LAPACK libraries the process loaded.
NUMPY_SVD = r"""
import statistics, time
import numpy as np
rng = np.random.default_rng(2024)
i = np.arange(1000)[:, None]
components = np.hstack([1000 * np.exp(-0.5 * ((i - 1000 * (0.3 + 0.2 * k)) / 50.0) ** 2) for k in range(3)])
a = components @ rng.random((3, 200)) + 50 + 3 * rng.standard_normal((1000, 200))
np.linalg.svd(a, full_matrices=False)
times = []
for _ in range(5):
    t0 = time.perf_counter()
    np.linalg.svd(a, full_matrices=False)
    times.append(time.perf_counter() - t0)
with open("/proc/self/maps") as maps:
    libraries = sorted({line.split()[-1] for line in maps
                        if "/" in line and any(k in line.lower() for k in ("blas", "lapack", "mkl", "blis"))})
print(statistics.median(times))
print(" ".join(libraries))
"""


def blas_name(libraries):
    """The BLAS family of the libraries a process loaded."""
    text = " ".join(libraries).lower()
    for key, name in (("openblas", "OpenBLAS"), ("mkl", "MKL"), ("blis", "BLIS"), ("atlas", "ATLAS")):
        if key in text:
            return name
    return "reference BLAS" if "blas" in text else "no BLAS library found"


def openblas_folder():
    """The folder of Debian's OpenBLAS build of libblas.so.3, or None."""
    for pattern in ("/usr/lib/*/openblas-pthread", "/usr/lib/*/openblas-openmp", "/usr/lib/*/openblas-serial"):
        for folder in sorted(glob.glob(pattern)):
            if os.path.exists(os.path.join(folder, "libblas.so.3")):
                return folder
    return None


def numpy_svd(env):
    """numpy's median seconds for NUMPY_SVD and the libraries it loaded."""
    _, out = run([sys.executable, "-c", NUMPY_SVD], env)
    lines = out.splitlines()
    return float(lines[0]), lines[1].split() if len(lines) > 1 else []


def has_module(name):
    return importlib.util.find_spec(name) is not None


def has_program(name):
    return shutil.which(name) is not None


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
    """One row: `measure` returns (ours, baseline, ratio) for a round; `needs`
    names what it cannot run without (see missing())."""

    def __init__(self, name, ours_label, baseline_label, ratio_label, goal, measure, needs=()):
        self.name, self.ours_label, self.baseline_label = name, ours_label, baseline_label
        self.ratio_label, self.goal, self.measure = ratio_label, goal, measure
        self.needs = list(needs)
        self.rounds = []
        self.notes = ""

    def group(self):
        return self.name.split()[0]


def missing(need, build):
    """What `need` lacks on this machine (text naming how to get it), or None."""
    kind, _, name = need.partition(":")
    if kind == "bench":
        path = os.path.join(build, "bench", name)
        return None if os.access(path, os.X_OK) else f"{path} (a release build with the benchmarks: make build)"
    if kind == "program":
        path = os.path.join(build, name)
        return None if os.access(path, os.X_OK) else f"{path} (make build)"
    if kind == "module":
        return None if has_module(name) else \
            f"the Python module {name} for {sys.executable} (make tools-deps: Debian package python3-{name})"
    if kind == "command":
        return None if has_program(name) else f"{name} (Debian package fityk: make bench)"
    if kind == "openblas":
        return None if openblas_folder() else "OpenBLAS (Debian package libopenblas0)"
    raise ValueError(need)


def comparisons(build, work):
    bench = os.path.join(build, "bench")
    vamas = os.path.join(bench, "bench_vamas_process")
    xylib = os.path.join(bench, "bench_xylib_read_process")
    big = os.path.join(work, "large.vms")
    out = os.path.join(work, "written.vms")
    saved = os.path.join(work, "saved.vms")
    raw = os.path.join(work, "raw.vms")
    rows = []
    file_needs = ["bench:bench_vamas_process"]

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
    read_needs = file_needs + ["bench:bench_xylib_read_process"]
    rows.append(Comparison("read cold", "ours: read, process, cold cache", "xylib: read, process, cold cache",
                           "xylib / ours", ">= 6", read_round(True), read_needs))
    rows.append(Comparison("read warm", "ours: read, process, cached", "xylib: read, process, cached",
                           "xylib / ours", ">= 5", read_round(False), read_needs))

    def cold_round():
        cold, warm = numbers(run([vamas, "read-twice", big])[1])
        return cold, warm, cold / warm
    rows.append(Comparison("cold/warm", "ours: first read in a process", "ours: second read, same process",
                           "first / second", "<= 1.3", cold_round, file_needs))

    def bytes_round():
        cold = numbers(run([vamas, "read", big])[1])[0]
        floor = numbers(run([vamas, "bytes", big])[1])[0]
        return cold, floor, cold / floor
    rows.append(Comparison("read/bytes", "ours: first read in a process", "its bytes into a buffer", "read / bytes",
                           "", bytes_round, file_needs))

    def write_round():
        warm, written = numbers(run([vamas, "write", big, out])[1])[:2]
        return written, warm, written / warm
    rows.append(Comparison("write", "ours: write, no flush", "ours: warm read", "write / read", "<= 1",
                           write_round, file_needs))

    def save_round():
        ours = numbers(run([vamas, "save", big, saved])[1])[0]
        disk = numbers(run([vamas, "disk", big, raw])[1])[0]
        return ours, disk, ours / disk
    rows.append(Comparison("save", "ours: save, flush + rename", "disk: write + flush, same bytes", "save / disk",
                           "", save_round, file_needs))

    fit = os.path.join(bench, "bench_fit_process")
    data = os.path.join(work, "tenpeaks.dat")
    # -n: no plotting (cfityk starts gnuplot otherwise); -q: leave after the script.
    cfityk = ["cfityk", "-n", "-q"]
    state = {}

    def fit_rounds():
        ours_process, _ = run([fit, "fit", data])
        fitting, text = run(cfityk + [os.path.join(work, "fit.fityk")])
        # Per fit: the mean of the repeated fits of one process on each side.
        fits_script = os.path.join(work, "fits.fityk")
        with open(fits_script) as script:
            repeats = sum(1 for line in script if line.strip() == "fit")
        ours_s, ours_chi, _ = numbers(run([fit, "fit", data, str(repeats)])[1])
        fitting_all, _ = run(cfityk + [fits_script])
        starting_all, _ = run(cfityk + [os.path.join(work, "starts.fityk")])
        wssr = float(re.search(r"WSSR=([0-9.eE+-]+)", text).group(1))
        per_fit.notes = f"chi-square reached: ours {ours_chi:.6g}, fityk {wssr:.6g}"
        return ours_s, (fitting_all - starting_all) / repeats, ours_process, fitting

    def per_fit_round():
        state["round"] = fit_rounds()
        ours_s, theirs, _, _ = state["round"]
        return ours_s, theirs, ours_s / theirs

    def whole_fit_round():
        _, _, ours_p, theirs_p = state["round"]
        return ours_p, theirs_p, ours_p / theirs_p
    fit_needs = ["bench:bench_fit_process", "command:cfityk"]
    per_fit = Comparison("fit per fit", "ours SGL(30): the fit", "fityk PseudoVoigt: the fit", "ours / fityk",
                         "<= 0.8", per_fit_round, fit_needs)
    rows.append(per_fit)
    rows.append(Comparison("fit process", "ours: process, read + fit", "cfityk: process, read + fit",
                           "ours / fityk", "<= 1", whole_fit_round, fit_needs))

    svd = os.path.join(bench, "bench_SVDBench")
    for r, c in ((5000, 200), (200, 5000), (1000, 1000)):
        def svd_round(shape=f"rows:{r}/cols:{c}"):
            found = benchmark_counters(svd, f"BM_SVDecomAgainstBDCSVD/{shape}/illcond:0/")
            b = next(iter(found.values()))
            return b["ours_ms"] / 1e3, b["bdcsvd_ms"] / 1e3, b["ours_over_bdcsvd"]
        rows.append(Comparison(f"svd {r}x{c}", "ours: thin SVD", "Eigen BDCSVD: thin SVD, plain call",
                               "ours / Eigen", "<= 0.8", svd_round, ["bench:bench_SVDBench"]))

    pca = os.path.join(bench, "bench_pca_bench")
    pca_state = {}

    def ours_pca():
        found = benchmark_counters(pca, "BM_PCAAgainstBDCSVD/points:1000/blocks:200/")
        return next(iter(found.values()))["pca_ms"] / 1e3

    def pca_system_round():
        ours = pca_state["ours"] = ours_pca()
        theirs, libraries = numpy_svd(dict(os.environ))
        pca_system.baseline_label = f"numpy svd ({blas_name(libraries)})"
        pca_system.notes = "BLAS: ours none (own code); numpy " + (" ".join(libraries) or "none found")
        return ours, theirs, ours / theirs

    def pca_openblas_round():
        # The same PCA time as the row above in this round: one run of ours
        # against numpy on each BLAS.
        ours = pca_state.get("ours") or ours_pca()
        env = dict(os.environ)
        folder = openblas_folder()
        env["LD_LIBRARY_PATH"] = folder + (":" + env["LD_LIBRARY_PATH"] if env.get("LD_LIBRARY_PATH") else "")
        env["OPENBLAS_NUM_THREADS"] = "1"
        # Settings some machines make for older OpenBLAS builds slow a current one.
        env.pop("OPENBLAS_CORETYPE", None)
        env.pop("OPENBLAS_L2_SIZE", None)
        theirs, libraries = numpy_svd(env)
        if blas_name(libraries) != "OpenBLAS":
            raise RuntimeError(f"numpy did not load OpenBLAS from {folder}: {' '.join(libraries)}")
        pca_openblas.notes = "BLAS: ours none (own code); numpy " + " ".join(libraries)
        return ours, theirs, ours / theirs
    pca_needs = ["bench:bench_pca_bench", "module:numpy"]
    pca_system = Comparison("pca 1000x200", "ours: PCA, factors into blocks", "numpy svd (system BLAS)",
                            "ours / numpy", "", pca_system_round, pca_needs)
    pca_openblas = Comparison("pca 1000x200 OpenBLAS", "ours: PCA, factors into blocks", "numpy svd (OpenBLAS)",
                              "ours / numpy", "", pca_openblas_round, pca_needs + ["openblas:"])
    rows += [pca_system, pca_openblas]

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
    rows.append(Comparison("mean 3x3", "ours: 3x3 mean filter", "scipy uniform_filter, 3x3", "ours / scipy", "",
                           mean_round, ["bench:bench_images_ops_mean", "module:numpy", "module:scipy"]))

    program = os.path.join(build, "quorxps")
    window = os.path.join(bench, "bench_minimal_qt_window")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QUORXPS_DATA_DIR=os.path.join(ROOT, "data"),
               XDG_CONFIG_HOME=os.path.join(work, "config"))
    example = os.path.join(ROOT, "examples", "SiO2-on-Si.vms")

    def startup_round(flag, baseline=()):
        def measure():
            ours, _ = run([program, flag, example], env)
            theirs, _ = run([window, "--quit-when-shown", *baseline], env)
            return ours, theirs, ours / theirs
        return measure
    startup_needs = ["program:quorxps", "bench:bench_minimal_qt_window"]
    rows.append(Comparison("startup frame", "quorxps: to first frame", "minimal Qt window: to frame",
                           "ours / window", "<= 1.3", startup_round("--quit-when-shown"), startup_needs))
    rows.append(Comparison("startup menus", "quorxps: to first frame", "window with menu bar: to frame",
                           "ours / window", "", startup_round("--quit-when-shown", ["--menu-bar"]), startup_needs))
    rows.append(Comparison("startup ready", "quorxps: to ready", "minimal Qt window: to frame", "ours / window",
                           "", startup_round("--quit-when-ready"), startup_needs))
    rows += interaction_rows(build, work)
    rows += view_command_rows(build, work)
    return rows


def program_bench_round(build, work, name, key_of):
    """One run of the program benchmark `name` serves a round of its rows:
    take(row) gives that run's results by key_of(benchmark name), and a row
    asked for again starts the next round's run."""
    binary = os.path.join(build, "bench", name)
    # Its files are written once into the temporary folder: the work folder here.
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QUORXPS_DATA_DIR=os.path.join(ROOT, "data"),
               TMPDIR=work, XDG_CONFIG_HOME=os.path.join(work, "config"))
    state = {}

    def take(row):
        if "round" not in state or row in state["served"]:
            _, out = run([binary, "--benchmark_format=json"], env)
            out = out[out.index("{"):out.rindex("}") + 1]
            state["round"] = {key_of(b["name"]): b for b in json.loads(out)["benchmarks"]}
            state["served"] = set()
        state["served"].add(row)
        return state["round"]
    return take


def interaction_rows(build, work):
    """What a person waits for in the program's window, against its budget:
    one run of bench_TileInteractionBench a round measures all three rows."""
    take = program_bench_round(build, work, "bench_TileInteractionBench", lambda name: name.split("/")[0])

    def row(benchmark, time_counter, ratio_counter):
        def measure():
            b = take(benchmark)[benchmark]
            if "error_message" in b:
                raise RuntimeError(f"{benchmark}: {b['error_message']}")
            ours, ratio = b[time_counter] / 1e3, b[ratio_counter]
            return ours, ours / ratio, ratio
        return measure
    needs = ["bench:bench_TileInteractionBench"]
    return [
        Comparison("open large", "ours: open 70 MB, 50 tiles", "budget", "ours / budget", "< 1",
                   row("BM_OpenLarge", "open_ms", "open_over_budget"), needs),
        Comparison("open 10000", "ours: open 10,000 blocks", "budget", "ours / budget", "< 1",
                   row("BM_OpenManyBlocks", "open_ms", "open_over_budget"), needs),
        Comparison("region change", "ours: region drag, 50 tiles", "budget", "ours / budget", "< 1",
                   row("BM_RegionChange", "change_ms", "change_over_budget"), needs),
    ]


def view_command_rows(build, work):
    """The spectrum view's commands over 100 and 1,000 overlaid spectra,
    against their budgets: one run of bench_TileCommandsBench a round
    measures all five rows."""
    take = program_bench_round(build, work, "bench_TileCommandsBench", lambda name: name.split("/")[1])

    def row(blocks, counter, budget_ms):
        def measure():
            b = take((blocks, counter))[str(blocks)]
            if "error_message" in b:
                raise RuntimeError(f"BM_ViewCommands/{blocks}: {b['error_message']}")
            ours, budget = b[counter] / 1e3, budget_ms / 1e3
            return ours, budget, ours / budget
        return measure
    needs = ["bench:bench_TileCommandsBench"]
    return [
        Comparison("overlay 100", "ours: F2, 100 spectra", "budget 16 ms", "ours / budget", "< 1",
                   row(100, "f2_ms", 16.0), needs),
        Comparison("overlay 1000", "ours: F2, 1,000 spectra", "budget 70 ms", "ours / budget", "< 1",
                   row(1000, "f2_ms", 70.0), needs),
        Comparison("zoom 100", "ours: zoom in, 100 spectra", "budget 16 ms", "ours / budget", "< 1",
                   row(100, "zoom_in_ms", 16.0), needs),
        Comparison("zoom 1000", "ours: zoom in, 1,000 spectra", "budget 70 ms", "ours / budget", "< 1",
                   row(1000, "zoom_in_ms", 70.0), needs),
        Comparison("repaint 1000", "ours: repaint, 1,000 spectra", "budget 25 ms", "ours / budget", "< 1",
                   row(1000, "repaint_ms", 25.0), needs),
    ]


def prepare(rows, build, work):
    """The inputs of the rows that will run: the large file, the fit problem."""
    bench = os.path.join(build, "bench")
    groups = {r.group() for r in rows}
    if groups & {"read", "cold/warm", "read/bytes", "write", "save"}:
        big = os.path.join(work, "large.vms")
        run([os.path.join(bench, "bench_vamas_process"), "generate", big])
        flush_to_disk(big)
    if "fit" in groups:
        run([os.path.join(bench, "bench_fit_process"), "fityk", work])


def summary(values):
    return statistics.median(values), min(values), max(values)


def main():
    use_project_python()
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--only", default="", help="comma-separated row names (first word), e.g. read,write")
    args = parser.parse_args()
    if args.rounds < 5:
        sys.exit("at least 5 rounds")
    build = os.path.abspath(args.build)
    with tempfile.TemporaryDirectory(prefix="quorxps-headline-") as work:
        rows = comparisons(build, work)
        wanted = {w for w in args.only.split(",") if w}
        unknown = wanted - {r.group() for r in rows}
        if unknown:
            sys.exit(f"no rows named {', '.join(sorted(unknown))}")
        rows = [r for r in rows if not wanted or r.group() in wanted]
        # Everything a row lacks is said now, before any measurement.
        lacking = {}
        for r in rows:
            gaps = [m for m in (missing(n, build) for n in r.needs) if m]
            if gaps:
                r.measure = None
                r.notes = "not measured: missing " + "; ".join(gaps)
                for gap in gaps:
                    lacking.setdefault(gap, []).append(r.name)
        for gap, names in lacking.items():
            print(f"missing {gap}: rows {', '.join(names)} not measured", file=sys.stderr)
        active = [r for r in rows if r.measure is not None]
        if not active:
            sys.exit("nothing to measure")
        print(f"python {sys.executable}; {len(active)} rows, {args.rounds} rounds; load {os.getloadavg()[0]:.2f}",
              file=sys.stderr)
        loads = []
        prepare(active, build, work)
        for r in active:  # warm-up round, not counted
            r.measure()
        for n in range(args.rounds):
            for r in active:
                r.rounds.append(r.measure())
            loads.append(os.getloadavg()[0])
            print(f"round {n + 1} of {args.rounds} done; load {loads[-1]:.2f}", file=sys.stderr)
    width = max(len(r.name) for r in rows) + 1
    ours_width = max(len(r.ours_label) for r in rows) + 1
    base_width = max(len(r.baseline_label) for r in rows) + 1
    print(f"{'comparison':<{width}} {'ours':<{ours_width}} {'baseline':<{base_width}} {'ours s':>9} {'base s':>9}  "
          f"{'ratio':<15} {'median':>7} {'range':>15}  goal")
    for r in rows:
        if r.measure is None:
            print(f"{r.name:<{width}} {r.notes}")
            continue
        ours = statistics.median(v[0] for v in r.rounds)
        base = statistics.median(v[1] for v in r.rounds)
        mid, low, high = summary([v[2] for v in r.rounds])
        print(f"{r.name:<{width}} {r.ours_label:<{ours_width}} {r.baseline_label:<{base_width}} {ours:9.4f} "
              f"{base:9.4f}  {r.ratio_label:<15} {mid:7.3f} {low:7.3f}-{high:<7.3f}  {r.goal}")
        if r.notes:
            print(f"{'':<{width}} {r.notes}")
    print(f"({args.rounds} interleaved rounds after one warm-up round; times are the medians of the rounds, "
          f"ratios the median and range of the rounds' ratios; one-minute load after the rounds "
          f"{statistics.median(loads):.2f} ({min(loads):.2f}-{max(loads):.2f}), on {os.cpu_count()} cores)")


if __name__ == "__main__":
    main()
