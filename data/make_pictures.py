#!/usr/bin/python3
"""Writes the pictures of the settings folder data/QuorXPS.DEF: the logo
printed on pages (Logo.bmp), the picture of a tile without data
(DisplayTileMessage.bmp) and the slides of the slide-show tiles
(SlideShow/*.bmp). They are drawn here from synthetic spectra and a small
built-in pixel font, as 8-bit palette bitmaps.

    /usr/bin/python3 data/make_pictures.py          # rewrite the files
    /usr/bin/python3 data/make_pictures.py --check  # compare only
"""
import math
import os
import struct
import sys

from make_settings_files import write_files

# Palette indices.
WHITE, BLACK, GREY, LIGHT, RED, GREEN, BLUE, FILL, NAVY = range(9)
PALETTE = [(255, 255, 255), (0, 0, 0), (128, 128, 128), (230, 230, 230), (200, 30, 30),
           (30, 150, 60), (40, 70, 200), (205, 220, 245), (20, 30, 90)]

# 5 x 7 glyphs, one string of five characters a row.
FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    " ": ["00000"] * 7,
    "-": ["00000", "00000", "00000", "11111", "00000", "00000", "00000"],
    ".": ["00000", "00000", "00000", "00000", "00000", "01100", "01100"],
}


class Canvas:
    def __init__(self, width, height, colour=WHITE):
        self.width, self.height = width, height
        self.pixels = [[colour] * width for _ in range(height)]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def rect(self, x1, y1, x2, y2, colour):
        for y in range(max(y1, 0), min(y2, self.height)):
            for x in range(max(x1, 0), min(x2, self.width)):
                self.pixels[y][x] = colour

    def frame(self, x1, y1, x2, y2, colour):
        self.rect(x1, y1, x2, y1 + 1, colour)
        self.rect(x1, y2 - 1, x2, y2, colour)
        self.rect(x1, y1, x1 + 1, y2, colour)
        self.rect(x2 - 1, y1, x2, y2, colour)

    def line(self, x1, y1, x2, y2, colour):
        steps = max(abs(x2 - x1), abs(y2 - y1), 1)
        for i in range(steps + 1):
            self.set(round(x1 + (x2 - x1) * i / steps), round(y1 + (y2 - y1) * i / steps), colour)

    def text(self, x, y, text, colour, scale=1):
        for ch in text.upper():
            glyph = FONT.get(ch, FONT[" "])
            for row, bits in enumerate(glyph):
                for col, bit in enumerate(bits):
                    if bit == "1":
                        self.rect(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale,
                                  colour)
            x += 6 * scale

    def curve(self, x1, y1, x2, y2, values, top, colour, fill=None):
        """values (0..top) plotted left to right inside the box, y down."""
        n = len(values)
        points = [(x1 + (x2 - x1) * i / (n - 1), y2 - (y2 - y1) * v / top) for i, v in enumerate(values)]
        if fill is not None:
            for px, py in points:
                self.rect(int(px), int(py), int(px) + 2, y2, fill)
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            self.line(int(ax), int(ay), int(bx), int(by), colour)

    def bmp(self):
        row = (self.width + 3) & ~3
        palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
        palette += b"\0" * (4 * 256 - len(palette))
        data = b"".join(bytes(self.pixels[y]) + b"\0" * (row - self.width) for y in range(self.height - 1, -1, -1))
        offset = 14 + 40 + len(palette)
        header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, 8, 0, len(data), 2835, 2835, 256, 0)
        return header + info + palette + data


def gauss(x, centre, width):
    return math.exp(-0.5 * ((x - centre) / width) ** 2)


def logo():
    c = Canvas(168, 48)
    c.text(6, 10, "QUORXPS", NAVY, 3)
    c.curve(132, 6, 164, 40, [gauss(i, 16, 3) + 0.1 for i in range(33)], 1.2, RED)
    return c


def slide(title, subtitle, draw):
    c = Canvas(320, 200)
    c.rect(0, 0, 320, 24, NAVY)
    c.text(8, 6, title, WHITE, 2)
    c.frame(30, 36, 300, 176, BLACK)
    draw(c)
    c.text(30, 184, subtitle, GREY)
    return c


def survey(c):
    peaks = [(40, 1.0, 2.5), (95, 0.7, 2.0), (150, 0.35, 2.0), (200, 0.25, 3.0), (240, 0.5, 2.5)]
    values = []
    for i in range(266):
        v = 0.08 + 0.1 * i / 266
        for centre, height, width in peaks:
            v += height * gauss(i, centre, width) + 0.15 * height * (1 if i > centre else 0) * math.exp(-(i - centre) / 60)
        values.append(v)
    c.curve(32, 40, 298, 174, values, 1.4, BLACK)


def components(c):
    xs = range(120)
    shares = [(40, 0.9, 5, RED), (58, 0.45, 5, GREEN), (78, 0.25, 6, BLUE)]
    for centre, height, width, colour in shares:
        c.curve(32, 40, 298, 174, [0.05 + height * gauss(x, centre, width) for x in xs], 1.2, colour)
    c.curve(32, 40, 298, 174, [0.05 + sum(h * gauss(x, m, w) for m, h, w, _ in shares) for x in xs], 1.2, BLACK)


def depth(c):
    for k in range(8, -1, -1):
        dx, dy = 8 * k, -6 * k
        oxide = math.exp(-k / 2.5)
        values = [0.05 + oxide * gauss(x, 30, 5) + (1 - oxide) * gauss(x, 68, 3) for x in range(100)]
        c.curve(40 + dx, 96 + dy, 220 + dx, 172 + dy, values, 1.1, BLACK, FILL)


def message():
    c = Canvas(320, 120)
    c.frame(0, 0, 320, 120, GREY)
    c.text(64, 30, "QUORXPS", NAVY, 4)
    c.text(58, 80, "OPEN A VAMAS FILE", BLACK, 2)
    return c


def pictures():
    return {
        "Logo.bmp": logo(),
        "DisplayTileMessage.bmp": message(),
        os.path.join("SlideShow", "01-survey.bmp"): slide("XPS SURVEY", "AL KA 1486.6 EV", survey),
        os.path.join("SlideShow", "02-components.bmp"): slide("C 1S COMPONENTS", "THREE CHEMICAL STATES",
                                                               components),
        os.path.join("SlideShow", "03-depth-profile.bmp"): slide("SI 2P DEPTH PROFILE", "OXIDE TO SUBSTRATE", depth),
    }


def main():
    return write_files({name: canvas.bmp() for name, canvas in pictures().items()}, "--check" in sys.argv[1:])


if __name__ == "__main__":
    sys.exit(main())
