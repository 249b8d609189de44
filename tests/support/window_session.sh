# What the window tests share; sourced by them after they set $planwick.

# Ends the test as skipped (77) when one of the tools after the test's name is not installed.
need_tools() {
  local test="$1" tool
  shift
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "$test: $tool is not installed; skipping" >&2
      exit 77
    fi
  done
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

# The programs' environment: no platform variable of the caller's, and the sibling programs of
# the planwick under test on PATH, as the run script sets them.
for var in $(compgen -e); do
  case "$var" in PLANWICK_*) unset "$var" ;; esac
done
PATH="$(dirname "$planwick"):$PATH"
export PATH

# Starts a display of 1280 x 1024 and the window manager that frames and places windows on it,
# as on a desktop: sets DISPLAY, xvfb_pid and wm_pid. Needs $work and the test's fail.
start_display() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_for 15 test -s "$work/display" || fail "Xvfb did not start"
  DISPLAY=":$(head -n 1 "$work/display")"
  export DISPLAY
  evilwm -fn fixed >"$work/wm.log" 2>&1 &
  wm_pid=$!
}
