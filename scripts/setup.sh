#!/usr/bin/env bash
# Installs what building and testing need on Debian 12, when missing.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config
      qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev libxkbcommon-dev
      libbenchmark-dev libgtest-dev pxlib-dev
      fonts-liberation poppler-utils xvfb xauth x11-utils libx11-dev xdg-utils file
      python3 python3-stdnum python3-dbfread libdbd-xbase-perl)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
