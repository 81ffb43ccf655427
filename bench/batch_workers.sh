#!/bin/sh
# The batch of 200 files on one worker, on the default count (one per
# processor the process may run on) and on eight, interleaved in each of N
# rounds (default 5); prints the median and range of the wall times and of
# the ratios to one worker (the target for the default: at most 0.25 on an
# otherwise idle 8-core machine, and no slower than one worker when the
# process may use one core: `taskset -c 0 bench/batch_workers.sh`), and the
# ratio of the processor time the whole process used (near 1: the workers
# add no work and wait for nothing).
#   bench/batch_workers.sh [build folder] [rounds]
set -e
build=${1:-build/release}
rounds=${2:-5}
for i in $(seq "$rounds"); do
  "$build/bench/bench_BatchBench" --benchmark_filter='BatchWorkers' --benchmark_format=csv 2>/dev/null |
    awk -F, 'NR == 1 { for (c = 1; c <= NF; ++c) if ($c == "\"workers\"" || $c == "workers") wc = c }
             /BatchWorkers\/1\//{one=$3; cpu1=$4}
             /BatchWorkers\/0\//{dflt=$3; cpu0=$4; n=$wc}
             /BatchWorkers\/8\//{eight=$3; cpu8=$4}
             END{print one, dflt, eight, cpu1, cpu0, cpu8, n}'
done | python3 -c '
import statistics, sys
rows = [tuple(map(float, line.split())) for line in sys.stdin if line.strip()]
def show(name, values, unit):
    print("%-22s median %8.3f%s  range %.3f to %.3f%s  (%d rounds)" % (name, statistics.median(values), unit, min(values), max(values), unit, len(values)))
print("default worker count: %d" % rows[0][6])
show("1 worker", [r[0] / 1000 for r in rows], " s")
show("default workers", [r[1] / 1000 for r in rows], " s")
show("8 workers", [r[2] / 1000 for r in rows], " s")
show("default / 1", [r[1] / r[0] for r in rows], "")
show("8 / 1", [r[2] / r[0] for r in rows], "")
show("cpu default / 1", [r[4] / r[3] for r in rows], "")
'
