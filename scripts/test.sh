#!/usr/bin/env bash
# Sets up, builds and runs every test: a normal build, then the same tests
# under AddressSanitizer + UndefinedBehaviorSanitizer with leak detection
# (QV_SANITIZE=0 skips that pass). Both passes run even when the first one
# fails; the exit code is non-zero when either failed.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh || exit 1
jobs=$(nproc)
root=$(pwd)

# A compiler cache, when the machine has one, makes rebuilds cheap.
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

normal="not run"
sanitized="skipped (QV_SANITIZE=0)"

if cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" && cmake --build build -j "$jobs"; then
  if (cd build && ctest -j "$jobs" --output-on-failure --timeout 900); then
    normal="passed"
  else
    normal="FAILED (tests)"
  fi
else
  normal="FAILED (build)"
fi

if [ "${QV_SANITIZE:-1}" != "0" ]; then
  sanitized="not run"
  if cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_BUILD_BENCH=OFF "${launcher[@]}" &&
     cmake --build build-asan -j "$jobs"; then
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    if (cd build-asan && ctest -j "$jobs" --output-on-failure --timeout 1800); then
      sanitized="passed"
    else
      sanitized="FAILED (tests)"
    fi
  else
    sanitized="FAILED (build)"
  fi
fi

echo
echo "== Summary =="
echo "normal build and tests:        $normal"
echo "ASan+UBSan+LSan build and tests: $sanitized"
case "$normal/$sanitized" in
  passed/passed | "passed/skipped (QV_SANITIZE=0)") exit 0 ;;
  *) exit 1 ;;
esac
