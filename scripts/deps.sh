#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
# Sourced by scripts/play and scripts/test.
set -euo pipefail

JOVARIN_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libgl-dev libgles-dev libegl-dev libgl1-mesa-dri
  libopenal-dev libasound2-dev libsqlite3-dev libtinyxml2-dev zlib1g-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-unifont unifont
  libx11-dev
  xvfb xauth openbox x11-utils
  dpkg-dev desktop-file-utils appstream groff-base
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
