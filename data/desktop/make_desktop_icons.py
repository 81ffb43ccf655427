#!/usr/bin/python3
"""Writes the program's icon for the desktop's hicolor theme: PNG pictures at
the usual sizes, rendered with rsvg-convert (Debian package librsvg2-bin)
from the program icon ../icons/quorxps.svg (written by make_icons.py) and,
for 16 to 32 pixels, from quorxps-small.svg, a plainer drawing without the
lettering, written here. The scalable icon is ../icons/quorxps.svg itself.

    /usr/bin/python3 data/desktop/make_desktop_icons.py          # rewrite the files
    /usr/bin/python3 data/desktop/make_desktop_icons.py --check  # compare only
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "icons"))
from make_icons import BLUE, GREEN, spectrum, svg  # noqa: E402

LARGE = os.path.join(HERE, "..", "icons", "quorxps.svg")
SMALL = os.path.join(HERE, "quorxps-small.svg")
SMALL_SIZES = (16, 22, 24, 32)
SIZES = SMALL_SIZES + (48, 64, 128, 256)


def small_icon():
    """The program icon's tile and spectrum drawn bolder, on a 16 x 16 grid."""
    body = ('<rect x="0.5" y="0.5" width="15" height="15" rx="3" fill="#1f4e79" stroke="none"/>'
            '<rect x="2" y="2" width="12" height="12" rx="1.5" fill="#f5f9fd" stroke="none"/>'
            '<g transform="translate(2 2) scale(0.5)">'
            f'<path d="M2 22 C7 22 8 6 11 6 C14 6 15 22 22 22" fill="#cfe3c8" stroke="{GREEN}" stroke-width="2"/>'
            f'{spectrum(1, 2, 22, 21, BLUE, None, 2.6)}</g>')
    return svg(body, 16)


def png_path(size):
    return os.path.join(HERE, "icons", f"{size}x{size}", "quorxps.png")


def render(source, size, target):
    subprocess.run(["rsvg-convert", "--width", str(size), "--height", str(size), "--output", target, source],
                   check=True)


def main():
    check = "--check" in sys.argv[1:]
    differ = []
    with tempfile.TemporaryDirectory() as scratch:
        small = os.path.join(scratch, "quorxps-small.svg") if check else SMALL
        with open(small, "w", encoding="utf-8") as f:
            f.write(small_icon())
        if check and open(small, "rb").read() != open(SMALL, "rb").read():
            differ.append(SMALL)
        for size in SIZES:
            source = small if size in SMALL_SIZES else LARGE
            target = os.path.join(scratch, f"{size}.png") if check else png_path(size)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            render(source, size, target)
            if check and open(target, "rb").read() != open(png_path(size), "rb").read():
                differ.append(png_path(size))
    for path in differ:
        print(f"differs: {os.path.relpath(path, HERE)}")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
