#!/bin/sh
# Kills a writer of one growing table (a copy of the FIRMAS fixture) with
# SIGKILL at random moments, ROUNDS times (100 by default), and after each
# kill checks that the next opener sees exactly the last completed change
# and that every tag agrees with the records (xbase_worker verify, which also
# runs the table check). Prints the rounds that left damage and their count.
#   scripts/killtest.sh [BUILD_DIR]
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build}
ROUNDS=${ROUNDS:-100}
WORKER=$BUILD/tests/platform/db/xbase_worker
[ -x "$WORKER" ] || { echo "build xbase_worker first (cmake --build $BUILD --target xbase_worker)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/table" "$work/pristine"
for d in table pristine; do
    cp tests/fixtures/xbase/firmas/FIRMAS.DAT tests/fixtures/xbase/firmas/FIRMAS.cdx "$work/$d/"
    chmod u+w "$work/$d/"*
done
damaged=0
round=1
while [ "$round" -le "$ROUNDS" ]; do
    "$WORKER" churn "$work/table/FIRMAS.DAT" "$work/log" "$round" &
    pid=$!
    sleep "$(awk -v s="$round" 'BEGIN { srand(s); printf "%.3f", 0.02 + rand() * 0.3 }')"
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if ! out=$("$WORKER" verify "$work/table/FIRMAS.DAT" "$work/pristine/FIRMAS.DAT" "$work/log" 2>&1); then
        damaged=$((damaged + 1))
        echo "round $round: damage: $out"
    fi
    round=$((round + 1))
done
last=$("$WORKER" verify "$work/table/FIRMAS.DAT" "$work/pristine/FIRMAS.DAT" "$work/log" 2>&1 || true)
echo "$ROUNDS rounds, table at the end: $last"
echo "rounds that left damage: $damaged"
[ "$damaged" -eq 0 ]
