#!/usr/bin/env bash
# The engine under a desktop workload, side by side with SQLite: each row is
# a fresh process of bench/peers/desk_qvuteis and desk_sqlite on the same rows
# (see desk_common.h), run QV_DESK_RUNS times (default 3); the medians and
# their ratio are printed as a table. QV_DESK_BASE may name the desk_qvuteis
# of an earlier build, run in the same rounds (its own copies of the tables).
#   bash bench/peers/desk.sh            (QV_PEERS_BUILD: an optimised build tree)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="${QV_PEERS_BUILD:-$root/build}"
cmake --build "$build" --target desk_qvuteis desk_sqlite >/dev/null
q="$build/bench/desk_qvuteis"
s="$build/bench/desk_sqlite"
data="${QV_DESK_DIR:-/tmp/qvuteis-desk}"
runs="${QV_DESK_RUNS:-3}"
pin=(bash "$root/bench/pinned.sh")
base="${QV_DESK_BASE:-}"
mkdir -p "$data/q" "$data/s" "$data/b"

# Inputs, once: a 1M-record table and 50 tables of 20,000 records per engine.
if [ ! -f "$data/q/BIG.DBF" ]; then
  "$q" gen "$data/q/BIG.DBF" 1000000
  "$s" gen "$data/s/big.db" 1000000
  for i in $(seq -w 1 50); do
    "$q" gen "$data/q/T$i.DBF" 20000
    "$s" gen "$data/s/t$i.db" 20000
  done
fi
if [ -n "$base" ] && [ ! -f "$data/b/BIG.DBF" ]; then
  cp "$data"/q/BIG.* "$data"/q/T*.* "$data/b/"
fi
qtables=("$data"/q/T*.DBF)
btables=("$data"/b/T*.DBF)
stables=("$data"/s/t*.db)

out="$data/results.txt"
: > "$out"
# run ENGINE LABEL CMD...: one run's figures appended as "ENGINE LABEL name value unit".
run() {
  local engine=$1 label=$2; shift 2
  "${pin[@]}" "$@" | while read -r name value unit; do echo "$engine $label $name $value $unit"; done >> "$out"
}
for r in $(seq 1 "$runs"); do
  rm -f "$data/q/APP.DBF" "$data/q/APP.CDX" "$data/s/app.db"
  if [ -n "$base" ]; then
    rm -f "$data/b/APP.DBF" "$data/b/APP.CDX"
    run b append "$base" append "$data/b/APP.DBF" 100000
    run b edit "$base" edit "$data/b/APP.DBF" 10000
    run b seek "$base" seek "$data/b/BIG.DBF" 200000
    run b firstseek "$base" firstseek "$data/b/BIG.DBF"
    run b scan "$base" scan "$data/b/BIG.DBF"
    run b walk50 "$base" walk "${btables[@]}"
    run b walk50text "$base" walktext "${btables[@]}"
    run b walk1m "$base" walk "$data/b/BIG.DBF"
  fi
  run q append "$q" append "$data/q/APP.DBF" 100000
  run s append "$s" append "$data/s/app.db" 100000
  run q edit "$q" edit "$data/q/APP.DBF" 10000
  run s edit "$s" edit "$data/s/app.db" 10000
  run q seek "$q" seek "$data/q/BIG.DBF" 200000
  run s seek "$s" seek "$data/s/big.db" 200000
  run q firstseek "$q" firstseek "$data/q/BIG.DBF"
  run s firstseek "$s" firstseek "$data/s/big.db"
  run q scan "$q" scan "$data/q/BIG.DBF"
  run s scan "$s" scan "$data/s/big.db"
  run q walk50 "$q" walk "${qtables[@]}"
  run s walk50 "$s" walk "${stables[@]}"
  run q walk50text "$q" walktext "${qtables[@]}"
  run s walk50text "$s" walktext "${stables[@]}"
  run q walk1m "$q" walk "$data/q/BIG.DBF"
  run s walk1m "$s" walk "$data/s/big.db"
  # Two writers at once on one table: the longest single Post of either.
  rm -f "$data/q/W.DBF" "$data/q/W.CDX" "$data/s/w.db"
  "$q" append "$data/q/W.DBF" 1 >/dev/null
  "$s" gen "$data/s/w.db" 0
  engines="q s"
  if [ -n "$base" ]; then
    rm -f "$data/b/W.DBF" "$data/b/W.CDX"
    "$base" append "$data/b/W.DBF" 1 >/dev/null
    engines="q s b"
  fi
  for e in $engines; do
    case $e in
      q) prog=$q; f="$data/q/W.DBF";;
      s) prog=$s; f="$data/s/w.db";;
      b) prog=$base; f="$data/b/W.DBF";;
    esac
    "$prog" writer "$f" 10000 > "$data/w1.txt" & p1=$!
    "$prog" writer "$f" 10000 > "$data/w2.txt" & p2=$!
    wait $p1 $p2
    cat "$data/w1.txt" "$data/w2.txt" | sort -k2 -g | tail -1 | while read -r name value unit; do
      echo "$e writers $name $value $unit"; done >> "$out"
  done
done

/usr/bin/python3 - "$out" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    engine, label, name, value, unit = line.split()
    rows.setdefault((label, name, unit), {}).setdefault(engine, []).append(float(value))
titles = {
    ('append', 'append_us'): '100k appends, 2 indexes, no fsync (per append)',
    ('edit', 'edit_us'): '10k edits of an indexed field (per edit)',
    ('seek', 'seek_us'): 'seek by key, 1M records (per seek)',
    ('firstseek', 'first_seek_ms'): 'first seek after opening, 1M records',
    ('firstseek', 'open_and_first_seek_ms'): 'opening and first seek, 1M records',
    ('scan', 'scan_ms'): 'full scan of 1M records summing a number',
    ('walk50', 'walk_s'): '50 tables x 20k walked in index order, kept open: time',
    ('walk50', 'rss_mb'): '50 tables x 20k walked in index order, kept open: RSS',
    ('walk50text', 'walk_s'): 'the same walk, every field read as text: time',
    ('walk50text', 'rss_mb'): 'the same walk, every field read as text: RSS',
    ('walk1m', 'walk_s'): 'one 1M-record table walked in index order: time',
    ('walk1m', 'peak_rss_mb'): 'one 1M-record table walked in index order: peak RSS',
    ('writers', 'longest_post_ms'): '2 processes x 10k appends, longest single Post',
}
base = any('b' in by for by in rows.values())
if base:
    print('| work | qvuteis before | qvuteis | SQLite | qvuteis / SQLite |')
    print('|---|---|---|---|---|')
else:
    print('| work | qvuteis | SQLite | qvuteis / SQLite |')
    print('|---|---|---|---|')
for key, title in titles.items():
    for (label, name, unit), by in rows.items():
        if (label, name) != key or 'q' not in by or 's' not in by:
            continue
        q, s = statistics.median(by['q']), statistics.median(by['s'])
        before = f"{statistics.median(by['b']):.4g} {unit} | " if base and 'b' in by else ('| ' if base else '')
        print(f'| {title} | {before}{q:.4g} {unit} | {s:.4g} {unit} | {q / s:.2f} |')
PY
