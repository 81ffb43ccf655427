#!/usr/bin/env python3
"""Checks the command ids of src/commands/CommandIds.h.

Fails (exit 1, one line per fault) when
  - two names share a number, or a name is given twice (a menu item, key
    or button would run another command than it shows),
  - a source of the user interface names a command by its bare number
    instead of its name in the header (comments and strings aside).

Usage: check_command_ids.py [repository root]
"""
import os
import re
import sys

ENTRY = re.compile(r"^\s*(k\w+)\s*=\s*(\d+),")
NUMBER = re.compile(r"(?<![\w.])(\d{5})(?![\w.])")
UI_FOLDERS = ["commands", "shell", "view", "browser", "reports", "pages", "tiles", "display", "images/ui", "main"]


def code_only(line):
    """The line without its comment and string and character literals."""
    line = re.sub(r'"(\\.|[^"\\])*"', '""', line)
    line = re.sub(r"'(\\.|[^'\\])*'", "''", line)
    return line.split("//", 1)[0]


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
    header = os.path.join(root, "src", "commands", "CommandIds.h")
    faults = []
    by_name, by_id = {}, {}
    with open(header, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            m = ENTRY.match(line)
            if not m:
                continue
            name, value = m.group(1), int(m.group(2))
            if name in by_name:
                faults.append(f"src/commands/CommandIds.h:{number}: {name} is given twice")
            if value in by_id:
                faults.append(f"src/commands/CommandIds.h:{number}: {name} and {by_id[value]} share {value}")
            by_name.setdefault(name, value)
            by_id.setdefault(value, name)
    if not by_id:
        faults.append("src/commands/CommandIds.h: no command ids found")

    for folder in UI_FOLDERS:
        for path, _, names in os.walk(os.path.join(root, "src", folder)):
            for file in sorted(names):
                if not file.endswith((".h", ".cpp")):
                    continue
                full = os.path.join(path, file)
                if os.path.samefile(full, header):
                    continue
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                with open(full, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        for m in NUMBER.finditer(code_only(line)):
                            value = int(m.group(1))
                            if value in by_id:
                                faults.append(f"{rel}:{number}: {value} is cmd::{by_id[value]}")

    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} command id fault(s)")
        return 1
    print(f"command ids: {len(by_id)}, no fault")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
