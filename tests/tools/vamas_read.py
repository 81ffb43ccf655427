#!/usr/bin/env python3
"""A small ISO 14976 (VAMAS) reader, independent of the program's own, for
checking converter outputs that xyconv cannot read (irregular scans).

Usage: vamas_read.py FILE.vms
Prints one line per block: "block <i> <n> <variable labels joined by |>",
then one line per point with the abscissa (start + i * increment for
regular scans, the first corresponding variable for irregular ones, as
"irregular" files hold it) followed by every corresponding variable.
Only what the converters write is supported: the parameter list empty
(every block item present). Exits 1 on a file it cannot read.
"""
import sys

MAP_MODES = {"MAP", "MAPDP"}
FOV_MODES = {"MAP", "MAPDP", "MAPSV", "MAPSVDP", "SEM"}
LINESCAN_MODES = {"MAPSV", "MAPSVDP", "SEM"}
DEPTH_MODES = {"MAPDP", "MAPSVDP", "SDP", "SDPSV"}
ION_TECHNIQUES = {"FABMS", "FABMS energy spec", "ISS", "SIMS", "SIMS energy spec", "SNMS", "SNMS energy spec"}
SPUTTER_TECHNIQUES = {"AES diff", "AES dir", "EDX", "ELS", "UPS", "XPS", "XRF"}


class Lines:
    def __init__(self, text):
        self.lines = text.replace("\r\n", "\n").split("\n")
        self.i = 0

    def text(self):
        if self.i >= len(self.lines):
            raise ValueError("unexpected end of file")
        line = self.lines[self.i]
        self.i += 1
        return line

    def int(self):
        return int(self.text().strip())

    def real(self):
        return float(self.text().strip())


def read(path):
    with open(path, encoding="latin-1") as f:
        src = Lines(f.read())
    if not src.text().startswith("VAMAS Surface Chemical Analysis Standard Data Transfer Format"):
        raise ValueError("not a VAMAS file")
    for _ in range(4):
        src.text()
    for _ in range(src.int()):
        src.text()
    mode = src.text().strip()
    scan = src.text().strip()
    if mode in {"MAP", "MAPDP", "NORM", "SDP"}:
        src.int()
    if mode in MAP_MODES:
        src.int(); src.int(); src.int()
    variables = src.int()
    for _ in range(variables):
        src.text(); src.text()
    if src.int() != 0:
        raise ValueError("parameter inclusion lists are not supported")
    for _ in range(src.int()):  # manually entered items
        src.int()
    for _ in range(src.int()):  # future upgrade experiment entries
        src.text()
    future_block = src.int()
    blocks = []
    for _ in range(src.int()):
        src.text(); src.text()
        for _ in range(7):
            src.int()
        for _ in range(src.int()):
            src.text()
        technique = src.text().strip()
        if mode in MAP_MODES:
            src.int(); src.int()
        for _ in range(variables):
            src.real()
        src.text()
        if mode in DEPTH_MODES or technique in ION_TECHNIQUES:
            src.int(); src.int(); src.int()
        for _ in range(4):
            src.real()
        if mode in FOV_MODES:
            src.real(); src.real()
        if mode in LINESCAN_MODES:
            for _ in range(6):
                src.int()
        src.real(); src.real()
        src.text()
        src.real()
        if technique == "AES diff":
            src.real()
        for _ in range(7):
            src.real()
        src.text(); src.text(); src.int()
        start = step = None
        if scan == "REGULAR":
            src.text(); src.text()
            start = src.real()
            step = src.real()
        labels = []
        for _ in range(src.int()):
            labels.append(src.text().strip())
            src.text()
        src.text(); src.real(); src.int(); src.real()
        if technique in SPUTTER_TECHNIQUES and mode in DEPTH_MODES:
            for _ in range(6):
                src.real()
            src.text()
        src.real(); src.real(); src.real()
        for _ in range(src.int()):
            src.text(); src.text(); src.real()
        for _ in range(future_block):
            src.text()
        count = src.int()
        for _ in range(2 * len(labels)):
            src.real()
        values = [src.real() for _ in range(count)]
        n = count // len(labels)
        columns = [values[k::len(labels)] for k in range(len(labels))]
        if scan == "REGULAR":
            x = [start + i * step for i in range(n)]
        else:
            x = columns[0]
        blocks.append((labels, x, columns))
    if src.text().strip() != "end of experiment":
        raise ValueError("no end of experiment")
    return blocks


def main():
    try:
        blocks = read(sys.argv[1])
    except (ValueError, IndexError, OSError) as error:
        print(error, file=sys.stderr)
        return 1
    for b, (labels, x, columns) in enumerate(blocks):
        print("block %d %d %s" % (b, len(x), "|".join(labels)))
        for i in range(len(x)):
            print(" ".join(repr(v) for v in [x[i]] + [c[i] for c in columns]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
