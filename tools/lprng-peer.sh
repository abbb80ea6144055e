#!/usr/bin/env bash
# Runs the LPR job test against a real LPD: Debian's lprng, unpacked into the build tree (never installed,
# so no service of the machine is started or touched). Its lpd runs in the foreground on a loopback port
# inside mount and PID namespaces of its own, with its own /etc/printcap, /etc/lprng/lpd.conf and
# lpd.perms laid over /etc there, a private spool, lock file and log, and no Unix socket. Ending the
# namespace's first process ends every process in it. Linux only.
#   tools/lprng-peer.sh [test program]   (default build/linux-debug/bin/test_job)
# When the system refuses the namespaces, the test is skipped with the reason printed.
set -euo pipefail
cd "$(dirname "$0")/.."
test_program=$(realpath "${1:-build/linux-debug/bin/test_job}")
work=$PWD/build/lprng
root=$work/root
lpd=$root/usr/sbin/lpd

if [ ! -x "$lpd" ]; then
  mkdir -p "$work/deb"
  rm -f "$work"/deb/lprng_*.deb
  (cd "$work/deb" && apt-get download -qq lprng)
  rm -rf "$root"
  dpkg-deb -x "$work"/deb/lprng_*.deb "$root"
fi

# As root the namespaces are made directly; otherwise in a user namespace where the caller is root.
unshare_args=(--mount --pid --fork --kill-child)
if [ "$(id -u)" -ne 0 ]; then
  unshare_args=(--user --map-root-user "${unshare_args[@]}")
fi
if ! refusal=$(unshare "${unshare_args[@]}" true 2>&1); then
  echo "skipped: the real-LPD test needs namespaces, and unshare was refused: $refusal"
  exit 0
fi

run=$work/run
rm -rf "$run"
mkdir -p "$run/etc/lprng" "$run/overlay-work" "$run/spool/lp"
touch "$run/lpd.log"
cp "$root/etc/lprng/lpd.perms" "$run/etc/lprng/lpd.perms"
# lpd drops to its server user (daemon) for the spool and the log.
if [ "$(id -u)" -eq 0 ]; then
  chown -R daemon:daemon "$run/spool" "$run/lpd.log"
fi

# True while something listens on 127.0.0.1:$1 (from /proc, without connecting to it).
listening() {
  local hex
  hex=$(printf '0100007F:%04X' "$1")
  awk -v want="$hex" '$2 == want && $4 == "0A" { found = 1 } END { exit !found }' /proc/net/tcp
}

# An unused port from the ephemeral range (lpd cannot be given port 0); tried again when lpd cannot
# bind it after all.
read -r low high < /proc/sys/net/ipv4/ip_local_port_range
namespace_pid=""
# Ends the namespace: its first process (lpd) is killed, which ends every process in it, and unshare
# returns. unshare's own death would not do it: lpd gives up the parent-death signal when it changes to
# its server user.
finish() {
  if [ -n "$namespace_pid" ]; then
    local first
    first=$(cat "/proc/$namespace_pid/task/$namespace_pid/children" 2>/dev/null || true)
    for pid in $first; do
      kill -KILL "$pid" 2>/dev/null || true
    done
    wait "$namespace_pid" 2>/dev/null || true
    namespace_pid=""
  fi
}
trap finish EXIT
trap 'exit 130' INT TERM

for attempt in 1 2 3 4 5; do
  port=$(( low + (RANDOM * 32768 + RANDOM) % (high - low + 1) ))
  if listening "$port"; then
    continue
  fi
  cat > "$run/etc/lprng/lpd.conf" <<EOF
lockfile=$run/lpd.lock
unix_socket_path=off
printcap_path=/etc/printcap
EOF
  cat > "$run/etc/printcap" <<EOF
lp:sd=$run/spool/lp:lp=/dev/null:sh:mx=0
EOF
  rm -rf "$run/overlay-work"/*
  unshare "${unshare_args[@]}" bash -c '
    set -e
    mount -t overlay overlay -o "lowerdir=/etc,upperdir=$1/etc,workdir=$1/overlay-work" /etc
    exec "$2" -F -p "127.0.0.1%$3" -L "$1/lpd.log"' lprng-peer "$run" "$lpd" "$port" \
    > "$run/lpd.out" 2>&1 &
  namespace_pid=$!
  for _ in $(seq 100); do
    if listening "$port" || ! kill -0 "$namespace_pid" 2>/dev/null; then
      break
    fi
    sleep 0.1
  done
  if listening "$port"; then
    break
  fi
  finish
  port=""
done
if [ -z "${port:-}" ]; then
  echo "lpd did not listen on a loopback port; its output:" >&2
  cat "$run/lpd.out" "$run/lpd.log" >&2 || true
  exit 1
fi

echo "lpd listening on 127.0.0.1:$port (namespace of process $namespace_pid)"
# The namespace's processes, to show that none is left afterwards.
lpd_pid=$(awk '{ print $1 }' "/proc/$namespace_pid/task/$namespace_pid/children")
pid_namespace=$(readlink "/proc/$lpd_pid/ns/pid")

status=0
KRV_LPRNG_PORT=$port timeout 120 "$test_program" --gtest_filter='JobTest.RealLpd*' || status=$?
finish

left=0
for _ in $(seq 50); do
  left=0
  for ns in /proc/[0-9]*/ns/pid; do
    if [ "$(readlink "$ns" 2>/dev/null)" = "$pid_namespace" ]; then
      left=$((left + 1))
    fi
  done
  [ "$left" -eq 0 ] && break
  sleep 0.1
done
if [ "$left" -ne 0 ]; then
  echo "processes of lpd's namespace are still running: $left" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "the real-LPD test failed; lpd's log:" >&2
  tail -n 40 "$run/lpd.log" >&2 || true
fi
exit "$status"
