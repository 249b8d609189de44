#!/usr/bin/env bash
# The programs reach Linux, SDL and the environment only through platform/: no source file of a
# program library outside it includes a system, Linux or SDL header, nor reads or changes the
# environment. tests/, bench/ and fuzz/ are not part of the programs and are not looked at; the
# standard C++ headers (<cerrno>, <cstdio>, <filesystem>, ...) and outside libraries that are no
# part of the system (libical) may be used anywhere.
#
# usage: boundary_test.sh SOURCE_DIR
set -euo pipefail

cd "$1"

# Files that may still read the environment themselves (none: the configuration reads it).
allowed_env=()

# The folders of the programs: every top-level folder with a CMakeLists.txt but these.
folders=()
for list in */CMakeLists.txt; do
  folder="${list%/CMakeLists.txt}"
  case "$folder" in
    platform | tests | bench | fuzz | packaging | build) ;;
    *) folders+=("$folder") ;;
  esac
done

headers='^[[:space:]]*#[[:space:]]*include[[:space:]]*<((unistd|fcntl|dirent|poll|termios|signal|pwd|grp|dlfcn|strings|getopt|spawn|pthread|sched|syslog|netdb|semaphore|libgen|glob|fnmatch|wordexp|utmp|pty|crypt|error|err|ftw|fts|mntent|paths|sysexits|execinfo)\.h|(sys|linux|asm|asm-generic|arpa|netinet|net|SDL2?|systemd|dbus|cups)/[^>]*|SDL[^>]*)>'
environment='(^|[^[:alnum:]_])(getenv|secure_getenv|setenv|putenv|unsetenv|clearenv|environ)([^[:alnum:]_]|$)'

mapfile -d '' files < <(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.cc' \) -print0 | sort -z)

failed=0
while IFS= read -r hit; do
  echo "$hit  <- a system header outside platform/"
  failed=1
done < <(grep -nHE "$headers" "${files[@]}" || true)
# Lines that are comments only are passed over.
while IFS= read -r hit; do
  file="${hit%%:*}"
  for name in "${allowed_env[@]}"; do [[ "$file" == "$name" ]] && continue 2; done
  echo "$hit  <- the environment read outside platform/"
  failed=1
done < <(grep -nHE "$environment" "${files[@]}" | grep -vE '^[^:]+:[0-9]+:[[:space:]]*//' || true)

# The check itself must see something: a folder list that came out empty would pass anything.
if [[ ${#folders[@]} -lt 5 ]]; then
  echo "boundary_test: only ${#folders[@]} program folders found in $1" >&2
  exit 1
fi
exit $failed
