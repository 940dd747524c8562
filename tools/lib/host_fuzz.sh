#!/usr/bin/env bash
# The checks of named files fuzzed on this Linux machine (libFuzzer, clang 14,
# AddressSanitizer and UndefinedBehaviorSanitizer), apart from the cross
# build: tests/fuzz/host. Sourced by tools/fuzz (--host SECONDS, a campaign)
# or run by ctest as `host_fuzz.sh check BUILD_DIR FIXTURE_DIR` (the unit
# tests, every target for a bounded count, every kept input).
# shellcheck shell=bash
set -euo pipefail

HOST_SCRIPT_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tools/lib/setup.sh
source "$HOST_SCRIPT_DIR/setup.sh"

HOST_SOURCE="$REPO_ROOT/tests/fuzz/host"
HOST_REGRESSIONS="$REPO_ROOT/tests/fuzz/regressions/host"
HOST_TARGETS=(image icon bitmap menu string)
HOST_CHECKED_SOURCE="reslib/resource_checks.cpp"
# Executions of each target under ctest: a count, not a time; about 30 s
# in all on this machine, the image target being the slowest by far.
declare -A HOST_CHECK_RUNS=([image]=20000 [icon]=300000 [bitmap]=300000 [menu]=300000 [string]=300000)
# The longest input of each target: an image of a small DLL, a resource.
declare -A HOST_MAX_LEN=([image]=262152 [icon]=65536 [bitmap]=65536 [menu]=65536 [string]=65536)
# System files whose resources seed the short ctest run (the campaign
# takes every file of the prefix).
HOST_CHECK_SYSTEM_FILES=(user32.dll comctl32.dll shell32.dll comdlg32.dll)

host_log() { printf '%s: %s\n' "host fuzz" "$*" >&2; }

# Configures and builds one flavour of the host project: "sanitized" (the
# targets, the unit tests, the seed tool) or "coverage".
host_build() {
  local flavour="$1" dir="$2"
  local coverage=OFF
  [[ "$flavour" == coverage ]] && coverage=ON
  if [[ ! -f "$dir/build.ninja" ]]; then
    cmake -S "$HOST_SOURCE" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_HOST_COVERAGE="$coverage" >/dev/null
  fi
  cmake --build "$dir" -j 6 >"$dir.build.log" 2>&1 || {
    cat "$dir.build.log" >&2
    host_log "building the $flavour host checks failed"
    return 1
  }
}

# Fresh seed corpora in SEEDS/<target>: hand-built forms, the fixture DLLs
# and the given system files.
host_seeds() {
  local tool="$1" seeds="$2"
  shift 2
  rm -rf "$seeds"
  local target
  for target in "${HOST_TARGETS[@]}"; do mkdir -p "$seeds/$target"; done
  "$tool" "$seeds" "$@"
}

# The kept inputs of a target (files only).
host_regressions() {
  local dir="$HOST_REGRESSIONS/$1"
  [[ -d "$dir" ]] || return 0
  find "$dir" -maxdepth 1 -type f ! -name '*.md' | sort
}

host_fuzz_flags() {
  printf '%s\n' "-max_len=${HOST_MAX_LEN[$1]}" "-dict=$HOST_SOURCE/resources.dict" -timeout=20 \
    -rss_limit_mb=4096 -use_value_profile=1
}

# ctest: unit tests, each target for its count over its seeds, every kept input.
host_check() {
  local build="$1" fixtures="$2"
  ensure_packages clang-14 libclang-rt-14-dev llvm-14
  mkdir -p "$build"
  host_build sanitized "$build/sanitized"
  local bin="$build/sanitized"
  "$bin/resource_checks_tests" --gtest_brief=1

  local system=() name
  for name in "${HOST_CHECK_SYSTEM_FILES[@]}"; do
    [[ -f "$REPO_ROOT/build/wine/drive_c/windows/syswow64/$name" ]] &&
      system+=("$REPO_ROOT/build/wine/drive_c/windows/syswow64/$name")
  done
  host_seeds "$bin/seed_files" "$build/seeds" "$fixtures"/*.dll "${system[@]}"

  local target status=0 scratch flags=() kept=()
  for target in "${HOST_TARGETS[@]}"; do
    scratch="$build/scratch/$target"
    rm -rf "$scratch" "$build/findings/$target"
    mkdir -p "$scratch" "$build/findings/$target"
    mapfile -t flags < <(host_fuzz_flags "$target")
    if ! "$bin/fuzz_$target" "${flags[@]}" -runs="${HOST_CHECK_RUNS[$target]}" \
      -artifact_prefix="$build/findings/$target/" "$scratch" "$build/seeds/$target" \
      >"$build/$target.log" 2>&1; then
      tail -n 30 "$build/$target.log" >&2
      host_log "fuzz_$target: a finding, kept in $build/findings/$target"
      status=1
    else
      host_log "fuzz_$target: $(grep -o 'Done [0-9]* runs' "$build/$target.log" | tail -n 1), no finding"
    fi
    mapfile -t kept < <(host_regressions "$target")
    if ((${#kept[@]})); then
      if ! "$bin/fuzz_$target" "${kept[@]}" >"$build/$target.replay.log" 2>&1; then
        tail -n 30 "$build/$target.replay.log" >&2
        host_log "fuzz_$target: a kept input fails again"
        status=1
      else
        host_log "fuzz_$target: ${#kept[@]} kept inputs replayed"
      fi
    fi
  done
  return "$status"
}

# Line and branch coverage (percent) of the checking code in a merged profile.
host_coverage_of() {
  local profile="$1"
  shift
  local objects=() binary
  for binary in "$@"; do objects+=(-object "$binary"); done
  # Its note that the harness's functions differ between the binaries goes
  # to the log.
  llvm-cov-14 report "${objects[@]:1}" -instr-profile="$profile" -show-branch-summary \
    "$REPO_ROOT/$HOST_CHECKED_SOURCE" 2>>"$REPO_ROOT/build/host/logs/coverage.log" |
    awk -v file="$HOST_CHECKED_SOURCE" 'index($1, file) { print $10, $NF }'
}

# One target fuzzed for SECONDS, restarted after each finding until the
# time is up; prints the executions it ran.
host_run_target() {
  local bin="$1" target="$2" seconds="$3" root="$4"
  local corpus="$root/corpus/$target" findings="$root/findings/$target" log="$root/logs/$target.log"
  mkdir -p "$corpus" "$findings"
  : >"$log"
  local ends=$((SECONDS + seconds)) total=0 run=0 left flags=()
  mapfile -t flags < <(host_fuzz_flags "$target")
  while left=$((ends - SECONDS)) && ((left > 0)); do
    run=$((run + 1))
    "$bin/fuzz_$target" "${flags[@]}" -max_total_time="$left" -print_final_stats=1 \
      -artifact_prefix="$findings/" "$corpus" "$root/seeds/$target" >"$log.$run" 2>&1 || true
    cat "$log.$run" >>"$log"
    # Executions: the final count, or after a finding the last progress line.
    local ran
    ran="$(awk '/stat::number_of_executed_units/ { n = $2 } /^#[0-9]+/ { sub("#", "", $1); if ($1 + 0 > p) p = $1 + 0 }
                END { print (n ? n : p) + 0 }' "$log.$run")"
    total=$((total + ran))
    echo "$total" >"$root/logs/$target.executions"
    rm -f "$log.$run"
  done
}

# tools/fuzz --host SECONDS: every target for that long, side by side, with
# progress; then a table of executions, findings and coverage of the
# checking code; a finding is kept as a regression input.
host_fuzz_campaign() {
  local seconds="${1:-600}"
  [[ "$seconds" =~ ^[0-9]+$ ]] || { host_log "usage: tools/fuzz --host SECONDS"; return 2; }
  ensure_packages clang-14 libclang-rt-14-dev llvm-14
  local root="$REPO_ROOT/build/host"
  mkdir -p "$root"
  host_build sanitized "$root/sanitized"
  host_build coverage "$root/coverage"
  local system=()
  local prefix="$REPO_ROOT/build/wine/drive_c/windows/syswow64"
  [[ -d "$prefix" ]] && mapfile -t system < <(find "$prefix" -maxdepth 1 -type f \( -iname '*.dll' -o -iname '*.exe' \) | sort)
  ((${#system[@]})) || host_log "no Wine prefix yet (tools/test makes it): seeds from the fixtures only"
  host_log "seeding from ${#system[@]} system files and the fixtures"
  host_seeds "$root/sanitized/seed_files" "$root/seeds" "$REPO_ROOT"/build/release/bin/reslib_fixtures/*.dll "${system[@]}"
  rm -rf "$root/logs" "$root/findings"
  mkdir -p "$root/logs"

  local pids=() target
  for target in "${HOST_TARGETS[@]}"; do
    echo 0 >"$root/logs/$target.executions"
    host_run_target "$root/sanitized" "$target" "$seconds" "$root" &
    pids+=($!)
  done
  trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
  local started=$SECONDS last=0 line
  host_progress() {
    local t n findings=0 all=0
    line=""
    for t in "${HOST_TARGETS[@]}"; do
      # The runs done, and the one under way.
      n="$({ cat "$root/logs/$t.log".* 2>/dev/null || true; } | awk '/^#[0-9]+/ { sub("#", "", $1); p = $1 } END { print p + 0 }')"
      n=$(($(cat "$root/logs/$t.executions") + n))
      all=$((all + n))
      findings=$((findings + $(find "$root/findings/$t" -type f 2>/dev/null | wc -l)))
      line+="$t $n  "
    done
    line="$((SECONDS - started))/$seconds s: ${line}all $all, findings $findings"
  }
  local pid running=1
  while ((running)); do
    sleep 2
    running=0
    for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && running=1; done
    host_progress
    if [[ -t 2 ]]; then
      printf '\r%s   ' "$line" >&2
    elif ((SECONDS - last >= 30)); then
      printf '%s\n' "$line" >&2
      last=$SECONDS
    fi
  done
  [[ -t 2 ]] && printf '\n' >&2
  for pid in "${pids[@]}"; do wait "$pid" || true; done
  trap - EXIT

  # Findings become regression inputs.
  local copied=0 file
  for target in "${HOST_TARGETS[@]}"; do
    for file in "$root/findings/$target"/*; do
      [[ -f "$file" ]] || continue
      mkdir -p "$HOST_REGRESSIONS/$target"
      cp "$file" "$HOST_REGRESSIONS/$target/$(basename "$file")"
      copied=$((copied + 1))
    done
  done

  # Coverage: the corpus, seeds and kept inputs replayed by the coverage build.
  local profiles="$root/coverage/profiles"
  rm -rf "$profiles"
  mkdir -p "$profiles"
  declare -A line_cover branch_cover
  local inputs
  for target in "${HOST_TARGETS[@]}"; do
    inputs=("$root/corpus/$target" "$root/seeds/$target")
    [[ -d "$HOST_REGRESSIONS/$target" ]] && inputs+=("$HOST_REGRESSIONS/$target")
    LLVM_PROFILE_FILE="$profiles/$target-%p.profraw" "$root/coverage/fuzz_$target" -runs=0 \
      -max_len="${HOST_MAX_LEN[$target]}" "${inputs[@]}" >"$root/logs/$target.coverage.log" 2>&1 || true
    llvm-profdata-14 merge -sparse "$profiles/$target"-*.profraw -o "$profiles/$target.profdata" \
      2>>"$root/logs/profdata.log"
    read -r "line_cover[$target]" "branch_cover[$target]" < <(host_coverage_of "$profiles/$target.profdata" \
      "$root/coverage/fuzz_$target")
  done
  LLVM_PROFILE_FILE="$profiles/unit-%p.profraw" "$root/coverage/resource_checks_tests" --gtest_brief=1 >/dev/null
  llvm-profdata-14 merge -sparse "$profiles"/*.profraw -o "$profiles/all.profdata" 2>>"$root/logs/profdata.log"
  local binaries=()
  for target in "${HOST_TARGETS[@]}"; do binaries+=("$root/coverage/fuzz_$target"); done
  local all_lines all_branches with_lines with_branches
  local each=("${HOST_TARGETS[@]/#/$profiles/}")
  llvm-profdata-14 merge -sparse "${each[@]/%/.profdata}" -o "$profiles/targets.profdata" \
    2>>"$root/logs/profdata.log"
  read -r all_lines all_branches < <(host_coverage_of "$profiles/targets.profdata" "${binaries[@]}")
  read -r with_lines with_branches < <(host_coverage_of "$profiles/all.profdata" "${binaries[@]}" \
    "$root/coverage/resource_checks_tests")
  # Where the targets do not reach, line by line.
  local others=("${binaries[@]:1}")
  llvm-cov-14 show "${binaries[0]}" "${others[@]/#/-object=}" -instr-profile="$profiles/targets.profdata" \
    -show-branches=count "$REPO_ROOT/$HOST_CHECKED_SOURCE" >"$root/coverage/resource_checks.txt" \
    2>>"$root/logs/coverage.log" || true

  local total=0 findings n f
  printf '\n%-10s %14s %9s %8s %9s\n' target executions findings lines branches
  for target in "${HOST_TARGETS[@]}"; do
    n="$(cat "$root/logs/$target.executions")"
    f="$(find "$root/findings/$target" -type f 2>/dev/null | wc -l)"
    total=$((total + n))
    findings=$((${findings:-0} + f))
    printf '%-10s %14d %9d %8s %9s\n' "$target" "$n" "$f" "${line_cover[$target]}" "${branch_cover[$target]}"
  done
  printf '%-10s %14d %9d %8s %9s\n' all "$total" "$findings" "$all_lines" "$all_branches"
  printf '%-10s %14s %9s %8s %9s\n' "+unit" "" "" "$with_lines" "$with_branches"
  printf '\ncoverage of %s (+unit: with the unit tests); where the targets do not reach:\n' "$HOST_CHECKED_SOURCE"
  printf '  build/host/coverage/resource_checks.txt\n'
  grep -E '^ +[0-9]+\| +0\|' "$root/coverage/resource_checks.txt" | head -n 20 || true
  ((copied)) && host_log "$copied findings kept in tests/fuzz/regressions/host/<target>/"
  ((findings == 0))
}

if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
  case "${1:-}" in
    check) host_check "$2" "$3" ;;
    campaign) host_fuzz_campaign "${2:-600}" ;;
    *) host_log "usage: host_fuzz.sh check BUILD_DIR FIXTURE_DIR | campaign SECONDS"; exit 2 ;;
  esac
fi
