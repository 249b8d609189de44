#!/usr/bin/env bash
# The suite's window as the desktop sees it, on a private X server with a small window manager:
# it carries the package's icon (_NET_WM_ICON holds the pixels of packaging/planwick-48.png),
# and although each started program closes planwick's window and opens one of its own, the user
# sees one window that stays put: moved and resized, then "y" for the year view, the months
# window opens at that place and size, and planwick's comes back there; made full screen, the
# year view opens full screen, leaves it for the place planwick's window had, and planwick's
# comes back full screen. When planwick ends, the place it kept is gone from the runtime folder.
#
# usage: window_place_test.sh PATH/TO/planwick
# Needs Xvfb, evilwm, xdotool, xprop, xwininfo and ImageMagick; exits 77 (skipped) when one is
# missing.
set -euo pipefail

planwick="$(realpath "$1")"
icon="$(dirname "$0")/../../packaging/planwick-48.png"
# The helpers the window tests share, and the programs' environment: no platform variable of
# the caller's, the sibling programs on PATH.
. "$(dirname "$0")/../support/window_session.sh"
need_tools window_place_test Xvfb evilwm xdotool xprop xwininfo convert
[ -x "$(dirname "$planwick")/months" ] || {
  echo "window_place_test: months is not built beside planwick; skipping" >&2
  exit 77
}

work="$(mktemp -d)"
xvfb_pid=""
wm_pid=""
app_pid=""
keep_work=0
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  if [ "$keep_work" = 1 ]; then
    echo "window_place_test: files kept in $work" >&2
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT

fail() {
  echo "window_place_test: $*" >&2
  [ -s "$work/data/.stderr" ] && { echo "--- stderr" >&2; tail -n 20 "$work/data/.stderr" >&2; }
  keep_work=1
  exit 1
}

# A runtime folder of the test's own.
XDG_RUNTIME_DIR="$work/runtime"
export XDG_RUNTIME_DIR
mkdir -m 700 "$work/runtime"
mkdir "$work/data"
cp "$(dirname "$0")/../../data/HELP.DAT" "$work/data/"

start_display

# The suite's window: planwick's or that of the program it started.
find_window() {
  window="$(xdotool search --onlyvisible --name "BUSINESS PLANWICK" 2>/dev/null | head -n 1)"
  [ -n "$window" ]
}

# "X Y WIDTH HEIGHT" of the window itself on the screen, inside the window manager's frame.
geometry() {
  xwininfo -id "$window" 2>/dev/null | awk '/Absolute upper-left X:/ { x = $4 }
    /Absolute upper-left Y:/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 }
    END { if (w) print x, y, w, h }'
}

# Whether the suite's window stands at "$1" and, when $2 is given, belongs to that program.
window_at() {
  find_window || return 1
  [ "$(geometry)" = "$1" ] || return 1
  [ -z "${2:-}" ] || [ "$(running_child)" = "$2" ]
}

# The name of the program planwick is waiting for, or nothing.
running_child() {
  ps -o comm= --ppid "$app_pid" 2>/dev/null | head -n 1
}

# A key for the window under the pointer.
press() {
  xdotool mousemove --window "$window" 200 150
  xdotool windowfocus "$window" 2>/dev/null || true
  xdotool key "$1"
}

# SDL loads and unloads the X libraries itself, whose leftovers cannot be told from our own
# leaks, so the windowed run does without leak checks.
(cd "$work/data" && ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
  exec "$planwick" </dev/null >.stdout 2>.stderr) &
app_pid=$!
wait_for 30 find_window || fail "no window appeared"

# --- The icon: width, height, then each pixel as 0xAARRGGBB, a number a line.
{
  echo 48
  echo 48
  convert "$icon" -depth 8 rgba:- | od -An -v -tu1 -w4 |
    awk '{ printf "%.0f\n", $4 * 16777216 + $1 * 65536 + $2 * 256 + $3 }'
} >"$work/icon-expected.txt"
xprop -id "$window" -notype -f _NET_WM_ICON 32c '=$0+' _NET_WM_ICON |
  sed 's/^_NET_WM_ICON=//' | tr ',' '\n' | awk 'NF { print $1 }' >"$work/icon-shown.txt"
cmp -s "$work/icon-expected.txt" "$work/icon-shown.txt" ||
  fail "the window's _NET_WM_ICON does not hold the package's icon (icon-shown.txt, icon-expected.txt)"

# --- Moved and resized, then the year view and back.
read -r root_w root_h < <(xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
place="130 170 800 600"
xdotool windowmove "$window" 130 170 windowsize "$window" 800 600
wait_for 10 window_at "$place" || fail "the window did not move to $place but is at $(geometry)"
press y
wait_for 30 window_at "$place" months ||
  fail "the year view's window is not at planwick's place $place but at $(geometry)"
press Escape
wait_for 30 window_at "$place" "" || fail "planwick's window did not come back at $place"
[ -z "$(running_child)" ] || fail "months is still running after Esc"
# The window moved meanwhile by someone else than planwick still comes back where it was left.
place="60 40 720 540"
xdotool windowmove "$window" 60 40 windowsize "$window" 720 540
wait_for 10 window_at "$place" || fail "the window did not move to $place"

# --- Full screen: the year view opens full screen; leaving it, its window takes the place
# planwick's had; made full screen again and left with Esc, planwick's comes back full screen.
full="0 0 $root_w $root_h"
press alt+Return
wait_for 10 window_at "$full" || fail "Alt+Enter did not make the window full screen"
press y
wait_for 30 window_at "$full" months || fail "the year view's window is not full screen: $(geometry)"
press alt+Return
wait_for 10 window_at "$place" months ||
  fail "the year view leaving full screen is not at planwick's place $place but at $(geometry)"
press alt+Return
wait_for 10 window_at "$full" months || fail "the year view did not go full screen again"
press Escape
wait_for 30 window_at "$full" "" || fail "planwick's window did not come back full screen: $(geometry)"
press alt+Return
wait_for 10 window_at "$place" "" ||
  fail "planwick's window leaving full screen is not at $place but at $(geometry)"

# --- Left with Esc, planwick leaves no place behind it.
press Escape
app_gone() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_for 15 app_gone || fail "Esc did not end planwick"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" = 0 ] || fail "planwick ended with $status, not 0"
left="$(find "$work/runtime" -name 'window-*')"
[ -z "$left" ] || fail "the window's place outlived planwick: $left"
echo "window_place_test: passed"
