#!/usr/bin/env bash
# The README's C++ example is examples/find_package/main.cpp, the program
# the package tests build and run: the two must not drift apart.
#   readme_example.sh <README.md> <main.cpp>
set -euo pipefail
readme="$1" source="$2"
# The README's first C++ block, and the file after its leading comment.
shown="$(awk '/^```cpp$/ && !done { inside = 1; next } inside && /^```$/ { inside = 0; done = 1 } inside' "$readme")"
program="$(awk 'body || (!/^\/\// && NF) { body = 1; print }' "$source")"
if [[ "$shown" != "$program" ]]; then
  echo "readme_example: the README's example differs from $source (< README, > file):" >&2
  diff <(echo "$shown") <(echo "$program") >&2 || true
  exit 1
fi
echo "ok: the README shows $source"
