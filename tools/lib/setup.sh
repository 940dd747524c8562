# Shared set-up for the project's scripts (sourced, not run): packages,
# build, a private display and a private Wine prefix. The one place that
# sets the Wine environment: tools/wine-run (ctest's emulator) takes it
# from here too.
# shellcheck shell=bash

REPO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# Debian packages the build and the tests need: CMake and Ninja; make and
# pkg-config for the example built without CMake; the host
# compiler for the build-time art converter; GoogleTest's sources; the
# cross compiler; 32-bit Wine inside a 64-bit prefix, with Wine's own fonts
# for the caption buttons; Xvfb for a display; clang 14 with its sanitizer
# and libFuzzer runtimes and LLVM's coverage tools for the host checks of
# named files; the C library's locale data, from which the locales below
# are made. A script that needs more names it to ensure_packages
# (tools/demo: imagemagick for its screenshot).
VANTREL_PACKAGES=(
  cmake ninja-build g++ googletest make pkgconf
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  wine wine32:i386 wine64 fonts-wine
  xvfb locales
  clang-14 libclang-rt-14-dev llvm-14
)

# Linux locales whose code pages the tests run the program under: Wine
# takes a process's ANSI code page from its locale (de_DE 1252, ru_RU
# 1251, ja_JP 932), and falls back to 1252 for a locale that is not there.
VANTREL_LOCALES=(de_DE.UTF-8 ru_RU.UTF-8 ja_JP.UTF-8)

log() { printf '%s: %s\n' "${0##*/}" "$*" >&2; }

# How many cores the builds and the test runs take: VANTREL_JOBS, else all.
JOBS="${VANTREL_JOBS:-$(nproc)}"

missing_packages() {
  local pkg status
  for pkg in "${VANTREL_PACKAGES[@]}" "$@"; do
    status="$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)"
    [[ "$status" == "install ok installed" ]] || printf '%s\n' "$pkg"
  done
}

# Installs what is missing (as root), or names it and stops (as a user);
# then the same for the locales.
ensure_packages() {
  local missing
  mapfile -t missing < <(missing_packages "$@")
  if ((${#missing[@]})); then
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
  fi
  ensure_locales
}

# "ru_RU.UTF-8" as `locale -a` lists it: "ru_RU.utf8".
locale_listed_as() { local name="${1%%.*}"; printf '%s.utf8\n' "$name"; }

missing_locales() {
  local available wanted
  available="$(locale -a 2>/dev/null || true)"
  for wanted in "${VANTREL_LOCALES[@]}"; do
    grep -qx "$(locale_listed_as "$wanted")" <<<"$available" || printf '%s\n' "$wanted"
  done
}

# Makes the locales that are missing (as root), or names them and stops.
ensure_locales() {
  local missing wanted
  mapfile -t missing < <(missing_locales)
  ((${#missing[@]} == 0)) && return 0
  if ((EUID != 0)); then
    log "missing locales: ${missing[*]}"
    log "make them as root: add \"<locale> UTF-8\" lines for them to /etc/locale.gen, then run locale-gen"
    exit 1
  fi
  log "making locales: ${missing[*]}"
  for wanted in "${missing[@]}"; do
    grep -qx "$wanted UTF-8" /etc/locale.gen || printf '%s UTF-8\n' "$wanted" >>/etc/locale.gen
  done
  locale-gen >/dev/null
}

# Configures and builds one preset (debug or release): everything, or only
# the targets named after it.
build_preset() {
  local preset="$1" targets=()
  shift
  (($#)) && targets=(--target "$@")
  cmake --preset "$preset" -S "$REPO_ROOT" >/dev/null
  cmake --build --preset "$preset" -j "$JOBS" "${targets[@]}"
}

STARTED_XVFB_PIDS=()
STARTED_WINESERVER=""

# Starts an Xvfb of its own and sets STARTED_DISPLAY to it; records its pid
# for stop_started. Xvfb picks a free display itself and writes its number
# once it is ready (-displayfd): choosing by lock files races with other X
# servers and fails in a chroot that shares the machine's abstract sockets.
start_xvfb() {
  local size="$1" number_file number="" waited=0 pid
  number_file="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp 3>"$number_file" >/dev/null 2>&1 </dev/null &
  pid=$!
  STARTED_XVFB_PIDS+=("$pid")
  until number="$(tr -dc '0-9' <"$number_file")" && [[ -n "$number" ]]; do
    if ((waited >= 200)) || ! kill -0 "$pid" 2>/dev/null; then
      rm -f "$number_file"
      log "Xvfb did not start"
      exit 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  rm -f "$number_file"
  STARTED_DISPLAY=":${number}"
}

# A private Xvfb when there is no display.
ensure_display() {
  [[ -n "${DISPLAY:-}" ]] && return 0
  start_xvfb 1024x768x24
  export DISPLAY="$STARTED_DISPLAY"
}

# The Wine environment of every script and of each test program ctest runs:
# the prefix given (default build/wine), quiet logs unless WINEDEBUG says
# otherwise, no Mono or Gecko prompts, a 64-bit prefix (the 32-bit programs
# run in its WoW64 part).
wine_env() {
  export WINEPREFIX="${1:-$REPO_ROOT/build/wine}"
  export WINEDEBUG="${WINEDEBUG:--all}"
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
  # ctest waits for every inherited pipe to close. A second server for the
  # prefix refuses to start (status 2): then the running one is used, and
  # left running at the end, since another run owns it.
  local status=0
  wineserver -p </dev/null >/dev/null 2>&1 || status=$?
  case "$status" in
    0) STARTED_WINESERVER="$WINEPREFIX" ;;
    2) log "a Wine server already runs for $WINEPREFIX: using it, and leaving it running" ;;
    *)
      log "wineserver -p failed with status $status"
      exit 1
      ;;
  esac
  wine wineboot </dev/null >/dev/null 2>&1
}

# A Unix path as the Windows programs of the prefix see it.
windows_path_of() {
  winepath -w "$1" 2>/dev/null
}

# Stops only what this script started.
stop_started() {
  if [[ -n "$STARTED_WINESERVER" ]]; then
    WINEPREFIX="$STARTED_WINESERVER" wineserver -k >/dev/null 2>&1 || true
    STARTED_WINESERVER=""
  fi
  local pid
  for pid in "${STARTED_XVFB_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  STARTED_XVFB_PIDS=()
}
