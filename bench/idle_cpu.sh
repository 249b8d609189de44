#!/usr/bin/env bash
# The CPU an idle planwick uses in a real window: it runs under its own Xvfb for a while
# (30 s unless given) and its own user and system time are read from /proc.
set -euo pipefail
planwick="$(realpath "${1:?path to the built planwick}")"
seconds="${2:-30}"
work="$(mktemp -d)"
cp "$(dirname "$0")/../data/HELP.DAT" "$work/"  # so that it idles on the main screen
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $planwick_pid $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
(cd "$work" && exec "$planwick") >/dev/null 2>&1 &
planwick_pid=$!
sleep 2  # past the start
ticks() { awk '{print $14 + $15}' "/proc/$planwick_pid/stat"; }
before=$(ticks)
sleep "$seconds"
after=$(ticks)
hz=$(getconf CLK_TCK)
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "idle planwick: %.2f s of CPU in %d s = %.3f %% of one core\n", t/hz, s, 100*t/hz/s }'
