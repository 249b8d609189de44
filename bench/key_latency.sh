#!/usr/bin/env bash
# Key to screen: planwick idles on its main screen in a window under its own Xvfb; keys sent
# through the X server (XTest) open help page 1 and close it again, and each time the helper
# key_latency (built with -DPW_BENCH=ON) times the key to the first changed picture.
#
# usage: bench/key_latency.sh PATH/TO/planwick PATH/TO/key_latency [KEYS]   (100 keys unless given)
set -euo pipefail
planwick="$(realpath "${1:?path to the built planwick}")"
helper="$(realpath "${2:?path to the built key_latency}")"
count="${3:-100}"
work="$(mktemp -d)"
cp "$(dirname "$0")/../data/HELP.DAT" "$work/"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
planwick_pid=""
trap 'kill $planwick_pid $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
(cd "$work" && PATH="$(dirname "$planwick"):$PATH" exec "$planwick") >/dev/null 2>&1 &
planwick_pid=$!
window="$(timeout 20 xdotool search --sync --onlyvisible --name "BUSINESS PLANWICK" | head -n 1)"
sleep 1  # past the start
# Keys go to the window under the pointer.
xdotool mousemove --window "$window" 480 400
"$helper" "$window" "$count" h space
