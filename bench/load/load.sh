#!/usr/bin/env bash
# Package load: an empty Qt program against the same program linked to the
# library and starting and stopping the package, each a whole process timed
# by hyperfine (offscreen platform), on CPU 0 (bench/pinned.sh).
#   bash bench/load/load.sh            (QV_PEERS_BUILD: an optimised build tree)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="${QV_PEERS_BUILD:-$root/build}"
cmake --build "$build" --target load_empty load_package >/dev/null
export QT_QPA_PLATFORM=offscreen
bash "$root/bench/pinned.sh" hyperfine -N --warmup 20 --runs "${QV_LOAD_RUNS:-200}" \
  "$build/bench/load_empty" "$build/bench/load_package" ${QV_LOAD_BASE:+"$QV_LOAD_BASE"}
