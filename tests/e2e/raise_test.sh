#!/usr/bin/env bash
# A second start of planwick where the suite is open brings the open window to the front. On a
# private X server with a small window manager and a window covering the suite's: the second
# start ends with 0 and its sentence on stderr, the suite's window comes out on top with the
# focus (the pointer resting outside it, so that only the request can give it), and no file in
# the folder changes. The same for the year view started from planwick, which shows the window
# while planwick waits, and for planwick again once the year view has ended. With no window to
# bring up (a holder without one, a holder killed without a word whose socket is left behind, a
# holder whose window is closed while the DOS prompt runs) the second start ends with 1 and the
# same sentence.
#
# usage: raise_test.sh PATH/TO/planwick
# Needs Xvfb, evilwm, xdotool, xwininfo, xprop and xmessage; exits 77 (skipped) when one
# is missing.
set -euo pipefail

planwick="$(realpath "$1")"
# The helpers the window tests share, and the programs' environment: no platform variable of
# the caller's, the sibling programs on PATH.
. "$(dirname "$0")/../support/window_session.sh"
need_tools raise_test Xvfb evilwm xdotool xwininfo xprop xmessage

work="$(mktemp -d)"
xvfb_pid=""
wm_pid=""
cover_pid=""
pids=()
keep_work=0
cleanup() {
  if [ -s "$work/shell.pid" ]; then kill "$(cat "$work/shell.pid")" 2>/dev/null || true; fi
  for pid in "${pids[@]}" $cover_pid $wm_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ "$keep_work" = 1 ]; then
    echo "raise_test: files kept in $work" >&2
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT

fail() {
  echo "raise_test: $*" >&2
  for f in "$work"/*/.stderr "$work"/second.stderr; do
    [ -s "$f" ] && { echo "--- $f" >&2; tail -n 20 "$f" >&2; }
  done
  keep_work=1
  exit 1
}

# A runtime folder of the test's own.
XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
# SDL loads and unloads the X libraries itself; the windowed runs do without leak checks.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

start_display

# Starts planwick in the folder $1 (made, with the help file) with a window; its process id in
# $started.
start_planwick() {
  mkdir -p "$work/$1"
  cp "$(dirname "$0")/../../data/HELP.DAT" "$work/$1/"
  (cd "$work/$1" && exec "$planwick" </dev/null >.stdout 2>.stderr) &
  started=$!
  pids+=("$started")
}

# The visible window of process $1 (by _NET_WM_PID), in $window.
window_of() {
  local w
  window=""
  for w in $(xdotool search --onlyvisible --name "BUSINESS PLANWICK" 2>/dev/null); do
    if xprop -id "$w" _NET_WM_PID 2>/dev/null | grep -q " = $1\$"; then
      window="$w"
      return 0
    fi
  done
  return 1
}

# The window manager's frame around window $1, and the frame on top of all.
frame_of() { xwininfo -id "$1" -tree | awk '/Parent window id:/ { print $4 }'; }
top_frame() { xwininfo -root -children | awk '/^ +0x/ { print $1; exit }'; }
on_top() { [ "$(top_frame)" = "$(frame_of "$1")" ]; }
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# A window over the whole screen, brought on top with the focus, and the pointer resting on it
# outside window $1.
cover() {
  if [ -z "$cover_pid" ]; then
    xmessage -title cover -geometry 1280x1024+0+0 "a window over the suite's" 2>/dev/null &
    cover_pid=$!
    wait_for 10 eval 'cover_window="$(xdotool search --onlyvisible --name "^cover$" | head -n 1)"; [ -n "$cover_window" ]' ||
      fail "the covering window did not appear"
  fi
  xdotool windowraise "$cover_window" windowactivate "$cover_window" 2>/dev/null || true
  wait_for 10 on_top "$cover_window" || fail "the covering window is not on top"
  local x y w h
  read -r x y w h < <(xwininfo -id "$1" |
    awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
         /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')
  [ "$x" -gt 2 ] && [ "$y" -gt 2 ] || fail "the suite's window lies in the corner the pointer rests in"
  xdotool mousemove 2 2
  wait_for 10 focused "$cover_window" || fail "the covering window did not get the focus"
}

# Every name, kind, mode, size, time and content in folder $1.
snapshot() {
  (cd "$1" && find . -printf '%p %y %m %s %T@\n' | LC_ALL=C sort &&
    find . -type f -exec sha256sum {} + | LC_ALL=C sort)
}

# A second start in folder $1; its exit code in $status, its stderr checked to be the sentence.
second_start() {
  status=0
  # Bounded: a second start that took the folder would open a window and wait for keys.
  (cd "$work/$1" && exec timeout 30 "$planwick" </dev/null >"$work/second.stdout" \
    2>"$work/second.stderr") || status=$?
  local expected
  expected="Planwick is already open in this folder ($(cd "$work/$1" && pwd -P))."
  [ "$(cat "$work/second.stderr")" = "$expected" ] ||
    fail "in $1 the second start said '$(cat "$work/second.stderr")', not '$expected'"
  [ ! -s "$work/second.stdout" ] || fail "in $1 the second start wrote to stdout"
}

# The second start raises window $2 of the folder $1, gives it the focus, ends with 0 and
# leaves every file there as it was.
expect_raised() {
  cover "$2"
  local before
  before="$(snapshot "$work/$1")"
  second_start "$1"
  [ "$status" = 0 ] || fail "$3: the second start ended with $status, not 0"
  wait_for 10 on_top "$2" || fail "$3: the window was not brought above the covering one"
  wait_for 10 focused "$2" || fail "$3: the window did not get the focus"
  [ "$(snapshot "$work/$1")" = "$before" ] || fail "$3: files in the folder changed"
}

# --- planwick's own window. Its DOS prompt is a shell that waits (used further on).
printf '#!/bin/sh\necho $$ >"%s"\nexec sleep 600\n' "$work/shell.pid" >"$work/slow-shell"
chmod +x "$work/slow-shell"
export SHELL="$work/slow-shell"
start_planwick raise
planwick_pid=$started
wait_for 30 window_of "$planwick_pid" || fail "no window of planwick appeared"
planwick_window=$window
expect_raised raise "$planwick_window" "planwick"

# --- The year view, started from planwick, shows the window while planwick waits for it.
xdotool windowactivate "$planwick_window" 2>/dev/null || true
wait_for 10 focused "$planwick_window" || fail "planwick's window did not get the focus for y"
xdotool key y
months_pid() { months_pid="$(pgrep -P "$planwick_pid" -x months)"; [ -n "$months_pid" ]; }
wait_for 20 months_pid || fail "y did not start the year view"
wait_for 30 window_of "$months_pid" || fail "no window of the year view appeared"
months_window=$window
expect_raised raise "$months_window" "the year view"

# --- And planwick's window again once the year view has ended.
xdotool key Escape
months_gone() { ! kill -0 "$months_pid" 2>/dev/null; }
wait_for 20 months_gone || fail "Esc did not end the year view"
wait_for 30 window_of "$planwick_pid" || fail "planwick's window did not come back"
planwick_window=$window
expect_raised raise "$planwick_window" "planwick after the year view"

# --- Holders without a window: the second start ends with 1.
# A holder whose window is closed while the DOS prompt's shell runs cannot be reached.
xdotool windowactivate "$planwick_window" 2>/dev/null || true
wait_for 10 focused "$planwick_window" || fail "planwick's window did not get the focus for m"
xdotool key m
sleep 0.5
xdotool key d
wait_for 20 test -s "$work/shell.pid" || fail "the DOS prompt did not start its shell"
second_start raise
[ "$status" = 1 ] || fail "with the DOS prompt running the second start ended with $status, not 1"
kill "$(cat "$work/shell.pid")"
rm "$work/shell.pid"
kill "$planwick_pid"
wait "$planwick_pid" 2>/dev/null || true

# A holder killed without a word leaves its socket behind, and the next holder has no window.
start_planwick stale
wait_for 30 window_of "$started" || fail "no window of planwick appeared in stale"
kill -KILL "$started"
wait "$started" 2>/dev/null || true
ls "$XDG_RUNTIME_DIR"/planwick/window-* >/dev/null 2>&1 || fail "the killed holder left no socket"
# A holder without a window: planwick headless, in its DOS prompt.
printf 'key m\nkey d\n' >"$work/prompt.txt"
for folder in stale headless; do
  mkdir -p "$work/$folder"
  cp "$(dirname "$0")/../../data/HELP.DAT" "$work/$folder/"
  rm -f "$work/shell.pid"
  (cd "$work/$folder" && PLANWICK_VIDEO=headless PLANWICK_SCRIPT="$work/prompt.txt" \
    exec "$planwick" </dev/null >.stdout 2>.stderr) &
  holder=$!
  pids+=("$holder")
  wait_for 20 test -s "$work/shell.pid" || fail "the headless planwick in $folder did not start its DOS prompt"
  second_start "$folder"
  [ "$status" = 1 ] || fail "with a headless holder in $folder the second start ended with $status, not 1"
  kill "$(cat "$work/shell.pid")"
  wait "$holder" 2>/dev/null || true
done
echo "raise_test: passed"
