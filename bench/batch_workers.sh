#!/bin/sh
# The batch of 200 files on one worker and on eight, interleaved in each of
# N rounds (default 5); prints the median and range of both wall times and
# of their ratio (eight workers over one; the target is at most 0.25 on an
# otherwise idle 8-core machine), and the ratio of the processor time the
# whole process used (near 1: the workers add no work and wait for nothing).
#   bench/batch_workers.sh [build folder] [rounds]
set -e
build=${1:-build/release}
rounds=${2:-5}
for i in $(seq "$rounds"); do
  "$build/bench/bench_BatchBench" --benchmark_filter='BatchWorkers' --benchmark_format=csv 2>/dev/null |
    awk -F, '/BatchWorkers\/1\//{one=$3; cpu1=$4} /BatchWorkers\/8\//{eight=$3; cpu8=$4} END{print one, eight, cpu1, cpu8}'
done | python3 -c '
import statistics, sys
rows = [tuple(map(float, line.split())) for line in sys.stdin if line.strip()]
def show(name, values, unit):
    print("%-16s median %8.3f%s  range %.3f to %.3f%s  (%d rounds)" % (name, statistics.median(values), unit, min(values), max(values), unit, len(values)))
show("1 worker", [r[0] / 1000 for r in rows], " s")
show("8 workers", [r[1] / 1000 for r in rows], " s")
show("8 / 1", [r[1] / r[0] for r in rows], "")
show("cpu 8 / 1", [r[3] / r[2] for r in rows], "")
'
