#!/usr/bin/env bash
# planwick's window beside its floors, measured side by side in one run under one Xvfb (3840 x
# 2160, with a small window manager for full screen): a bare SDL window drawn through its own
# framebuffer (bare_window) and `sh -c true`. For each window: the start to its first picture,
# the idle resident memory, and the key to the changed picture (typing into the note editor;
# any key in the bare window) at 960 x 720 and full screen; then planwick's headless start to
# exit in CPU, and the CPU of both windows idling side by side. Each figure is printed with its
# ratio to the floor and the goal beside it.
#
# usage: bench/window_bench.sh PATH/TO/planwick PATH/TO/bare_window PATH/TO/key_latency [KEYS]
#   (built with -DPW_BENCH=ON; 60 keys a size unless given; PLANWICK_PRESENT=renderer as a third
#   window when BENCH_RENDERER=1)
set -euo pipefail
planwick="$(realpath "${1:?path to the built planwick}")"
bare="$(realpath "${2:?path to the built bare_window}")"
helper="$(realpath "${3:?path to the built key_latency}")"
keys="${4:-60}"
idle_seconds="${IDLE_SECONDS:-30}"
work="$(mktemp -d)"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 3840x2160x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
evilwm -fn fixed >/dev/null 2>&1 &
pids+=($!)
export PATH="$(dirname "$planwick"):$PATH"
for var in $(compgen -e); do case "$var" in PLANWICK_*) unset "$var" ;; esac; done
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

rss_mb() { awk '/VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
# key_latency's line -> "median worst", or "n/a n/a" when no key changed the picture
latency() {
  local line
  line="$(sed -nE 's/.*median ([0-9.]+) ms, worst ([0-9.]+) ms.*/\1 \2/p')"
  echo "${line:-n/a n/a}"
}

# One window: $1 its label, then how to start it. Prints "label start_ms rss_mb med worst med_fs
# worst_fs pid".
measure_window() {
  local label="$1" name="$2" dir="$work/$1"
  shift 2
  mkdir -p "$dir"
  cp "$(dirname "$0")/../data/HELP.DAT" "$dir/"
  local start window pid
  read -r start window pid < <(cd "$dir" && "$helper" start "$name" "$@")
  pids+=("$pid")
  sleep 2
  local rss
  rss="$(rss_mb "$pid")"
  xdotool mousemove --window "$window" 480 400
  local key=a
  if [ "$label" != bare ]; then
    xdotool key n
    sleep 1
    xdotool key u
    sleep 1
    key="a BackSpace"
  fi
  local small full
  # shellcheck disable=SC2086
  small="$({ "$helper" "$window" "$keys" $key || true; } | latency)"
  xdotool key alt+Return
  sleep 3
  local full_window
  full_window="$(xdotool search --onlyvisible --name "$name" | head -n1)"
  xdotool mousemove --window "$full_window" 1920 1080
  # shellcheck disable=SC2086
  full="$({ "$helper" "$full_window" "$keys" $key || true; } | latency)"
  echo "$label $start $rss $small $full $pid"
}

results=("$(measure_window bare "bare framebuffer window" "$bare")")
results+=("$(measure_window planwick "BUSINESS PLANWICK" "$planwick")")
if [ "${BENCH_RENDERER:-0}" = 1 ]; then
  results+=("$(PLANWICK_PRESENT=renderer measure_window renderer "BUSINESS PLANWICK" "$planwick")")
fi

# Idle CPU of the windows left running, side by side.
# Ticks as the goal counts them, and the CPU time the scheduler kept (ns) to say what a tick was:
# the main screen's clock changes once a minute, and its redraw can fall into a tick.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
run_ns() { cut -d' ' -f1 "/proc/$1/schedstat"; }
declare -A before before_ns
for r in "${results[@]}"; do
  set -- $r
  before[$1]="$(ticks "$8")"
  before_ns[$1]="$(run_ns "$8")"
done
sleep "$idle_seconds"
declare -A idle idle_ms
for r in "${results[@]}"; do
  set -- $r
  idle[$1]=$(($(ticks "$8") - ${before[$1]}))
  idle_ms[$1]="$(awk -v a="${before_ns[$1]}" -v b="$(run_ns "$8")" 'BEGIN { printf "%.2f", (b - a) / 1e6 }')"
done

# Headless start to exit: planwick (with Pwfile) until its first wait, against sh -c true.
runs=30
mkdir -p "$work/headless"
cp "$(dirname "$0")/../data/HELP.DAT" "$work/headless/"
: >"$work/headless/script.txt"
cpu_ms() {
  local t
  TIMEFORMAT='%3U %3S'
  t="$({ time (for _ in $(seq "$runs"); do "$@" >/dev/null 2>&1 || true; done); } 2>&1)"
  awk -v t="$t" -v n="$runs" 'BEGIN { split(t, a, " "); printf "%.2f", (a[1] + a[2]) * 1000 / n }'
}
floor_cpu="$(cpu_ms sh -c true)"
headless_cpu="$(cd "$work/headless" && PLANWICK_VIDEO=headless PLANWICK_SCRIPT=script.txt \
  cpu_ms "$planwick")"

read -r _ b_start b_rss b_med b_worst b_fmed b_fworst _ <<<"${results[0]}"
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-34s %12s %12s %8s  %s\n' "figure" "window" "floor" "ratio" "goal"
row() { # label value floor goal
  awk -v l="$1" -v v="$2" -v f="$3" -v g="$4" \
    'BEGIN { printf "%-34s %12s %12s %8.2f  %s\n", l, v, f, (f > 0 ? v / f : 0), g }'
}
for r in "${results[@]:1}"; do
  read -r label start rss med worst fmed fworst _ <<<"$r"
  echo "--- $label"
  row "idle resident memory (MB)" "$rss" "$b_rss" "<= 2 x floor"
  row "key to picture 960x720, median ms" "$med" "$b_med" \
    "<= $(awk -v f="$b_med" 'BEGIN { print 2 * f + 2 }')"
  row "key to picture 960x720, worst ms" "$worst" "$b_worst" \
    "<= $(awk -v f="$b_worst" 'BEGIN { print 3 * f + 3 }')"
  row "key to picture 3840x2160, median ms" "$fmed" "$b_fmed" \
    "<= $(awk -v f="$b_fmed" 'BEGIN { print 2 * f + 2 }')"
  row "key to picture 3840x2160, worst ms" "$fworst" "$b_fworst" \
    "<= $(awk -v f="$b_fworst" 'BEGIN { print 3 * f + 3 }')"
  row "start to first picture (ms)" "$start" "$b_start" "reported"
  row "idle CPU ticks in ${idle_seconds} s" "${idle[$label]}" "${idle[bare]}" "0"
  row "idle CPU ms in ${idle_seconds} s" "${idle_ms[$label]}" "${idle_ms[bare]}" "reported"
done
echo "---"
row "headless start to exit, CPU ms" "$headless_cpu" "$floor_cpu" "<= 4 x sh -c true"
