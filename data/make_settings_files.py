#!/usr/bin/python3
"""Writes the default text files of the settings folder data/QuorXPS.DEF
and the example custom report definition of data/QuorXPS.CQL.

ParameterFile.txt is a commented template: QuorXPS reads a line as a
setting when it contains a key anywhere, so the template names no key and
every setting keeps its built-in default. It asks for no command server.

    /usr/bin/python3 data/make_settings_files.py          # rewrite the files
    /usr/bin/python3 data/make_settings_files.py --check  # compare only
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = "QuorXPS.DEF"
CQL_FOLDER = "QuorXPS.CQL"

PARAMETER_FILE = [
    "QuorXPS parameter file.",
    "",
    "This copy sets nothing: every setting keeps the program's built-in value.",
    "A line that holds a setting's key anywhere in it (capitals ignored) sets",
    "that setting, so notes written here must not repeat a key, not even after",
    "a comment mark. Add one setting per line, as 'key = value' or 'key : text'.",
    "",
    "QuorXPS writes your changes into its own copy of this folder under",
    "~/.local/share/QuorXPS (or $XDG_DATA_HOME/QuorXPS); the installed folder",
    "is never changed. Edit that copy to change your settings.",
]


# Default quantification-table layouts: the columns each report view shows,
# one standard-report keyword a line, in column order.
REGION_COLUMNS = ["VARIABLE", "NAME", "POSITION", "FWHM", "RSF", "AREA", "CONCENTRATION", "ERROR_BAR",
                  "START", "END", "CENTROID", "PEAK_TO_PEAK", "PEAK_TO_PEAK_CONC", "VAMAS_BLOCK_NAME"]
COMPONENT_COLUMNS = ["VARIABLE", "NAME", "POSITION", "FWHM", "LINE_SHAPE", "RSF", "AREA", "CONCENTRATION",
                     "POSITION_CONST", "FWHM_CONST", "AREA_CONST", "COLUMN_LABEL", "VAMAS_BLOCK_NAME",
                     "GOODNESS_OF_FIT", "DEGREES_OF_FREEDOM"]
SHORT_COLUMNS = REGION_COLUMNS[:7]
LAYOUTS = {
    "RegionQuantTable.txt": REGION_COLUMNS,
    "ComponentQuantTable.txt": COMPONENT_COLUMNS,
    "RegionComponentQuantTable.txt": SHORT_COLUMNS,
    "CombineWithTagsQuantTable.txt": SHORT_COLUMNS,
}


# An example custom report definition, loaded by a click on the "Formula"
# header of the Report Spec. page: name and formula line pairs over the
# quantification item names of the selection.
CUSTOM_REPORT = [
    "// Custom report definition: a name line, then its formula line.",
    "// Lines starting with // and blank lines are skipped. A name in angle",
    "// brackets defines a macro: later formulas that use the name get its",
    "// formula in parentheses, and the macro itself is not reported.",
    "",
    "<Silicon>",
    "Si 2p",
    "",
    "Oxygen to silicon",
    "O 1s / <Silicon>",
    "Carbon to silicon",
    "C 1s / <Silicon>",
]


def lines(items):
    return "".join(line + "\r\n" for line in items)


def files():
    result = {FOLDER + "/ParameterFile.txt": lines(PARAMETER_FILE)}
    for name, keywords in LAYOUTS.items():
        result[FOLDER + "/" + name] = lines(keywords)
    result[CQL_FOLDER + "/OxideRatios.txt"] = lines(CUSTOM_REPORT)
    return result


def write_files(contents, check):
    """Writes each name (relative to data/) with its bytes, or with `check`
    compares only; the exit status (1 when a file differs)."""
    differ = []
    for name, data in contents.items():
        path = os.path.join(HERE, name)
        if check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        differ.append(name)
            except OSError:
                differ.append(name)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    if differ:
        print("differs: " + ", ".join(differ))
        return 1
    return 0


def main():
    return write_files({name: text.encode("ascii") for name, text in files().items()}, "--check" in sys.argv[1:])


if __name__ == "__main__":
    sys.exit(main())
