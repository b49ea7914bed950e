#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang pkg-config binutils python3
  libboost-dev
  liblua5.1-0-dev lua5.1 lua-filesystem-dev lua-cjson-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libudev-dev umockdev libumockdev-dev pciutils libpci-dev pci.ids
  unicode-data
  libcli11-dev nlohmann-json3-dev
  python3-setuptools python3-pip python3-wheel python3-venv mypy
  man-db groff-base
  strace
  prometheus prometheus-node-exporter systemd
  debhelper dpkg-dev dh-python pybuild-plugin-pyproject lintian fakeroot
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "bootstrap: installing ${missing[*]}"
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
