#!/usr/bin/env bash
# Checks the built program file: PE32, Intel 80386, Windows GUI subsystem,
# importing only Windows system DLLs.
set -euo pipefail
exe="$1"
objdump="${2:-i686-w64-mingw32-objdump}"

headers="$("$objdump" -p "$exe")"
fail() { echo "check_program_file: $*" >&2; exit 1; }

grep -q 'file format pei-i386' <<<"$headers" || fail "not a pei-i386 file"
grep -Eq '^Magic[[:space:]]+010b' <<<"$headers" || fail "optional header is not PE32 (magic 010b)"
grep -Eq '^Subsystem[[:space:]]+00000002' <<<"$headers" || fail "subsystem is not Windows GUI (2)"

allowed='^(KERNEL32|USER32|GDI32|COMCTL32|msvcrt)\.dll$'
imports="$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")"
[[ -n "$imports" ]] || fail "no imports found"
while read -r dll; do
  grep -Eiq "$allowed" <<<"$dll" || fail "imports $dll, which is not a Windows system DLL"
done <<<"$imports"
echo "ok: PE32 GUI i386; imports: $(tr '\n' ' ' <<<"$imports")"
