#!/usr/bin/python3
"""Generates the element data that QuorXPS ships, from public physical data.

    data/QuorXPS.lib            main library: photoelectron and Auger lines with
                                sensitivity factors for Al Ka and Mg Ka
    data/QuorXPS_scofield.lib   photo-ionisation cross sections per sub-shell
    data/QuorXPS_quant.lib      one preferred line per element and source
    src/elements/BuiltInIsotopes.inc
                                the built-in isotope table (masses, abundances)

Sources: xraylib (Debian python3-xraylib) for binding energies, per-electron
partial photo-ionisation cross sections, sub-shell occupancies, level widths
and Auger yields; periodictable (Debian python3-periodictable) for the NIST
isotopic masses and compositions. Run with Debian's /usr/bin/python3:

    /usr/bin/python3 data/make_element_data.py          write the files
    /usr/bin/python3 data/make_element_data.py --check  compare, write nothing

The output depends only on the two packages' data, so a run reproduces the
committed files byte for byte (the header names the package versions).
"""

import math
import os
import sys
from decimal import Decimal

import periodictable
import xraylib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Photon energies with which the program turns binding into kinetic energy.
SOURCES = (("Al", 1486.6), ("Mg", 1253.6))
# Natural widths of the unresolved Ka1,2 lines (Gaussian part of the FWHM).
SOURCE_WIDTH = {"Al": 0.85, "Mg": 0.70}
LINE_SHAPE = "GL(30)"
AUGER_FWHM = 3.0
MIN_BINDING = 10.0      # eV; shallower levels are valence bands
MIN_KINETIC = 20.0      # eV; lines closer to the photon energy are dropped
MIN_RSF = 0.01          # main library: lines weaker than 1 % of C 1s are dropped
COMBINE_SPLITTING = 2.0  # eV; closer spin-orbit pairs form one line (Si 2p)
Z_LAST = 98

SHELLS = [
    ("K", "1s"), ("L1", "2s"), ("L2", "2p1/2"), ("L3", "2p3/2"),
    ("M1", "3s"), ("M2", "3p1/2"), ("M3", "3p3/2"), ("M4", "3d3/2"), ("M5", "3d5/2"),
    ("N1", "4s"), ("N2", "4p1/2"), ("N3", "4p3/2"), ("N4", "4d3/2"), ("N5", "4d5/2"),
    ("N6", "4f5/2"), ("N7", "4f7/2"),
    ("O1", "5s"), ("O2", "5p1/2"), ("O3", "5p3/2"), ("O4", "5d3/2"), ("O5", "5d5/2"),
    ("O6", "5f5/2"), ("O7", "5f7/2"),
    ("P1", "6s"), ("P2", "6p1/2"), ("P3", "6p3/2"), ("P4", "6d3/2"), ("P5", "6d5/2"),
    ("Q1", "7s"),
]
# Spin-orbit pairs: (lower j, higher j); the higher-j line is the stronger one.
PAIRS = [("L2", "L3"), ("M2", "M3"), ("M4", "M5"), ("N2", "N3"), ("N4", "N5"), ("N6", "N7"),
         ("O2", "O3"), ("O4", "O5"), ("O6", "O7"), ("P2", "P3"), ("P4", "P5")]
# Auger groups: initial vacancy, final shells in order of preference.
AUGER_GROUPS = [("KLL", "K", ("L3", "L1")),
                ("LMM", "L3", ("M5", "M3", "M1")),
                ("MNN", "M5", ("N7", "N5", "N3", "N1"))]


def shell_id(name):
    return getattr(xraylib, name + "_SHELL")


def safe(function, *args):
    try:
        value = function(*args)
    except (ValueError, RuntimeError):
        return None
    return value if value and math.isfinite(value) else None


def symbol(z):
    return "Mv" if z == 101 else xraylib.AtomicNumberToSymbol(z)


def binding_energy(z, shell):
    """Binding energy in eV (xraylib EdgeEnergy), None when not tabulated."""
    value = safe(xraylib.EdgeEnergy, z, shell_id(shell))
    return round(value * 1000.0, 1) if value else None


def occupancy(z, shell):
    return safe(xraylib.ElectronConfig, z, shell_id(shell))


def cross_section(z, shell, photon):
    """Sub-shell photo-ionisation cross section in barns per atom: xraylib's
    per-electron partial cross section times the sub-shell occupancy."""
    occ = occupancy(z, shell)
    per_electron = safe(xraylib.CSb_Photo_Partial, z, shell_id(shell), photon / 1000.0)
    if not occ or not per_electron:
        return None
    return per_electron * occ


def level_width(z, shell):
    value = safe(xraylib.AtomicLevelWidth, z, shell_id(shell))
    return value * 1000.0 if value else 0.0


def fwhm(z, shell, source):
    """Voigt FWHM (Olivero-Longbothum) of the level width and the source width."""
    lorentz = level_width(z, shell)
    gauss = SOURCE_WIDTH[source]
    return round(0.5346 * lorentz + math.sqrt(0.2166 * lorentz * lorentz + gauss * gauss), 2)


def auger_yield(z, shell):
    value = safe(xraylib.AugerYield, z, shell_id(shell))
    if value is not None:
        return value
    fluor = safe(xraylib.FluorYield, z, shell_id(shell))
    return 1.0 - fluor if fluor is not None else 1.0


def fmt(value):
    return "%e" % value


class Line:
    def __init__(self, element, transition, value, kind, energy, width, rsf, source, misc=""):
        self.element, self.transition, self.value = element, transition, value
        self.kind, self.energy, self.width = kind, energy, width
        self.rsf, self.source, self.misc = rsf, source, misc

    @property
    def name(self):
        return "%s %s" % (self.element, self.transition)

    def text(self):
        fields = [self.element, self.transition, self.name, fmt(self.value), self.kind,
                  fmt(self.energy), fmt(self.width), LINE_SHAPE, fmt(self.rsf), self.source, self.misc]
        return "\t".join(fields) + "\t"


def subshells(z, source, photon, c1s):
    """Every tabulated sub-shell excited by the source: {shell: (BE, sigma, rsf)}."""
    result = {}
    for shell, _ in SHELLS:
        be = binding_energy(z, shell)
        if be is None or be < MIN_BINDING or photon - be < MIN_KINETIC:
            continue
        sigma = cross_section(z, shell, photon)
        if sigma is None:
            continue
        result[shell] = (be, sigma, sigma / c1s)
    return result


def photoelectron_lines(z, source, photon, c1s, combine):
    element = symbol(z)
    levels = subshells(z, source, photon, c1s)
    transition = dict(SHELLS)
    lines = []
    done = set()
    for low, high in PAIRS:
        if low not in levels or high not in levels:
            continue
        (be_low, s_low, r_low), (be_high, s_high, r_high) = levels[low], levels[high]
        splitting = round(be_low - be_high, 1)
        ratio = round(s_low / s_high, 3)
        doublet = "doublet(%g,%g,1)" % (splitting, ratio) if splitting > 0 and 0.1 < ratio < 10 else ""
        if combine and splitting < COMBINE_SPLITTING:
            lines.append(Line(element, transition[high][:2], s_low + s_high, "BE", be_high,
                              fwhm(z, high, source), r_low + r_high, source, doublet))
            done.update((low, high))
        elif combine:
            lines.append(Line(element, transition[high], s_high, "BE", be_high, fwhm(z, high, source),
                              r_high, source, doublet))
            lines.append(Line(element, transition[low], s_low, "BE", be_low, fwhm(z, low, source),
                              r_low, source))
            done.update((low, high))
    for shell, (be, sigma, rsf) in levels.items():
        if shell not in done:
            lines.append(Line(element, transition[shell], sigma, "BE", be, fwhm(z, shell, source), rsf, source))
    lines.sort(key=lambda line: (line.energy, line.transition))
    return lines


def auger_lines(z, source, photon, c1s):
    """Principal Auger lines, kinetic energy by the Chung-Jenkins rule
    E(WXY) = E_W(Z) - [E_X(Z) + E_X(Z+1)]/2 - [E_Y(Z) + E_Y(Z+1)]/2 with X = Y."""
    element = symbol(z)
    lines = []
    for group, initial, finals in AUGER_GROUPS:
        e_initial = binding_energy(z, initial)
        if e_initial is None or e_initial > photon - MIN_KINETIC:
            continue
        final = next((f for f in finals if occupancy(z, f) and binding_energy(z, f)), None)
        if final is None:
            continue
        e_final = binding_energy(z, final)
        e_next = binding_energy(z + 1, final) or e_final
        kinetic = round(e_initial - (e_final + e_next), 1)
        if kinetic < MIN_KINETIC:
            continue
        sigma = cross_section(z, initial, photon)
        if sigma is None:
            continue
        effective = sigma * auger_yield(z, initial)
        lines.append(Line(element, group, effective, "KE", kinetic, AUGER_FWHM, effective / c1s, source))
    return lines


def preferred_line(lines, photon):
    """The line used to quantify an element: of the photoelectron lines with at
    least 100 eV kinetic energy (all lines when none has), the highest peak,
    that is the largest RSF / FWHM (Si 2p rather than Si 2s, Au 4f7/2 rather
    than Au 4d5/2)."""
    candidates = [line for line in lines if photon - line.energy >= 100.0] or lines
    return max(candidates, key=lambda line: line.rsf / line.width)


def versions():
    return "xraylib %s, periodictable %s" % (xraylib.__version__, periodictable.__version__)


COMMON_HEADER = [
    "Generated by data/make_element_data.py from public physical data (%s); do not edit.",
    "Columns: element, transition, name, value, BE/KE, energy (eV), FWHM (eV), line shape,",
    "RSF, source, misc. Lines without a TAB, like these, are skipped by the reader.",
    "Sources: Al (1486.6 eV) and Mg (1253.6 eV), the photon energies the program uses.",
    "Binding energies: xraylib EdgeEnergy (eV, to 0.1 eV), levels from %g eV up only." % MIN_BINDING,
    "Cross sections (value column, barns per atom): xraylib CSb_Photo_Partial (per electron)",
    "times ElectronConfig (sub-shell occupancy) at the photon energy.",
]


def main_library():
    header = COMMON_HEADER + [
        "RSF: cross section relative to C 1s at the same photon energy (C 1s = 1); the",
        "program applies the transmission and escape-depth corrections itself.",
        "Spin-orbit pairs split by less than %g eV are one line (Si 2p) with the summed" % COMBINE_SPLITTING,
        "cross section; otherwise the stronger line carries doublet(splitting, area ratio, 1)",
        "from the two cross sections. Lines below %g of C 1s are left out." % MIN_RSF,
        "FWHM: Voigt width of the level width (xraylib AtomicLevelWidth, 0 where untabulated)",
        "and the Ka source width (Al 0.85 eV, Mg 0.70 eV).",
        "Auger lines (KE): principal KLL, LMM and MNN lines, energy by the Chung-Jenkins rule",
        "from xraylib binding energies of Z and Z+1; RSF = cross section of the initial",
        "vacancy (K, L3 or M5) times its Auger yield (xraylib AugerYield, else 1 - FluorYield,",
        "else 1) relative to C 1s; FWHM a nominal %g eV." % AUGER_FWHM,
    ]
    lines = []
    for source, photon in SOURCES:
        c1s = cross_section(6, "K", photon)
        for z in range(3, Z_LAST + 1):
            for line in photoelectron_lines(z, source, photon, c1s, True) + auger_lines(z, source, photon, c1s):
                if line.rsf >= MIN_RSF:
                    lines.append(line)
    return header, lines


def scofield_library():
    header = COMMON_HEADER + [
        "Photo-ionisation cross sections for element identification: every sub-shell on its",
        "own line; RSF = cross section relative to C 1s at the same photon energy.",
        "FWHM: as in QuorXPS.lib.",
    ]
    lines = []
    for source, photon in SOURCES:
        c1s = cross_section(6, "K", photon)
        for z in range(3, Z_LAST + 1):
            lines.extend(photoelectron_lines(z, source, photon, c1s, False))
    return header, lines


def quant_library():
    header = COMMON_HEADER + [
        "One line per element and source: the line of QuorXPS.lib that quantification prefers,",
        "of the photoelectron lines with at least 100 eV kinetic energy the highest peak,",
        "the largest RSF / FWHM (Si 2p rather than Si 2s, Au 4f7/2 rather than Au 4d5/2).",
    ]
    lines = []
    for source, photon in SOURCES:
        c1s = cross_section(6, "K", photon)
        for z in range(3, Z_LAST + 1):
            candidates = [line for line in photoelectron_lines(z, source, photon, c1s, True)
                          if line.rsf >= MIN_RSF]
            if candidates:
                lines.append(preferred_line(candidates, photon))
    return header, lines


def library_text(title, header, lines):
    comments = [header[0] % versions()] + header[1:]
    if any("\t" in text for text in comments):
        raise SystemExit("a header line holds a TAB")
    out = ["2 %s" % title] + comments + [line.text() for line in lines]
    return "".join(text + "\r\n" for text in out)


# --- isotope table -------------------------------------------------------

ISOTOPE_ORDER = """Lr 260; No 255; Md 258; Fm 257; Es 254; Cf 251; Bk 247; Cm 247; Am 243; Pu 244;
Np 237; U 238, 235, 234; Pa 231; Th 232; Ac 227; Ra 226; Fr 223; Rn 222; At 210; Po 209; Bi 209;
Pb 208, 207, 206, 204; Tl 205, 203; Hg 204, 202, 201, 200, 199, 198, 196; Au 197;
Pt 198, 196, 195, 194, 192, 190; Ir 193, 191; Os 192, 190, 189, 188, 187, 186, 184; Re 187, 185;
W 186, 184, 183, 182, 180; Ta 181, 180; Hf 180, 179, 178, 177, 176, 174; Lu 176, 175;
Yb 176, 174, 173, 172, 171, 170, 168; Tm 169; Er 170, 168, 167, 166, 164, 162; Ho 165;
Dy 164, 163, 162, 161, 160, 158, 156; Tb 159; Gd 160, 158, 157, 156, 155, 154, 152; Eu 153, 151;
Sm 154, 152, 150, 149, 148, 147, 144; Pm 145; Nd 150, 148, 146, 145, 144, 143, 142; Pr 141;
Ce 142, 140, 138, 136; La 139, 138; Ba 138, 137, 136, 135, 134, 132, 130; Cs 133;
Xe 136, 134, 132, 131, 130, 129, 128, 126, 124; I 127; Te 130, 128, 126, 125, 124, 123, 122, 120;
Sb 123, 121; Sn 124, 122, 120, 119, 118, 117, 116, 115, 114, 112; In 115, 113;
Cd 116, 114, 113, 112, 111, 110, 108, 106; Pd 110, 108, 106, 105, 104, 102; Ag 109, 107; Rh 103;
Ru 104, 102, 101, 100, 99, 98, 96; Tc 97; Mo 100, 98, 97, 96, 95, 94, 92; Nb 93;
Zr 96, 94, 92, 91, 90; Y 89; Sr 88, 87, 86, 84; Rb 87, 85; Kr 86, 84, 83, 82, 80, 78; Br 81, 79;
Se 82, 80, 78, 77, 76, 74; As 75; Ge 76, 74, 73, 72, 70; Ga 71, 69; Zn 70, 68, 67, 66, 64;
Cu 65, 63; Ni 64, 62, 61, 60, 58; Co 59; Fe 58, 57, 56, 54; Mn 55; Cr 54, 53, 52, 50; V 51, 50;
Ti 50, 49, 48, 47, 46; Sc 45; Ca 48, 46, 44, 43, 42, 40; K 41, 40, 39; Ar 40, 38, 36; Cl 37, 35;
S 36, 34, 33, 32; P 31; Si 30, 29, 28; Al 27; Mg 26, 25, 24; Na 23; Ne 22, 21, 20; F 19;
O 18, 17, 16; N 15, 14; C 14, 13, 12; B 11, 10; Be 10, 9; Li 7, 6; He 4, 3; H 2, 1"""

# Rows whose mass and abundance the table keeps as given.
TELLING = {
    ("Lr", 260): ("260.10536", "100"),
    ("U", 238): ("238.05078", "99.273971"),
    ("U", 235): ("235.0428", "0.720029"),
    ("U", 234): ("234.0403", "0.006"),
    ("Tc", 97): ("96.90636", "100"),
    ("Fe", 56): ("55.93493", "91.572528"),
    ("Si", 28): ("27.97692", "92.2"),
    ("O", 18): ("17.99916", "0.203"),
    ("O", 17): ("16.99913", "0.037"),
    ("O", 16): ("15.99491", "99.76"),
    ("C", 14): ("14.00324", "0"),
    ("C", 13): ("13.00336", "1.1"),
    ("C", 12): ("12", "98.9"),
    ("H", 2): ("2.0141", "0.01"),
    ("H", 1): ("1.00782", "99.985"),
}

ABUNDANCE_PLACES = Decimal("0.000001")


def plain(value):
    text = format(value, "f")
    return text.rstrip("0").rstrip(".") if "." in text else text


def isotope_rows():
    rows = []
    for group in ISOTOPE_ORDER.replace("\n", " ").split(";"):
        sym, numbers = group.split(None, 1)
        numbers = [int(n) for n in numbers.split(",")]
        element = getattr(periodictable, sym)
        target = Decimal("99.995") if sym == "H" else Decimal("100")
        masses, abundances, fixed = {}, {}, set()
        for a in numbers:
            if (sym, a) in TELLING:
                mass, abundance = TELLING[(sym, a)]
                masses[a], abundances[a] = Decimal(mass), Decimal(abundance)
                fixed.add(a)
            else:
                masses[a] = Decimal(repr(element[a].mass)).quantize(Decimal("0.00001"))
                abundances[a] = Decimal(repr(element[a].abundance))
        if len(numbers) == 1:
            abundances[numbers[0]] = Decimal(100)
        else:
            free = [a for a in numbers if a not in fixed]
            rest = target - sum(abundances[a] for a in fixed)
            free_sum = sum(abundances[a] for a in free)
            if free and free_sum > 0:
                for a in free:
                    abundances[a] = (abundances[a] * rest / free_sum).quantize(ABUNDANCE_PLACES)
                largest = max(free, key=lambda a: abundances[a])
                abundances[largest] += target - sum(abundances.values())
            if sum(abundances.values()) != target:
                raise SystemExit("abundances of %s do not add up" % sym)
        for a in numbers:
            rows.append((sym, a, masses[a], abundances[a]))
    if len(rows) != 309:
        raise SystemExit("isotope table has %d rows, not 309" % len(rows))
    return rows


def isotope_text():
    out = ["// Generated by data/make_element_data.py (%s); do not edit." % versions(),
           "// Isotopic masses (u, at most five decimals) and natural abundances (%) from the",
           "// NIST Atomic Weights and Isotopic Compositions as periodictable gives them; the rows",
           "// the table must keep are taken as they stand and the other isotopes of their",
           "// element scaled so that each element adds up to 100 % (hydrogen to 99.995 %).",
           "// Elements from lawrencium down to hydrogen, isotopes by falling mass number."]
    for sym, a, mass, abundance in isotope_rows():
        out.append('{"%s", %d, %s, %s},' % (sym, a, plain(mass), plain(abundance)))
    return "".join(line + "\n" for line in out)


def check_cross_sections():
    """The per-electron reading of CSb_Photo_Partial: occupancy-weighted
    partials must add up to xraylib's total photo-ionisation cross section."""
    for z in (6, 29, 79):
        for _, photon in SOURCES:
            total = xraylib.CSb_Photo_Total(z, photon / 1000.0)
            parts = sum(cross_section(z, shell, photon) or 0.0 for shell, _ in SHELLS)
            if abs(parts / total - 1.0) > 1e-6:
                raise SystemExit("sub-shell cross sections of Z %d do not add up" % z)


def outputs():
    return {
        os.path.join(ROOT, "data", "QuorXPS.lib"): library_text("QuorXPS main element library", *main_library()),
        os.path.join(ROOT, "data", "QuorXPS_scofield.lib"):
            library_text("QuorXPS photo-ionisation cross-section library", *scofield_library()),
        os.path.join(ROOT, "data", "QuorXPS_quant.lib"):
            library_text("QuorXPS quantification library", *quant_library()),
        os.path.join(ROOT, "src", "elements", "BuiltInIsotopes.inc"): isotope_text(),
    }


def main():
    check_cross_sections()
    check = "--check" in sys.argv[1:]
    differ = []
    for path, text in outputs().items():
        data = text.encode("ascii")
        if check:
            try:
                with open(path, "rb") as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                differ.append(path)
        else:
            with open(path, "wb") as f:
                f.write(data)
    for path in differ:
        print("differs: %s" % os.path.relpath(path, ROOT))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
