#!/usr/bin/env bash
# The README's C++ example is examples/find_package/main.cpp, the program
# the package tests build and run, and its manifest block is the one the
# UTF-8 tests embed: neither must drift apart from its file.
#   readme_example.sh <README.md> <file> [<block language, default cpp>]
set -euo pipefail
readme="$1" source="$2" language="${3:-cpp}"
# The README's first block in that language, and the file after its leading comment.
fence='```'
shown="$(awk -v open="$fence$language" '$0 == open && !done { inside = 1; next } inside && /^```$/ { inside = 0; done = 1 } inside' "$readme")"
program="$(awk 'body || (!/^\/\// && NF) { body = 1; print }' "$source")"
if [[ "$shown" != "$program" ]]; then
  echo "readme_example: the README's example differs from $source (< README, > file):" >&2
  diff <(echo "$shown") <(echo "$program") >&2 || true
  exit 1
fi
echo "ok: the README shows $source"
