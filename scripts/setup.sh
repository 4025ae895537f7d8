#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the programs need.
# Quick when everything is already there: apt is only touched for what is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git lld
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libwxgtk3.2-dev libwxgtk-webview3.2-dev libcairo2-dev
  xvfb xauth x11-utils openbox
  fonts-liberation2
  libimage-exiftool-perl lrzsz
  nlohmann-json3-dev
  rtklib rtklib-qt
  xdg-utils
  libjs-leaflet
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
