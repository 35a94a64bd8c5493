#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
# Sourced by scripts/play and scripts/test.
set -euo pipefail

JOVARIN_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libgl-dev libgles-dev libegl-dev libgl1-mesa-dri
  libopenal-dev libvorbis-dev vorbis-tools libasound2-dev libsqlite3-dev libcurl4-openssl-dev libtinyxml2-dev zlib1g-dev libzstd-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcpp-httplib-dev nlohmann-json3-dev libpq-dev libssl-dev postgresql
  fonts-unifont unifont
  libx11-dev
  xvfb xauth openbox x11-utils
  dpkg-dev desktop-file-utils appstream groff-base lintian
  tiled python3
  strace
)

jovarin_missing_packages() {
  local missing=()
  for p in "${JOVARIN_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]:-}"
}

jovarin_install_deps() {
  local missing
  missing=$(jovarin_missing_packages "$@")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    echo "Installing: $missing"
    sudo apt-get update -qq
    # shellcheck disable=SC2086
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
  else
    echo "These Debian packages are missing. Install them with:" >&2
    echo "  sudo apt-get install $missing" >&2
    exit 1
  fi
}

jovarin_jobs() {
  local n
  n=$(nproc 2>/dev/null || echo 2)
  echo "$n"
}

# Configures a build folder when it has none, or when a wanted -DNAME=VALUE
# differs from what its cache holds (a folder first configured by hand with
# other options is put right, not silently reused).
#   jovarin_configure [--with WRAPPER] DIR CMAKE-ARGS...
jovarin_configure() {
  local wrapper=()
  if [ "${1:-}" = --with ]; then
    wrapper=("$2")
    shift 2
  fi
  local dir=$1
  shift
  local again=0
  if [ ! -f "$dir/build.ninja" ] || [ ! -f "$dir/CMakeCache.txt" ]; then
    again=1
  else
    local a name value have
    for a in "$@"; do
      case $a in
        -D*=*)
          name=${a#-D}
          value=${name#*=}
          name=${name%%=*}
          name=${name%%:*}
          have=$(grep -m1 "^$name:[A-Z]*=" "$dir/CMakeCache.txt" | sed 's/^[^=]*=//')
          [ "$have" = "$value" ] || again=1
          ;;
      esac
    done
  fi
  [ "$again" = 1 ] || return 0
  "${wrapper[@]}" cmake -S "$root" -B "$dir" -G Ninja "$@"
}
