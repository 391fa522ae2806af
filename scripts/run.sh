#!/usr/bin/env bash
# Sets up, builds and runs the demo application (the design host until the
# demo exists).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF
cmake --build build -j "$(nproc)"
if [ -x build/demo/qvdemo ]; then
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec xvfb-run -a build/demo/qvdemo "$@"
  fi
  exec build/demo/qvdemo "$@"
fi
exec build/tools/qvhost/qvhost
