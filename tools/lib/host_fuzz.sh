#!/usr/bin/env bash
# One step of the host fuzz targets (tests/fuzz/host, clang 14 with libFuzzer and the sanitizers), as ctest
# and tools/fuzz --host run them:
#   host_fuzz.sh build sanitized|coverage DIR   configure and build that flavour of the host project in DIR
#   host_fuzz.sh seeds DIR FILE|FOLDER...       fresh seed corpora DIR/seeds/<target> from these PE files
#   host_fuzz.sh flags TARGET                   the libFuzzer flags of TARGET.options, one a line
#   host_fuzz.sh run DIR TARGET RUNS            TARGET for RUNS executions over its seeds
#   host_fuzz.sh replay DIR TARGET              every kept input of TARGET, once (exit 77: none kept)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

HOST_SOURCE="$REPO_ROOT/tests/fuzz/host"
KEPT="$REPO_ROOT/tests/fuzz/regressions/host"
NO_KEPT_INPUTS=77

# The [libfuzzer] section of TARGET.options as flags; the dictionary lies beside it.
flags() {
  local key value
  while read -r key _ value; do
    [[ "$key" == dict ]] && value="$HOST_SOURCE/$value"
    printf -- '-%s=%s\n' "$key" "$value"
  done < <(sed -n '/^\[libfuzzer\]/,/^\[/s/^\([a-z_]*\) *= */\1 = /p' "$HOST_SOURCE/$1.options")
}

# fuzz_icon keeps its seeds and its inputs in folders named "icon".
short_name() { printf '%s\n' "${1#fuzz_}"; }

case "${1:-}" in
  build)
    flavour="$2" dir="$3" coverage=OFF
    [[ "$flavour" == coverage ]] && coverage=ON
    ensure_packages
    if [[ ! -f "$dir/build.ninja" ]]; then
      cmake -S "$HOST_SOURCE" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_HOST_COVERAGE="$coverage" >/dev/null
    fi
    cmake --build "$dir" -j "$JOBS"
    ;;
  seeds)
    dir="$2"
    shift 2
    files=()
    for given in "$@"; do
      if [[ -d "$given" ]]; then
        mapfile -t -O "${#files[@]}" files < <(find "$given" -maxdepth 1 -type f \( -iname '*.dll' -o -iname '*.exe' \) | sort)
      elif [[ -f "$given" ]]; then
        files+=("$given")
      fi
    done
    rm -rf "$dir/seeds"
    for source in "$HOST_SOURCE"/fuzz_*.cpp; do
      mkdir -p "$dir/seeds/$(short_name "$(basename "$source" .cpp)")"
    done
    "$dir/sanitized/seed_files" "$dir/seeds" "${files[@]}"
    log "seeds from ${#files[@]} files in $dir/seeds"
    ;;
  flags)
    flags "$2"
    ;;
  run)
    dir="$2" target="$3" runs="$4"
    findings="$dir/findings/$(short_name "$target")"
    rm -rf "$findings"
    mkdir -p "$findings"
    mapfile -t options < <(flags "$target")
    # New inputs land in the seed folder, which the seeds step makes afresh.
    "$dir/sanitized/$target" "${options[@]}" -runs="$runs" -artifact_prefix="$findings/" \
      "$dir/seeds/$(short_name "$target")"
    ;;
  replay)
    dir="$2" target="$3"
    kept=()
    [[ -d "$KEPT/$(short_name "$target")" ]] &&
      mapfile -t kept < <(find "$KEPT/$(short_name "$target")" -maxdepth 1 -type f ! -name '*.md' | sort)
    if ((${#kept[@]} == 0)); then
      log "no kept inputs of $target in $KEPT/$(short_name "$target")"
      exit "$NO_KEPT_INPUTS"
    fi
    mapfile -t options < <(flags "$target")
    "$dir/sanitized/$target" "${options[@]}" "${kept[@]}"
    ;;
  *)
    log "usage: host_fuzz.sh build|seeds|flags|run|replay ... (see its head)"
    exit 2
    ;;
esac
