#!/usr/bin/env bash
# planwick in a real window: on a private X server with a small window manager, the window must
# show what the headless run of the same input draws, enlarged as the "sharp" mode does it
# (whole factors with nearest neighbour, then linear filtering to the window); Alt+Enter must go
# to full screen and back with the pointer landing right in both; a click on the ESC corner must
# end it with 0. A second, short run checks the "integer" mode's centred picture; then text typed
# into the note editor, which redraws a few rows a key, must leave the whole window showing the
# headless picture in each mode and in full screen.
#
# usage: window_test.sh PATH/TO/planwick
# Needs Xvfb, evilwm, xdotool and ImageMagick; exits 77 (skipped) when one is missing.
set -euo pipefail

planwick="$(realpath "$1")"
# The helpers the window tests share, and the programs' environment: no platform variable of
# the caller's, the sibling programs on PATH.
. "$(dirname "$0")/../support/window_session.sh"
need_tools window_test Xvfb evilwm xdotool import convert compare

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

mkdir "$work/window" "$work/headless"

# Runs planwick headless in $work/$1 on the script there; its exit status in $status (99 when
# the script has run out).
run_headless() {
  status=0
  (cd "$work/$1" &&
    PLANWICK_VIDEO=headless PLANWICK_SCRIPT=script.txt "$planwick" </dev/null >.stdout 2>.stderr) ||
    status=$?
}

# --- The reference: the same key, headless. When the script runs out the program ends with 99.
# The calculator is clicked on the second menu bar, and Esc leaves it again.
printf 'snap start.png\nkey m\nsnap menu.png\nclick 130 25\nsnap calc.png\nkey Esc\nsnap back.png\n' \
  >"$work/headless/script.txt"
run_headless headless
[ "$status" = 99 ] || fail "the headless run ended with $status, not 99"
for snap in start menu calc back; do
  [ -s "$work/headless/$snap.png" ] || fail "the headless run wrote no $snap.png"
done
# The free note's editor with a line typed into it: each key redraws a few rows only. The
# Notes screen wants the help file.
mkdir "$work/note" "$work/note-headless"
for dir in note note-headless; do cp "$(dirname "$0")/../../data/HELP.DAT" "$work/$dir/"; done
printf 'key n\nkey u\ntype Buy\nsnap buy.png\nkey space\ntype milk\nsnap note.png\n' \
  >"$work/note-headless/script.txt"
run_headless note-headless
[ "$status" = 99 ] && [ -s "$work/note-headless/note.png" ] || fail "the headless note run failed"
cp "$work/note-headless/buy.png" "$work/note-headless/note.png" "$work/headless/"

# --- A private X server on a free display, with a window manager that makes full screen possible.
start_display

# SDL loads and unloads the X, D-Bus and GL libraries itself; what they leave behind cannot be
# told from our own leaks once they are unloaded, so the windowed runs do without leak checks
# (the headless runs of the other tests keep them).
start_window() {
  (cd "$work/${1:-window}" && ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
    exec "$planwick" </dev/null >.stdout 2>.stderr) &
  app_pid=$!
  wait_for 20 find_window || fail "no window appeared"
}

# A search fails when a window it looks at goes away meanwhile (SDL and the window manager make
# short-lived windows of their own), so it is tried again until the window is there.
find_window() {
  window="$(xdotool search --onlyvisible --name "BUSINESS PLANWICK" 2>/dev/null | head -n 1)"
  [ -n "$window" ]
}

# The window's size, and where the picture sits in it in the sharp mode: as large as fits at 4:3,
# centred (view_*), made from the screen enlarged by whole factors to at least that (stage_*).
measure() {
  read -r win_w win_h < <(xwininfo -id "$window" |
    awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
  if [ $((win_w * 3)) -gt $((win_h * 4)) ]; then
    view_h=$win_h view_w=$((win_h * 4 / 3))
  else
    view_w=$win_w view_h=$((win_w * 3 / 4))
  fi
  view_x=$(((win_w - view_w) / 2)) view_y=$(((win_h - view_h) / 2))
  stage_w=$(((view_w + 639) / 640 * 640)) stage_h=$(((view_h + 349) / 350 * 350))
}

# Screen pixel -> the window pixel at its centre.
to_window() {
  echo $((view_x + (2 * $1 + 1) * view_w / 1280)) $((view_y + (2 * $2 + 1) * view_h / 700))
}

# Whether the window shows the headless snapshot $1 enlarged as the measured layout says. The
# clock, which differs between the runs, is painted over on both; the filtering of the renderer
# and of ImageMagick may round apart, so colours within 10 % and a thousandth of the pixels pass
# (the plain nearest-neighbour picture differs in about a seventh of them).
shows() {
  local clock_x0=$((view_x + 515 * view_w / 640 - 3)) clock_x1=$((view_x + 601 * view_w / 640 + 3))
  local clock_y1=$((view_y + 15 * view_h / 350 + 3))
  local mask=(-fill black -draw "rectangle $clock_x0,$view_y $clock_x1,$clock_y1")
  local expected="$work/$1-expected-${win_w}x${win_h}-${view_w}x${view_h}-${stage_w}x${stage_h}.png"
  if [ ! -s "$expected" ]; then
    convert -size "${win_w}x${win_h}" xc:black \
      \( "$work/headless/$1.png" -sample "${stage_w}x${stage_h}!" \
      -interpolate bilinear -interpolative-resize "${view_w}x${view_h}!" \) \
      -geometry "+${view_x}+${view_y}" -composite "${mask[@]}" "$expected" || return 1
  fi
  import -window "$window" "$work/$1-shown.png" 2>/dev/null || return 1
  local differing
  differing="$(convert "$work/$1-shown.png" "${mask[@]}" "$expected" -fuzz 10% -metric AE \
    -compare -format '%[distortion]' info: 2>/dev/null)" || true
  [[ "$differing" =~ ^[0-9]+$ ]] && [ "$differing" -le $((win_w * win_h / 1000)) ]
}

sized() {
  measure
  [ "$win_w" = "$1" ] && [ "$win_h" = "$2" ]
}

start_window
measure
wait_for 20 shows start ||
  fail "the window does not show the main screen of the headless run (start-shown.png, start-expected-*.png)"

# Keys go to the window under the pointer.
read -r px py < <(to_window 320 200)
xdotool mousemove --window "$window" "$px" "$py"
xdotool windowfocus "$window" 2>/dev/null || true
xdotool key m
wait_for 15 shows menu ||
  fail "after m the window does not show what the headless run drew (menu-shown.png, menu-expected-*.png)"

# --- Alt+Enter: full screen, where a click must land where it does headless; and back. The
# second menu bar waits for one event and goes at any key, so its staying shows that the
# program never saw Alt+Enter.
read -r root_w root_h < <(xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
read -r old_w old_h <<<"$win_w $win_h"
xdotool key alt+Return
wait_for 10 sized "$root_w" "$root_h" || fail "Alt+Enter did not make the window full screen"
wait_for 15 shows menu || fail "full screen does not show the menu bar (menu-shown.png, menu-expected-*.png)"
read -r px py < <(to_window 130 25)
xdotool mousemove --window "$window" "$px" "$py" click 1
wait_for 15 shows calc ||
  fail "a click in full screen did not open the calculator (calc-shown.png, calc-expected-*.png)"
xdotool key alt+Return
wait_for 10 sized "$old_w" "$old_h" || fail "the second Alt+Enter did not bring the window back"
wait_for 15 shows calc || fail "back in the window it does not show the calculator"
xdotool key Escape
wait_for 15 shows back || fail "Esc did not leave the calculator (back-shown.png, back-expected-*.png)"

# --- The ESC corner ends the program with 0.
read -r px py < <(to_window 620 6)
xdotool mousemove --window "$window" "$px" "$py" click 1
app_gone() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_for 15 app_gone || fail "the click on ESC did not end planwick"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" = 0 ] || fail "planwick ended with $status after the click on ESC, not 0"

# --- Whole factors only: the first window holds the screen once, centred, unfiltered.
export PLANWICK_SCALE=integer
start_window
measure
view_w=640 view_h=350 stage_w=640 stage_h=350
view_x=$(((win_w - view_w) / 2)) view_y=$(((win_h - view_h) / 2))
wait_for 20 shows start || fail "PLANWICK_SCALE=integer does not show the screen centred at 640 x 350"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""

# --- Partial redraws: typing into the note editor changes a few rows a key, and afterwards the
# whole window must show the headless picture, in the sharp and integer modes, and in full
# screen. (ImageMagick's nearest neighbour rounds otherwise than SDL's renderers at 1.5 times,
# so the nearest mode is checked by the presentation test.) Keys sent before the program reads
# them wait in its queue.
type_note() {
  read -r px py < <(to_window 320 200)
  xdotool mousemove --window "$window" "$px" "$py"
  xdotool key n
  sleep 0.5
  xdotool key u
  sleep 0.5
  xdotool type --delay 30 "$1"
}
for mode in sharp integer; do
  export PLANWICK_SCALE="$mode"
  start_window note
  measure
  if [ "$mode" = integer ]; then
    view_w=640 view_h=350 stage_w=640 stage_h=350
    view_x=$(((win_w - view_w) / 2)) view_y=$(((win_h - view_h) / 2))
  fi
  if [ "$mode" != sharp ]; then
    type_note "Buy milk"
    wait_for 20 shows note ||
      fail "$mode: after typing into the note the window does not show what the headless run drew (note-shown.png, note-expected-*.png)"
  else
    type_note "Buy"
    wait_for 20 shows buy ||
      fail "after typing into the note the window does not show what the headless run drew (buy-shown.png, buy-expected-*.png)"
    xdotool key alt+Return
    wait_for 10 sized "$root_w" "$root_h" || fail "Alt+Enter did not make the window full screen"
    xdotool type --delay 30 " milk"
    wait_for 20 shows note ||
      fail "typing in full screen: the window does not show what the headless run drew (note-shown.png, note-expected-*.png)"
  fi
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
done
echo "window_test: passed"
