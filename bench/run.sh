#!/bin/sh
# Runs every benchmark that was built, one after another, on the offscreen platform.
BUILD_DIR=${1:-build}
export QT_QPA_PLATFORM=offscreen
status=0
for b in "$BUILD_DIR"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || status=1
done
exit $status
