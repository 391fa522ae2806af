#!/usr/bin/env python3
"""Writes the seed corpora (fuzz/corpus/<target>/) and the reproducers of
known faults (fuzz/repro/<target>/) from the fixtures and a few hand-made
inputs. Run from anywhere; files are rewritten in place."""
import os
import shutil
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIX = os.path.join(ROOT, 'tests', 'fixtures', 'xbase')


def out(kind, target, name, data):
    d = os.path.join(ROOT, 'fuzz', kind, target)
    os.makedirs(d, exist_ok=True)
    if isinstance(data, str):
        data = data.encode('utf-8')
    with open(os.path.join(d, name), 'wb') as f:
        f.write(data)


def read(*parts):
    with open(os.path.join(*parts), 'rb') as f:
        return f.read()


def small_dbf(data, records):
    header, reclen = struct.unpack('<HH', data[8:12])
    d = bytearray(data[:header + records * reclen])
    d[4:8] = struct.pack('<I', records)
    return bytes(d) + b'\x1a'


tipos = read(FIX, 'tipos', 'TIPOS.DBF')
tipos_fpt = read(FIX, 'tipos', 'TIPOS.fpt')
firmas = read(FIX, 'firmas', 'FIRMAS.DAT')

# DBF tables, optionally followed by "@@FPT@@" and the memo file.
out('corpus', 'dbf', 'tipos-12-with-memo', small_dbf(tipos, 12) + b'@@FPT@@' + tipos_fpt)
out('corpus', 'dbf', 'tipos-3', small_dbf(tipos, 3))
out('corpus', 'dbf', 'firmas', firmas)

# Compound indexes over the fixed table of the target.
out('corpus', 'cdx', 'firmas.cdx', read(FIX, 'firmas', 'FIRMAS.cdx'))
out('corpus', 'cdx', 'tipos.cdx', read(FIX, 'tipos', 'TIPOS.cdx'))


# Single index pages, each after its tag's key length and pad: the root of
# every tag of the fixtures and its first and last leaves.
def cdx_pages(name, data):
    pages = {}
    def take(tag, kind, off, kl):
        pages['%s-%s-%s' % (name, tag, kind)] = bytes([kl - 1, 0x20]) + data[off:off + 512]
    for hdr in range(0, len(data) - 1023, 512):
        root, = struct.unpack('<I', data[hdr:hdr + 4])
        kl, = struct.unpack('<H', data[hdr + 12:hdr + 14])
        if data[hdr + 15] != 1 or not data[hdr + 14] & 0x20 or not 1 <= kl <= 240 \
                or root % 512 or not 0 < root < len(data):
            continue
        take(hdr, 'root', root, kl)
        for end, child_of in (('first', lambda n: 0), ('last', lambda n: n - 1)):
            off = root
            while data[off] & 2 == 0:  # interior: follow an edge child
                n, = struct.unpack('<H', data[off + 2:off + 4])
                e = off + 12 + child_of(n) * (kl + 8)
                off, = struct.unpack('>I', data[e + kl + 4:e + kl + 8])
            if off != root:
                take(hdr, end, off, kl)
    return pages


for cdx_name in ('firmas', 'tipos'):
    for k, v in sorted(cdx_pages(cdx_name, read(FIX, cdx_name, cdx_name.upper() + '.cdx')).items()):
        out('corpus', 'cdxpage', k, v)

# Form descriptions.
for folder in (os.path.join(ROOT, 'resources', 'forms'), os.path.join(ROOT, 'tests', 'platform', 'classes', 'forms')):
    for f in sorted(os.listdir(folder)):
        if f.endswith('.qfm'):
            out('corpus', 'formdesc', f, read(folder, f))
out('corpus', 'formdesc', 'fuzz-control.qfm', '''object Root: TFuzzForm
  Left = 10
  Big = 9007199254740993
  Small = 65535
  Ratio = 1.5E-3
  Visible = False
  Caption = 'Caf'#233' '#39'x'#39
  Lines.Strings = (
    'um'
    'dois')
  Data = {0A0B0C}
  Align = alClient
  Font.Name = 'Sans'
  Font.Style = [fsBold, fsItalic]
  OnClick = Click
  object Child: TFuzzControl
    Link = Root
  end
end
''')

# SQL over the small TIPOS table.
queries = {
    'star': 'SELECT * FROM TIPOS',
    'columns-where': "SELECT CODIGO, NOME FROM TIPOS WHERE VALOR > 10 AND ATIVO = .T.",
    'like-order': "SELECT * FROM tipos.dbf WHERE NOME LIKE 'JO%' OR NOME NOT LIKE '_A%' ORDER BY VALOR DESC, CODIGO",
    'is-null': "SELECT NOME FROM TIPOS WHERE OBS IS NOT NULL AND NOT (DATA IS NULL);",
    'quotes': "SELECT * FROM \"TIPOS\" WHERE NOME = 'D''AVILA' OR NOME <> \"x\"",
    'memo': "SELECT * FROM TIPOS WHERE OBS LIKE '%nota%' ORDER BY NOME ASC",
}
for k, v in queries.items():
    out('corpus', 'query', k, v)
out('repro', 'query', 'where-nested-10000', 'SELECT * FROM TIPOS WHERE ' + '(' * 10000 + 'VALOR' + ')' * 10000 + ' > 1')

# Expressions: one flag byte (1 exact, 2 memo allowed), then the text.
exprs = [
    'UPPER(NOME)', 'STR(VALOR,12,2)+CODIGO', "DTOS(DATA)+LEFT(NOME,5)", "SUBSTR(NOME,6,2) = 'DA'",
    "ATIVO .AND. VALOR > 10 .OR. .NOT. DELETED()", "IIF(ATIVO, PADL(CODIGO,8,'*'), SPACE(8))",
    "YEAR(DATA)*100+MONTH(DATA)", "{^2020-01-02} - 1 < DATA", "LIKE('JOS*SILV?', NOME)",
    "BETWEEN(VALOR, 10, 11) .AND. EMPTY(OBS)", "TIPOS->CODIGO == '000002'", "REPLICATE('-', 3) $ NOME",
    "VAL(CODIGO) % 3 ^ 2", "ROUND(-VALOR / 3, 2)", "MAX(NOME, CODIGO) # MIN(NOME, CODIGO)", "TTOS(DATA)",
    "STRZERO(RECNO(), 6)", "CHR(ASC(NOME)) + ALLTRIM(LOWER(NOME))", "LEN(TRIM(NOME)) >= 2",
]
for i, e in enumerate(exprs):
    out('corpus', 'expression', '%02d' % i, bytes([i % 4]) + e.encode())
out('repro', 'expression', 'parentheses-10000', b'\0' + b'(' * 10000 + b'VALOR' + b')' * 10000)
out('repro', 'expression', 'not-10000', b'\0' + b'!' * 10000 + b'ATIVO')
out('repro', 'expression', 'plus-5000', b'\0' + b'VALOR' + b'+1' * 5000)
out('repro', 'expression', 'str-huge-decimals', b'\0STR(VALOR,12,7777777777772)')
out('repro', 'expression', 'str-huge-width', b'\0STR(VALOR,7777777777772,2)')
out('repro', 'expression', 'substr-huge', b'\0SUBSTR(NOME, 10^30, -(10^30)) + LEFT(NOME, 10^300) + RIGHT(NOME, -(10^19))')
out('repro', 'expression', 'dtos-far', b'\0DTOS(DATA + 10^30) + DTOS(DATA - 10^12)')

# Version-information blocks.
def text(s):
    b = s.encode('utf-8')
    return struct.pack('<I', len(b)) + b


def block(strings):
    body = struct.pack('<8H', 1, 2, 3, 4, 1, 2, 0, 0) + struct.pack('<5I', 0x3f, 0, 4, 1, 0)
    body += struct.pack('<I', 1) + struct.pack('<HH', 0x0416, 1252)
    body += struct.pack('<I', 1) + struct.pack('<HHI', 0x0416, 1252, len(strings))
    for k, v in strings:
        body += text(k) + text(v)
    return b'QVVERINF' + struct.pack('<II', 1, 16 + len(body)) + body


blk = block([('CompanyName', 'Empresa Ltda'), ('FileVersion', '1.2.3.4'), ('Comments', 'vers\u00e3o de teste')])
out('corpus', 'versioninfo', 'block', blk)
out('corpus', 'versioninfo', 'embedded', b'\0' * 100 + b'QVVERINF' + b'\0' * 8 + blk + b'\xff' * 30)


def elf64(section):
    shstr = b'\0.qvversion\0.shstrtab\0'
    data_off = 64
    str_off = data_off + len(section)
    sh_off = (str_off + len(shstr) + 7) & ~7
    hdr = b'\x7fELF' + bytes([2, 1, 1, 0]) + b'\0' * 8
    hdr += struct.pack('<HHIQQQIHHHHHH', 2, 62, 1, 0, 0, sh_off, 0, 64, 0, 0, 64, 3, 2)
    body = hdr + section + shstr
    body += b'\0' * (sh_off - len(body))
    sh = b'\0' * 64
    sh += struct.pack('<IIQQQQIIQQ', 1, 1, 0, 0, data_off, len(section), 0, 0, 1, 0)
    sh += struct.pack('<IIQQQQIIQQ', 12, 3, 0, 0, str_off, len(shstr), 0, 0, 1, 0)
    return body + sh


out('corpus', 'versioninfo', 'elf64-section', elf64(blk))

# Registry: key path, value name and value, separated by NUL bytes.
regs = [('App', 'Nome', 'valor'), ('App\\Sub', '', 'default'), ('A', 'a%b/c\\d', 'x'), ('A', '@key', '1'),
        ('A', '@', 'at'), ('A', 'igual=nome', 'v=1'), ('A', '[secao]', ';coment\u00e1rio'),
        ('A', ' espa\u00e7o ', ' , "aspas" '), ('A', '%40x%25', '%2F'), ('A\\\\B', 'n', 'linha\nquebra')]
for i, (k, n, v) in enumerate(regs):
    out('corpus', 'registry', '%02d' % i, '\0'.join((k, n, v)))

# Text to number and date.
conv = ['123', '-2147483648', '2147483648', '9223372036854775807', '-9223372036854775809', ' 42 ', '$FF', '0x1F',
        '1,5', '1.234,56', '1e308', '1E4933', '-0', 'NaN', 'INF', '31/12/2020', '29/02/2021', '1/1/1',
        '12:34:56', '23:59:59.999', '31/12/2020 23:59', '#,##0.00;(#,##0.00)', 'dd/mm/yyyy hh:nn:ss', '"E"+000',
        '0.00E+00', 'yyyy-mm-dd "de" mmmm']
for i, c in enumerate(conv):
    out('corpus', 'convert', '%02d' % i, c)

# Memo files: one format byte (0 FPT, 1 DBT), then the file.
out('corpus', 'memo', 'tipos.fpt', b'\0' + tipos_fpt)
dbt3 = bytearray(512)
dbt3[0:4] = struct.pack('<I', 3)
dbt3[16] = 0x03
dbt3 += (b'primeiro memo\x1a\x1a').ljust(512, b'\0') + (b'segundo\x1a\x1a').ljust(512, b'\0')
out('corpus', 'memo', 'dbase3.dbt', b'\1' + bytes(dbt3))
dbt4 = bytearray(512)
dbt4[0:4] = struct.pack('<I', 2)
dbt4[20:22] = struct.pack('<H', 512)
memo4 = b'\xff\xff\x08\x00' + struct.pack('<I', 8 + 11) + b'memo dbase4'
dbt4 += memo4.ljust(512, b'\0')
out('corpus', 'memo', 'dbase4.dbt', b'\1' + bytes(dbt4))


# qvutil lines: CPF, CNPJ, PIS and CEI numbers, good and bad.
def dv(digits, weights):
    s = sum(int(d) * w for d, w in zip(digits, weights)) % 11
    return '0' if s < 2 else str(11 - s)


cpf = '111444777'
cpf += dv(cpf, range(10, 1, -1))
cpf += dv(cpf, range(11, 1, -1))
cnpj = '112223330001'
cnpj += dv(cnpj, [5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2])
cnpj += dv(cnpj, [6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2])
lines = [cpf, '%s.%s.%s-%s' % (cpf[:3], cpf[3:6], cpf[6:9], cpf[9:]), cnpj,
         '%s.%s.%s/%s-%s' % (cnpj[:2], cnpj[2:5], cnpj[5:8], cnpj[8:12], cnpj[12:]), '12056412547', '1234',
         '', '   ', 'abc.def.ghi-jk', '00000000000']
out('corpus', 'qvutil', 'numbers-lf', '\n'.join(lines) + '\n')
out('corpus', 'qvutil', 'numbers-crlf', '\r\n'.join(lines))
out('corpus', 'qvutil', 'odd-bytes', b'\xff\xfe' + cpf.encode() + b'\r\r\n\x00' + cnpj.encode() + b'\r')
