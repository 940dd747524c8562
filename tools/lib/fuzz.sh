# Workers for tools/fuzz (sourced after setup.sh): each has its own Xvfb
# and its own Wine prefix with its own server, so that no X server or
# wineserver is shared by the parallel runs. Displays and the environment
# are setup.sh's (start_xvfb, wine_env).
# shellcheck shell=bash

FUZZ_ROOT="$REPO_ROOT/build/fuzz"
FUZZ_TEMPLATE="$FUZZ_ROOT/prefix-template"
FUZZ_PREFIXES=()

# One prefix made with wineboot, once; the workers' prefixes are hard-linked
# copies of it (a prefix is over a gigabyte) with their own registry files.
fuzz_template() {
  [[ -f "$FUZZ_TEMPLATE/system.reg" ]] && return 0
  log "initialising the Wine prefix $FUZZ_TEMPLATE (once)"
  rm -rf "$FUZZ_TEMPLATE"
  mkdir -p "$FUZZ_ROOT"
  (
    wine_env "$FUZZ_TEMPLATE"
    wineboot -i </dev/null >/dev/null 2>&1
    # A crash the child's own filter cannot catch must not start a debugger.
    wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f \
      </dev/null >/dev/null 2>&1 || true
    wineserver -w
  )
}

fuzz_prefix() {
  local prefix="$FUZZ_ROOT/prefix-$1"
  if [[ ! -f "$prefix/system.reg" ]]; then
    rm -rf "$prefix"
    cp -al "$FUZZ_TEMPLATE" "$prefix"
    local reg
    for reg in "$prefix"/*.reg; do cp --remove-destination "$FUZZ_TEMPLATE/${reg##*/}" "$reg"; done
  fi
  printf '%s\n' "$prefix"
}

# Run it in the background for several prefixes at once; the caller adds
# the prefix to FUZZ_PREFIXES (a background job's own change would be lost).
fuzz_start_server() {
  wine_env "$1"
  wineserver -p </dev/null >/dev/null 2>&1
  wine wineboot </dev/null >/dev/null 2>&1
}

fuzz_stop_started() {
  local prefix
  for prefix in "${FUZZ_PREFIXES[@]}"; do
    WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
  done
  FUZZ_PREFIXES=()
  stop_started
}
