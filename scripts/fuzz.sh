#!/bin/sh
# Runs every libFuzzer target of a sanitizer build for SECONDS each, starting from the seed corpus
# in fuzz/corpus (copied: the repository's seeds are never changed by a run). A crash, a sanitizer
# report or a broken check fails the run and leaves the input under fuzz-findings/ in the build.
#   scripts/fuzz.sh BUILD_DIR SECONDS
set -e
BUILD_DIR=${1:-build-asan}
SECONDS_EACH=${2:-20}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FINDINGS="$BUILD_DIR/fuzz-findings"
mkdir -p "$FINDINGS"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen
export TAGWRIGHT_HOME="$WORK/home"
mkdir -p "$TAGWRIGHT_HOME"
failed=0
ran=0
for dir in "$ROOT"/fuzz/corpus/*/; do
  name=$(basename "$dir")
  exe="$BUILD_DIR/fuzz/fuzz_$name"
  [ -x "$exe" ] || { echo "fuzz: $exe was not built"; failed=$((failed + 1)); continue; }
  mkdir -p "$WORK/$name"
  cp "$dir"* "$WORK/$name/"
  dict=""
  [ -f "$ROOT/fuzz/$name.dict" ] && dict="-dict=$ROOT/fuzz/$name.dict"
  echo "fuzz: $name for ${SECONDS_EACH}s"
  if "$exe" "$WORK/$name" $dict -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$FINDINGS/$name-" -print_final_stats=1 > "$WORK/$name.log" 2>&1; then
    grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "$WORK/$name.log" | tail -1
  else
    failed=$((failed + 1))
    echo "fuzz: $name FAILED; input kept in $FINDINGS"
    tail -40 "$WORK/$name.log"
  fi
  ran=$((ran + 1))
done
echo "fuzz: $ran targets, $failed failed"
[ "$failed" -eq 0 ]
