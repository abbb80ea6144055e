#!/usr/bin/env bash
# Builds both targets and runs every test: the demo of the README, Linux under AddressSanitizer and
# UndefinedBehaviorSanitizer (the threaded suites also under ThreadSanitizer), a short pass of the
# benchmarks, the clang build's tests, Windows under wine. The presets build the project's own sources with
# warnings as errors. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

jobs=${KRV_JOBS:-$(nproc)}

echo "== The demo host, as the README runs it"
demo_output=$(bash tools/demo.sh)
printf '%s\n' "$demo_output"
# The demo starts, reads back what it wrote, administers a simulated printer and stops; each of these
# lines must be there.
for line in "krvsrvc version 0x310" "KRV_Initialize: 0" "KRV_TicketCreate: 0" \
            "  Quellan.DeviceName: 0 \"Office printer\"" "KRV_TicketDispose: done" \
            "KRV_PrinterListCreate(\"TCPIP\", \"SimPrinter\"): 0, 2 printers" \
            "  SimPrinter-1 (192.0.2.11)" "  SimPrinter-2 (192.0.2.12)" \
            "KRV_AdminOpen(\"SimPrinter-1 (192.0.2.11)\"): 0" "KRV_AdminGetInfo: 0" \
            "  Quellan.ProtocolName: 0 \"XDMRv1.0\"" "  Quellan.ComponentModel: 0 \"SimPrinter-1\"" \
            "  Quellan.PrinterOnline: 0 \"true\"" "  Quellan.PrinterPanelMessage: 0 \"READY\"" \
            "  Quellan.PlexSupport: 0 3" "  Quellan.SecuredSupport: 0 \"true\"" \
            "KRV_AdminGetInfo (consumables): 0" "  Quellan.BlackRank: 0 1" "  Quellan.LightMagentaRank: 0 6" \
            "  Quellan.PaperAmount: 5000 131572 1" "  Quellan.FirmVersion: 131075 (x.2.3)" \
            "KRV_AdminClose: 0"; do
  if ! grep -qxF -- "$line" <<<"$demo_output"; then
    echo "the demo did not print: $line" >&2
    exit 1
  fi
done
if ! tail -n 1 <<<"$demo_output" | grep -q '^KRV_Terminate: done'; then
  echo "the demo did not end with KRV_Terminate" >&2
  exit 1
fi

echo "== Linux (Debug, sanitizers)"
cmake --preset linux-debug >/dev/null
cmake --build --preset linux-debug -j "$jobs"
ctest --preset linux-debug
if refusal=$(unshare -n true 2>&1); then unshare -n sh -c 'ip link set lo up && exec build/linux-debug/bin/test_search'; else echo "skipped: the search tests with only loopback need a network namespace, and unshare -n was refused: $refusal"; fi

echo "== LPRng's lpd as a real peer of an LPR job (in namespaces of its own)"
bash tools/lprng-peer.sh build/linux-debug/bin/test_job

echo "== Linux (ThreadSanitizer: every suite whose name ends in Threads)"
cmake --preset linux-tsan >/dev/null
cmake --build --preset linux-tsan -j "$jobs"
ctest --preset linux-tsan

echo "== Benchmarks (Release, a short pass: they build and run; tools/bench.sh measures)"
bash tools/bench.sh --short

echo "== Linux (clang 14: the sources build with it and its tests pass)"
cmake --preset linux-clang >/dev/null
cmake --build --preset linux-clang -j "$jobs"
ctest --preset linux-clang

echo "== Fuzzing the XML parse (clang 14, libFuzzer with the sanitizers, about a minute)"
cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build build/fuzz -j "$jobs"
# New inputs go to build/fuzz/corpus; the seeds in fuzz/corpus stay as they are. A crash, leak or
# timeout stops the run with a non-zero status and leaves its input in build/fuzz/.
mkdir -p build/fuzz/corpus/xml
build/fuzz/fuzz_xml_parse -max_total_time=60 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix=build/fuzz/ -dict=fuzz/xml.dict build/fuzz/corpus/xml fuzz/corpus/xml

echo "== Fuzzing the Glue conversions: method results and parameters, client trees (about 30 s each)"
for target in glue_method_result glue_tree; do
  mkdir -p "build/fuzz/corpus/$target"
  "build/fuzz/fuzz_$target" -max_total_time=30 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix=build/fuzz/ "build/fuzz/corpus/$target" "fuzz/corpus/$target"
done

echo "== Fuzzing the simulated-devices setting (about 20 s)"
mkdir -p build/fuzz/corpus/devsim
build/fuzz/fuzz_devsim_setting -max_total_time=20 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix=build/fuzz/ build/fuzz/corpus/devsim fuzz/corpus/devsim

echo "== Fuzzing the spooler emulation file, port resolution and Internet port URLs (about 30 s)"
mkdir -p build/fuzz/corpus/port_resolution
build/fuzz/fuzz_port_resolution -max_total_time=30 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix=build/fuzz/ -dict=fuzz/port_resolution.dict build/fuzz/corpus/port_resolution \
  fuzz/corpus/port_resolution

echo "== Fuzzing the version-1 plug-in's readers of device answers (about 30 s)"
mkdir -p build/fuzz/corpus/plugin_v1_answers
build/fuzz/fuzz_plugin_v1_answers -max_total_time=30 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix=build/fuzz/ build/fuzz/corpus/plugin_v1_answers fuzz/corpus/plugin_v1_answers

echo "== Fuzzing the version-2 plug-in's decoders of device answers (about 30 s)"
mkdir -p build/fuzz/corpus/xdmr2_answer
build/fuzz/fuzz_xdmr2_answer -max_total_time=30 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix=build/fuzz/ build/fuzz/corpus/xdmr2_answer fuzz/corpus/xdmr2_answer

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
