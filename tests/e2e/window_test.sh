#!/usr/bin/env bash
# planwick in a real window: on a private X server, the screen it shows after a key must be the
# one the headless run of the same key draws, and a click on the ESC corner must end it with 0.
#
# usage: window_test.sh PATH/TO/planwick
# Needs Xvfb, xdotool and ImageMagick; exits 77 (skipped) when one is missing.
set -euo pipefail

planwick="$(realpath "$1")"
for tool in Xvfb xdotool import convert compare; do
  if ! command -v "$tool" >/dev/null; then
    echo "window_test: $tool is not installed; skipping" >&2
    exit 77
  fi
done

work="$(mktemp -d)"
xvfb_pid=""
app_pid=""
keep_work=0
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  if [ "$keep_work" = 1 ]; then
    echo "window_test: files kept in $work" >&2
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT

fail() {
  echo "window_test: $*" >&2
  for f in "$work"/window/.stderr "$work"/headless/.stderr; do
    [ -s "$f" ] && { echo "--- $f" >&2; tail -n 20 "$f" >&2; }
  done
  keep_work=1
  exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# The program's environment: no platform variable of the caller's, and the sibling programs on
# PATH as the run script sets them.
for var in $(compgen -e); do
  case "$var" in PLANWICK_*) unset "$var" ;; esac
done
PATH="$(dirname "$planwick"):$PATH"
export PATH
mkdir "$work/window" "$work/headless"

# --- The reference: the same key, headless. When the script runs out the program ends with 99.
printf 'snap start.png\nkey m\nsnap menu.png\n' >"$work/headless/script.txt"
status=0
(cd "$work/headless" &&
  PLANWICK_VIDEO=headless PLANWICK_SCRIPT=script.txt "$planwick" </dev/null >.stdout 2>.stderr) ||
  status=$?
[ "$status" = 99 ] || fail "the headless run ended with $status, not 99"
if [ ! -s "$work/headless/start.png" ] || [ ! -s "$work/headless/menu.png" ]; then
  fail "the headless run wrote no snapshots"
fi

# --- A private X server on a free display.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 15 test -s "$work/display" || fail "Xvfb did not start"
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY

# SDL loads and unloads the X, D-Bus and GL libraries itself; what they leave behind cannot be
# told from our own leaks once they are unloaded, so the windowed run does without leak checks
# (the headless runs of the other tests keep them).
(cd "$work/window" && ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
  exec "$planwick" </dev/null >.stdout 2>.stderr) &
app_pid=$!
window="$(timeout 20 xdotool search --sync --onlyvisible --name "BUSINESS PLANWICK" | head -n 1)" ||
  fail "no window appeared"
[ -n "$window" ] || fail "no window appeared"

# Where the 640 x 350 picture sits in the window: as large as fits at 4:3, centred.
read -r win_w win_h < <(xdotool getwindowgeometry "$window" |
  sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
if [ $((win_w * 3)) -gt $((win_h * 4)) ]; then
  view_h=$win_h view_w=$((win_h * 4 / 3))
else
  view_w=$win_w view_h=$((win_w * 3 / 4))
fi
view_x=$(((win_w - view_w) / 2)) view_y=$(((win_h - view_h) / 2))

# Screen pixel -> the window pixel at its centre.
to_window() {
  echo $((view_x + (2 * $1 + 1) * view_w / 1280)) $((view_y + (2 * $2 + 1) * view_h / 700))
}

# The window captured and brought back to 640 x 350, with the clock (which differs between the
# two runs) painted over, as on the headless snapshot it is compared with.
mask=(-fill black -draw "rectangle 515,0 600,14")
shows() {
  convert "$work/headless/$1.png" "${mask[@]}" "$work/$1-expected.png" || return 1
  import -window "$window" "$work/shot.png" 2>/dev/null || return 1
  convert "$work/shot.png" -crop "${view_w}x${view_h}+${view_x}+${view_y}" +repage \
    -sample '640x350!' "${mask[@]}" "$work/$1-shown.png" || return 1
  local differing
  differing="$(compare -metric AE "$work/$1-shown.png" "$work/$1-expected.png" null: 2>&1)" || true
  [ "$differing" = 0 ]
}

wait_for 20 shows start ||
  fail "the window does not show the main screen of the headless run (start-shown.png, start-expected.png)"

# Keys go to the window under the pointer (there is no window manager to give focus).
read -r px py < <(to_window 320 200)
xdotool mousemove --window "$window" "$px" "$py"
xdotool windowfocus "$window" 2>/dev/null || true
xdotool key m
wait_for 15 shows menu ||
  fail "after m the window does not show what the headless run drew (menu-shown.png, menu-expected.png)"

# --- The ESC corner ends the program with 0.
read -r px py < <(to_window 620 6)
xdotool mousemove --window "$window" "$px" "$py" click 1
app_gone() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_for 15 app_gone || fail "the click on ESC did not end planwick"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" = 0 ] || fail "planwick ended with $status after the click on ESC, not 0"
echo "window_test: passed"
