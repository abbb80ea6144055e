#!/usr/bin/env bash
# Builds every benchmark (Linux, Release) and runs it. Each program reports its work beside a peer or a
# plain baseline measured in the same run. "--short" runs each benchmark briefly, only to show it still
# builds and runs (the test command does this); other arguments go to every program.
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
shopt -s nullglob
for prog in build/linux-release/bench/bench_*; do
  echo "== $(basename "$prog")"
  "$prog" "${args[@]}" "$@"
done
