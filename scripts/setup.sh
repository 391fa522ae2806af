#!/usr/bin/env bash
# Installs what building and testing need on Debian 12, when missing.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config
      qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev libxkbcommon-dev
      libbenchmark-dev libgtest-dev pxlib-dev
      fonts-liberation poppler-utils xvfb xauth x11-utils libx11-dev xdg-utils file
      python3 python3-stdnum python3-dbfread libdbd-xbase-perl libsqlite3-dev
      xdotool openbox x11-apps qt6-l10n-tools qt6-tools-dev-tools
      firebird3.0-server firebird3.0-utils libqt6sql6-ibase
      qt6-tools-dev libqt6opengl6-dev qt6-translations-l10n locales)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  # The tests run a private Firebird server (scripts/firebird.sh); the
  # package's own service is not started by the installation.
  policy=""
  if printf '%s\n' "${missing[@]}" | grep -q '^firebird' && [ ! -e /usr/sbin/policy-rc.d ]; then
    policy=/usr/sbin/policy-rc.d
    printf '#!/bin/sh\n# scripts/setup.sh: no service starts while Firebird is installed\nexit 101\n' | $SUDO tee "$policy" >/dev/null
    $SUDO chmod 755 "$policy"
  fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" || {
    [ -n "$policy" ] && $SUDO rm -f "$policy"; exit 1; }
  [ -n "$policy" ] && $SUDO rm -f "$policy"
fi

# The Brazilian locale, for the tests of the programs' messages in Portuguese.
if ! locale -a 2>/dev/null | grep -qi '^pt_BR\.utf-\?8$'; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO sed -i 's/^# *\(pt_BR\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^pt_BR.UTF-8 UTF-8' /etc/locale.gen || echo 'pt_BR.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi

# Validators written by others, for the cross-checks (tests/npm/package.json).
if ! command -v npm >/dev/null 2>&1; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends nodejs npm
fi
npm_dir="$(cd "$(dirname "$0")/.." && pwd)/tests/npm"
if [ ! -d "$npm_dir/node_modules/extenso" ] || [ ! -d "$npm_dir/node_modules/br-validations" ] ||
   [ ! -d "$npm_dir/node_modules/cpf-cnpj-validator" ] || [ ! -d "$npm_dir/node_modules/@brazilian-utils/brazilian-utils" ]; then
  echo "Installing the npm packages of tests/npm"
  (cd "$npm_dir" && npm install --silent --no-audit --no-fund --no-package-lock)
fi
