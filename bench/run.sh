#!/bin/sh
# Runs every benchmark that was built, then the real program beside its peers (bench/peers.py).
# Figures go to standard output and, one JSON object per line, to $BUILD_DIR/bench/results.jsonl.
# A benchmark that is missing or fails is reported; the run still ends with 0 once all were tried.
BUILD_DIR=${1:-build}
export QT_QPA_PLATFORM=offscreen
RESULTS="$BUILD_DIR/bench/results.jsonl"
: > "$RESULTS"
export TW_BENCH_JSON="$(cd "$(dirname "$RESULTS")" && pwd)/$(basename "$RESULTS")"
failed=""
for name in bench_document bench_replaceall bench_replace_files bench_cli bench_projects bench_projbuilder bench_colour bench_search bench_editing bench_longline bench_publish bench_pictures bench_validate bench_sitecheck bench_preview; do
  b="$BUILD_DIR/bench/$name"
  echo "== $name"
  if [ ! -x "$b" ] || [ -d "$b" ]; then
    echo "  not built"
    failed="$failed $name(missing)"
    continue
  fi
  "$b" || failed="$failed $name(exit $?)"
done
echo "== beside the peers"
python3 "$(dirname "$0")/peers.py" "$BUILD_DIR" --json "$TW_BENCH_JSON" || failed="$failed peers(exit $?)"
echo
echo "== the table"
python3 "$(dirname "$0")/table.py" "$RESULTS" || true
echo
echo "Figures: $RESULTS"
[ -z "$failed" ] || echo "Not measured:$failed"
exit 0
