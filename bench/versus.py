#!/usr/bin/python3
"""One benchmark of two builds (an earlier commit's and this one's) in
interleaved rounds: the ratio earlier / this of a counter that each build's
benchmark reports, as the median and range of the rounds.

Each round runs both builds' benchmark programs once. With --side-by-side
(the default) they run at the same time, each pinned to one of two cores,
and the cores change sides every round, so both sides meet the same load
from the rest of the machine. With --whole they run one after the other on
all the given cores (which goes first alternates), for benchmarks that use
every core they may. A round's figure is the benchmark's own counter (for
example the median of its internal rounds).

  bench/versus.py --before ../base/build/release --after build/release \\
      --bench bench_MonteCarloBench --filter 'Replicas/' --counter analysis_ms --cores 6,7
  bench/versus.py ... --filter AllCores --counter analysis_ms --cores 6,7 --whole
"""
import argparse
import json
import os
import statistics
import subprocess
import sys


def start(binary, pattern, cores):
    return subprocess.Popen(["taskset", "-c", cores, binary, f"--benchmark_filter={pattern}",
                             "--benchmark_format=json"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            stdin=subprocess.DEVNULL, text=True)


def counters(process, binary):
    out, err = process.communicate()
    if process.returncode != 0:
        raise RuntimeError(f"{binary} failed: {err.strip()}")
    out = out[:out.rindex("}") + 1]
    return {b["name"]: b for b in json.loads(out)["benchmarks"]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--before", required=True, help="the earlier build folder")
    parser.add_argument("--after", required=True, help="this build folder")
    parser.add_argument("--bench", required=True, help="the benchmark program under bench/")
    parser.add_argument("--filter", required=True)
    parser.add_argument("--counter", required=True,
                        help="time-like counters (smaller is faster), separated by commas")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--cores", default="6,7", help="two cores (side by side) or the cores (--whole)")
    parser.add_argument("--whole", action="store_true", help="one after the other on all the cores")
    args = parser.parse_args()
    if args.rounds < 5:
        sys.exit("at least 5 rounds")
    binaries = [os.path.join(args.before, "bench", args.bench), os.path.join(args.after, "bench", args.bench)]
    cores = args.cores.split(",")
    if not args.whole and len(cores) != 2:
        sys.exit("side by side needs two cores")
    rows = {}
    for n in range(args.rounds):
        if args.whole:
            order = [0, 1] if n % 2 == 0 else [1, 0]
            found = [None, None]
            for side in order:
                found[side] = counters(start(binaries[side], args.filter, args.cores), binaries[side])
        else:
            pins = cores if n % 2 == 0 else cores[::-1]
            running = [start(binaries[side], args.filter, pins[side]) for side in (0, 1)]
            found = [counters(running[side], binaries[side]) for side in (0, 1)]
        for name, before in found[0].items():
            after = found[1].get(name)
            for counter in args.counter.split(","):
                if after is None or counter not in before or counter not in after:
                    continue
                rows.setdefault((name, counter), []).append((before[counter], after[counter]))
        print(f"round {n + 1} of {args.rounds} done", file=sys.stderr)
    mode = f"one after the other on cores {args.cores}" if args.whole else f"side by side on cores {args.cores}"
    print(f"{args.bench}: earlier / this build, {args.rounds} interleaved rounds, {mode}")
    print(f"{'benchmark':<60} {'counter':<16} {'earlier':>10} {'this':>10} {'ratio':>7} {'range':>15}")
    for (name, counter), values in rows.items():
        ratios = [b / a for b, a in values if a > 0]
        print(f"{name:<60} {counter:<16} {statistics.median(v[0] for v in values):10.4g} "
              f"{statistics.median(v[1] for v in values):10.4g} {statistics.median(ratios):7.3f} "
              f"{min(ratios):7.3f}-{max(ratios):<7.3f}")


if __name__ == "__main__":
    main()
