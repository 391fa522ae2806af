#!/usr/bin/python3
"""Peer of `qvutil validate`: python3-stdnum over one file of numbers."""
import sys
from stdnum.br import cnpj, cpf

kind, path = sys.argv[1], sys.argv[2]
v = cpf if kind == 'cpf' else cnpj
out = []
ok_all = True
with open(path, encoding='ascii') as f:
    for line in f:
        line = line.rstrip('\n')
        if not line:
            continue
        ok = v.is_valid(line.strip())
        ok_all = ok_all and ok
        out.append(f'{line}\t{"OK" if ok else "ERRO"}\n')
sys.stdout.write(''.join(out))
sys.exit(0 if ok_all else 1)
