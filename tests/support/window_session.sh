# What the window tests share; sourced by them after they set $planwick.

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
