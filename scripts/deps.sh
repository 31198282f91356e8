#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing.
# Usage: scripts/deps.sh [test]
set -euo pipefail
need=(cmake g++ make pkg-config libncurses-dev)
if [[ "${1:-}" == test ]]; then
  # groff and man check the manuals; dpkg-dev and file let cpack make the
  # Debian package with its dependencies; dosfstools makes the vfat image
  # of the test of a disk that folds case.
  need+=(libgtest-dev libvterm-dev clang libclang-rt-14-dev clang-format trash-cli unzip
         groff-base man-db dpkg-dev file dosfstools)
else
  need+=(libgtest-dev libvterm-dev)
fi
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""; [[ $(id -u) -ne 0 ]] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
