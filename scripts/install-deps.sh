#!/usr/bin/env bash
# Installs the Debian packages that building and testing tavrin3 need.
# Safe to run again: packages that are already installed are skipped.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  libhts-dev libminimap2-dev libspoa-dev libparasail-dev
  libpugixml-dev nlohmann-json3-dev
  libboost-dev libboost-iostreams-dev libboost-graph-dev
  zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  samtools libxml2-utils graphviz
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
