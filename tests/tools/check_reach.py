#!/usr/bin/env python3
"""Lists the functions defined under src/ that the program never reaches.

Reads the linker's list of sections that section garbage collection removed
from the program's reachability link (quorxps_reach, built without inlining),
keeps the functions whose definitions lie under src/, and drops any name the
linked program still defines (another variant of the same constructor or
destructor, another copy of an inline function). Fails on every function
that is not in the list of known unreached functions with its reason, and on
every entry of that list that is reached now or no longer exists, and on
every entry still marked "(pending)" instead of a reason.

    check_reach.py <source root> <gc log> <linked binary> [--list]

--list prints every unreached function with its file, and passes.
"""
import os
import re
import subprocess
import sys
from collections import defaultdict
from concurrent.futures import ThreadPoolExecutor

PENDING = "(pending)"
REMOVED = re.compile(r"removing unused section from '\.text\.([^']+)' in file '([^']+)'")


def demangle(names):
    if not names:
        return {}
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True,
                         check=True).stdout.split("\n")
    return dict(zip(names, out))


def object_symbol_files(obj):
    """Mangled name -> source file of every function defined in an object."""
    out = subprocess.run(["nm", "-l", "--defined-only", obj], capture_output=True, text=True,
                         check=True).stdout
    files = {}
    for line in out.splitlines():
        parts = line.split("\t")
        fields = parts[0].split()
        if len(fields) != 3 or fields[1] not in "TtWw":
            continue
        where = parts[1] if len(parts) > 1 else ""
        files[fields[2]] = where.rsplit(":", 1)[0]
    return files


def special_member(name):
    """Destructors and copy or move members, which the compiler may define
    on its own: whether one is emitted says nothing of the code's reach."""
    short = key(name)
    if short.endswith("::operator=") or "::~" in short:
        return True
    cls = short.rsplit("::", 1)
    if len(cls) == 2 and cls[0].rsplit("::", 1)[-1].split("<")[0] == cls[1].split("<")[0]:
        params = name[len(short):] if name.startswith(short) else ""
        bare = cls[1].split("<")[0]
        return re.fullmatch(r"\((?:const )?.*%s.*(?: const)?&&?\)" % re.escape(bare), params) is not None
    return False


def source_file(root, path):
    """The file under src/ a debug path names, or None. A cached object may
    carry the path of another clone of the tree, so the path is matched from
    its last "src" folder on, against this tree."""
    at = path.replace(os.sep, "/").rfind("/src/")
    if at < 0:
        return None
    relative = path[at + 1:]
    return relative if os.path.isfile(os.path.join(root, relative)) else None


def defined_functions(binary):
    out = subprocess.run(["nm", "-C", "--defined-only", binary], capture_output=True, text=True,
                         check=True).stdout
    names = set()
    for line in out.splitlines():
        fields = line.split(" ", 2)
        if len(fields) == 3 and fields[1] in "TtWw":
            names.add(fields[2])
    return names


SHORT = [
    ("std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >", "std::string"),
    ("std::basic_string_view<char, std::char_traits<char> >", "std::string_view"),
    ("[abi:cxx11]", ""),
]


def key(name):
    """The name the known list uses: the qualified name without its return
    type and parameter list, the standard library's long names shortened."""
    for long_name, short in SHORT:
        name = name.replace(long_name, short)
    s = name
    for suffix in (" const", " &&", " &", " volatile"):
        if s.endswith(suffix):
            s = s[: -len(suffix)]
    if s.endswith(")"):
        depth = 0
        for i in range(len(s) - 1, -1, -1):
            c = s[i]
            if c in ")>":
                depth += 1
            elif c in "(<":
                depth -= 1
                if depth == 0:
                    if c == "(":
                        s = s[:i]
                    break
    depth = 0
    start = 0
    for i, c in enumerate(s):
        if c in "(<{":
            depth += 1
        elif c in ")>}":
            depth -= 1
        elif c == " " and depth == 0:
            start = i + 1
    return s[start:]


def read_known(path):
    """The known list: 'function<TAB>reason' lines; '#' starts a comment line."""
    known = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            name, sep, reason = line.partition("\t")
            if not sep or not reason.strip():
                sys.exit(f"{path}:{number}: an entry is a function, a tab and its reason")
            known[name.strip()] = reason.strip()
    return known


def unreached(root, log, binary):
    by_object = defaultdict(list)
    with open(log, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = REMOVED.search(line)
            if m:
                by_object[m.group(2)].append(m.group(1))
    build = os.path.dirname(os.path.abspath(binary))
    mangled = {}
    objects = [(os.path.join(build, obj), sections) for obj, sections in by_object.items()
               if os.path.exists(os.path.join(build, obj))]
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        symbol_files = list(pool.map(object_symbol_files, [obj for obj, _ in objects]))
    for (obj, sections), files in zip(objects, symbol_files):
        for name in sections:
            path = files.get(name, "")
            source = source_file(root, path)
            if source:
                mangled[name] = source
    names = demangle(sorted(mangled))
    reached = defined_functions(binary)
    found = {names[m]: path for m, path in mangled.items()
             if names[m] not in reached and not special_member(names[m])}
    # A lambda, or a template instance made for one, inside an unreached
    # function goes with that function.
    result = {}
    for name, path in found.items():
        if not any(other != name and other in name for other in found):
            result.setdefault(key(name), path)
    return result


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) != 3:
        sys.exit(__doc__)
    root, log, binary = args
    found = unreached(root, log, binary)
    if "--list" in sys.argv:
        for name in sorted(found, key=lambda n: (found[n], n)):
            print(f"{found[name]}\t{name}")
        print(f"{len(found)} unreached functions")
        return 0
    known_path = os.path.join(root, "tests", "tools", "reach_known.txt")
    known = read_known(known_path)
    new = sorted(n for n in found if n not in known)
    stale = sorted(n for n in known if n not in found)
    pending = sorted(n for n in known if n in found and known[n] == PENDING)
    for name in new:
        print(f"unreached: {name}  ({found[name]}): call it where it belongs, remove it, "
              f"or list it in tests/tools/reach_known.txt with its reason")
    for name in stale:
        print(f"listed but reached or gone: {name}: remove its line from tests/tools/reach_known.txt")
    for name in pending:
        print(f"undecided: {name}  ({found[name]}): call it where it belongs, remove it, "
              f"or give the reason it stays unreached in place of {PENDING}")
    if new or stale or pending:
        return 1
    print(f"{len(found)} unreached functions, each listed with its reason")
    return 0


if __name__ == "__main__":
    sys.exit(main())
