#!/bin/sh
# Start-up as whole processes on the offscreen platform, against a Qt
# program that shows one empty main window (to its first painted frame), with
# and without a bar of text menus:
#   frame  the program on the example to its first painted main window
#   ready  the same until the example is open and its deferred start-up
#          work (the element libraries) is done and it could take a command
# in one hyperfine run (each command's runs one after another; the
# interleaved rounds are bench/headline.py's startup rows).
#   bench/startup/startup_time.sh [build folder]
set -e
build=${1:-build/release}
root=$(cd "$(dirname "$0")/../.." && pwd)
export QT_QPA_PLATFORM=offscreen QUORXPS_DATA_DIR="$root/data"
export XDG_CONFIG_HOME=$(mktemp -d)
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
hyperfine --warmup 3 --runs 30 -N \
  -n "minimal Qt window, first frame" "$build/bench/bench_minimal_qt_window --quit-when-shown" \
  -n "minimal Qt window with a menu bar, first frame" "$build/bench/bench_minimal_qt_window --quit-when-shown --menu-bar" \
  -n "quorxps on the example, first frame" "$build/quorxps --quit-when-shown $root/examples/SiO2-on-Si.vms" \
  -n "quorxps on the example, ready" "$build/quorxps --quit-when-ready $root/examples/SiO2-on-Si.vms"
