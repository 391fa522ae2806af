#!/usr/bin/env bash
# Sets up, builds and starts the demo application qvdemo. With a display it
# opens its windows; without one (or with --screens) it walks through every
# form offscreen, writes a PNG of each into ./qvdemo-screens (the folder the
# command was started from) and exits. Arguments are passed to qvdemo
# (--help lists them).
set -euo pipefail
here="$PWD"
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target qvdemo
cd "$here"
exec "$root/build/demo/qvdemo" "$@"
