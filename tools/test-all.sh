#!/usr/bin/env bash
# Builds both targets and runs every test: Linux under AddressSanitizer and UndefinedBehaviorSanitizer,
# Windows under wine. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

jobs=$(nproc)

echo "== Linux (Debug, sanitizers)"
cmake --preset linux-debug >/dev/null
cmake --build --preset linux-debug -j "$jobs"
ctest --preset linux-debug

echo "== Linux (clang 14: the sources build with it too)"
cmake --preset linux-clang >/dev/null
cmake --build --preset linux-clang -j "$jobs"

echo "== Windows x64 (mingw-w64, tests under wine)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
export WINEPREFIX="$PWD/build/windows/wineprefix" WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w  # let the server of the first start exit
fi
# A persistent wine server makes each test start cheap (it fails only when one is running already).
wineserver -p 2>/dev/null || true
# Start wine's background services here, detached from ctest's output pipes: started by the first test
# instead, they would inherit those pipes and keep ctest waiting for them to close.
wineboot </dev/null >/dev/null 2>&1 || true
trap 'wineserver -k 2>/dev/null || true' EXIT
ctest --preset windows
