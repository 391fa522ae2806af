#!/usr/bin/python3
"""Inputs for the side-by-side runs: CPF and CNPJ lists, a Windows-1252 text
file, and a FoxPro table with memos written here byte by byte (so that no
reader under test wrote it)."""
import os
import random
import struct
import sys

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
rng = random.Random(20261213)


def mod11(digits, weights):
    r = sum(d * w for d, w in zip(digits, weights)) % 11
    return 0 if r < 2 else 11 - r


def cpf():
    d = [rng.randrange(10) for _ in range(9)]
    d.append(mod11(d, range(10, 1, -1)))
    d.append(mod11(d, range(11, 1, -1)))
    if rng.random() < 0.1:
        d[10] = (d[10] + 1) % 10
    s = ''.join(map(str, d))
    return f'{s[:3]}.{s[3:6]}.{s[6:9]}-{s[9:]}' if rng.random() < 0.5 else s


def cnpj():
    d = [rng.randrange(10) for _ in range(12)]
    d.append(mod11(d, [5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2]))
    d.append(mod11(d, [6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2]))
    if rng.random() < 0.1:
        d[13] = (d[13] + 1) % 10
    s = ''.join(map(str, d))
    return f'{s[:2]}.{s[2:5]}.{s[5:8]}/{s[8:12]}-{s[12:]}' if rng.random() < 0.5 else s


n = int(os.environ.get('QV_PEERS_NUMBERS', '1000000'))
with open(os.path.join(out, 'cpf.txt'), 'w') as f:
    f.writelines(cpf() + '\n' for _ in range(n))
with open(os.path.join(out, 'cnpj.txt'), 'w') as f:
    f.writelines(cnpj() + '\n' for _ in range(n))

# 50 MB of Portuguese text in Windows-1252, only characters code page 850 has.
words = ['ação', 'coração', 'São', 'João', 'pêssego', 'MÜLLER', 'Cia.', 'Ltda.', 'avenida', 'nº', 'çé',
         'Brasil', 'º', 'ª', '£', '¿', 'lâmpada', 'ônibus', 'útil', 'à', 'ÀÉÍÓÚ']
size = int(os.environ.get('QV_PEERS_TEXT_MB', '50')) * 1000 * 1000
chunk = []
total = 0
while total < size:
    line = ' '.join(rng.choice(words) for _ in range(12)) + '\r\n'
    b = line.encode('cp1252')
    chunk.append(b)
    total += len(b)
with open(os.path.join(out, 'text1252.txt'), 'wb') as f:
    f.write(b''.join(chunk)[:size])

# FoxPro 2.x table with memos: 17 fields, code page 850 (mark 0x02).
fields = [('CODIGO', 'C', 8, 0), ('NOME', 'C', 40, 0), ('FANTASIA', 'C', 30, 0), ('CNPJ', 'C', 18, 0),
          ('ENDERECO', 'C', 40, 0), ('CIDADE', 'C', 25, 0), ('UF', 'C', 2, 0), ('CEP', 'C', 9, 0),
          ('VALOR', 'N', 12, 2), ('QTDE', 'N', 6, 0), ('DESCONTO', 'N', 5, 2), ('CADASTRO', 'D', 8, 0),
          ('ULTIMA', 'D', 8, 0), ('ATIVO', 'L', 1, 0), ('OBS', 'M', 10, 0), ('HISTORICO', 'M', 10, 0),
          ('STATUS', 'C', 1, 0)]
records = int(os.environ.get('QV_PEERS_RECORDS', '100000'))
reclen = 1 + sum(f[2] for f in fields)
hdrlen = 32 + 32 * len(fields) + 1
names = ['MERCADO', 'FARMÁCIA', 'PADARIA', 'AÇOUGUE', 'ÓTICA', 'CONSTRUTORA', 'PAPELARIA', 'AUTO PEÇAS',
         'SÃO JOÃO', 'EMPRESA']
cities = ['SÃO PAULO', 'BRASÍLIA', 'GOIÂNIA', 'MACEIÓ', 'BELÉM', 'CUIABÁ', 'VITÓRIA', 'PORTO ALEGRE']

block = 64
memo = bytearray(512)
next_block = 512 // block


def add_memo(text):
    global next_block, memo
    data = text.encode('cp850')
    rec = struct.pack('>II', 1, len(data)) + data
    rec += b'\0' * (-len(rec) % block)
    start = next_block
    memo += rec
    next_block += len(rec) // block
    return start


def date():
    y, m, d = rng.randrange(1990, 2026), rng.randrange(1, 13), rng.randrange(1, 29)
    return f'{y:04d}{m:02d}{d:02d}'


body = bytearray()
for i in range(records):
    vals = [
        f'{i:08d}', f'{rng.choice(names)} {rng.randrange(1000000)}', rng.choice(names).title(),
        f'{rng.randrange(100):02d}.{rng.randrange(1000):03d}.{rng.randrange(1000):03d}/0001-{rng.randrange(100):02d}',
        f'RUA {rng.choice(names)} {rng.randrange(2000)}', rng.choice(cities), rng.choice(['SP', 'GO', 'AL', 'PA']),
        f'{rng.randrange(100000):05d}-{rng.randrange(1000):03d}',
        f'{rng.randrange(-1000000, 10000000) / 100:12.2f}', f'{rng.randrange(100000):6d}',
        f'{rng.randrange(10000) / 100:5.2f}', date(), date() if rng.random() < 0.9 else '        ',
        rng.choice('TF'),
        f'{add_memo("Observação " + str(i) + ": cliente de " + rng.choice(cities)):10d}' if rng.random() < 0.7 else ' ' * 10,
        f'{add_memo(chr(13).join("Histórico linha " + str(k) for k in range(rng.randrange(1, 6)))):10d}'
        if rng.random() < 0.5 else ' ' * 10,
        rng.choice(['A', 'I']),
    ]
    row = bytearray(b'*' if rng.random() < 0.02 else b' ')
    for (name, typ, ln, dec), v in zip(fields, vals):
        b = v.encode('cp850')[:ln]
        row += b.ljust(ln) if typ in 'CLM D' else b.rjust(ln)
    assert len(row) == reclen
    body += row

hdr = bytearray(32)
hdr[0] = 0xF5
hdr[1:4] = bytes([126, 12, 13])
struct.pack_into('<IHH', hdr, 4, records, hdrlen, reclen)
hdr[29] = 0x02  # code page 850
desc = bytearray()
offset = 1
for name, typ, ln, dec in fields:
    d = bytearray(32)
    d[0:len(name)] = name.encode('ascii')
    d[11] = ord(typ)
    struct.pack_into('<I', d, 12, offset)
    d[16] = ln
    d[17] = dec
    desc += d
    offset += ln
with open(os.path.join(out, 'CLIENTES.DBF'), 'wb') as f:
    f.write(hdr + desc + b'\r' + body + b'\x1a')
struct.pack_into('>I', memo, 0, next_block)
struct.pack_into('>H', memo, 6, block)
with open(os.path.join(out, 'CLIENTES.FPT'), 'wb') as f:
    f.write(memo)
print(f'inputs in {out}')
