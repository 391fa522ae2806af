#!/usr/bin/env bash
# Runs a command on CPU 0 while the fuzz targets running on the machine are
# kept to the other CPUs, and gives them all CPUs back afterwards.
#   bash bench/pinned.sh build/bench/bench_xbase [args...]
# QV_PIN_AWAY names another pattern (pgrep -f) of processes to move.
set -u
pattern="${QV_PIN_AWAY:-build-fuzz/fuzz/fuzz_}"
cpus=$(nproc)
if [ "$cpus" -lt 2 ]; then exec "$@"; fi
rest="1-$((cpus - 1))"
moved=$(pgrep -f "$pattern" || true)
for p in $moved; do taskset -pc "$rest" "$p" >/dev/null 2>&1; done
taskset -c 0 "$@"; rc=$?
for p in $moved; do taskset -pc "0-$((cpus - 1))" "$p" >/dev/null 2>&1; done
exit $rc
