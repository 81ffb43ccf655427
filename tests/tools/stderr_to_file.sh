#!/bin/sh
# Runs a command with its standard error written to a file (the first
# argument), so a link's long diagnostic listing is kept, not printed.
out=$1
shift
"$@" 2> "$out.tmp"
status=$?
if [ "$status" -ne 0 ]; then
  cat "$out.tmp" >&2
  exit "$status"
fi
mv "$out.tmp" "$out"
