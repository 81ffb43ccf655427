#!/usr/bin/python3
"""Writes the HTML help that QuorXPS shows in its help window.

The pages go to data/QuorXPS.hlp/ (the help folder named by the program's
help path; the viewer starts at its index.html). Run:

    /usr/bin/python3 data/make_help.py          # rewrite the pages
    /usr/bin/python3 data/make_help.py --check  # compare only
"""
import html
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "QuorXPS.hlp")

STYLE = ("body{font-family:sans-serif;margin:1.5em;max-width:46em}"
         "h1{font-size:1.5em}h2{font-size:1.15em;margin-top:1.4em}"
         "td,th{border:1px solid #aaa;padding:2px 6px;text-align:left}"
         "table{border-collapse:collapse}")

# Each page: file name, title, and its body as (kind, content) pairs:
# "p" a paragraph, "h" a heading, "ul" a list, "table" rows (first row heads).
PAGES = [
    ("index.html", "QuorXPS Help", [
        ("p", "QuorXPS reads and writes VAMAS files of surface-analysis spectra "
              "(XPS, Auger, UPS, ISS, SIMS) and converts instrument files into VAMAS. "
              "These pages describe the everyday commands."),
        ("links", [("files.html", "Opening, converting and saving files"),
                   ("quantification.html", "Regions, components and quantification"),
                   ("reports.html", "Quantification reports"),
                   ("custom.html", "Custom reports, formulas and tags"),
                   ("help.html", "This help window")]),
    ]),
    ("files.html", "Opening, converting and saving files", [
        ("p", "File > Open reads a VAMAS file (.vms). Each open file has a window "
              "with the spectrum tiles on the left and the block browser on the right: "
              "a browser row is one step of a profile (one value of the label variable), "
              "its cells are the spectra of that step."),
        ("p", "File > Convert turns instrument files into VAMAS files; File > Save and "
              "Save As write the current file. Files are written through a temporary "
              "file, so a failed save leaves the earlier file as it was."),
    ]),
    ("quantification.html", "Regions, components and quantification", [
        ("p", "Quantify (F7, or the tool-bar button showing a table with a green % "
              "mark) opens the Quantification Parameters sheet for "
              "the active tile's block. The Regions page defines integration regions "
              "with a background type and a relative sensitivity factor (RSF); the "
              "Components page defines synthetic line shapes and fits them."),
        ("p", "The atomic concentration of a region or component is its area over its "
              "RSF, divided by the sum of these intensities over the rows reported "
              "together and multiplied by 100. Areas are corrected for the analyser "
              "transmission and the escape depth before the RSF is applied."),
    ]),
    ("reports.html", "Quantification reports", [
        ("p", "Select spectra in the browser, open the Quantification Parameters sheet "
              "and choose the Report Spec. page. The Standard Reports buttons open a "
              "report window on the selection:"),
        ("table", [("Button", "Report"),
                   ("Regions", "one row per region"),
                   ("Comps", "one row per component, with the fit statistics"),
                   ("Regions and Comps", "regions that no component overlaps, and all components"),
                   ("Combined With Tags", "tagged regions, each followed by the components of its tag")]),
        ("p", "The rows of one browser row are normalised together: their atomic "
              "concentrations add up to 100 %. A report is a snapshot of the selection "
              "when it was opened."),
        ("h", "Copy, save and print"),
        ("ul", ["Edit > Copy puts the compact report (concentrations, corrected "
                "intensities and their standard deviations, mass concentrations, "
                "signal-to-noise, film metric and effective RSFs) on the clipboard as "
                "TAB-separated text.",
                "File > Save As writes the compact report as a text file.",
                "File > Print prints the table in a fixed-pitch font; use a PDF printer "
                "to keep it as a file."]),
    ]),
    ("custom.html", "Custom reports, formulas and tags", [
        ("p", "The Name/Formula table of the Report Spec. page belongs to the active "
              "file and is saved with it. A formula combines quantification item names "
              "(the region and component names of the selection) with numbers, + - * / "
              "and functions such as sqrt. Item names may contain blanks: "
              "<code>Al 2p 1/2 + Al 2p 3/2</code> adds two items."),
        ("table", [("Item", "Value in each report row"),
                   ("a region or component name", "area / RSF, summed over the row's spectra"),
                   ("STDEV:name", "the standard deviation of that area / RSF"),
                   ("$ACQTIME", "number of scans times the dwell time"),
                   ("$PHOTON", "the source energy"),
                   ("$VALUE0 .. $VALUE5", "an experimental variable of the block")]),
        ("p", "Area Report, Height Report and Tag Defined Report evaluate every formula "
              "and store the values, with each formula's percentage of their sum, in the "
              "file. A formula that cannot be read is reported as "
              "<code>Error in Formula : </code> followed by the formula."),
        ("p", "A tag is a short text on a region or component (NoTag when untagged). In "
              "a tag-defined report the tag chooses the quantity reported, for example "
              "<code>position</code>, <code>fwhm</code> or <code>%mass</code>; Sum Tag "
              "Regions, Comps and All make one formula per tag."),
    ]),
    ("help.html", "This help window", [
        ("p", "Help > Help opens these pages. Back and Forward step through the pages "
              "visited, Home returns to the first page, and Web Help opens the help "
              "manual on the web in the desktop's browser."),
    ]),
]


def render(title, body):
    out = ["<!DOCTYPE html>", "<html><head><meta charset=\"utf-8\">",
           f"<title>{html.escape(title)}</title><style>{STYLE}</style></head><body>",
           f"<h1>{html.escape(title)}</h1>"]
    for kind, content in body:
        if kind == "p":
            out.append(f"<p>{content}</p>")
        elif kind == "h":
            out.append(f"<h2>{html.escape(content)}</h2>")
        elif kind == "ul":
            out.append("<ul>" + "".join(f"<li>{item}</li>" for item in content) + "</ul>")
        elif kind == "links":
            out.append("<ul>" + "".join(f"<li><a href=\"{href}\">{html.escape(text)}</a></li>"
                                        for href, text in content) + "</ul>")
        elif kind == "table":
            head, *rows = content
            out.append("<table><tr>" + "".join(f"<th>{html.escape(h)}</th>" for h in head) + "</tr>" +
                       "".join("<tr>" + "".join(f"<td>{html.escape(c)}</td>" for c in row) + "</tr>"
                               for row in rows) + "</table>")
    if title != "QuorXPS Help":
        out.append("<p><a href=\"index.html\">Contents</a></p>")
    out.append("</body></html>")
    return "\n".join(out) + "\n"


def main():
    check = "--check" in sys.argv[1:]
    os.makedirs(OUT, exist_ok=True)
    stale = []
    for name, title, body in PAGES:
        text = render(title, body)
        path = os.path.join(OUT, name)
        old = open(path, encoding="utf-8").read() if os.path.exists(path) else None
        if check:
            if old != text:
                stale.append(name)
        elif old != text:
            with open(path + ".tmp", "w", encoding="utf-8", newline="\n") as f:
                f.write(text)
            os.replace(path + ".tmp", path)
    if stale:
        print("out of date:", ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
