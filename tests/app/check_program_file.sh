#!/usr/bin/env bash
# Checks the program file as it ships, stripped: PE32, Intel 80386,
# Windows GUI subsystem, importing only Windows system DLLs, within 36 KiB
# with its relocations kept, DYNAMIC_BASE and NX_COMPAT set, and not
# large-address-aware (the runtime takes an id for a record address only
# below 2 GB). Every other program in the folder given third (the test
# programs among them) is checked for the last rule alone.
#
#   check_program_file.sh PROGRAM OBJDUMP [PROGRAM_FOLDER [STRIP]]
set -euo pipefail
built="$1"
objdump="${2:-i686-w64-mingw32-objdump}"
folder="${3:-}"
strip="${4:-i686-w64-mingw32-strip}"
size_limit=$((36 * 1024))

fail() { echo "check_program_file: $*" >&2; exit 1; }

exe="$(mktemp --suffix=.exe)"
trap 'rm -f "$exe"' EXIT
"$strip" -o "$exe" "$built" || fail "could not strip $built"
size="$(stat -c %s "$exe")"
((size <= size_limit)) || fail "the stripped program is $size bytes, more than $size_limit (36 KiB)"

# The file header's Characteristics lines, up to the first blank line after them.
characteristics() {
  sed -n '/^Characteristics/,/^$/p' <<<"$1"
}

not_large_address_aware() {
  local file="$1" headers
  headers="$("$objdump" -p "$file")"
  grep -q '^Characteristics' <<<"$headers" || fail "$file: no file header characteristics"
  if characteristics "$headers" | grep -qi 'large address aware'; then
    fail "$file is large-address-aware: record addresses above 2 GB would read as negative ids"
  fi
}

headers="$("$objdump" -p "$exe")"
grep -q 'file format pei-i386' <<<"$headers" || fail "not a pei-i386 file"
grep -Eq '^Magic[[:space:]]+010b' <<<"$headers" || fail "optional header is not PE32 (magic 010b)"
grep -Eq '^Subsystem[[:space:]]+00000002' <<<"$headers" || fail "subsystem is not Windows GUI (2)"

not_large_address_aware "$exe"
if characteristics "$headers" | grep -qi 'relocations stripped'; then
  fail "relocations are stripped: the program cannot be moved, DYNAMIC_BASE is void"
fi
"$objdump" -h "$exe" | grep -Eq '^[[:space:]]*[0-9]+[[:space:]]+\.reloc[[:space:]]' ||
  fail "no .reloc section: the program cannot be moved"
dll_flags="$(sed -n '/^DllCharacteristics/,/^SizeOfStackReserve/p' <<<"$headers")"
for flag in DYNAMIC_BASE NX_COMPAT; do
  grep -qw "$flag" <<<"$dll_flags" || fail "DllCharacteristics lacks $flag"
done

allowed='^(KERNEL32|USER32|GDI32|COMCTL32|msvcrt)\.dll$'
imports="$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")"
[[ -n "$imports" ]] || fail "no imports found"
while read -r dll; do
  grep -Eiq "$allowed" <<<"$dll" || fail "imports $dll, which is not a Windows system DLL"
done <<<"$imports"

others=0
if [[ -n "$folder" ]]; then
  for other in "$folder"/*.exe; do
    [[ -e "$other" ]] || continue  # the folder holds no program
    [[ "$other" -ef "$built" ]] && continue
    not_large_address_aware "$other"
    others=$((others + 1))
  done
  ((others > 0)) || fail "no other program in $folder"
fi
echo "ok: PE32 GUI i386, $size bytes stripped, relocations, DYNAMIC_BASE, NX_COMPAT, below 2 GB (and $others other programs);" \
  "imports: $(tr '\n' ' ' <<<"$imports")"
