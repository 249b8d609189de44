#!/usr/bin/env bash
# The Debian package as a user gets it: built by CPack from this build tree, unpacked with
# dpkg-deb into a private root, and its planwick run headless on a fresh data directory with
# a PATH whose programs of the same names would give themselves away. Pwfile must make the data
# files, help page 1 must show our help text, and "y" must start the packaged months. Under the
# usual umask 022, the new data directory must be the user's alone and so every file in it. The
# desktop entry's actions must validate and start their programs straight away.
#
# usage: package_test.sh BUILD-DIRECTORY
# Needs cpack, dpkg-deb, dpkg-shlibdeps and file; exits 77 (skipped) when one is missing.
set -euo pipefail

build="$(realpath "$1")"
for tool in cpack dpkg-deb dpkg-shlibdeps file; do
  if ! command -v "$tool" >/dev/null; then
    echo "package_test: $tool is not installed; skipping" >&2
    exit 77
  fi
done

work="$(mktemp -d)"
keep_work=0
cleanup() {
  if [ "$keep_work" = 1 ] || [ -n "${KEEP:-}" ]; then echo "package_test: files kept in $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() {
  echo "package_test: $*" >&2
  keep_work=1
  exit 1
}

# gzip rather than xz: the same package, made quicker.
cpack --config "$build/CPackConfig.cmake" -B "$work/out" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip \
  >"$work/cpack.log" 2>&1 || fail "cpack failed (cpack.log)"
debs=("$work"/out/*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no .deb (cpack.log)"
deb="${debs[0]}"
# The programs open SDL, libcups and libsystemd when first needed, so no link names them.
for library in libsdl2 libcups2 libsystemd0; do
  dpkg-deb -f "$deb" Depends | grep -q "$library" ||
    fail "the package's dependencies do not name $library: $(dpkg-deb -f "$deb" Depends)"
done
dpkg-deb -x "$deb" "$work/root"

# Programs of the same names earlier on PATH than the system's own: each leaves a mark if run.
mkdir "$work/decoy"
for p in Pwfile months; do
  printf '#!/bin/sh\ntouch "%s/%s-from-PATH"\n' "$work" "$p" >"$work/decoy/$p"
  chmod +x "$work/decoy/$p"
done

cat >"$work/script.txt" <<'SCRIPT'
key h
key Space
key y
key Esc
key Esc
SCRIPT
status=0
umask 022
env -i HOME="$work/home" PATH="$work/decoy:/usr/bin:/bin" ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
  PLANWICK_VIDEO=headless PLANWICK_SCRIPT="$work/script.txt" PLANWICK_TEXTLOG="$work/log.txt" \
  PLANWICK_CLOCK=2026-12-16T09:41:00 "$work/root/usr/bin/planwick" </dev/null \
  >"$work/stdout" 2>"$work/stderr" || status=$?
[ "$status" = 0 ] || fail "the packaged planwick ended with $status, not 0 (stderr)"

data="$work/home/.local/share/planwick"
for p in Pwfile months; do
  [ ! -e "$work/$p-from-PATH" ] || fail "planwick ran the $p found on PATH, not the packaged one"
done
for f in HAPPOINT.dat Hnote.dat HREMIND.DAT HBPHONE.dat PWPLUS.cfg; do
  [ -s "$data/$f" ] || fail "Pwfile did not make $f in the new data directory"
done
cmp -s "$data/HELP.DAT" "$work/root/usr/share/planwick/HELP.DAT" ||
  fail "the new data directory did not get the packaged HELP.DAT"
while IFS= read -r -d '' made; do
  want=600
  [ -d "$made" ] && want=700
  mode="$(stat -c %a "$made")"
  [ "$mode" = "$want" ] || fail "${made#"$work/"} was made with mode $mode, not $want"
done < <(find "$data" "$work/log.txt" -print0)

# Help pages are drawn a character at a time; put the rows together again.
sed -n 's/^text \([0-9]*\) \([0-9]*\) [0-9]* \(.\)$/\2 \1 \3/p' "$work/log.txt" |
  awk '{ c = substr($0, length($1) + length($2) + 3, 1); x = $2 - 50 }
       x >= 0 && x % 8 == 0 { cell[$1, x / 8] = c; if (x / 8 > last[$1]) last[$1] = x / 8 }
       END { for (y in last) { s = ""; for (i = 0; i <= last[y]; i++) s = s ((y, i) in cell ? cell[y, i] : " "); print s } }' \
    >"$work/help-rows.txt"
grep -q 'PLANWICK - THE MAIN SCREEN' "$work/help-rows.txt" ||
  fail "help page 1 does not show our help text (help-rows.txt)"
grep -q '^run months.exe' "$work/log.txt" || fail "y did not start months.exe (log.txt)"
grep -q 'YEAR VIEW' "$work/log.txt" || fail "the packaged months did not show the year view (log.txt)"

# The desktop entry and its actions are valid, and each action starts its program straight
# away in the default data folder of a fresh home, after Pwfile made the data files.
entry="$work/root/usr/share/applications/planwick.desktop"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" >"$work/validate.log" 2>&1 ||
    fail "desktop-file-validate finds fault with the desktop entry (validate.log)"
fi
actions="$(sed -n 's/^Exec=planwick --open //p' "$entry" | sort | tr '\n' ' ')"
[ "$actions" = "alarmctl labeler months " ] ||
  fail "the desktop entry's actions open '$actions', not the alarms, the labeler and months"
printf 'key Esc\n' >"$work/leave.txt"
for program in $actions; do
  status=0
  env -i HOME="$work/home-$program" PATH="$work/decoy:/usr/bin:/bin" ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
    PLANWICK_VIDEO=headless PLANWICK_SCRIPT="$work/leave.txt" PLANWICK_TEXTLOG="$work/$program.log" \
    PLANWICK_CLOCK=2026-12-16T09:41:00 "$work/root/usr/bin/planwick" --open "$program" \
    </dev/null >"$work/$program.stdout" 2>"$work/$program.stderr" || status=$?
  [ "$status" = 0 ] || fail "planwick --open $program ended with $status, not 0 ($program.stderr)"
  shown="$(sed -n 's/^text [0-9]* [0-9]* [0-9]* \(.*\)$/\1/p' "$work/$program.log" | tr -d '\n')"
  case "$program" in
    months) title="[YEAR VIEW]" ;;
    alarmctl) title="[ALARM" ;;
    labeler) title="[LABELER]" ;;
  esac
  [[ "$shown" == *"$title"* ]] || fail "planwick --open $program did not show $title ($program.log)"
  ! grep -q '^run ' "$work/$program.log" || fail "planwick --open $program went through planwick"
  [ -s "$work/home-$program/.local/share/planwick/HAPPOINT.dat" ] ||
    fail "planwick --open $program did not make the data files in the default data folder"
done

# The sync timer is a user unit that nothing turns on: no link to it, no maintainer script.
units="$work/root/usr/lib/systemd/user"
for unit in planwick-sync.service planwick-sync.timer; do
  [ -f "$units/$unit" ] || fail "the package has no $unit in /usr/lib/systemd/user"
done
[ -z "$(find "$work/root" -path '*wants*' -o -path '*/etc/*' | head -1)" ] ||
  fail "the package turns something on: $(find "$work/root" -path '*wants*' -o -path '*/etc/*')"
mkdir "$work/control"
dpkg-deb -e "$deb" "$work/control"
for script in preinst postinst prerm postrm; do
  [ ! -e "$work/control/$script" ] || fail "the package has a $script"
done
grep -q '^ExecStart=pwconvert ' "$units/planwick-sync.service" ||
  fail "the service does not run pwconvert"
[ -x "$work/root/usr/bin/pwconvert" ] || fail "the service's pwconvert is not in /usr/bin"
if command -v systemd-analyze >/dev/null; then
  systemd-analyze verify --man=no "$units/planwick-sync.service" "$units/planwick-sync.timer" \
    >"$work/verify.log" 2>&1 || fail "systemd-analyze finds fault with the units (verify.log)"
fi
# pwconvert, run through its link in /usr/bin, finds its module under the program's folder for
# an export, and the package depends on the libical that the module needs.
dpkg-deb -f "$deb" Depends | grep -q 'libical' ||
  fail "the package's dependencies do not name libical: $(dpkg-deb -f "$deb" Depends)"
env -i HOME="$work/home" PATH=/usr/bin:/bin ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
  "$work/root/usr/bin/pwconvert" export --ics "$work/all.ics" >"$work/export.log" 2>&1 ||
  fail "the packaged pwconvert could not export (export.log)"
grep -q '^BEGIN:VCALENDAR' "$work/all.ics" || fail "the packaged pwconvert's export is no calendar"
# The README and the changelog are where Debian keeps a package's documents.
doc="$work/root/usr/share/doc/planwick"
cmp -s "$doc/README.md" "$(dirname "$0")/../../README.md" ||
  fail "the package has not this README in /usr/share/doc/planwick"
zcat "$doc/changelog.gz" 2>/dev/null | grep -q '^planwick (' ||
  fail "the package has no changelog.gz in /usr/share/doc/planwick"
# The packaged programs answer --version before touching anything, the planwick command too.
for p in planwick pwconvert; do
  [ "$(env -i HOME="$work/nohome" PATH=/usr/bin:/bin "$work/root/usr/bin/$p" --version)" = \
    "$p (BUSINESS PLANWICK 6.0 for Linux) 6.0.0" ] || fail "$p --version says otherwise"
done
[ ! -e "$work/nohome" ] || fail "--version made the home folder"
echo "package_test: passed"
