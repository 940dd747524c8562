#!/usr/bin/env bash
# Configures and builds an example project with nothing but its own
# CMakeLists.txt and a toolchain file, as a developer of another project
# would, and runs it under Wine. Checks that the example's code gets the
# include root and none of the library's own build options, that only the
# program was built (and, for a resource-only program, none of the
# libraries of the windows), that it imports Windows system DLLs only (for a
# resource-only program: no COMCTL32.DLL, and no code of the windows or
# controls), that it exits with 0, and its output.
#   run_example.sh <source> <build> <program> <expected output> <include dir> <toolchain file>
#                  <window archives> [cmake args...]
# <window archives>: the windows' and controls' libraries (colon-separated)
# whose code a resource-only program must not hold, or "-" for a program
# with windows. NM, OBJDUMP and CXXFILT name the binutils (default: the
# mingw ones).
set -euo pipefail
source_dir="$1" build="$2" program="$2/$3" expected="$4" include="$5" toolchain="$6" window_archives="$7"
shift 7
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
nm="${NM:-i686-w64-mingw32-nm}"
objdump="${OBJDUMP:-i686-w64-mingw32-objdump}"
fail() { echo "run_example: $*" >&2; status=1; }
status=0

rm -rf "$build"
cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log" >&2; echo "run_example: configuring $source_dir failed" >&2; exit 1; }
cmake --build "$build" >"$build.build.log" 2>&1 ||
  { tail -40 "$build.build.log" >&2; echo "run_example: building $source_dir failed" >&2; exit 1; }

# The compile line of the example's own source: the include root, and not
# the library's source root with its private headers.
command="$(grep -F "\"command\"" "$build/compile_commands.json" | grep -F "$source_dir/main.cpp")"
[[ -n "$command" ]] || fail "no compile line for $source_dir/main.cpp"
grep -Eq -- "-(I|isystem) ?$include( |\")" <<<"$command" || fail "the example is not given $include: $command"
grep -Eq -- "-(I|isystem) ?$repo/?( |\")" <<<"$command" && fail "the example is given the source root $repo: $command"
for own in -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -Wall -Wextra \
  -DWIN32_LEAN_AND_MEAN -DNOMINMAX -D_WIN32_WINNT -DWINVER; do
  grep -Fq -- "$own" <<<"$command" && fail "the library's own option $own reaches the example: $command"
done

seen_built="$(cd "$build" && find . -path '*/CMakeFiles' -prune -o -type f \( -name '*.exe' -o -name '*.dll' \) -print |
  sed 's|^\./||' | sort | tr '\n' ' ')"
[[ "$seen_built" == "$(basename "$program") " ]] || fail "built '$seen_built', expected only $(basename "$program")"

# Built from the source tree, only the libraries the program links: for a
# resource-only program none of the windows, controls or set-up pair.
if [[ "$window_archives" != "-" ]]; then
  unlinked="$(find "$build" -name 'libvantrel_*.a' -printf '%f\n' |
    grep -E '^libvantrel_(windows|controls|lifecycle)\.a$' | sort | tr '\n' ' ')" || true
  [[ -z "$unlinked" ]] || fail "built libraries $(basename "$program") does not link: $unlinked"
fi

# System DLLs only, so that it starts where no MinGW is installed.
allowed='KERNEL32|USER32|GDI32|msvcrt|COMCTL32'
[[ "$window_archives" != "-" ]] && allowed='KERNEL32|USER32|GDI32|msvcrt'
imports="$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r')"
while read -r dll; do
  grep -Eiqx "($allowed)\.dll" <<<"$dll" || fail "$program imports $dll"
done <<<"$imports"

# No code of the windows or the controls in a resource-only program.
if [[ "$window_archives" != "-" ]]; then
  IFS=: read -ra archives <<<"$window_archives"
  held="$(comm -12 <("$nm" --defined-only "${archives[@]}" 2>/dev/null | awk '$2 == "T" { print $3 }' | sort -u) \
    <("$nm" --defined-only "$program" | awk '$2 == "T" || $2 == "t" { print $3 }' | sort -u))"
  [[ -z "$held" ]] || fail "$program holds code of the windows or controls: $("${CXXFILT:-i686-w64-mingw32-c++filt}" <<<"$held" | head -5 | tr '\n' ' ')"
fi

run_status=0
output="$("$repo/tools/wine-run" "$program" </dev/null | tr -d '\r')" || run_status=$?
((run_status == 0)) || fail "$program exited with $run_status"
if [[ "$output" != "$(cat "$expected")" ]]; then
  fail "output of $program differs from $expected (< expected, > seen):"
  diff "$expected" <(echo "$output") >&2 || true
fi
((status == 0)) && echo "ok: $program printed $(wc -l <"$expected") expected lines, imports $(tr '\n' ' ' <<<"$imports")"
exit "$status"
