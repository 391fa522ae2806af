#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs campaigns,
# each target until 10 million executions (QV_FUZZ_RUNS) or the time given,
# halting at the first fault.
#   bash scripts/fuzz.sh                 every target, 300 s each, one at a time
#   bash scripts/fuzz.sh expression 600  one target, 600 s
#   QV_FUZZ_PARALLEL=4 bash scripts/fuzz.sh 3600
#                                        every target for an hour, four at a
#                                        time (at nice 19, so other work on the
#                                        machine goes first)
# Inputs found are kept in build-fuzz/corpus/<target> (the seeds in
# fuzz/corpus/<target> are read, never written); a fault leaves its input in
# build-fuzz/artifacts/. The last lines per target give executions and exec/s.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
pkgs=(clang libclang-rt-14-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

targets=("$@")
seconds=300
if [ ${#targets[@]} -ge 1 ] && [[ "${targets[-1]}" =~ ^[0-9]+$ ]]; then
  seconds=${targets[-1]}
  unset 'targets[-1]'
fi
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do t=$(basename "$f" .cpp); targets+=("${t#fuzz_}"); done
fi

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DQV_BUILD_FUZZ=ON -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF
cmake --build build-fuzz -j "${QV_FUZZ_BUILD_JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_QPA_PLATFORM=offscreen
# The targets write their scratch tables to the temporary folder: memory if there is one.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
mkdir -p build-fuzz/artifacts
export QV_FUZZ_SECONDS="$seconds"
campaign() {
  local t=$1 rc=0 extra=()
  # The cost of a cdx input grows with its keys: its seeds are a few pages over
  # the fixed table, and inputs stay that size (the 3,000-key TIPOS index is
  # replayed whole by the tests).
  [ "$t" = cdx ] && extra=(-max_len=12288)
  mkdir -p "build-fuzz/corpus/$t"
  echo "== $t: $(date -u '+%Y-%m-%d %H:%M UTC'), up to ${QV_FUZZ_SECONDS} s"
  nice -n "${QV_FUZZ_NICE:-0}" "build-fuzz/fuzz/fuzz_$t" "build-fuzz/corpus/$t" "fuzz/corpus/$t" "${extra[@]}" \
    -runs="${QV_FUZZ_RUNS:-10000000}" -max_total_time="$QV_FUZZ_SECONDS" -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$t-" >"build-fuzz/fuzz-$t.log" 2>&1 || rc=$?
  grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|#[0-9]+ +DONE|==[0-9]+==ERROR|SUMMARY)' \
    "build-fuzz/fuzz-$t.log" | sed "s/^/$t: /" || true
  [ "$rc" -eq 0 ] || { echo "$t: fault found (exit $rc), see build-fuzz/fuzz-$t.log"; return 1; }
}
export -f campaign
parallel="${QV_FUZZ_PARALLEL:-1}"
if [ "$parallel" -gt 1 ]; then
  export QV_FUZZ_NICE="${QV_FUZZ_NICE:-19}"
  printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'campaign "$1"' _ {}
else
  for t in "${targets[@]}"; do campaign "$t" || exit 1; done
fi
