#!/usr/bin/env python3
"""Reads a column-of-tables spectra export (TAB or CSV) with Python's csv
module and numpy, independently of the program, and checks it against the
VAMAS file it came from (read by vamas_read.py).

Usage: export_tables_read.py FILE.vms TABLE.csv|TABLE.txt [ROWS.csv|ROWS.txt]

For every block table: the counts column equals the block's first
corresponding variable; the K.E. column steps like the block's abscissa (a
calibration shift may move it as a whole); B.E. = E - K.E.; CPS = counts / T;
where components exist, Envelope - Background is the sum of the component
columns less their backgrounds, and the CPS columns are the counts columns
divided by T. The optional rows-of-tables export must have the same number of
cells on every line and the same CPS values. Prints "ok <blocks>"; exits 1
with the reason on the first mismatch.
"""
import csv
import io
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vamas_read  # noqa: E402

RTOL = 2e-6  # six decimals of "%e"


def rows_of(path):
    raw = open(path, "rb").read()
    if b"\n" in raw.replace(b"\r\n", b""):
        raise ValueError("%s: a line end that is not CR LF" % path)
    text = raw.decode("latin-1")
    delimiter = "," if path.lower().endswith(".csv") else "\t"
    return list(csv.reader(io.StringIO(text, newline=""), delimiter=delimiter)), delimiter


def close(a, b, what):
    a = np.asarray(a, dtype=float)
    b = np.asarray(b, dtype=float)
    if a.shape != b.shape or not np.allclose(a, b, rtol=RTOL, atol=1e-300, equal_nan=True):
        raise ValueError("%s differs" % what)


def check_tables(blocks, rows):
    i = 0
    tables = []
    for b, (_labels, x, columns) in enumerate(blocks):
        n = len(x)
        head = rows[i + 1]
        energy, time = float(head[2]), float(head[4])
        names = rows[i + 2][2:]
        header = rows[i + 7]
        data = np.array([[float(v) if v != "" else np.nan for v in r] for r in rows[i + 8:i + 8 + n]])
        if data.shape[0] != n:
            raise ValueError("block %d: %d data lines, expected %d" % (b, data.shape[0], n))
        close(data[:, 1], columns[0], "block %d counts" % b)
        shift = data[0, 0] - x[0]
        close(data[:, 0], np.asarray(x) + shift, "block %d abscissa" % b)
        be = header.index("B.E.")
        close(data[:, be], energy - data[:, 0], "block %d B.E." % b)
        close(data[:, be + 1], data[:, 1] / time, "block %d CPS" % b)
        components = len([v for v in names if v != ""])
        if "Background" in header:
            bg = header.index("Background")
            counts = data[:, 2:2 + components]
            close(data[:, bg + 1] - data[:, bg], (counts - data[:, [bg]]).sum(axis=1), "block %d envelope" % b)
            cps = data[:, be + 2:be + 2 + components + 2]
            close(cps, data[:, 2:2 + components + 2] / time, "block %d component CPS" % b)
        tables.append(data[:, be + 1])
        i += 8 + n
    if i != len(rows):
        raise ValueError("%d lines after the last table" % (len(rows) - i))
    return tables


def check_row_tables(tables, rows):
    widths = {len(r) for r in rows if r}
    data = rows[7:]
    if len({len(r) for r in data}) != 1:
        raise ValueError("rows of tables: lines of different widths %s" % sorted(widths))
    header = rows[6]
    starts = [k for k, v in enumerate(header) if v in ("B.E.", "Abscissa")]
    if len(starts) != len(tables):
        raise ValueError("rows of tables: %d groups, expected %d" % (len(starts), len(tables)))
    for b, (k, cps) in enumerate(zip(starts, tables)):
        column = [float(r[k + 1]) for r in data[:len(cps)]]
        close(column, cps, "rows of tables block %d CPS" % b)
        if any(r[k + 1] != "" for r in data[len(cps):]):
            raise ValueError("rows of tables block %d: values past its end" % b)


def main():
    try:
        blocks = vamas_read.read(sys.argv[1])
        rows, _ = rows_of(sys.argv[2])
        tables = check_tables(blocks, rows)
        if len(sys.argv) > 3:
            check_row_tables(tables, rows_of(sys.argv[3])[0])
    except (ValueError, IndexError, OSError) as error:
        print(error, file=sys.stderr)
        return 1
    print("ok %d" % len(blocks))
    return 0


if __name__ == "__main__":
    sys.exit(main())
