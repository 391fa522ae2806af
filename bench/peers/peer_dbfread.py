#!/usr/bin/python3
"""Peer of `qvutil dbf csv`: python3-dbfread writing the table as CSV."""
import csv
import sys

import dbfread

t = dbfread.DBF(sys.argv[1], encoding='cp850', char_decode_errors='replace')
w = csv.writer(sys.stdout, lineterminator='\n')
w.writerow(t.field_names)
for r in t:
    w.writerow(['' if v is None else (v.isoformat() if hasattr(v, 'isoformat') else v) for v in r.values()])
