#!/usr/bin/env bash
# Configures and builds an example project with the cross toolchain, as a
# developer of another project would, and runs it under Wine. Checks that
# the example's own code gets the library's include root and none of the
# library's own build options, that only what is expected was built, and
# the program's output.
#   run_example.sh <source> <build> <program> <expected output> <include dir> <also built> [cmake args...]
# <program> and <also built> (blank-separated) are every .exe and .dll file
# the build makes, relative to <build>.
set -euo pipefail
source_dir="$1" build="$2" program="$2/$3" expected="$4" include="$5" built="$3 $6"
shift 6
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
fail() { echo "run_example: $*" >&2; status=1; }
status=0

rm -rf "$build"
cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/i686-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log" >&2; echo "run_example: configuring $source_dir failed" >&2; exit 1; }
cmake --build "$build" >"$build.build.log" 2>&1 ||
  { tail -40 "$build.build.log" >&2; echo "run_example: building $source_dir failed" >&2; exit 1; }

# The compile line of the example's own source.
command="$(grep -F "\"command\"" "$build/compile_commands.json" | grep -F "$source_dir/main.cpp")"
[[ -n "$command" ]] || fail "no compile line for $source_dir/main.cpp"
grep -Eq -- "-(I|isystem) ?$include( |\")" <<<"$command" || fail "the example is not given $include: $command"
for own in -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -Wall -Wextra \
  -DWIN32_LEAN_AND_MEAN -DNOMINMAX -D_WIN32_WINNT -DWINVER; do
  grep -Fq -- "$own" <<<"$command" && fail "the library's own option $own reaches the example: $command"
done

seen_built="$(cd "$build" && find . -path '*/CMakeFiles' -prune -o -type f \( -name '*.exe' -o -name '*.dll' \) -print |
  sed 's|^\./||' | sort | tr '\n' ' ')"
want_built="$(tr ' ' '\n' <<<"$built" | grep . | sort | tr '\n' ' ')"
[[ "$seen_built" == "$want_built" ]] || fail "built '$seen_built', expected '$want_built'"

output="$("$repo/tools/wine-run" "$program" </dev/null | tr -d '\r')" || fail "$program exited with $?"
if [[ "$output" != "$(cat "$expected")" ]]; then
  fail "output of $program differs from $expected (< expected, > seen):"
  diff "$expected" <(echo "$output") >&2 || true
fi
((status == 0)) && echo "ok: $program printed $(wc -l <"$expected") expected lines"
exit "$status"
