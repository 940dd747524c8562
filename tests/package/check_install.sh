#!/usr/bin/env bash
# Installs the build into a fresh folder and checks what a developer gets:
# the GNU layout with nothing at the top of the prefix (the program in
# bin, headers in include, libraries, package files, the toolchain file
# and the pkg-config files in lib, README, changelog, licence and docs in
# share/doc/vantrel); exactly the public headers under include/vantrel,
# each compiling on its own from the include root; a package version file
# that takes 1.x requests up to 1.05 and ranges holding 1.05, of a 32-bit
# build only; and the headers' version macros and the pkg-config files'
# version equal to the package's version.
#   check_install.sh <cmake> <build dir> <install dir> <c++ compiler> <source dir>
set -euo pipefail
cmake="$1" build="$2" prefix="$3" cxx="$4" source_dir="$5"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
fail() { echo "check_install: $*" >&2; status=1; }
status=0

rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

top="$(ls -A "$prefix" | sort | tr '\n' ' ')"
[[ "$top" == "bin include lib share " ]] || fail "the prefix holds at its top: $top"
config=lib/cmake/Vantrel
for file in bin/vantrel.exe $config/VantrelConfig.cmake $config/VantrelConfigVersion.cmake \
  $config/VantrelTargets.cmake $config/i686-w64-mingw32.cmake \
  lib/libvantrel_runtime.a lib/libvantrel_reslib.a lib/libvantrel_windows.a lib/libvantrel_controls.a \
  lib/libvantrel_lifecycle.a lib/pkgconfig/vantrel-reslib.pc lib/pkgconfig/vantrel.pc \
  share/doc/vantrel/README.md share/doc/vantrel/CHANGELOG.md share/doc/vantrel/LICENSE; do
  [[ -f "$prefix/$file" ]] || fail "no $file"
done
docs="$(cd "$source_dir/docs" && find . -type f | sort)"
installed_docs="$(cd "$prefix/share/doc/vantrel/docs" 2>/dev/null && find . -type f | sort)"
[[ "$docs" == "$installed_docs" ]] || fail "share/doc/vantrel/docs holds '$installed_docs', the tree's docs '$docs'"
cmp -s "$source_dir/cmake/i686-w64-mingw32.cmake" "$prefix/$config/i686-w64-mingw32.cmake" ||
  fail "$config/i686-w64-mingw32.cmake is not the tree's toolchain file"

include="$prefix/include"
[[ -f "$include/vantrel/reslib.h" ]] || { echo "check_install: no $include/vantrel/reslib.h" >&2; exit 1; }

# The public headers and nothing else: the private ones stay in the tree.
needed="$(printf '%s\n' vantrel/core.h vantrel/reslib.h vantrel/resource_file.h vantrel/ui.h vantrel/vantrel.h vantrel/version.h)"
installed="$(cd "$include" && find . -type f | sed 's|^\./||' | sort)"
if [[ "$needed" != "$installed" ]]; then
  fail "installed headers differ from the public ones (< public, > installed):"
  diff <(echo "$needed") <(echo "$installed") >&2 || true
fi

# Each header on its own, with no define of ours, and with UNICODE (a
# consumer's choice that must not change the library's narrow names).
logs="$prefix/compile-logs"
mkdir -p "$logs"
compiles=()
for defines in "" "-DUNICODE -D_UNICODE"; do
  while read -r header; do
    log="$logs/$(tr '/ ' '__' <<<"$header $defines").log"
    # shellcheck disable=SC2086
    (echo "#include \"$header\"" | "$cxx" -std=c++17 -fsyntax-only -Wall -Wextra $defines \
      -I "$include" -x c++ - >"$log" 2>&1 || echo "$header does not compile on its own (defines: ${defines:-none})" >>"$log.failed") &
    compiles+=($!)
  done <<<"$installed"
done
wait "${compiles[@]}"
for failed in "$logs"/*.failed; do
  [[ -e "$failed" ]] || continue
  fail "$(cat "$failed"), from the install tree:"
  head -20 "${failed%.failed}" >&2
done

version_file="$prefix/lib/cmake/Vantrel/VantrelConfigVersion.cmake"
[[ -f "$prefix/lib/cmake/Vantrel/VantrelConfig.cmake" ]] || fail "no VantrelConfig.cmake"
# Requested version or range, pointer size: compatible, exact. The minor
# is hundredths: 1.5 is 1.50 and 1.1 is 1.10, both later than 1.05, where
# CMake's own comparison reads 1.05 as 1.5.
# Each 32-bit row is asked of find_package itself too, as it is and with
# EXACT, in one project: found when compatible, and with EXACT when exact.
requests=() expected_found=()
while read -r request size compatible exact; do
  seen="$("$cmake" -DVERSION_FILE="$version_file" -DREQUEST="$request" -DPOINTER_SIZE="$size" \
    -P "$here/version_answer.cmake" 2>&1)"
  [[ "$seen" == "$compatible $exact" ]] ||
    fail "find_package(Vantrel $request) with $size-byte pointers: expected '$compatible $exact', got '$seen'"
  [[ "$size" == 4 ]] || continue
  requests+=("$request") expected_found+=("$request: $([[ $compatible == TRUE ]] && echo 1 || echo 0)")
  [[ "$request" == *...* ]] && continue  # a range cannot be asked for EXACT
  requests+=("$request EXACT") expected_found+=("$request EXACT: $([[ $exact == TRUE ]] && echo 1 || echo 0)")
done <<'TABLE'
1.05 4 TRUE TRUE
1.05.0 4 TRUE TRUE
1.050 4 TRUE TRUE
01.05 4 TRUE TRUE
1 4 TRUE FALSE
1.0 4 TRUE FALSE
1.04 4 TRUE FALSE
1.5 4 FALSE FALSE
1.4 4 FALSE FALSE
1.1 4 FALSE FALSE
1.06 4 FALSE FALSE
1.05.1 4 FALSE FALSE
1.055 4 FALSE FALSE
2.0 4 FALSE FALSE
0.9 4 FALSE FALSE
1.05 8 FALSE FALSE
1.0...1.1 4 TRUE FALSE
1.05...1.05 4 TRUE FALSE
1.0...<1.06 4 TRUE FALSE
0.9...<2 4 TRUE FALSE
1.0...<1.05 4 FALSE FALSE
1.06...2 4 FALSE FALSE
1.5...1.9 4 FALSE FALSE
1.0...1.1 8 FALSE FALSE
TABLE
asked="$prefix/find-requests"
found="$(IFS='|'; "$cmake" -S "$here/find_requests" -B "$asked" -DVANTREL_PREFIX="$prefix" \
  -DREQUESTS="${requests[*]}" 2>&1 | grep -E ': [01]$')" || true
if [[ "$found" != "$(printf '%s\n' "${expected_found[@]}")" ]]; then
  fail "find_package's own answers differ (< expected, > seen):"
  diff <(printf '%s\n' "${expected_found[@]}") <(echo "$found") >&2 || true
fi

# The headers' version is the package's: the text, and the numbers a
# program compares (major * 100 + the two-digit minor).
printf '%s\n' "include([[$version_file]])" 'message(NOTICE "${PACKAGE_VERSION}")' >"$logs/package_version.cmake"
package_version="$("$cmake" -DCMAKE_SIZEOF_VOID_P=4 -P "$logs/package_version.cmake" 2>&1)"
macros="$(printf '#include <vantrel/reslib.h>\nVANTREL_VERSION VANTREL_VERSION_MAJOR VANTREL_VERSION_MINOR VANTREL_VERSION_NUMBER\n' |
  "$cxx" -E -P -I "$include" -x c++ - | tail -1)"
read -r text major minor number_expression <<<"$macros"
major_of="${package_version%%.*}" minor_of="${package_version#*.}"
number="$((number_expression))"
[[ "$text" == "\"$package_version\"" && "$major" == "$major_of" && "$minor" == "$((10#$minor_of))" &&
  "$number" == "$((major_of * 100 + 10#$minor_of))" ]] ||
  fail "the headers' version ($macros, so $number) is not the package's, $package_version"

for pc in vantrel-reslib vantrel; do
  seen="$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --modversion "$pc" 2>&1)" || true
  [[ "$seen" == "$package_version" ]] || fail "pkg-config's version of $pc is '$seen', the package's $package_version"
done

((status == 0)) && echo "ok: $(wc -l <<<"$installed") headers, version file and macros $package_version"
exit "$status"
