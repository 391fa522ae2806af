#!/usr/bin/env bash
# Runs qvuteis and its peers on the same generated inputs with hyperfine and
# prints a table of mean times and ratios to qvuteis. Inputs go to
# $QV_PEERS_DIR (default /tmp/qvuteis-peers); QV_PEERS_RUNS sets the runs;
# QV_PEERS_BUILD an existing optimised build tree to use.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
here="$root/bench/peers"
bash "$root/scripts/setup.sh"
for p in hyperfine time; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || {
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO apt-get install -y -qq --no-install-recommends "$p"; }
done

# QV_PEERS_BUILD names an optimised build tree to use instead (with benches on).
build="${QV_PEERS_BUILD:-$root/build-peers}"
if [ -z "${QV_PEERS_BUILD:-}" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target qvutil ref_validate ref_convert ref_dbfcsv
q="$build/tools/qvutil/qvutil"

data="${QV_PEERS_DIR:-/tmp/qvuteis-peers}"
[ -f "$data/CLIENTES.FPT" ] || /usr/bin/python3 "$here/gen_inputs.py" "$data"
runs="${QV_PEERS_RUNS:-5}"
hf=(hyperfine --style basic --warmup 1 --runs "$runs" -i)

both() { echo "$1 cpf $data/cpf.txt >/dev/null; $1 cnpj $data/cnpj.txt >/dev/null"; }
"${hf[@]}" --export-json "$data/validate.json" \
  -n qvuteis "$(both "$q validate")" \
  -n "C++ reference" "$(both "$build/bench/ref_validate")" \
  -n "npm cpf-cnpj-validator" "$(both "node $here/peer_validate.js cpf-cnpj-validator")" \
  -n "npm @brazilian-utils" "$(both "node $here/peer_validate.js brazilian-utils")" \
  -n "python3-stdnum" "$(both "/usr/bin/python3 $here/peer_stdnum.py")"

"${hf[@]}" --export-json "$data/convert.json" \
  -n qvuteis "$q convert --to-oem $data/text1252.txt $data/out-q.txt" \
  -n "C++ reference" "$build/bench/ref_convert $data/text1252.txt $data/out-ref.txt" \
  -n iconv "iconv -f CP1252 -t CP850 $data/text1252.txt > $data/out-iconv.txt"
cmp "$data/out-q.txt" "$data/out-iconv.txt"

"${hf[@]}" --export-json "$data/dbf.json" \
  -n qvuteis "$q dbf csv $data/CLIENTES.DBF > /dev/null" \
  -n "C++ reference" "$build/bench/ref_dbfcsv $data/CLIENTES.DBF > /dev/null" \
  -n python3-dbfread "/usr/bin/python3 $here/peer_dbfread.py $data/CLIENTES.DBF > /dev/null" \
  -n "perl XBase" "perl $here/peer_xbase.pl $data/CLIENTES.DBF > /dev/null"

# Peak memory of our validation of both lists (kB).
# (validate exits 1 on the lists' wrong numbers; only the figure counts here)
mem_cpf=$( { /usr/bin/time -f %M "$q" validate cpf "$data/cpf.txt" 2>&1 >/dev/null || true; } | tail -1)
mem_cnpj=$( { /usr/bin/time -f %M "$q" validate cnpj "$data/cnpj.txt" 2>&1 >/dev/null || true; } | tail -1)

/usr/bin/python3 - "$data" "$mem_cpf" "$mem_cnpj" <<'PY'
import json, sys
data, mem_cpf, mem_cnpj = sys.argv[1], sys.argv[2], sys.argv[3]
titles = {'validate': '1 M CPF + 1 M CNPJ lines, validate',
          'convert': '50 MB Windows-1252 to code page 850',
          'dbf': '100,000-record table with memos, CSV'}
print('| work | program | mean (s) | ± | ratio to qvuteis |')
print('|---|---|---|---|---|')
for key in ('validate', 'convert', 'dbf'):
    res = json.load(open(f'{data}/{key}.json'))['results']
    ours = next(r['mean'] for r in res if r['command'] == 'qvuteis')
    for r in res:
        print(f"| {titles[key]} | {r['command']} | {r['mean']:.3f} | {r['stddev']:.3f} | {r['mean'] / ours:.2f} |")
print()
print(f'Peak memory of qvutil validate: CPF list {int(mem_cpf) / 1024:.1f} MB, CNPJ list {int(mem_cnpj) / 1024:.1f} MB')
PY
