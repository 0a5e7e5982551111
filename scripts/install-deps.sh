#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Quiet and idempotent: does nothing when all packages are present.
set -euo pipefail
packages=(
  cmake ninja-build ccache g++ clang pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libxcb1-dev
  zlib1g-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 fonts-dejavu-core xdg-utils
  poppler-utils   # tests only: reading exported PDF files
  libssl-dev qtkeychain-qt6-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
