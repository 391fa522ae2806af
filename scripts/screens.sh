#!/usr/bin/env bash
# Regenerates the screenshots of the README (docs/screens/*.png): builds
# qvdemo and runs its offscreen walk on a fresh sample data folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target qvdemo
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
rm -f docs/screens/*.png
QT_QPA_PLATFORM=offscreen build/demo/qvdemo --screens --screens-dir docs/screens --data "$data"
