#!/usr/bin/env bash
# Builds every benchmark (Linux, Release) and runs it. Each program reports its work beside a peer or a
# plain baseline measured in the same run. "--short" runs each benchmark briefly, only to show it still
# builds and runs (the test command does this); other arguments go to every program.
#
# Summary: a program reports each goal it measures as one line on its standard output, exactly
#   SUMMARY <name>: <ratio> (<goal>)
# for example "SUMMARY lpr throughput: 0.97 (>= 0.95)". The name is the goal's name as the issue that
# set it writes it; the ratio is the one the goal is about, from this run. The lines are collected from
# every program's output and printed again at the end, one line per goal, as "<name>: <ratio> (<goal>)".
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset linux-release >/dev/null
cmake --build --preset linux-release -j "${KRV_JOBS:-$(nproc)}" --target benchmarks
args=()
if [ "${1:-}" = "--short" ]; then
  shift
  args=(--benchmark_min_time=0.001)
fi
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT
shopt -s nullglob
for prog in build/linux-release/bench/bench_*; do
  echo "== $(basename "$prog")"
  "$prog" "${args[@]}" "$@" | tee -a "$summary"
done
echo "== summary"
# A colour reset the benchmark library leaves at the start of a line is not part of the name.
grep -a 'SUMMARY ' "$summary" | sed 's/^.*SUMMARY //' || echo "(no goals reported)"
