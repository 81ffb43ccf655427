#!/usr/bin/env python3
"""Writes the program's SVG icons into this folder: one per tool-bar command
(commands.txt maps command numbers to icon names) and the program icon
quorxps.svg. Each icon is composed from a few plain glyphs (page, folder,
disk, spectrum, magnifier, arrows...) and a badge; run it again after
changing the tables below: python3 make_icons.py"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
INK = "#2d3e50"
PAPER = "#ffffff"
PALE = "#dbe7f3"
BLUE = "#2f6fb3"
RED = "#c0392b"
GREEN = "#2e8b57"
ORANGE = "#d9821b"
GREY = "#8795a3"


def svg(body, size=24):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {size} {size}" '
            f'fill="none" stroke-linecap="round" stroke-linejoin="round">\n{body}</svg>\n')


# ---- Glyphs: each draws into the 24 x 24 box.
def page(x=4.5, y=2.5, w=13, h=18, fill=PAPER):
    f = 4
    return (f'<path d="M{x} {y} h{w - f} l{f} {f} v{h - f} h{-w} z" fill="{fill}" stroke="{INK}"/>'
            f'<path d="M{x + w - f} {y} v{f} h{f}" stroke="{INK}"/>')


def lines(x=7, y=9, w=8, n=4, step=2.5, colour=GREY):
    return "".join(f'<path d="M{x} {y + i * step} h{w}" stroke="{colour}"/>' for i in range(n))


def folder():
    return (f'<path d="M2.5 6.5 h6 l2 2 h11 v11.5 h-19 z" fill="#f3d58a" stroke="{INK}"/>'
            f'<path d="M2.5 10.5 h19" stroke="{INK}"/>')


def disk():
    return (f'<path d="M3.5 3.5 h14 l3 3 v14 h-17 z" fill="{PALE}" stroke="{INK}"/>'
            f'<rect x="7.5" y="3.5" width="8" height="5" fill="{PAPER}" stroke="{INK}"/>'
            f'<rect x="6.5" y="12.5" width="11" height="8" fill="{PAPER}" stroke="{INK}"/>')


def clipboard():
    return (f'<rect x="4.5" y="4.5" width="14" height="17" rx="1" fill="#e9d3ad" stroke="{INK}"/>'
            f'<rect x="8.5" y="2.5" width="6" height="4" rx="1" fill="{PAPER}" stroke="{INK}"/>'
            f'<rect x="6.5" y="8.5" width="10" height="11" fill="{PAPER}" stroke="{GREY}"/>')


def copy_pages():
    return page(2.5, 2.5, 11, 14, PALE) + page(8.5, 7.5, 12, 14)


def spectrum(x=2.5, y=4, w=19, h=15, colour=BLUE, fill=None, width=1.6):
    # A background step with a peak on it.
    pts = []
    import math
    for i in range(25):
        t = i / 24
        bg = 0.15 + 0.12 * (1 / (1 + math.exp((t - 0.55) * 14)))
        peak = 0.7 * math.exp(-((t - 0.5) / 0.09) ** 2) + 0.25 * math.exp(-((t - 0.25) / 0.06) ** 2)
        pts.append((x + t * w, y + h - (bg + peak) * h))
    d = "M" + " L".join(f"{px:.2f} {py:.2f}" for px, py in pts)
    out = ""
    if fill:
        out += f'<path d="{d} L{x + w} {y + h} L{x} {y + h} z" fill="{fill}" stroke="none"/>'
    return out + f'<path d="{d}" stroke="{colour}" stroke-width="{width}"/>'


def axes():
    return f'<path d="M2.5 3 V21.5 H21.5" stroke="{INK}"/>'


def tiles(n=2, m=2, x=2.5, y=3.5, w=19, h=17):
    out = f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="{PAPER}" stroke="{INK}"/>'
    for i in range(1, n):
        out += f'<path d="M{x + w * i / n:.2f} {y} v{h}" stroke="{INK}"/>'
    for j in range(1, m):
        out += f'<path d="M{x} {y + h * j / m:.2f} h{w}" stroke="{INK}"/>'
    return out


def rows(n=4, x=3.5, y=4.5, w=17, step=4, marked=None):
    out = ""
    for i in range(n):
        fill = "#f6d4cf" if marked is not None and i in marked else PAPER
        out += f'<rect x="{x}" y="{y + i * step}" width="{w}" height="{step - 1}" fill="{fill}" stroke="{INK}"/>'
    return out


def magnifier(cx=10, cy=10, r=6):
    return (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{PAPER}" stroke="{INK}" stroke-width="1.6"/>'
            f'<path d="M{cx + r * 0.7:.1f} {cy + r * 0.7:.1f} L21 21" stroke="{INK}" stroke-width="2.4"/>')


def printer():
    return (f'<rect x="6.5" y="2.5" width="11" height="7" fill="{PAPER}" stroke="{INK}"/>'
            f'<rect x="2.5" y="8.5" width="19" height="9" rx="1.5" fill="{PALE}" stroke="{INK}"/>'
            f'<rect x="6.5" y="14.5" width="11" height="7" fill="{PAPER}" stroke="{INK}"/>'
            f'<circle cx="18" cy="11.5" r="0.8" fill="{GREEN}" stroke="none"/>')


def gear(cx=12, cy=12, r=7, colour=INK):
    import math
    pts = []
    for i in range(16):
        a = i * math.pi / 8
        rr = r if i % 2 == 0 else r * 0.72
        pts.append(f"{cx + rr * math.cos(a):.2f} {cy + rr * math.sin(a):.2f}")
    return (f'<path d="M{" L".join(pts)} z" fill="{PALE}" stroke="{colour}"/>'
            f'<circle cx="{cx}" cy="{cy}" r="{r * 0.3:.2f}" fill="{PAPER}" stroke="{colour}"/>')


def arrow(direction, colour=BLUE, x=12, y=12, length=14):
    h = length / 2
    if direction == "right":
        return f'<path d="M{x - h} {y} H{x + h} M{x + h - 4} {y - 4} L{x + h} {y} L{x + h - 4} {y + 4}" stroke="{colour}" stroke-width="2"/>'
    if direction == "left":
        return f'<path d="M{x + h} {y} H{x - h} M{x - h + 4} {y - 4} L{x - h} {y} L{x - h + 4} {y + 4}" stroke="{colour}" stroke-width="2"/>'
    if direction == "up":
        return f'<path d="M{x} {y + h} V{y - h} M{x - 4} {y - h + 4} L{x} {y - h} L{x + 4} {y - h + 4}" stroke="{colour}" stroke-width="2"/>'
    if direction == "down":
        return f'<path d="M{x} {y - h} V{y + h} M{x - 4} {y + h - 4} L{x} {y + h} L{x + 4} {y + h - 4}" stroke="{colour}" stroke-width="2"/>'
    if direction == "both":
        return (f'<path d="M{x - h} {y} H{x + h} M{x + h - 3} {y - 3} L{x + h} {y} L{x + h - 3} {y + 3} '
                f'M{x - h + 3} {y - 3} L{x - h} {y} L{x - h + 3} {y + 3}" stroke="{colour}" stroke-width="1.8"/>')
    raise ValueError(direction)


def text(s, x=12, y=12, size=8, colour=INK, weight="bold"):
    return (f'<text x="{x}" y="{y}" font-family="DejaVu Sans, sans-serif" font-size="{size}" font-weight="{weight}" '
            f'fill="{colour}" stroke="none" text-anchor="middle" dominant-baseline="central">{s}</text>')


def image_grid():
    colours = ["#1b3a6b", "#2f6fb3", "#6fb3e0", "#2f6fb3", "#f2c14e", "#6fb3e0", "#6fb3e0", "#f2c14e", "#e07b39"]
    out = ""
    for i, c in enumerate(colours):
        out += f'<rect x="{3 + (i % 3) * 6}" y="{3 + (i // 3) * 6}" width="6" height="6" fill="{c}" stroke="none"/>'
    return out + f'<rect x="3" y="3" width="18" height="18" stroke="{INK}"/>'


def info():
    return (f'<circle cx="12" cy="12" r="9.5" fill="{BLUE}" stroke="{INK}"/>'
            f'<path d="M12 10.5 V17" stroke="{PAPER}" stroke-width="2.4"/><circle cx="12" cy="7" r="1.4" fill="{PAPER}" stroke="none"/>')


def layers():
    out = ""
    for i, c in enumerate([PALE, "#b9d3ec", "#8db8e0"]):
        y = 5 + i * 5
        out += f'<path d="M12 {y - 3} L21 {y + 1} L12 {y + 5} L3 {y + 1} z" fill="{c}" stroke="{INK}"/>'
    return out


def pencil(colour=ORANGE):
    return (f'<path d="M14 20 L21 13 L23 15 L16 22 L13.5 22.5 z" fill="{colour}" stroke="{INK}" stroke-width="1"/>')


def bars(heights, colour=BLUE):
    out = ""
    n = len(heights)
    w = 18 / n
    for i, hgt in enumerate(heights):
        out += f'<rect x="{3 + i * w + 0.6:.2f}" y="{21 - hgt}" width="{w - 1.2:.2f}" height="{hgt}" fill="{colour}" stroke="none"/>'
    return out + f'<path d="M2.5 21.5 H21.5" stroke="{INK}"/>'


# ---- Badges, in the lower right corner.
def badge_plus(colour=GREEN):
    return (f'<circle cx="18" cy="18" r="5" fill="{colour}" stroke="{PAPER}"/>'
            f'<path d="M18 15 V21 M15 18 H21" stroke="{PAPER}" stroke-width="1.8"/>')


def badge_minus(colour=RED):
    return (f'<circle cx="18" cy="18" r="5" fill="{colour}" stroke="{PAPER}"/>'
            f'<path d="M15 18 H21" stroke="{PAPER}" stroke-width="1.8"/>')


def badge_cross():
    return (f'<circle cx="18" cy="18" r="5" fill="{RED}" stroke="{PAPER}"/>'
            f'<path d="M16 16 L20 20 M20 16 L16 20" stroke="{PAPER}" stroke-width="1.8"/>')


# Advance widths of DejaVu Sans Bold in em, for sizing the text badges; other
# characters count as the widest capitals.
ADVANCE = {"A": .774, "B": .762, "C": .734, "D": .830, "E": .683, "F": .683, "H": .837, "I": .372, "L": .637,
           "N": .837, "O": .850, "P": .733, "Q": .850, "R": .770, "S": .720, "T": .682, "U": .812, "V": .774,
           "Y": .724, "d": .716, "g": .716, "l": .343, "m": 1.042, "o": .687, "s": .595, "t": .478, "u": .712,
           "+": .838, "-": .415, "%": 1.002, **{d: .696 for d in "0123456789"}}


def badge_text(s, colour=BLUE, size=6.5):
    # The badge holds the text with a margin either side at any scale (hinting
    # widens glyphs a little); a long text gets a smaller size rather than a
    # badge that covers the picture.
    pad, widest = 3.6, 17.0
    em = sum(ADVANCE.get(c, .85) for c in s)
    size = min(size, (widest - pad) / em)
    w = max(9.0, em * size + pad)
    return (f'<rect x="{23.5 - w:.1f}" y="14.5" width="{w:.1f}" height="9" rx="2" fill="{colour}" stroke="{PAPER}"/>'
            + text(s, 23.5 - w / 2, 19.2, round(size, 2), PAPER))


def badge_arrow(direction, colour=BLUE):
    return f'<circle cx="18" cy="18" r="5.2" fill="{PAPER}" stroke="none"/>' + arrow(direction, colour, 18, 18, 8)


def badge_check():
    return (f'<circle cx="18" cy="18" r="5" fill="{GREEN}" stroke="{PAPER}"/>'
            f'<path d="M15.5 18 L17.3 19.8 L20.5 16.3" stroke="{PAPER}" stroke-width="1.8"/>')


def toggle(on_glyph):
    """An on/off display toggle: the glyph with a small switch."""
    return (on_glyph + f'<rect x="13.5" y="16.5" width="9" height="6" rx="3" fill="{GREEN}" stroke="{PAPER}"/>'
            f'<circle cx="19.5" cy="19.5" r="2" fill="{PAPER}" stroke="none"/>')


SPEC = spectrum()
SPEC_AXES = axes() + spectrum(4, 4, 17, 16)


def region():
    return (axes() + f'<rect x="8" y="4" width="8" height="17" fill="#f7e3b5" stroke="none"/>' + spectrum(4, 4, 17, 16)
            + f'<path d="M8 4 V21 M16 4 V21" stroke="{ORANGE}" stroke-dasharray="2 1.5"/>')


def components():
    return (axes() + f'<path d="M4 20 C8 20 8 8 10 8 C12 8 12 20 16 20" fill="#cfe3c8" stroke="{GREEN}"/>'
            f'<path d="M9 20 C13 20 13 12 15 12 C17 12 17 20 21 20" fill="#f2d5c4" stroke="{RED}"/>')


def background():
    return axes() + spectrum(4, 4, 17, 16, GREY, width=1.2) + f'<path d="M4 15 C9 15 13 18 21 18.5" stroke="{ORANGE}" stroke-width="1.8"/>'


def residual():
    return axes() + f'<path d="M4 12 L6 10 L8 14 L10 11 L12 13 L14 9 L16 14 L18 11 L20 13" stroke="{RED}" stroke-width="1.4"/>'


def overlay():
    return axes() + spectrum(4, 6, 17, 14, BLUE) + spectrum(4, 3, 17, 12, RED, width=1.3)


def table():
    out = f'<rect x="2.5" y="3.5" width="19" height="17" fill="{PAPER}" stroke="{INK}"/>'
    out += f'<rect x="2.5" y="3.5" width="19" height="4" fill="{PALE}" stroke="{INK}"/>'
    for y in (11.5, 15.5):
        out += f'<path d="M2.5 {y} h19" stroke="{GREY}"/>'
    return out + f'<path d="M9.5 3.5 v17 M15.5 3.5 v17" stroke="{GREY}"/>'


def periodic():
    out = ""
    cells = [(0, 0), (5, 0), (0, 1), (1, 1), (2, 1), (3, 1), (4, 1), (5, 1), (0, 2), (1, 2), (2, 2), (3, 2), (4, 2), (5, 2)]
    for cx, cy in cells:
        fill = ORANGE if (cx, cy) == (3, 1) else PALE
        out += f'<rect x="{2.5 + cx * 3.2:.1f}" y="{6 + cy * 4}" width="2.8" height="3.5" fill="{fill}" stroke="{INK}" stroke-width="0.6"/>'
    return out


def profile():
    return axes() + (f'<path d="M4 6 C9 6 10 6 12 12 C14 18 16 19 21 19" stroke="{BLUE}" stroke-width="1.6"/>'
                     f'<path d="M4 19 C9 19 10 18 12 12 C14 6 16 6 21 6" stroke="{RED}" stroke-width="1.6"/>')


def scissors():
    return (f'<circle cx="7" cy="17" r="3" stroke="{INK}" stroke-width="1.5"/><circle cx="17" cy="17" r="3" stroke="{INK}" stroke-width="1.5"/>'
            f'<path d="M9 15 L17 3 M15 15 L7 3" stroke="{INK}" stroke-width="1.5"/>')


def three_d():
    out = ""
    for i in range(4):
        out += spectrum(2.5 + i * 1.8, 2 + i * 2.2, 15, 10, [BLUE, GREEN, ORANGE, RED][i], width=1.1)
    return out


def undo():
    return f'<path d="M8 6 L3 11 L8 16" stroke="{BLUE}" stroke-width="2"/><path d="M3 11 H14 C18 11 21 14 21 18" stroke="{BLUE}" stroke-width="2"/>'


def font_glyph():
    return text("A", 9, 12, 16, INK, "normal") + text("a", 17, 15, 11, BLUE, "normal")


def colour_scale():
    stops = ["#1b3a6b", "#2f6fb3", "#6fb3e0", "#f2c14e", "#e07b39", "#c0392b"]
    out = ""
    for i, c in enumerate(stops):
        out += f'<rect x="{3 + i * 3}" y="6" width="3" height="12" fill="{c}" stroke="none"/>'
    return out + f'<rect x="3" y="6" width="18" height="12" stroke="{INK}"/>'


def offset_spectra():
    return axes() + spectrum(4, 9, 17, 12, BLUE, width=1.2) + spectrum(4, 5, 17, 12, GREEN, width=1.2) + spectrum(4, 1, 17, 12, RED, width=1.2)


def sigma():
    return text("Σ", 12, 12, 17, INK, "normal")


def find():
    return lines(4, 5, 12, 5, 3) + magnifier(14, 13, 5)


def sorted_rows():
    return bars([4, 7, 10, 13, 16], BLUE)


# ---- Commands: number, icon name and drawing.
COMMANDS = [
    # Main bar.
    (57600, "new", page() + badge_plus()),
    (57601, "open", folder()),
    (32771, "convert_file", page(2.5, 2.5, 10, 13, PALE) + arrow("right", ORANGE, 12, 12, 8) + page(12.5, 8.5, 9, 13)),
    (57604, "save_as", disk() + pencil()),
    (57603, "save", disk()),
    (32992, "copy", copy_pages()),
    (32949, "copy_page_of_tiles", copy_pages() + tiles(2, 2, 10.5, 11, 8, 8)),
    (32819, "copy_picture", copy_pages() + spectrum(9.5, 11, 10, 8, BLUE, width=1.2)),
    (32853, "picture_list", rows(4) + spectrum(5, 4, 14, 14, BLUE, "#cfe0f2", 1.2)),
    (33093, "picture_list_no_fill", rows(4) + spectrum(5, 4, 14, 14, BLUE, None, 1.2)),
    (32800, "save_picture", disk() + spectrum(6.5, 12.5, 11, 8, BLUE, width=1.2)),
    (32998, "save_ascii", disk() + badge_text("ASC")),
    (32811, "save_tab_ascii", disk() + badge_text("TAB")),
    (32868, "save_to_clipboard", clipboard() + lines(8, 11, 7, 3, 2.5)),
    (32963, "save_components_to_clipboard", clipboard() + badge_text("C", GREEN)),
    (32835, "save_phi", disk() + badge_text("PHI")),
    (32864, "save_separate_files", page(2.5, 2.5, 9, 12, PALE) + page(7.5, 5.5, 9, 12, PALE) + page(12.5, 8.5, 9, 13)),
    (32871, "save_simple_vamas", disk() + badge_text("V", GREEN)),
    (32897, "save_quases", disk() + badge_text("Q", ORANGE)),
    (32962, "save_r_format", disk() + badge_text("R", RED)),
    (32882, "paste_iso_file", clipboard() + badge_text("ISO")),
    (57637, "paste", clipboard() + page(10.5, 9.5, 10, 12)),
    (32772, "page_layout", tiles(2, 2)),
    (32778, "display_parameters", SPEC_AXES + badge_text("P", ORANGE)),
    (32779, "quantify", table() + badge_text("%", GREEN)),
    (32791, "processing", SPEC_AXES + gear(17, 17, 5.5)),
    (32796, "tile_annotation", tiles(1, 1) + text("T", 9, 11, 11, BLUE) + lines(13, 8, 6, 3, 3)),
    (32790, "library", periodic()),
    (32899, "propagate", rows(4, marked={0}) + arrow("down", GREEN, 18, 13, 12)),
    (32931, "propagate_and_match", rows(4, marked={0}) + badge_check()),
    (32950, "add_regions", region() + badge_plus()),
    (32909, "copy_paste_blocks", rows(4) + badge_text("+", GREEN)),
    (32910, "delete_blocks", rows(4, marked={1, 2}) + badge_cross()),
    (57607, "print", printer()),
    (57609, "print_preview", page() + magnifier(14, 14, 5)),
    (57664, "about", info()),
    # Options bars.
    (32774, "display", SPEC_AXES),
    (32776, "overlay", overlay()),
    (32812, "insert", tiles(2, 2) + badge_plus()),
    (32814, "insert_many", tiles(3, 3) + badge_plus()),
    (32842, "tile_by_row", tiles(1, 3)),
    (32979, "order_by_energy", sorted_rows()),
    (32787, "zoom_in", magnifier() + f'<path d="M7 10 H13 M10 7 V13" stroke="{INK}" stroke-width="1.6"/>'),
    (32788, "zoom_out", magnifier() + f'<path d="M7 10 H13" stroke="{INK}" stroke-width="1.6"/>'),
    (32789, "zoom_reset", magnifier() + text("1", 10, 10.5, 8)),
    (32815, "step_right", SPEC_AXES + badge_arrow("right")),
    (32817, "step_left", SPEC_AXES + badge_arrow("left")),
    (32823, "expand_display_scale", SPEC_AXES + badge_arrow("both", ORANGE)),
    (32881, "expand_interval", axes() + spectrum(4, 4, 17, 16, GREY, width=1.1) + arrow("both", ORANGE, 12, 8, 14)),
    (32818, "rescale_y", SPEC_AXES + badge_text("Y")),
    (32822, "increase_y_scale", SPEC_AXES + badge_arrow("up", GREEN)),
    (32833, "decrease_y_scale", SPEC_AXES + badge_arrow("down", RED)),
    (32997, "display_switch", tiles(2, 1) + spectrum(3, 6, 8, 12, BLUE, width=1.1)
     + f'<rect x="14" y="6" width="6" height="12" fill="#6fb3e0" stroke="none"/>'),
    (32802, "be_ke", SPEC_AXES + badge_text("BE", BLUE)),
    (32803, "cps_counts", SPEC_AXES + badge_text("CPS", GREEN)),
    (32804, "view_3d", three_d()),
    (32805, "offset", offset_spectra()),
    (32806, "regions", toggle(region())),
    (32807, "components", toggle(components())),
    (32808, "residual", toggle(residual())),
    (32809, "background", toggle(background())),
    (32810, "background_subtract", background() + badge_minus()),
    (32821, "normalise", SPEC_AXES + badge_text("N", ORANGE)),
    (32830, "edit_comment", page() + lines(7, 8, 8, 4, 2.5) + pencil()),
    (32829, "edit_info", info() + pencil()),
    (32820, "experimental_variable", table() + text("x", 12, 13, 9, RED)),
    (32865, "edit_by_row", rows(4, marked={1}) + pencil()),
    (32831, "species_transition", periodic() + badge_text("1s")),
    (32832, "xray_anode", f'<path d="M4 18 L12 4 L20 18 z" fill="{PALE}" stroke="{INK}"/>' + f'<path d="M12 10 L10 14 H14 L12 18" stroke="{ORANGE}" stroke-width="1.6"/>'),
    (32917, "edit_sample_id", page() + text("ID", 11, 13, 7, BLUE) + pencil()),
    (32866, "row_labels", rows(4) + text("abc", 12, 6.5, 5, INK, "normal") + toggle("")),
    # SIMS bars.
    (32877, "zero_baseline", axes() + spectrum(4, 4, 17, 14, BLUE, width=1.2) + f'<path d="M3 18 H21" stroke="{RED}" stroke-width="1.6"/>'),
    (32878, "log_scale", axes() + f'<path d="M4 20 C6 9 10 6 21 5" stroke="{BLUE}" stroke-width="1.6"/>' + badge_text("log")),
    (32955, "copy_tile_display_to_all", tiles(2, 2) + arrow("right", GREEN, 12, 12, 10)),
    (32956, "y_axis", toggle(f'<path d="M6 3 V21 H21 M4 6 H6 M4 11 H6 M4 16 H6" stroke="{INK}" stroke-width="1.4"/>')),
    (32957, "overlay_by_column", tiles(2, 1) + spectrum(3, 6, 8, 12, BLUE, width=1.1) + spectrum(3, 4, 8, 10, RED, width=1.1)),
    (32875, "mass_interval", bars([6, 14, 4, 9, 3, 12], BLUE) + arrow("both", ORANGE, 12, 4, 12)),
    (32880, "step_right_sims", bars([6, 14, 4, 9, 3]) + badge_arrow("right")),
    (32879, "step_left_sims", bars([6, 14, 4, 9, 3]) + badge_arrow("left")),
    (32887, "step_right_amu", bars([6, 14, 4, 9, 3]) + badge_text("+1")),
    (32888, "step_left_amu", bars([6, 14, 4, 9, 3]) + badge_text("-1")),
    (32890, "calibrate_tof", bars([6, 14, 4, 9, 3], GREEN) + badge_text("TOF")),
    (32894, "reset_mass_calibration", bars([6, 14, 4, 9, 3], GREY) + badge_text("m", RED)),
    (32884, "time_to_mass", text("t", 6, 12, 11, BLUE) + arrow("right", ORANGE, 12, 12, 6) + text("m", 18.5, 12, 11, GREEN)),
    (32900, "time_to_mass_selection", rows(3, 3.5, 14.5, 17, 3) + text("t", 6, 7, 9, BLUE) + arrow("right", ORANGE, 12, 7, 6) + text("m", 18.5, 7, 9, GREEN)),
    (32891, "split", scissors()),
    (32893, "spectra_from_regions", region() + badge_arrow("right", GREEN)),
    (32954, "split_unit_mass", scissors() + badge_text("1u")),
    (32896, "iss_info", info() + badge_text("ISS", ORANGE)),
    (32907, "depth_profile_calibration", profile() + badge_text("d", ORANGE)),
    (32911, "find", find()),
    (32925, "cycles_etch_time", profile() + badge_text("t", BLUE)),
    (32940, "list_file_to_spectrum", lines(3, 5, 8, 5, 3, INK) + arrow("right", ORANGE, 13, 12, 5) + spectrum(14, 6, 8, 12, BLUE, width=1.2)),
    (32945, "convert_and_merge", lines(3, 5, 8, 5, 3, INK) + arrow("right", ORANGE, 13, 12, 5) + spectrum(14, 6, 8, 12, BLUE, width=1.2) + badge_plus()),
    (32936, "list_file_to_images", lines(3, 5, 6, 5, 3, INK) + f'<g transform="translate(11 5) scale(0.55)">{image_grid()}</g>'),
    (32937, "list_file_to_lut_spectra", lines(3, 5, 8, 5, 3, INK) + badge_text("LUT")),
    (32938, "list_file_to_profile", lines(3, 5, 6, 5, 3, INK) + f'<g transform="translate(10 4) scale(0.6)">{profile()}</g>'),
    (32939, "spectra_from_layers", layers() + badge_arrow("right", GREEN)),
    (32941, "profile_from_files", page(2.5, 2.5, 9, 12, PALE) + f'<g transform="translate(9 8) scale(0.6)">{profile()}</g>'),
    (32943, "directory_to_lut_spectra", folder() + badge_text("LUT")),
    (32944, "region_to_image_file", region() + f'<g transform="translate(13 13) scale(0.45)">{image_grid()}</g>'),
    # Shortcut bars.
    (33056, "create_peak_model", components() + badge_plus()),
    (32906, "image_processing", image_grid() + gear(18, 18, 5)),
    (33064, "save_tile_format", disk() + badge_text("TFF")),
    (32971, "display_using_tff", tiles(2, 2) + badge_text("TFF", GREEN)),
    (33065, "restore_format", tiles(2, 2) + badge_arrow("left", ORANGE)),
    (32985, "undo_tile_display", undo()),
    (33044, "set_all_fonts", font_glyph()),
    (33008, "use_colour_scale", colour_scale()),
    (33009, "offset_spectra", offset_spectra() + badge_arrow("up", GREEN)),
    (33015, "spectrum_display_1", SPEC_AXES + badge_text("1")),
    (33016, "spectrum_display_2", SPEC_AXES + badge_text("2")),
    (33002, "spectrum_display_3", SPEC_AXES + badge_text("3")),
    (33050, "plot_used_3d", three_d() + badge_check()),
    (33005, "profile_display", profile()),
    (33059, "expand_scale", profile() + badge_arrow("both", ORANGE)),
    (33019, "tff_option_1", tiles(2, 2) + badge_text("1", GREEN)),
    (33020, "tff_option_2", tiles(2, 2) + badge_text("2", GREEN)),
    (33022, "tff_option_3", tiles(2, 2) + badge_text("3", GREEN)),
    (32948, "display_vb_index", tiles(1, 1) + text("#", 12, 12, 12, BLUE)),
    (32969, "display_sample_id", tiles(1, 1) + text("ID", 12, 12, 9, BLUE)),
    (32977, "toggle_column_order", table() + arrow("both", ORANGE, 12, 13, 14)),
    (32999, "selection_order", rows(4, marked={0, 2}) + text("1", 20, 6.5, 4.5, RED)),
    (32902, "next_experimental_variable", table() + badge_arrow("right", GREEN)),
    (32958, "select_blocks_with_components", rows(4, marked={0, 2}) + f'<g transform="translate(12 12) scale(0.5)">{components()}</g>'),
    (32980, "select_blocks_with_regions", rows(4, marked={1, 3}) + f'<g transform="translate(12 12) scale(0.5)">{region()}</g>'),
    (33094, "select_processed_blocks", rows(4, marked={0, 3}) + gear(18, 18, 5)),
    (33189, "create_line_shape", axes() + f'<path d="M4 20 C9 20 10 5 12 5 C14 5 15 20 21 20" stroke="{GREEN}" stroke-width="1.6"/>' + badge_plus()),
    (33035, "reset_processing", gear(11, 11, 7) + badge_arrow("left", RED)),
    (33030, "pca", table() + badge_text("PCA", ORANGE)),
    (33032, "predict_2_factors", SPEC_AXES + badge_text("2F", ORANGE)),
    (33033, "predict_3_factors", SPEC_AXES + badge_text("3F", ORANGE)),
    (33034, "predict_4_factors", SPEC_AXES + badge_text("4F", ORANGE)),
    (33046, "predict_5_factors", SPEC_AXES + badge_text("5F", ORANGE)),
    (33048, "predict_6_factors", SPEC_AXES + badge_text("6F", ORANGE)),
    (33055, "euclidean_norm", SPEC_AXES + badge_text("‖x‖", ORANGE)),
    (33092, "align_energy_scale", overlay() + f'<path d="M12 3 V21" stroke="{ORANGE}" stroke-dasharray="2 1.5"/>'),
    (33042, "rebin_spectra", bars([5, 9, 14, 9, 5, 3], BLUE)),
    (33060, "sum_columns", table() + badge_text("Σ", GREEN)),
    (33062, "spectra_from_regions_pca", region() + badge_arrow("down", GREEN)),
    (33061, "merge_irregular", overlay() + badge_plus()),
    (33039, "difference_spectrum", overlay() + badge_minus()),
    (33043, "copy_vb_to_new_column", table() + badge_arrow("right", GREEN)),
    (33036, "linear_analysis", axes() + f'<path d="M4 19 L21 5" stroke="{BLUE}" stroke-width="1.6"/>' + ''.join(f'<circle cx="{x}" cy="{y}" r="1.2" fill="{RED}" stroke="none"/>' for x, y in [(6, 16), (9, 15.5), (12, 12), (15, 11), (18, 7)])),
    (32854, "create_profile", profile() + badge_plus()),
    (32947, "add_profile", profile() + badge_text("+", GREEN)),
    (32946, "cycle_file_index", folder() + badge_arrow("right", GREEN)),
]


def program_icon():
    """The window icon: a spectrum with a fitted peak on a rounded tile."""
    body = (f'<rect x="2" y="2" width="44" height="44" rx="9" fill="#1f4e79" stroke="none"/>'
            f'<rect x="6" y="6" width="36" height="36" rx="5" fill="#f5f9fd" stroke="none"/>'
            f'<g transform="translate(6 6) scale(1.5)">'
            f'<path d="M2 20 C7 20 8 6 11 6 C14 6 15 20 22 20" fill="#cfe3c8" stroke="{GREEN}" stroke-width="1.2"/>'
            f'{spectrum(1, 2, 22, 19, BLUE, None, 1.4)}</g>'
            f'<text x="24" y="41" font-family="DejaVu Sans, sans-serif" font-size="8" font-weight="bold" fill="#1f4e79" '
            f'text-anchor="middle">QXPS</text>')
    return svg(body, 48)


def main():
    seen = {}
    for number, name, body in COMMANDS:
        if number in seen:
            raise SystemExit(f"command {number} listed twice")
        seen[number] = name
        with open(os.path.join(HERE, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(svg(body))
    with open(os.path.join(HERE, "quorxps.svg"), "w", encoding="utf-8") as f:
        f.write(program_icon())
    with open(os.path.join(HERE, "commands.txt"), "w", encoding="utf-8") as f:
        f.write("# Tool-bar command number and its icon (NAME.svg), written by make_icons.py\n")
        for number, name, _ in COMMANDS:
            f.write(f"{number} {name}\n")


if __name__ == "__main__":
    main()
