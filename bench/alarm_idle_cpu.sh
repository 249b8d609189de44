#!/usr/bin/env bash
# The CPU the resident alarm uses while it waits: it runs in the background for a while (60 s
# unless given) with a registry of its own, and its user and system time are read from /proc.
set -euo pipefail
alarm="$(realpath "${1:?path to the built alarm}")"
unhook="$(dirname "$alarm")/unhook"
seconds="${2:-60}"
work="$(mktemp -d)"
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
trap '"$unhook"; rm -rf "$work"' EXIT
{ for _ in $(seq 50); do printf '0\r\n'; done; for _ in $(seq 10); do printf '\r\n'; done; } > "$work/alarm.dat"
(cd "$work" && "$alarm")
pid=$(awk '$1 == "process" { print $3 }' "$work/run/planwick/table")
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
before=$(ticks)
sleep "$seconds"
after=$(ticks)
hz=$(getconf CLK_TCK)
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "idle alarm: %.2f s of CPU in %d s = %.3f %% of one core\n", t/hz, s, 100*t/hz/s }'
