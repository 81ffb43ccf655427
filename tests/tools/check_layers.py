#!/usr/bin/env python3
"""Checks the includes under src/ against the layer libraries of cmake/Layers.txt.

Fails (exit 1, one line per fault) when
  - a file belongs to no library,
  - a file includes a file of a library its own library may not use
    (a lower layer including a higher one, anything including a backend),
  - code other than the Qt backend and the program includes Qt,
  - the headers of two subsystems include each other, directly or round a
    loop (sources may call across the model's subsystems; headers may not),
  - a fit header includes quant (quant builds on fit's line shapes and
    components; only the peak-model store's source sees regions),
  - a file of the model includes a file of a model subsystem later in the
    "Order" of cmake/Layers.txt, unless an "Upward" line there names it,
  - a model folder is missing from that order, or an "Upward" line matches
    no include any more,
  - with a line "NoModelLoops" in cmake/Layers.txt: the model's subsystems
    include each other round a loop (counted over every file, as --loops
    prints them),
  - a file of the model or formats layer includes the desktop
    (platform/DesktopServices.h or platform/DesktopReporter.h) and is not
    listed in cmake/DesktopAllowed.txt, or a listed file no longer does
    (the list only shrinks), is not of those layers or lacks its reason.

Usage: check_layers.py [repository root] [--graph] [--loops]   (--graph
prints the subsystem include graph of the headers, --loops the include
loops between the model's subsystems, counted over every file).
"""
import os
import re
import sys

ORDER = ["platform", "numerics", "model", "formats", "ui"]
ALLOWED = {lib: set(ORDER[: i + 1]) for i, lib in enumerate(ORDER)}
ALLOWED["headless"] = {"platform", "headless"}
ALLOWED["qt"] = set(ORDER) | {"qt"}
ALLOWED["program"] = set(ORDER) | {"qt", "program"}
QT_ALLOWED = {"qt", "program"}
# Layers whose code tells the person things through the reporter its caller
# hands it, and the headers that reach the desktop instead.
REPORTER_LAYERS = {"model", "formats"}
DESKTOP_HEADERS = {"platform/DesktopServices.h", "platform/DesktopReporter.h"}
FORBIDDEN_SUBSYSTEMS = [("fit", "quant")]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^(Q[A-Za-z0-9]+|Qt[A-Za-z0-9]*/.*|qt[a-z0-9]*\.h)$")


def pattern_regex(pattern):
    regex = re.escape(pattern).replace(r"\*\*", "\x00").replace(r"\*", "[^/]*").replace("\x00", ".*")
    return re.compile("^" + regex + "$")


def read_layers(root):
    rules = []
    with open(os.path.join(root, "cmake", "Layers.txt")) as f:
        for line in f:
            if not line[:1].islower():
                continue
            library, pattern = line.split()[:2]
            rules.append((library, pattern_regex(pattern)))
    return rules


def read_model_order(root):
    """The "Order" of the model's subsystems, the "Upward" includes it allows
    and whether the model's include loops are faults ("NoModelLoops")."""
    order, upward, no_loops = [], [], False
    with open(os.path.join(root, "cmake", "Layers.txt")) as f:
        for number, line in enumerate(f, 1):
            words = line.split()
            if not words:
                continue
            if words[0] == "Order":
                order += words[1:]
            elif words[0] == "NoModelLoops":
                no_loops = True
            elif words[0] == "Upward":
                if len(words) < 4:
                    raise SystemExit(f"cmake/Layers.txt:{number}: an Upward line needs two patterns and a reason")
                upward.append({"line": number, "from": pattern_regex(words[1]), "to": pattern_regex(words[2]),
                               "text": f"{words[1]} {words[2]}", "used": 0})
    return order, upward, no_loops


def read_desktop_allowed(root):
    """The files of cmake/DesktopAllowed.txt ("<path under src/> <reason>"),
    each with its line number, and the faults of malformed lines."""
    allowed, faults = {}, []
    name = os.path.join("cmake", "DesktopAllowed.txt")
    path = os.path.join(root, name)
    if not os.path.exists(path):
        return allowed, faults
    with open(path) as f:
        for number, line in enumerate(f, 1):
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            if len(words) != 2:
                faults.append(f"{name}:{number}: a line is a path under src/ and a one-word reason")
            elif words[0] in allowed:
                faults.append(f"{name}:{number}: src/{words[0]} is listed twice")
            else:
                allowed[words[0]] = number
    return allowed, faults


def model_subsystem(rel, order=()):
    """The longest entry of the order that names a folder holding the file
    ("fit/blocks" for fit/blocks/X.cpp), else the file's top folder."""
    best = rel.split("/")[0]
    for name in order:
        if "/" in name and rel.startswith(name + "/") and len(name) > len(best):
            best = name
    return best


def library_of(rules, rel):
    for library, regex in rules:
        if regex.match(rel):
            return library
    return None


def subsystem_of(rel):
    parts = rel.split("/")
    if parts[0] in ("platform", "formats", "images") and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    return parts[0]


def find_cycles(graph):
    """Strongly connected components with more than one node."""
    index, low, stack, on_stack, result = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in graph.get(v, ()):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                result.append(sorted(component))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return result


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), "..", ".."))
    src = os.path.join(root, "src")
    rules = read_layers(root)
    order, upward, no_model_loops = read_model_order(root)
    rank = {name: i for i, name in enumerate(order)}
    desktop_allowed, faults = read_desktop_allowed(root)
    desktop_listed = set()
    header_graph = {}
    header_edges = {}
    model_graph = {}
    model_edges = {}
    unordered = set()

    files = []
    for folder, _, names in os.walk(src):
        for name in names:
            if name.endswith((".h", ".cpp")):
                files.append(os.path.relpath(os.path.join(folder, name), src).replace(os.sep, "/"))

    for rel in sorted(files):
        library = library_of(rules, rel)
        if library is None:
            faults.append(f"src/{rel}: belongs to no library in cmake/Layers.txt")
            continue
        with open(os.path.join(src, rel), encoding="utf-8", errors="replace") as f:
            lines = f.readlines()
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, target = m.groups()
            where = f"src/{rel}:{number}"
            if kind == "<":
                if QT_HEADER.match(target) and library not in QT_ALLOWED:
                    faults.append(f"{where}: includes Qt <{target}> outside the Qt backend and the program")
                continue
            here = os.path.normpath(os.path.join(os.path.dirname(rel), target)).replace(os.sep, "/")
            if os.path.exists(os.path.join(src, here)):
                target_rel = here
            elif os.path.exists(os.path.join(src, target)):
                target_rel = os.path.normpath(target).replace(os.sep, "/")
            else:
                continue
            target_library = library_of(rules, target_rel)
            if target_library is None:
                continue
            if library in REPORTER_LAYERS and target_rel in DESKTOP_HEADERS:
                if rel in desktop_allowed:
                    desktop_listed.add(rel)
                else:
                    faults.append(f"{where}: {library} code includes {target_rel}; it reports through the"
                                  " qx::IReporter its caller hands it (or, if it is user interface, is listed"
                                  " in cmake/DesktopAllowed.txt)")
            if target_library not in ALLOWED[library]:
                faults.append(f"{where}: {library} includes {target_library} ({target_rel})")
            if library == "model" and target_library == "model":
                low, high = model_subsystem(rel, order), model_subsystem(target_rel, order)
                for name in (low, high):
                    if name not in rank:
                        unordered.add(name)
                if low != high:
                    model_graph.setdefault(low, set()).add(high)
                    model_edges[(low, high)] = model_edges.get((low, high), 0) + 1
                if low != high and low in rank and high in rank and rank[low] < rank[high]:
                    allowed = [u for u in upward if u["from"].match(rel) and u["to"].match(target_rel)]
                    for u in allowed:
                        u["used"] += 1
                    if not allowed:
                        faults.append(f"{where}: {low} includes {target_rel} of {high}, later in the model's order")
            a, b = subsystem_of(rel), subsystem_of(target_rel)
            if a == b:
                continue
            for low, high in FORBIDDEN_SUBSYSTEMS:
                if a == low and b == high and rel.endswith(".h"):
                    faults.append(f"{where}: a {low} header includes {high} ({target_rel})")
            if rel.endswith(".h"):
                header_graph.setdefault(a, set()).add(b)
                header_edges.setdefault((a, b), []).append(f"src/{rel} -> {target_rel}")

    for cycle in find_cycles(header_graph):
        members = set(cycle)
        detail = "; ".join(e for (a, b), v in sorted(header_edges.items()) if a in members and b in members for e in v)
        faults.append(f"header include loop through {', '.join(cycle)}: {detail}")

    for rel, number in sorted(desktop_allowed.items()):
        if rel in desktop_listed:
            continue
        if library_of(rules, rel) not in REPORTER_LAYERS or not os.path.exists(os.path.join(src, rel)):
            faults.append(f"cmake/DesktopAllowed.txt:{number}: src/{rel} is no file of the model or formats layer")
        else:
            faults.append(f"cmake/DesktopAllowed.txt:{number}: src/{rel} no longer includes the desktop;"
                          " remove its line")

    for name in sorted(unordered):
        faults.append(f"cmake/Layers.txt: the model folder {name} is missing from the Order")
    for u in upward:
        if not u["used"]:
            faults.append(f"cmake/Layers.txt:{u['line']}: Upward {u['text']} matches no include")

    model_loops = []
    for cycle in find_cycles(model_graph):
        members = set(cycle)
        arrows = ", ".join(f"{a}->{b} {n}" for (a, b), n in sorted(model_edges.items())
                           if a in members and b in members)
        model_loops.append(f"model include loop through {', '.join(cycle)}: {arrows}")
    if no_model_loops:
        faults += model_loops

    if "--loops" in argv:
        for loop in model_loops:
            print(loop)
        for u in upward:
            print(f"Upward {u['text']}: {u['used']} include(s)")

    if "--graph" in argv:
        for (a, b), v in sorted(header_edges.items()):
            print(f"{a} -> {b} ({len(v)})")

    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} layer fault(s)")
        return 1
    print("layers: no fault")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
