#!/usr/bin/python3
# Prints a DBF table as dbfread sees it: one JSON object per line, the
# deleted records after the live ones, each marked.
import datetime, decimal, json, sys
from dbfread import DBF

def plain(v):
    if isinstance(v, (datetime.date, datetime.datetime)):
        return v.isoformat()
    if isinstance(v, decimal.Decimal):
        return float(v)
    if isinstance(v, bytes):
        return v.hex()
    return v

path, encoding = sys.argv[1], sys.argv[2]
table = DBF(path, encoding=encoding, char_decode_errors='strict')
out = sys.stdout
fields = [{"name": f.name, "type": f.type, "length": f.length, "decimals": f.decimal_count} for f in table.fields]
out.write(json.dumps({"fields": fields}, ensure_ascii=False) + "\n")
for deleted, records in ((False, table.records), (True, table.deleted)):
    for r in records:
        row = {k: plain(v) for k, v in r.items()}
        row["_deleted"] = deleted
        out.write(json.dumps(row, ensure_ascii=False) + "\n")
