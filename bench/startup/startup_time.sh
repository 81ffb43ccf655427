#!/bin/sh
# Start-up to the first painted main window, as whole processes, on the
# offscreen platform: the program on the example against a Qt program that
# shows one empty main window, in the same hyperfine run.
#   bench/startup/startup_time.sh [build folder]
set -e
build=${1:-build/release}
root=$(cd "$(dirname "$0")/../.." && pwd)
export QT_QPA_PLATFORM=offscreen QUORXPS_DATA_DIR="$root/data"
export XDG_CONFIG_HOME=$(mktemp -d)
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
hyperfine --warmup 3 --runs 30 -N \
  -n "minimal Qt window" "$build/bench/bench_minimal_qt_window --quit-when-shown" \
  -n "quorxps on the example" "$build/quorxps --quit-when-shown $root/examples/SiO2-on-Si.vms"
