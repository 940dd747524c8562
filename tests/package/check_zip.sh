#!/usr/bin/env bash
# Makes the release zip with cpack, unpacks it as a user would and checks
# what it holds: one folder, laid out as the install (bin, include, lib,
# share), with the stripped program in bin and README, changelog, licence
# and docs in share/doc/vantrel.
#   check_zip.sh <cpack> <build dir> <out dir> <strip> <source dir>
set -euo pipefail
cpack="$1" build="$2" out="$3" strip="$4" source_dir="$5"
name=vantrel-1.05-win32
fail() { echo "check_zip: $*" >&2; status=1; }
status=0

rm -rf "$out"
mkdir -p "$out/unpacked"
"$cpack" -G ZIP --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log" >&2; echo "check_zip: cpack failed" >&2; exit 1; }
[[ -f "$out/$name.zip" ]] || { echo "check_zip: no $out/$name.zip" >&2; ls "$out" >&2; exit 1; }
(cd "$out/unpacked" && cmake -E tar xf "../$name.zip")

top="$(ls -A "$out/unpacked")"
[[ "$top" == "$name" ]] || { echo "check_zip: the zip holds '$top', expected the one folder $name" >&2; exit 1; }
root="$out/unpacked/$name"
entries="$(ls -A "$root" | sort | tr '\n' ' ')"
[[ "$entries" == "bin include lib share " ]] || fail "the folder holds: $entries"

doc=share/doc/vantrel
for file in README.md CHANGELOG.md LICENSE; do
  cmp -s "$source_dir/$file" "$root/$doc/$file" || fail "$doc/$file is not the source tree's"
done
while read -r file; do
  cmp -s "$source_dir/docs/$file" "$root/$doc/docs/$file" || fail "$doc/docs/$file is not the source tree's"
done < <(cd "$source_dir/docs" && find . -type f | sed 's|^\./||')
# strip stamps the file with the time it ran: the COFF header's time stamp
# and the optional header's checksum may differ, no other byte.
same_but_stamp() {
  local pe offset
  [[ "$(stat -c %s "$1")" == "$(stat -c %s "$2")" ]] || return 1
  pe="$(od -An -t u4 -j 60 -N 4 "$1" | tr -d ' ')"
  while read -r offset _; do
    offset=$((offset - 1))
    ((offset >= pe + 8 && offset < pe + 12)) || ((offset >= pe + 88 && offset < pe + 92)) || return 1
  done < <(cmp -l "$1" "$2" || true)
}
"$strip" -o "$out/stripped.exe" "$build/bin/vantrel.exe"
same_but_stamp "$out/stripped.exe" "$root/bin/vantrel.exe" || fail "bin/vantrel.exe is not the stripped program of the build"
for file in include/vantrel/reslib.h lib/cmake/Vantrel/VantrelConfig.cmake lib/cmake/Vantrel/VantrelConfigVersion.cmake \
  lib/cmake/Vantrel/i686-w64-mingw32.cmake lib/libvantrel_reslib.a lib/libvantrel_runtime.a \
  lib/pkgconfig/vantrel-reslib.pc lib/pkgconfig/vantrel.pc; do
  [[ -f "$root/$file" ]] || fail "no $file"
done

((status == 0)) && echo "ok: $name.zip, $(find "$root" -type f | wc -l) files"
exit "$status"
