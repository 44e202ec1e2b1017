#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the demo need; quiet and quick when
# everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  libfltk1.3-dev xvfb xauth x11-apps imagemagick xdotool fonts-wqy-microhei
  libboost-locale-dev libsqlite3-dev sqlite3 libpq-dev postgresql-15
  unixodbc-dev libsqliteodbc odbc-postgresql
  libcli11-dev nlohmann-json3-dev libfmt-dev gettext libsodium-dev
  clang-format tmux python3-jsonschema
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends --no-upgrade -o DPkg::Lock::Timeout=300 \
  "${missing[@]}" >/dev/null
