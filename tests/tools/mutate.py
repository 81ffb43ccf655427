#!/usr/bin/python3
"""Mutation run: how many small faults in a layer's sources the tests notice.

Draws random lines of the sources (.cpp and .h) of one layer, applies one
small semantic change to each (a comparison, logical or arithmetic operator,
a constant, a deleted statement, a negated condition, an off-by-one, a return
value), rebuilds what the change touches in the existing build trees
(build/asan for the unit tests, build/release for the desktop tests), runs
the unit tests and the desktop tests, puts the line back and prints for each
site whether a test failed (killed) or none did (survived), the failing
tests and the diff; at the end, per layer, the killed share of the mutants
not judged equivalent, and the survivors for a judge.

    mutate.py --layer LAYER[,LAYER...]|all [--count N] [--seed S] [--jobs J] [--record FILE]
              [--equivalents FILE]
    mutate.py --sites FILE          runs the sites a --record file holds again

A run given --record FILE that finds the file from an earlier, stopped run
of the same seed takes the verdicts of the sites recorded there and judges
only the rest.
    mutate.py --list-layers         the layers, their folders and test suites;
                                    fails when a folder of src/ is in none

Every folder of src/ belongs to a layer, so a run over all layers draws from
all of src/. Lines with nothing to change are skipped (and said so) and
another line is drawn; so is a change that does not compile ("stillborn"),
so that N sites are judged. Which tests run: every tree that compiles the
changed file (its build.ninja or a unity source of it names the file, or
ninja's dependencies name the header) is rebuilt, and that tree's tests run:
the unit tests (the entries not labelled desktop in build/asan) and the
desktop tests (labelled desktop, build/release). The entries of the suites
the layer names run first, then the rest; the run stops at the first failing
entry. That entry then runs again on the original sources: one that fails
there too is flaky, no kill; it is reported, left out from then on, and the
mutant's run goes on without it. A test that fails before any change, and
again when run once more, is left out of the verdicts. A test that runs past --timeout seconds counts as a kill
(printed "killed (time-out)"): a change that makes the program hang is
noticed. --tests REGEX narrows the entries for a quick re-run of recorded
sites against the suites meant to catch them; a full run uses all.

--equivalents FILE names the sites a judge found equivalent (a change no
behaviour can show): JSON lines as the --record file holds them, with a
"reason" beside; "#" lines are comments. A line that also gives "line"
marks only the site drawn at that line number, for a change whose text the
file holds more than once. They leave the score; the summary prints each
other survivor with its line for that file.

The tree is left as it was found: every file is put back after its run, also
on SIGINT and SIGTERM; the run refuses to start when a file it would change
has changes of its own (git status). After the run both trees are built
again from the restored sources. The file being changed is also saved under
the build folder while it is changed, so that a run killed outright (SIGKILL)
is repaired by the next one.
"""
import argparse
import fnmatch
import json
import os
import random
import re
import signal
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# The layers: their folders under src/ and the test programs that exercise
# them (patterns of program names), which run first for a mutant of the layer.
# Every folder of src/ belongs to a layer (uncovered() finds those that do not).
LAYERS = {
    "numerics": {"folders": ["numerics", "svd", "multivariate", "calculator"],
                 "suites": ["test_numerics", "test_svd", "test_multivariate", "test_calculator",
                            "test_pages_calculator", "test_pages_multivariate"]},
    "quant-fit": {"folders": ["quant", "fit"],
                  "suites": ["test_quant", "test_fit", "test_pages_quant*"]},
    "vamas": {"folders": ["vamas"], "suites": ["test_vamas*"]},
    "convert-formats": {"folders": ["convert", "formats"], "suites": ["test_convert", "test_formats*"]},
    "processing-dataops": {"folders": ["processing", "dataops"],
                           "suites": ["test_processing", "test_dataops", "test_pages_processing",
                                      "test_pages_dataops"]},
    "pages-shell-view": {"folders": ["pages", "shell", "view"],
                         "suites": ["test_pages_*", "test_shell*", "test_view*"]},
    "qt": {"folders": ["platform/qt", "shell"], "suites": ["test_platform_qt", "test_*_qt"]},
    "images-tiles": {"folders": ["images", "tiles"], "suites": ["test_images*", "test_tiles*"]},
    "display-browser": {"folders": ["display", "browser"], "suites": ["test_display*", "test_browser*"]},
    "elements-annotations": {"folders": ["elements", "annotations"],
                             "suites": ["test_elements", "test_annotations*", "test_pages_elements*",
                                        "test_pages_annotations*"]},
    "factor-sims": {"folders": ["factor", "sims", "calculator/ops"],
                    "suites": ["test_factor", "test_sims", "test_app_sims", "test_pages_sims",
                               "test_calculator", "test_pages_calculator", "test_formats_sims"]},
    "reports-exports": {"folders": ["reports", "quant_report", "exports", "rpt"],
                        "suites": ["test_reports*", "test_quant_report", "test_exports", "test_rpt",
                                   "test_pages_rpt"]},
    "app-platform": {"folders": ["app", "platform", "settings", "commands", "geometry", "main"],
                     "suites": ["test_app*", "test_platform", "test_shell*", "check_*"]},
}
# Folders of a layer's folders that belong to another layer.
EXCLUDED = {"numerics": ["calculator/ops"], "app-platform": ["platform/qt"]}
# The sources drawn: a header holds inline code, templates and constants too.
SOURCE_SUFFIXES = (".cpp", ".h")

UNIT_ENV = {"ASAN_OPTIONS": "detect_leaks=1:abort_on_error=1",
            "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1"}

KEYWORDS = {"return", "if", "else", "for", "while", "do", "switch", "case", "default", "goto", "using",
            "typedef", "const", "constexpr", "static", "auto", "namespace", "class", "struct", "enum",
            "template", "typename", "public", "private", "protected", "throw", "try", "catch", "delete",
            "new", "co_return", "static_assert", "friend", "virtual", "explicit", "inline", "unsigned",
            "signed", "int", "double", "float", "bool", "char", "long", "short", "void", "size_t"}


# ---------------------------------------------------------------- the source text

def mask_lines(text):
    """The file's lines with comments blanked and the insides of string and
    character literals replaced by 'x', so that positions still match."""
    out = []
    in_block = False
    raw_end = None  # closing delimiter of a raw string that runs over lines
    for line in text.split("\n"):
        chars = list(line)
        i, n = 0, len(line)
        while i < n:
            if raw_end is not None:
                j = line.find(raw_end, i)
                stop = n if j < 0 else j
                for k in range(i, stop):
                    chars[k] = "x"
                if j < 0:
                    break
                i = j + len(raw_end)
                raw_end = None
                continue
            if in_block:
                j = line.find("*/", i)
                stop = n if j < 0 else j + 2
                for k in range(i, stop):
                    chars[k] = " "
                if j < 0:
                    break
                i = stop
                in_block = False
                continue
            c = line[i]
            if line.startswith("//", i):
                for k in range(i, n):
                    chars[k] = " "
                break
            if line.startswith("/*", i):
                in_block = True
                continue
            m = re.match(r'R"([^(\s]*)\(', line[i:])
            if m and (i == 0 or not (line[i - 1].isalnum() or line[i - 1] == "_")):
                raw_end = ")" + m.group(1) + '"'
                i += len(m.group(0))
                continue
            if c in "\"'":
                if c == "'" and i > 0 and line[i - 1].isalnum():  # digit separator 1'000
                    i += 1
                    continue
                j = i + 1
                while j < n and line[j] != c:
                    if line[j] == "\\":
                        chars[j] = "x"
                        j += 1
                    if j < n:
                        chars[j] = "x"
                    j += 1
                i = j + 1
                continue
            i += 1
        out.append("".join(chars))
    return out


def matching_paren(code, open_at):
    depth = 0
    for i in range(open_at, len(code)):
        if code[i] == "(":
            depth += 1
        elif code[i] == ")":
            depth -= 1
            if depth == 0:
                return i
    return -1


def balanced(code):
    return code.count("(") == code.count(")") and code.count("[") == code.count("]") and \
        code.count("{") == code.count("}")


def prev_code(masked, index):
    for j in range(index - 1, -1, -1):
        s = masked[j].strip()
        if s:
            return s
    return ""


def starts_statement(masked, index):
    """Whether the line begins a statement: the code before it ends one, opens
    a block or is the head of a braceless if, loop or else."""
    prev = prev_code(masked, index)
    if prev == "" or prev[-1] in ";{}" or prev.endswith(":") and not prev.endswith("::"):
        return True
    return bool(re.match(r"(\}\s*)?(if|else if|for|while)\b.*\)$", prev) or re.match(r"(\}\s*)?else$", prev))


class Change:
    def __init__(self, kind, start, end, text):
        self.kind, self.start, self.end, self.text = kind, start, end, text

    def apply(self, line):
        return line[:self.start] + self.text + line[self.end:]


COMPARE = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "=="}
ARITH = {"+": "-", "-": "+", "*": "/", "/": "*", "%": "*", "&": "|", "|": "&", "^": "|"}
ASSIGN = {"+=": "-=", "-=": "+=", "*=": "/=", "/=": "*=", "|=": "&=", "&=": "|="}
NUMBER = re.compile(r"(?<![\w.])(\d+\.\d*|\.\d+|\d+)([eE][+-]?\d+)?([fFuUlL]*)(?![\w.'])")


def bumped(literal, exponent, suffix):
    """A literal's changed value: integers 0 -> 1, 1 -> 0, k -> k + 1; reals 0 -> 1, x -> 2x."""
    if "." in literal or exponent:
        value = float(literal + exponent)
        return repr(1.0 if value == 0 else value * 2) + suffix
    value = int(literal)
    return str(1 if value == 0 else 0 if value == 1 else value + 1) + suffix


def changes(masked, index):
    """The changes a line can take: Change objects with positions in the line."""
    code = masked[index]
    s = code.strip()
    if not s or s.startswith("#") or s.startswith("static_assert"):
        return []
    found = []
    # Comparison and logical operators (binary, spaced as the code is formatted).
    for m in re.finditer(r"(?<=\s)(<=|>=|==|!=|<|>)(?=\s)", code):
        found.append(Change("comparison operator", m.start(), m.end(), COMPARE[m.group(1)]))
    for m in re.finditer(r"(?<=\s)(&&|\|\|)(?=\s)", code):
        found.append(Change("logical operator", m.start(), m.end(), "||" if m.group(1) == "&&" else "&&"))
    # Arithmetic: binary operators between operands, compound assignments, ++ and --.
    for m in re.finditer(r"(?<=[\w)\]] )([-+*/%&|^])(?= [\w(!.-])", code):
        found.append(Change("arithmetic operator", m.start(), m.end(), ARITH[m.group(1)]))
    for m in re.finditer(r"(?<= )(\+=|-=|\*=|/=|\|=|&=)(?= )", code):
        found.append(Change("arithmetic operator", m.start(), m.end(), ASSIGN[m.group(1)]))
    for m in re.finditer(r"(?<=\w)(\+\+|--)|(\+\+|--)(?=\w)", code):
        op = m.group(0)
        found.append(Change("arithmetic operator", m.start(), m.end(), "--" if op == "++" else "++"))
    # Constants, and true / false outside return statements (those are return values).
    is_return = re.match(r"\s*return\b", code) is not None
    for m in NUMBER.finditer(code):
        if code[max(0, m.start() - 2):m.start()].lower() == "0x" or re.match(r"\s*case\b", code):
            continue
        if is_return and re.fullmatch(r"\s*return -?" + re.escape(m.group(0)) + r";\s*", code):
            continue
        found.append(Change("constant", m.start(), m.end(), bumped(m.group(1), m.group(2) or "", m.group(3))))
    if not is_return:
        for m in re.finditer(r"\b(true|false)\b", code):
            found.append(Change("constant", m.start(), m.end(), "false" if m.group(1) == "true" else "true"))
    # Return values: literal results changed, a negated result un-negated.
    m = re.fullmatch(r"(\s*return )(.*);\s*", code)
    if m:
        value, at = m.group(2), m.end(1)
        if value in ("true", "false"):
            found.append(Change("return value", at, at + len(value), "false" if value == "true" else "true"))
        elif re.fullmatch(r"-?\d+", value):
            found.append(Change("return value", at, at + len(value), "1" if value == "0" else "0"))
        elif re.fullmatch(r"-?(\d+\.\d*|\.\d+)", value):
            found.append(Change("return value", at, at + len(value), "1.0" if float(value) == 0 else "0.0"))
        elif value.startswith("!") and balanced(value):
            found.append(Change("return value", at, at + 1, ""))
    # Negated conditions of if and while heads whose condition closes on the line.
    for m in re.finditer(r"\b(if|while) \(", code):
        open_at = m.end() - 1
        close = matching_paren(code, open_at)
        if close < 0:
            continue
        cond = code[open_at + 1:close]
        if ";" in cond or re.match(r"(const )?(auto|[\w:]+(<[^>]*>)?)[*&]* [*&]?\w+ = ", cond):
            continue  # a declaration in the condition
        if re.fullmatch(r"![\w.:>\-\[\]()]+", cond) and balanced(cond[1:]):
            found.append(Change("negated condition", open_at + 1, open_at + 2, ""))
        else:
            found.append(Change("negated condition", open_at + 1, close, None))
    # Off-by-one: an index one further, a counting loop starting one later.
    for m in re.finditer(r"(?<=[\w)\]])\[([^\[\]]+)\]", code):
        declared = re.search(r"(?:^|[(,;{])\s*(?:(?:const|static|constexpr)\s+)*([\w:<>]+)\s+\w+$", code[:m.start()])
        if declared and declared.group(1) not in ("return", "else", "case", "throw", "delete", "co_return"):
            continue  # the size of an array declared
        if m.group(1).strip() and not m.group(1).startswith("["):
            found.append(Change("off-by-one", m.start(1), m.end(1), None))
    m = re.search(r"\bfor \((?:[^;:]|::)*?=\s*([^;]+);", code)
    if m:
        found.append(Change("off-by-one", m.start(1), m.end(1), None))
    # A whole statement deleted: an assignment, a call, an increment, break or continue.
    if s.endswith(";") and balanced(s) and starts_statement(masked, index):
        head = re.match(r"(\+\+|--)?([A-Za-z_]\w*)", s)
        if s in ("break;", "continue;") or (
                head and head.group(2) not in KEYWORDS and
                re.match(r"(\+\+|--)?[A-Za-z_]\w*((::|\.|->)~?[A-Za-z_]\w*|\[[^\]]*\])*\s*"
                         r"(=[^=]|\+=|-=|\*=|/=|\|=|&=|\(|\+\+|--|<<)", s)):
            lead = len(code) - len(code.lstrip())
            found.append(Change("deleted statement", lead, len(code.rstrip()), ";"))
    return found


def realise(change, line):
    """Fills in the replacements made from the original text (the masked line
    has string contents blanked)."""
    if change.text is None:
        inner = line[change.start:change.end]
        change.text = inner + " + 1" if change.kind == "off-by-one" else "!(" + inner + ")"
    return change


# ---------------------------------------------------------------- drawing sites

def layer_files(layer, root=ROOT):
    files = []
    for folder in LAYERS[layer]["folders"]:
        top = os.path.join(root, "src", folder)
        for base, dirs, names in os.walk(top):
            rel_base = os.path.relpath(base, os.path.join(root, "src"))
            if any(rel_base == e or rel_base.startswith(e + "/") for e in EXCLUDED.get(layer, [])):
                continue
            for name in names:
                if name.endswith(SOURCE_SUFFIXES):
                    files.append(os.path.relpath(os.path.join(base, name), root))
    return sorted(set(files))


def uncovered(root=ROOT):
    """The folders of src/ holding sources that no layer draws from."""
    covered = {f for layer in LAYERS for f in layer_files(layer, root)}
    missing = set()
    for base, _, names in os.walk(os.path.join(root, "src")):
        for name in names:
            path = os.path.relpath(os.path.join(base, name), root)
            if name.endswith(SOURCE_SUFFIXES) and path not in covered:
                missing.add(os.path.dirname(path))
    return sorted(missing)


def suite_of(command):
    """The test program an entry runs (its command's file name)."""
    return os.path.basename(command[0]) if command else ""


def in_layer_suites(layer, entry, program):
    """Whether a ctest entry (name, and the program it runs) is one of the layer's suites."""
    names = (entry.split(":")[0], program)
    return any(fnmatch.fnmatchcase(n, p) for n in names for p in LAYERS[layer]["suites"])


def draw_sites(layer, seed, log):
    """Yields (file, line number, original, mutant, kind) for ever more random
    lines; the caller stops when it has judged enough."""
    rng = random.Random(f"{seed}:{layer}")
    files = layer_files(layer)
    texts = {}
    sizes = []
    for f in files:
        with open(os.path.join(ROOT, f), encoding="utf-8") as fh:
            texts[f] = fh.read()
        sizes.append(texts[f].count("\n") + 1)
    total = sum(sizes)
    seen = set()
    while len(seen) < total:
        pick = rng.randrange(total)
        for f, size in zip(files, sizes):
            if pick < size:
                break
            pick -= size
        if (f, pick) in seen:
            continue
        seen.add((f, pick))
        lines = texts[f].split("\n")
        masked = mask_lines(texts[f])
        found = changes(masked, pick)
        if not found:
            log(f"skip {f}:{pick + 1}: nothing to change")
            continue
        kinds = sorted({c.kind for c in found})
        kind = rng.choice(kinds)
        change = realise(rng.choice([c for c in found if c.kind == kind]), lines[pick])
        yield {"file": f, "line": pick + 1, "kind": change.kind, "original": lines[pick],
               "mutant": change.apply(lines[pick])}


# ---------------------------------------------------------------- builds and tests

class Runner:
    def __init__(self, args, log):
        self.args, self.log = args, log
        self.child = None
        self.trees = {"unit": os.path.join(ROOT, args.asan), "desktop": os.path.join(ROOT, args.release)}
        self.failing_before = {"unit": set(), "desktop": set()}
        self.flaky = {"unit": set(), "desktop": set()}
        self.listed = {}
        self.sources = {}

    def run(self, cmd, cwd=ROOT, env=None, timeout=None):
        full_env = dict(os.environ)
        full_env.update(env or {})
        self.child = subprocess.Popen(cmd, cwd=cwd, env=full_env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                      text=True, errors="replace", start_new_session=True)
        try:
            out, _ = self.child.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.stop_child()
            out = ""
        code = self.child.returncode
        self.child = None
        return code, out

    def stop_child(self):
        child = self.child
        if child is not None and child.poll() is None:
            try:
                os.killpg(child.pid, signal.SIGTERM)
                child.wait(timeout=20)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                try:
                    os.killpg(child.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass

    def configure(self):
        """Configures a missing tree the way the Makefile does."""
        for var, tree in (("ASAN", self.args.asan), ("BUILD", self.args.release)):
            if not os.path.exists(os.path.join(ROOT, tree, "build.ninja")):
                self.log(f"configuring {tree}")
                code, out = self.run(["make", "--no-print-directory", f"{var}={tree}", f"{tree}/build.ninja"])
                if code != 0:
                    sys.exit(f"mutate: cannot configure {tree}:\n{out[-3000:]}")

    def desktop_targets(self):
        code, out = self.run(["ninja", "-C", self.trees["desktop"], "-t", "targets", "all"])
        return sorted({m.group(1) for m in re.finditer(r"^(test_\w+_qt):", out, re.M)})

    def compiled(self, suite):
        """The absolute paths of the sources a tree compiles, directly or in
        unity sources, and of the headers they include (ninja's deps)."""
        if suite not in self.sources:
            tree = self.trees[suite]
            with open(os.path.join(tree, "build.ninja"), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for base, _, names in os.walk(os.path.join(tree, "CMakeFiles")):
                if base.endswith("Unity"):
                    for name in names:
                        with open(os.path.join(base, name), encoding="utf-8", errors="replace") as f:
                            text += f.read()
            found = set(re.findall(re.escape(os.path.join(ROOT, "src")) + r"/[\w/.+-]+\.cpp", text))
            _, deps = self.run(["ninja", "-C", tree, "-t", "deps"])
            for m in re.finditer(r"^\s+(\S*src/\S+\.h)$", deps, re.M):
                found.add(os.path.normpath(os.path.join(tree, m.group(1))))
            self.sources[suite] = found
        return self.sources[suite]

    def trees_of(self, path):
        absolute = os.path.join(ROOT, path)
        return [suite for suite in self.trees if absolute in self.compiled(suite)]

    def build(self, suite):
        cmd = ["cmake", "--build", self.trees[suite], "-j", str(self.args.jobs)]
        if suite == "desktop":
            cmd += ["--target"] + self.desktop_targets()
        code, out = self.run(cmd)
        lines = out.strip().splitlines()
        errors = [l for l in lines if "error:" in l]
        return code == 0, (errors or lines[-1:] or [""])[0]

    def entries(self, suite):
        """The tree's ctest entries of the suite (the unit tests: not labelled
        desktop; the desktop tests: labelled so) as name -> (number, program)."""
        code, out = self.run(["ctest", "--show-only=json-v1"], cwd=self.trees[suite], env=self.env(suite))
        try:
            tests = json.loads(out[out.index("{"):])["tests"]
        except (ValueError, KeyError):
            sys.exit(f"mutate: ctest cannot list the entries of {self.trees[suite]}:\n{out[-3000:]}")
        found = {}
        for number, t in enumerate(tests, 1):
            labels = [v for p in t.get("properties", []) if p.get("name") == "LABELS" for v in p["value"]]
            if ("desktop" in labels) == (suite == "desktop") and (
                    not self.args.tests or re.search(self.args.tests, t["name"])):
                found[t["name"]] = (number, suite_of(t.get("command")))
        return found

    def env(self, suite):
        return UNIT_ENV if suite == "unit" else {"QT_QPA_PLATFORM": "offscreen"}

    def ctest(self, suite, names=None, stop=False):
        """Runs the tree's entries (all of the label, or the names given);
        returns the failed entries (entry -> ctest's reason), the GoogleTest
        cases that failed, and the first sanitizer report. With stop, no
        entry starts after one has failed."""
        if suite not in self.listed:
            self.listed[suite] = self.entries(suite)
        if names is None:
            names = list(self.listed[suite])
        if not names:
            return {}, [], []
        numbers = sorted(self.listed[suite][n][0] for n in names)
        code, out = self.run(["ctest", "--output-on-failure", "-j", str(self.args.jobs), "--timeout",
                              str(self.args.timeout), "-I", "0,0,0," + ",".join(map(str, numbers))] +
                             (["--stop-on-failure"] if stop else []), cwd=self.trees[suite], env=self.env(suite))
        failed = {}
        section = out.split("The following tests FAILED:", 1)
        if len(section) == 2:
            for m in re.finditer(r"^\s*\d+ - (\S+) \(([^)]*)\)", section[1], re.M):
                failed[m.group(1)] = m.group(2)
        cases = sorted(set(re.findall(r"^\[  FAILED  \] ([\w/.]+)", out, re.M)))
        sanitizer = re.findall(r"ERROR: (?:AddressSanitizer: [\w-]+|LeakSanitizer)|runtime error: [^\n]*", out)
        if code != 0 and not failed:
            failed["ctest"] = f"exit {code}"
        return failed, cases, sanitizer[:1]

    def test(self, suite, layer=None):
        """A mutant's run of one tree: the layer's own suites first, then the
        rest, stopping at the first failing entry. Entries failing before any
        change or found flaky are left out."""
        if suite not in self.listed:
            self.listed[suite] = self.entries(suite)
        left_out = self.failing_before[suite] | self.flaky[suite]
        runnable = [(n, p) for n, (_, p) in self.listed[suite].items() if n not in left_out]
        own = [n for n, p in runnable if layer and in_layer_suites(layer, n, p)]
        first = set(own)
        rest = [n for n, p in runnable if n not in first]
        for names in (own, rest):
            if names:
                result = self.ctest(suite, names, stop=True)
                if result[0]:
                    return result
        return {}, [], []


# ---------------------------------------------------------------- restoring the tree

class Guard:
    """Puts the changed file back, on every way out but SIGKILL; a copy under
    the build folder repairs that case at the next start."""

    def __init__(self, runner, log):
        self.runner, self.log = runner, log
        self.path, self.original, self.mutant = None, None, None
        self.save = os.path.join(ROOT, "build", "mutate-restore.json")

    def recover(self):
        if not os.path.exists(self.save):
            return
        with open(self.save, encoding="utf-8") as f:
            saved = json.load(f)
        path = os.path.join(ROOT, saved["file"])
        with open(path, encoding="utf-8") as f:
            now = f.read()
        if now == saved["mutant"]:
            write(path, saved["original"])
            self.log(f"restored {saved['file']}, left changed by a run that was killed")
        os.remove(self.save)

    def change(self, rel, original, mutant):
        os.makedirs(os.path.dirname(self.save), exist_ok=True)
        with open(self.save, "w", encoding="utf-8") as f:
            json.dump({"file": rel, "original": original, "mutant": mutant}, f)
        self.path, self.original, self.mutant = os.path.join(ROOT, rel), original, mutant
        write(self.path, mutant)

    def restore(self):
        if self.path is not None:
            write(self.path, self.original)
            self.path = None
            if os.path.exists(self.save):
                os.remove(self.save)


def write(path, text):
    tmp = path + ".mutate-tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def dirty(files):
    code = subprocess.run(["git", "status", "--porcelain", "--"] + sorted(files), cwd=ROOT, capture_output=True,
                          text=True)
    return [l[3:] for l in code.stdout.splitlines()]


# ---------------------------------------------------------------- the run

def locate(site):
    """The site's line number now: the recorded one if its text is still there,
    else the nearest line with that text."""
    with open(os.path.join(ROOT, site["file"]), encoding="utf-8") as f:
        lines = f.read().split("\n")
    at = site["line"] - 1
    if 0 <= at < len(lines) and lines[at] == site["original"]:
        return at
    same = [i for i, l in enumerate(lines) if l == site["original"]]
    return min(same, key=lambda i: abs(i - at)) if same else -1


def judge(site, runner, guard, log, layer=None):
    """Applies one site, builds, tests and restores; returns the verdict.
    The tests stop at the first failing entry; that entry runs again on the
    original sources, and one that fails there too is flaky: it is no kill,
    it is left out from then on and the mutant's run goes on without it."""
    path = os.path.join(ROOT, site["file"])
    with open(path, encoding="utf-8") as f:
        original = f.read()
    lines = original.split("\n")
    at = locate(site)
    if at < 0:
        return {"verdict": "gone", "detail": "the line is no longer in the file"}
    lines[at] = site["mutant"]
    site["line"] = at + 1
    mutant = "\n".join(lines)
    suites = runner.trees_of(site["file"])
    if not suites:
        return {"verdict": "not built", "detail": "no build tree compiles the file"}
    guard.change(site["file"], original, mutant)
    flaky = []
    try:
        for suite in suites:
            ok, error = runner.build(suite)
            if not ok:
                return {"verdict": "stillborn", "detail": error}
        pending = list(suites)
        while pending:
            suite = pending[0]
            failed, cases, sanitizer = runner.test(suite, layer)
            if not failed:
                pending.pop(0)
                continue
            # The failing entries again, on the original sources.
            listed = runner.listed.get(suite, {})
            known = [e for e in failed if e in listed]
            guard.restore()
            ok, error = runner.build(suite)
            if not ok:
                sys.exit(f"mutate: the restored {suite} tree does not build: {error}")
            again = runner.ctest(suite, known)[0] if known else {}
            new = {e: r for e, r in failed.items() if e not in again}
            if new:
                tests = [f"{suite}: {n}" for n in (cases if suite == "unit" and cases else sorted(new))]
                tests += [f"{suite}: {e} ({r})" for e, r in sorted(new.items()) if r != "Failed"]
                tests += [f"{suite}: {s}" for s in sanitizer]
                timed_out = all(r == "Timeout" for r in new.values())
                return {"verdict": "killed (time-out)" if timed_out else "killed", "tests": tests, "flaky": flaky}
            for e in sorted(again):
                log(f"    flaky {suite}: {e} fails also on the original sources; no kill, left out from now on")
                flaky.append(f"{suite}: {e}")
            runner.flaky[suite] |= set(again)
            guard.change(site["file"], original, mutant)
            ok, error = runner.build(suite)
            if not ok:
                return {"verdict": "stillborn", "detail": error}
        return {"verdict": "survived", "tests": [], "flaky": flaky}
    finally:
        guard.restore()


def failing_before(runner, suite, log):
    """The entries that fail on the unchanged sources, left out of the
    verdicts: those that fail when run again too (a failure once, as of a
    test too slow on a loaded machine, keeps the entry in)."""
    failed, _, _ = runner.ctest(suite)
    again = [n for n in failed if n in runner.listed.get(suite, {})]
    still = runner.ctest(suite, names=again)[0] if again else {}
    steady = {n for n in failed if n not in again or n in still}
    passed = sorted(set(failed) - steady)
    if passed:
        log(f"baseline: {suite} entries that failed once and passed when run again, kept: {', '.join(passed)}")
    if steady:
        log(f"baseline: {suite} entries failing before any change, left out: {', '.join(sorted(steady))}")
    return steady


def site_key(site):
    return (site["file"], site["original"].strip(), site["mutant"].strip())


def is_equivalent(site, equivalents):
    """Whether a judged site marks this one: by its text, or by its text and
    line where the judge gave one."""
    key = site_key(site)
    return key in equivalents or key + (site.get("line"),) in equivalents


def read_equivalents(path):
    """The sites judged equivalent: a file of JSON lines as --record writes
    them (file, original, mutant; a "reason" beside them is kept)."""
    judged = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            try:
                site = json.loads(line)
                key = site_key(site) + ((int(site["line"]),) if "line" in site else ())
                judged[key] = site.get("reason", "")
            except (ValueError, KeyError, AttributeError):
                sys.exit(f"mutate: {path}:{number}: not a site (a JSON object with file, original and mutant)")
    return judged


def score(totals, equivalents):
    """The summary lines: per layer, the killed share of the non-equivalent
    mutants, then the survivors not judged equivalent, for a judge."""
    out = []
    open_survivors = []
    for layer, t in totals.items():
        equivalent = [s for s in t["survivors"] if is_equivalent(s, equivalents)]
        others = [s for s in t["survivors"] if not is_equivalent(s, equivalents)]
        n = t["killed"] + len(others)
        share = f"{100 * t['killed'] / n:.0f} %" if n else "-"
        out.append(f"{layer:20} killed {t['killed']}/{n} non-equivalent ({share}); equivalent {len(equivalent)}; "
                   f"stillborn and redrawn {t['stillborn']}" + (f"; flaky entries {len(t['flaky'])}" if t["flaky"] else ""))
        open_survivors += [(layer, s) for s in others]
    if open_survivors:
        out.append("survivors not judged equivalent (a line of the --equivalents file marks one, with a \"reason\"):")
        for layer, s in open_survivors:
            out.append(f"  {layer} {s['file']}:{s['line']} ({s['kind']})\n    - {s['original'].strip()}\n"
                       f"    + {s['mutant'].strip()}\n    " +
                       json.dumps({"file": s["file"], "original": s["original"], "mutant": s["mutant"]}))
    flaky = sorted({e for t in totals.values() for e in t["flaky"]})
    if flaky:
        out.append("flaky entries (failed also on the original sources, counted as no kill): " + ", ".join(flaky))
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--layer", help="a layer, several joined by commas (run in that order), or all")
    parser.add_argument("--count", type=int, default=10)
    parser.add_argument("--seed", default="1")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--timeout", type=int, default=120, help="seconds per test entry")
    parser.add_argument("--asan", default="build/asan")
    parser.add_argument("--release", default="build/release")
    parser.add_argument("--record", help="append every judged site (JSON lines) to this file")
    parser.add_argument("--sites", help="judge the sites of a --record file again")
    parser.add_argument("--tests", help="run only the ctest entries this regular expression matches (a quick "
                        "re-run of recorded sites against the suites that should now catch them)")
    parser.add_argument("--equivalents", help="a file of sites judged equivalent (JSON lines as --record "
                        "writes them): left out of the score")
    parser.add_argument("--list-layers", action="store_true")
    parser.add_argument("--dry-run", action="store_true", help="only draw and print the sites")
    args = parser.parse_args()
    if args.list_layers:
        for name, layer in LAYERS.items():
            extra = "".join(f" (not src/{e})" for e in EXCLUDED.get(name, []))
            print(f"{name:20} " + " ".join(f"src/{f}" for f in layer["folders"]) + extra +
                  "\n" + " " * 21 + "tests first: " + " ".join(layer["suites"]))
        missing = uncovered()
        if missing:
            print("in no layer: " + " ".join(missing))
            return 1
        return 0
    if not args.layer and not args.sites:
        parser.error("give --layer or --sites")
    equivalents = read_equivalents(args.equivalents) if args.equivalents else {}

    def log(text):
        print(text, flush=True)

    runner = Runner(args, log)
    guard = Guard(runner, log)
    guard.recover()

    interrupted = []

    def on_signal(number, frame):
        runner.stop_child()
        changed = os.path.relpath(guard.path, ROOT) if guard.path else None
        guard.restore()
        log(f"interrupted: {changed + ' is put back' if changed else 'no file was changed'}; "
            "the build trees rebuild it at their next build")
        interrupted.append(number)
        sys.exit(128 + number)

    signal.signal(signal.SIGINT, on_signal)
    signal.signal(signal.SIGTERM, on_signal)

    if args.sites:
        with open(args.sites, encoding="utf-8") as f:
            planned = [json.loads(l) for l in f if l.strip()]
        layers = sorted({s["layer"] for s in planned})
    else:
        layers = sorted(LAYERS) if args.layer == "all" else args.layer.split(",")
        unknown = [l for l in layers if l not in LAYERS]
        if unknown:
            parser.error(f"unknown layer {', '.join(unknown)}; --list-layers names them")
        planned = None
    if args.dry_run:
        for layer in layers:
            sites = draw_sites(layer, args.seed, log)
            for _, site in zip(range(args.count), sites):
                log(f"{layer} {site['file']}:{site['line']} ({site['kind']})\n  - {site['original'].strip()}\n"
                    f"  + {site['mutant'].strip()}")
        return 0

    files = set(s["file"] for s in planned) if planned else {f for l in layers for f in layer_files(l)}
    changed = dirty(files)
    if changed:
        sys.exit("mutate: these files have changes of their own; commit or stash them first:\n  " +
                 "\n  ".join(changed))

    runner.configure()
    log(f"baseline: building and running the tests on the unchanged sources ({args.asan}, {args.release})")
    for suite in ("unit", "desktop"):
        ok, error = runner.build(suite)
        if not ok:
            sys.exit(f"mutate: the unchanged {suite} tree does not build: {error}")
        runner.failing_before[suite] = failing_before(runner, suite, log)

    # A run stopped part-way goes on where it was: the sites its record file
    # already holds for this seed are counted from there, not judged again.
    done = {}
    if args.record and planned is None and os.path.exists(args.record):
        with open(args.record, encoding="utf-8") as f:
            for rec in (json.loads(l) for l in f if l.strip()):
                if str(rec.get("seed")) == str(args.seed):
                    done[(rec["layer"], rec["file"], rec["original"], rec["mutant"])] = rec

    totals = {}
    started = time.time()
    try:
        for layer in layers:
            judged = 0
            if planned is not None:
                sites = (s for s in planned if s["layer"] == layer)
                want = sum(1 for s in planned if s["layer"] == layer)
            else:
                sites = draw_sites(layer, args.seed, log)
                want = args.count
            tally = totals.setdefault(layer, {"killed": 0, "survivors": [], "stillborn": 0, "flaky": []})
            log(f"== layer {layer}: {want} sites, seed {args.seed}")
            while judged < want:
                site = next(sites, None)
                if site is None:
                    break
                site["layer"] = layer
                t0 = time.time()
                earlier = done.get((layer, site["file"], site["original"], site["mutant"]))
                if earlier:
                    judged += 1
                    verdict = earlier["verdict"]
                    if verdict.startswith("killed"):
                        tally["killed"] += 1
                    else:
                        tally["survivors"].append(dict(site, line=earlier.get("line", site["line"])))
                    log(f"[{layer} {judged}/{want}] {site['file']}:{site['line']} ({site['kind']}): "
                        f"{verdict.upper()} (recorded earlier)")
                    continue
                result = judge(site, runner, guard, log, layer)
                verdict = result["verdict"]
                head = f"{site['file']}:{site['line']} ({site['kind']})"
                diff = f"  - {site['original'].strip()}\n  + {site['mutant'].strip()}"
                if verdict in ("stillborn", "gone", "not built"):
                    tally["stillborn"] += verdict == "stillborn"
                    log(f"skip {head}: {verdict}: {result.get('detail', '')}\n{diff}")
                    if planned is not None:
                        judged += 1
                    continue
                judged += 1
                tally["flaky"] += result.get("flaky", [])
                if verdict.startswith("killed"):
                    tally["killed"] += 1
                else:
                    tally["survivors"].append(site)
                if is_equivalent(site, equivalents):
                    verdict += ", judged equivalent"
                log(f"[{layer} {judged}/{want}] {head}: {verdict.upper()} ({time.time() - t0:.0f} s)\n{diff}")
                for t in result["tests"][:6]:
                    log(f"    failed {t}")
                if len(result["tests"]) > 6:
                    log(f"    ... and {len(result['tests']) - 6} more")
                if args.record:
                    record = dict(site, verdict=verdict, tests=result["tests"], seed=args.seed)
                    with open(args.record, "a", encoding="utf-8") as f:
                        f.write(json.dumps(record) + "\n")
    finally:
        guard.restore()
        if not interrupted:
            log("rebuilding the trees from the restored sources")
            for suite in ("unit", "desktop"):
                runner.build(suite)
    log(f"== summary (seed {args.seed}, {time.time() - started:.0f} s)")
    for line in score(totals, equivalents):
        log(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
