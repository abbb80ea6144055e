#!/usr/bin/env bash
# Builds the library and the demo host (Linux, Release) and runs the demo on its built-in defaults.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset linux-release >/dev/null
cmake --build --preset linux-release -j "${KRV_JOBS:-$(nproc)}" --target krvdemo
./build/linux-release/bin/krvdemo
