#!/usr/bin/env bash
# Builds both examples with examples/Makefile, through the pkg-config files
# of an install or the unpacked zip, as a developer without CMake would;
# checks that each program imports Windows system DLLs only (the resource-
# only one no COMCTL32.DLL), and runs each under Wine against its expected
# output.
#   run_makefile_example.sh <make> <examples dir> <build dir> <vantrel prefix> <expected dir>
# OBJDUMP names the binutils' objdump (default: the mingw one).
set -euo pipefail
make="$1" examples="$2" build="$3" prefix="$4" expected="$5"
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
objdump="${OBJDUMP:-i686-w64-mingw32-objdump}"
fail() { echo "run_makefile_example: $*" >&2; status=1; }
status=0

rm -rf "$build"
mkdir -p "$build"
"$make" -C "$build" -f "$examples/Makefile" VANTREL="$prefix" >"$build.log" 2>&1 ||
  { cat "$build.log" >&2; echo "run_makefile_example: make against $prefix failed" >&2; exit 1; }

# program, DLLs it may import
while read -r program allowed; do
  imports="$("$objdump" -p "$build/$program.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r')"
  while read -r dll; do
    grep -Eiqx "($allowed)\.dll" <<<"$dll" || fail "$program.exe imports $dll"
  done <<<"$imports"
  run_status=0
  output="$("$repo/tools/wine-run" "$build/$program.exe" </dev/null | tr -d '\r')" || run_status=$?
  ((run_status == 0)) || fail "$program.exe exited with $run_status"
  if [[ "$output" != "$(cat "$expected/$program.expected")" ]]; then
    fail "output of $program.exe differs from $program.expected (< expected, > seen):"
    diff "$expected/$program.expected" <(echo "$output") >&2 || true
  fi
done <<'TABLE'
load_resources KERNEL32|USER32|GDI32|msvcrt
show_window KERNEL32|USER32|GDI32|msvcrt|COMCTL32
TABLE
((status == 0)) && echo "ok: both examples built by make through pkg-config against $prefix, and ran"
exit "$status"
