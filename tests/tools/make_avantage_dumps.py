#!/usr/bin/env python3
"""Writes small Avantage data-space dumps: the seeds of fuzz/AvantageFuzz.cpp
(fuzz/seeds/Avantage) and, with --folder DIR --count N, a folder of N
one-spectrum dumps for trying the folder conversion by hand.

Layout: "$FORMAT=", properties between "$PROPERTIES=STD" and
"$PROPERTIES=SUM", "$DATAAXES=" with "index = first , last, spaceaxes"
lines, "$SPACEAXES=" with "index = start , step , count , NAME" lines, then
data sections of "$AXISVALUE=" lines, a "$DATA=*,i..." line and LIST@ lines
of four values."""
import argparse
import os

HEADER = (
    "$FORMAT=4\n;Dump of DataSpace C:\\data\\Sample A\\ds1\n$PROPERTIES=STD\n"
    "DS_EXT_SUPROPID_TITLE='{title}'\nDS_EXT_SUPROPID_SUBJECT='subject'\n"
    "DS_GEPROPID_INSTRUMENT='{instrument}'\nDS_EXT_SUPROPID_CREATED=14/03/2021 10:20:30\n"
    "DS_SOPROPID_ENERGY=1486.6\nDS_ANPROPID_PASS=50\nDS_ANPROPID_LENS_MODE_NAME='Standard'\n"
    "DS_ANPROPID_TXFN_COEFFS=4\nDS_ANPROPID_TXFN_COEFF[0]=0.1\nDS_ANPROPID_TXFN_COEFF[1]=-0.5\n"
    "$PROPERTIES=SUM\n")


def section(data, points, v0, values=""):
    out = values + data + "\n"
    for i in range(0, points, 4):
        out += "LIST@ %d = %s\n" % (i // 4, " , ".join("%g" % (v0 + j) for j in range(i, min(i + 4, points))))
    return out


def dump(data_axes, space_axes, sections, title="C1s Scan", instrument="Model B"):
    text = HEADER.format(title=title, instrument=instrument)
    text += "$DATAAXES=%d\n" % len(data_axes) + "".join(d + "\n" for d in data_axes)
    text += "$SPACEAXES=%d\n" % len(space_axes) + "".join(s + "\n" for s in space_axes)
    return text + sections


def seeds():
    spectrum = dump(["0 = 0 , 7, 1", "1 = 0 , 0, 0"], ["0 = 280 , 0.5 , 8 , ENERGY"], section("$DATA=*,0", 8, 1))
    profile = dump(["0 = 0 , 3, 1", "1 = 0 , 2, 2"],
                   ["0 = 280 , 1 , 4 , ENERGY", "0 = 0 , 1 , 3 , ETCHLEVEL", "1 = 0 , 30 , 3 , ETCHTIME"],
                   "".join(section("$DATA=*,%d" % k, 4, 10 * k,
                                   "$AXISVALUE=* LABEL='Etch Time' VALUE=%d\n" % (30 * k)) for k in range(3)))
    three = dump(["0 = 0 , 3, 1", "1 = 0 , 1, 2", "2 = 0 , 1, 1"],
                 ["0 = 280 , 1 , 4 , ENERGY", "1 = 0 , 1 , 2 , POSITION", "1 = 5 , 10 , 2 , ETCHTIME",
                  "2 = 0 , 2 , 2 , DISTANCE"],
                 "".join(section("$DATA=*,%d,%d" % (o, i), 4, o * 2 + i,
                                 "$AXISVALUE=* LABEL='Position' VALUE='P%d'\n" % i) for o in range(2) for i in range(2)))
    four = dump(["0 = 0 , 3, 1", "1 = 0 , 0, 0", "2 = 0 , 2, 1", "3 = 0 , 0, 0"],
                ["0 = 280 , 1 , 4 , ENERGY", "2 = 0 , 1 , 3 , X"],
                "".join(section("$DATA=*,0,%d,0" % v, 4, 100 * v) for v in range(3)), instrument="NEXSA")
    iterations = dump(["0 = 0 , 3, 1", "1 = 0 , 4, 1", "2 = 0 , 1, 0"],
                      ["0 = 280 , 1 , 4 , ENERGY", "1 = 0 , 30 , 5 , ETCHTIME"],
                      "".join(section("$DATA=*,%d" % (k % 5), 4, k,
                                      "$AXISVALUE=* LABEL='Iteration1' VALUE=2\n" if k == 0 else "") for k in range(10)))
    grid = dump(["0 = 0 , 3, 1", "1 = 0 , 1, 1", "2 = 0 , 2, 1"],
                ["0 = 280 , 1 , 4 , ENERGY", "1 = 0 , 10 , 2 , X", "2 = 5 , -2 , 3 , Y"],
                "".join(section("$DATA=*,%d,%d" % (x, y), 4, 10 * x + y,
                                "$AXISVALUE=* LABEL='Position' VALUE='P'\n$AXISVALUE=* LABEL='X' VALUE= 1\n"
                                "$AXISVALUE=* LABEL='Y' VALUE= 2\n" if y == 0 else "")
                        for x in range(2) for y in range(3)))
    stack = dump(["0 = 0 , 2, 1", "1 = 0 , 2, 1", "2 = 0 , 1, 1"],
                 ["0 = 280 , 2 , 3 , ENERGY e", "1 = 0 , 1 , 3 , IMAGE X", "2 = 0 , 1 , 2 , IMAGE Y"],
                 "".join(section("$DATA=*,%d" % p, 3, 10 * p) for p in range(6)))
    utf16 = b"\xff\xfe" + spectrum.encode("utf-16-le")
    return {"spectrum.avg": spectrum.encode(), "profile.avg": profile.encode(), "three.avg": three.encode(),
            "four.avg": four.encode(), "iterations.avg": iterations.encode(), "grid.avg": grid.encode(), "stack.avg": stack.encode(), "utf16.avg": utf16,
            "cut.avg": spectrum[:-12].encode()}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--folder")
    parser.add_argument("--count", type=int, default=1000)
    args = parser.parse_args()
    if args.folder:
        os.makedirs(args.folder, exist_ok=True)
        for n in range(args.count):
            text = dump(["0 = 0 , 63, 1", "1 = 0 , 0, 0"], ["0 = 280 , 0.5 , 64 , ENERGY"],
                        section("$DATA=*,0", 64, n), title="C1s %d" % n)
            with open(os.path.join(args.folder, "d%04d.avg" % n), "w", newline="\n") as f:
                f.write(text)
        return
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fuzz", "seeds", "Avantage")
    os.makedirs(out, exist_ok=True)
    for name, data in seeds().items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
