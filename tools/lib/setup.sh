# Shared set-up for the project's scripts (sourced, not run): packages,
# build, a private display and a private Wine prefix.
# shellcheck shell=bash

REPO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# Debian packages the build and the tests need.
VANTREL_PACKAGES=(
  cmake ninja-build g++ googletest
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  wine wine32:i386 wine64 fonts-wine
  xvfb imagemagick x11-utils
)

log() { printf '%s: %s\n' "${0##*/}" "$*" >&2; }

missing_packages() {
  local pkg status
  for pkg in "${VANTREL_PACKAGES[@]}" "$@"; do
    status="$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)"
    [[ "$status" == "install ok installed" ]] || printf '%s\n' "$pkg"
  done
}

# Installs what is missing (as root), or names it and stops (as a user).
ensure_packages() {
  local missing
  mapfile -t missing < <(missing_packages "$@")
  ((${#missing[@]} == 0)) && return 0
  if ((EUID != 0)); then
    log "missing packages: ${missing[*]}"
    log "install them as root with:"
    printf '  dpkg --add-architecture i386 && apt-get update && apt-get install -y %s\n' "${missing[*]}" >&2
    exit 1
  fi
  log "installing: ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

# Configures and builds one preset (debug or release).
build_preset() {
  local preset="$1"
  cmake --preset "$preset" -S "$REPO_ROOT" >/dev/null
  cmake --build --preset "$preset"
}

STARTED_XVFB_PID=""
STARTED_WINESERVER=""

# A private Xvfb when there is no display; records its pid for stop_started.
ensure_display() {
  [[ -n "${DISPLAY:-}" ]] && return 0
  local n=90
  while [[ -e "/tmp/.X${n}-lock" || -e "/tmp/.X11-unix/X${n}" ]]; do n=$((n + 1)); done
  Xvfb ":${n}" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  STARTED_XVFB_PID=$!
  local waited=0
  until [[ -e "/tmp/.X11-unix/X${n}" ]]; do
    sleep 0.1
    waited=$((waited + 1))
    if ((waited > 100)) || ! kill -0 "$STARTED_XVFB_PID" 2>/dev/null; then
      log "Xvfb :${n} did not start"
      exit 1
    fi
  done
  export DISPLAY=":${n}"
}

wine_env() {
  export WINEPREFIX="${1:-$REPO_ROOT/build/wine}"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEARCH=win64
}

# The private prefix, made on first use; with "desktop" every process of
# it runs inside a Wine virtual desktop, which draws real captions and
# close boxes and activates windows as Windows does.
ensure_prefix() {
  local mode="${1:-desktop}"
  mkdir -p "$(dirname "$WINEPREFIX")"
  if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    log "initialising the Wine prefix $WINEPREFIX"
    wineboot -i </dev/null >/dev/null 2>&1
    wineserver -w
    if [[ "$mode" == desktop ]]; then
      wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f </dev/null >/dev/null 2>&1
      wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f </dev/null >/dev/null 2>&1
    fi
    wineserver -w
  fi
  # Wine's own fonts (fonts-wine), among them Marlett for the caption
  # buttons: this Wine build does not look in their folder by itself.
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  if [[ -d /usr/share/wine/fonts && ! -f "$fonts/marlett.ttf" ]]; then
    mkdir -p "$fonts"
    cp /usr/share/wine/fonts/*.ttf "$fonts/"
  fi
  # A persistent server with the prefix's services already running keeps
  # each process start short. Started detached from our pipes, because
  # ctest waits for every inherited pipe to close.
  wineserver -p </dev/null >/dev/null 2>&1
  STARTED_WINESERVER="$WINEPREFIX"
  wine wineboot </dev/null >/dev/null 2>&1
}

# Stops only what this script started.
stop_started() {
  if [[ -n "$STARTED_WINESERVER" ]]; then
    WINEPREFIX="$STARTED_WINESERVER" wineserver -k >/dev/null 2>&1 || true
    STARTED_WINESERVER=""
  fi
  if [[ -n "$STARTED_XVFB_PID" ]]; then
    kill "$STARTED_XVFB_PID" 2>/dev/null || true
    wait "$STARTED_XVFB_PID" 2>/dev/null || true
    STARTED_XVFB_PID=""
  fi
}
