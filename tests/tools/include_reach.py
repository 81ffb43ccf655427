#!/usr/bin/env python3
"""Counts the sources that include given headers, directly or through others.

For each header (a path under src/, e.g. vamas/VamasBlock.h) prints the
number of .cpp files under src/ and tests/ that include it directly and the
number that reach it through any chain of quoted includes (--under limits
the count to sources under the given folders).  An include is
resolved against the including file's folder, then src/, tests/ and
tests/support/.

Usage: include_reach.py [--root DIR] [--under FOLDER]... [--list] HEADER...
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCE_DIRS = ["src", "tests"]
SEARCH_DIRS = ["src", "tests", "tests/support"]


def collect(root):
    files = []
    for top in SOURCE_DIRS:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if name.endswith((".cpp", ".h")):
                    files.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(files)


def resolve(root, including, name):
    for base in [os.path.dirname(including)] + SEARCH_DIRS:
        path = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(os.path.join(root, path)):
            return path
    return None


def include_graph(root, files):
    graph = {}
    for path in files:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        targets = (resolve(root, path, name) for name in INCLUDE.findall(text))
        graph[path] = {t for t in targets if t}
    return graph


def reach(graph):
    """Every file's set of transitively included files."""
    memo = {}

    def visit(path, stack):
        if path in memo:
            return memo[path]
        seen = set()
        stack.add(path)
        for child in graph.get(path, ()):
            seen.add(child)
            if child not in stack:
                seen |= visit(child, stack)
        stack.discard(path)
        memo[path] = seen
        return seen

    for path in graph:
        visit(path, set())
    return memo


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    parser.add_argument("--under", action="append", help="count only sources under this folder (repeatable)")
    parser.add_argument("--list", action="store_true", help="list the sources reaching each header")
    parser.add_argument("headers", nargs="+")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    files = collect(root)
    graph = include_graph(root, files)
    reached = reach(graph)
    prefixes = tuple(os.path.join(d, "") for d in args.under or SOURCE_DIRS)
    sources = [f for f in files if f.endswith(".cpp") and f.startswith(prefixes)]
    print(f"{len(sources)} sources")
    for header in args.headers:
        target = os.path.normpath(os.path.join("src", header))
        if target not in graph:
            print(f"{header}: not found", file=sys.stderr)
            return 1
        direct = [s for s in sources if target in graph[s]]
        indirect = [s for s in sources if target in reached[s]]
        print(f"{header}: {len(direct)} direct, {len(indirect)} reaching")
        if args.list:
            for s in indirect:
                print(f"  {s}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
