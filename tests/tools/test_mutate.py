#!/usr/bin/python3
"""Tests of the mutation run (mutate.py): every source under src/ is in a
layer, a mutant's run stops at its first failing entry, a failure the
original sources share is a flake and no kill, and the score leaves the
sites judged equivalent out."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mutate  # noqa: E402


def make_tree(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


class Layers(unittest.TestCase):
    def test_every_folder_of_src_is_in_a_layer(self):
        self.assertEqual(mutate.uncovered(), [], "folders of src/ that no layer of tests/tools/mutate.py names")

    def test_a_folder_in_no_layer_is_found(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {"src/vamas/Block.cpp": "", "src/vamas/Block.h": "", "src/platform/qt/Window.h": "",
                             "src/platform/File.cpp": "", "src/calculator/ops/Op.cpp": "",
                             "src/newpart/Thing.h": "", "src/newpart/inner/Other.cpp": "",
                             "src/vamas/notes.txt": ""})
            self.assertEqual(mutate.uncovered(root), ["src/newpart", "src/newpart/inner"])
            self.assertIn("src/vamas/Block.h", mutate.layer_files("vamas", root))
            self.assertNotIn("src/platform/qt/Window.h", mutate.layer_files("app-platform", root))
            self.assertNotIn("src/calculator/ops/Op.cpp", mutate.layer_files("numerics", root))

    def test_layer_suites_match_programs_and_sharded_entries(self):
        cases = [("vamas", "test_vamas:3", "test_vamas", True),
                 ("vamas", "test_vamas_memory", "test_vamas_memory", True),
                 ("vamas", "test_fit:0", "test_fit", False),
                 ("display-browser", "BrowserGrid.EditsACell", "test_browser_qt", True),
                 ("app-platform", "check_layers", "python3", True)]
        for layer, entry, program, expected in cases:
            self.assertEqual(mutate.in_layer_suites(layer, entry, program), expected, (layer, entry))


class FakeArgs:
    tests = None
    jobs = 1
    timeout = 10
    asan = "build/asan"
    release = "build/release"


class FakeRunner(mutate.Runner):
    """Entries that fail while the file holds the mutant line ("kills"), or
    always ("flaky"); ctest runs are recorded."""

    def __init__(self, root, entries, kills=(), flaky=()):
        super().__init__(FakeArgs(), lambda text: None)
        self.root, self.kills, self.always = root, set(kills), set(flaky)
        self.listed = {"unit": {n: (i, n.split(":")[0]) for i, n in enumerate(entries, 1)}, "desktop": {}}
        self.calls = []

    def trees_of(self, path):
        return ["unit"]

    def build(self, suite):
        return True, ""

    def ctest(self, suite, names=None, stop=False):
        with open(os.path.join(self.root, "src/vamas/A.cpp"), encoding="utf-8") as f:
            mutated = "MUTANT" in f.read()
        names = list(self.listed[suite]) if names is None else names
        self.calls.append((mutated, list(names), stop))
        failed = {}
        for n in names:
            if n in self.always or mutated and n in self.kills:
                failed[n] = "Failed"
                if stop:
                    break
        return failed, [], []


class Baseline(unittest.TestCase):
    def test_an_entry_that_fails_once_on_the_unchanged_sources_stays_in(self):
        class OnceRunner(FakeRunner):
            def ctest(self, suite, names=None, stop=False):
                names = list(self.listed[suite]) if names is None else names
                self.calls.append((False, list(names), stop))
                first = len(self.calls) == 1
                failed = {n: "Failed" for n in names if n in self.always or first and n in self.kills}
                return failed, [], []

        with tempfile.TemporaryDirectory() as root:
            runner = OnceRunner(root, ["test_fit:0", "test_vamas:0", "test_view"], kills=["test_vamas:0"],
                                flaky=["test_view"])
            said = []
            self.assertEqual(mutate.failing_before(runner, "unit", said.append), {"test_view"})
            self.assertEqual(runner.calls[1], (False, ["test_vamas:0", "test_view"], False))
            self.assertIn("passed when run again, kept: test_vamas:0", said[0])
            self.assertIn("left out: test_view", said[1])


class Judge(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        make_tree(self.root, {"src/vamas/A.cpp": "int a()\n{\n    return 1;\n}\n"})
        self.saved_root = mutate.ROOT
        mutate.ROOT = self.root

    def tearDown(self):
        mutate.ROOT = self.saved_root
        self.dir.cleanup()

    def judge(self, runner):
        site = {"file": "src/vamas/A.cpp", "line": 3, "original": "    return 1;", "mutant": "    return MUTANT;"}
        result = mutate.judge(site, runner, mutate.Guard(runner, lambda text: None), lambda text: None, "vamas")
        with open(os.path.join(self.root, "src/vamas/A.cpp"), encoding="utf-8") as f:
            self.assertNotIn("MUTANT", f.read(), "the file is put back")
        return result

    def test_verdicts(self):
        entries = ["test_fit:0", "test_vamas:0", "test_vamas:1", "test_view"]
        cases = [
            # kills, flaky, failing before: verdict, failing tests, flaky entries
            (["test_vamas:1"], [], [], "killed", ["unit: test_vamas:1"], []),
            (["test_fit:0"], [], [], "killed", ["unit: test_fit:0"], []),
            (["test_vamas:1"], ["test_vamas:0"], [], "killed", ["unit: test_vamas:1"], ["unit: test_vamas:0"]),
            ([], ["test_view"], [], "survived", [], ["unit: test_view"]),
            (["test_view"], [], ["test_view"], "survived", [], []),
        ]
        for kills, flaky, before, verdict, tests, flaky_found in cases:
            runner = FakeRunner(self.root, entries, kills, flaky)
            runner.failing_before["unit"] = set(before)
            result = self.judge(runner)
            label = (kills, flaky, before)
            self.assertEqual(result["verdict"], verdict, label)
            self.assertEqual(result["tests"], tests, label)
            self.assertEqual(result["flaky"], flaky_found, label)
            self.assertEqual(runner.flaky["unit"], set(flaky), label)

    def test_run_stops_at_the_first_failure_and_rechecks_it_on_the_original(self):
        runner = FakeRunner(self.root, ["test_fit:0", "test_vamas:0", "test_vamas:1", "test_view"],
                            kills=["test_vamas:0", "test_fit:0"])
        self.judge(runner)
        self.assertEqual(runner.calls, [
            (True, ["test_vamas:0", "test_vamas:1"], True),  # the layer's own suites first, stopping
            (False, ["test_vamas:0"], False),                # the failing entry on the original
        ])


class Score(unittest.TestCase):
    def test_equivalent_survivors_leave_the_score(self):
        def site(n):
            return {"file": "src/vamas/A.cpp", "line": n, "kind": "constant", "original": f"x = {n};",
                    "mutant": f"x = {n + 1};"}
        totals = {"vamas": {"killed": 3, "survivors": [site(1), site(2)], "stillborn": 1, "flaky": []},
                  "numerics": {"killed": 0, "survivors": [], "stillborn": 0, "flaky": ["unit: test_svd"]}}
        equivalents = {mutate.site_key(dict(site(1), original="  x = 1;")): "same value"}
        text = "\n".join(mutate.score(totals, equivalents))
        self.assertIn("vamas                killed 3/4 non-equivalent (75 %); equivalent 1", text)
        self.assertIn("numerics             killed 0/0 non-equivalent (-)", text)
        self.assertIn("src/vamas/A.cpp:2", text)
        self.assertNotIn("src/vamas/A.cpp:1 ", text)
        self.assertIn("flaky entries (failed also on the original sources, counted as no kill): unit: test_svd",
                      text)

    def test_equivalents_file(self):
        with tempfile.TemporaryDirectory() as root:
            path = os.path.join(root, "judged.jsonl")
            make_tree(root, {"judged.jsonl": '# judged by hand\n{"file": "src/a.cpp", "original": "x = 1;", '
                                             '"mutant": "x = 2;", "reason": "x unused"}\n\n'})
            self.assertEqual(mutate.read_equivalents(path), {("src/a.cpp", "x = 1;", "x = 2;"): "x unused"})
            # A change whose text the file holds twice is judged at its line only.
            make_tree(root, {"judged.jsonl": '{"file": "src/a.cpp", "line": 7, "original": "return 0;", '
                                             '"mutant": "return 1;", "reason": "unreachable"}\n'})
            judged = mutate.read_equivalents(path)
            site = {"file": "src/a.cpp", "original": "    return 0;", "mutant": "    return 1;"}
            self.assertTrue(mutate.is_equivalent(dict(site, line=7), judged))
            self.assertFalse(mutate.is_equivalent(dict(site, line=12), judged))
            make_tree(root, {"judged.jsonl": "src/a.cpp:3\n"})
            with self.assertRaises(SystemExit):
                mutate.read_equivalents(path)


if __name__ == "__main__":
    unittest.main()
