#!/usr/bin/env python3
"""scripts/bench-compare against two trees whose benchmark programs are
stand-ins that list their cases and write fixed results: each case is run
in one tree and at once in the other, in the other order the next case and
the next round; each case's median over the rounds is compared, the cases
slower by more than the threshold first; failed runs, aggregates (the
median counts for a case that reports only those) and cases of one tree
alone are told apart; the window figures run only where the filter
names them; the status says whether any case is slower."""
import json
import os
import stat
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "bench-compare")

# A stand-in for ge-bench: lists the cases its filter takes as the real one
# does (--benchmark_list_tests), or appends its tree's name and the filter to
# the log, then writes the cases the filter takes, each with its time of the
# run it is in (its times over runs), as the real one writes --benchmark_out.
STAND_IN = """#!/usr/bin/env python3
import json, os, re, sys
name, log, cases = {name!r}, {log!r}, {cases!r}
pattern = [a.split("=", 1)[1] for a in sys.argv if a.startswith("--benchmark_filter=")][0]
def taken(case):
    found = re.search(pattern.lstrip("-"), case.get("run_name", case["name"])) is not None
    return found != pattern.startswith("-")
chosen = [case for case in cases if taken(case)]
if "--benchmark_list_tests" in sys.argv:
    print("\\n".join(dict.fromkeys(c.get("run_name", c["name"]) for c in chosen)))
    sys.exit(0)
line = name + " " + pattern + "\\n"
runs = open(log).readlines().count(line) if os.path.exists(log) else 0
open(log, "a").write(line)
out = [a.split("=", 1)[1] for a in sys.argv if a.startswith("--benchmark_out=")][0]
benchmarks = []
for case in chosen:
    entry = dict(case)
    if "times" in entry:
        entry["real_time"] = entry.pop("times")[runs]
    benchmarks.append(entry)
json.dump({{"benchmarks": benchmarks}}, open(out, "w"))
"""


def tree(root, name, log, cases):
    folder = os.path.join(root, name, "build", "bench", "bench")
    os.makedirs(folder)
    path = os.path.join(folder, "ge-bench")
    with open(path, "w") as f:
        f.write(STAND_IN.format(name=name, log=log, cases=cases))
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
    return os.path.join(root, name)


def copy_script(tree_dir):
    """The script compares the tree it lies in: a copy of it in that tree."""
    os.makedirs(os.path.join(tree_dir, "scripts"))
    script = os.path.join(tree_dir, "scripts", "bench-compare")
    with open(SCRIPT) as src, open(script, "w") as dst:
        dst.write(src.read())
    return script


def compare(root, log, this_cases, before_cases):
    """Two trees of stand-ins compared over two rounds: the script in the
    first, and its run."""
    script = copy_script(tree(root, "this", log, this_cases))
    before = tree(root, "before", log, before_cases)
    result = subprocess.run([sys.executable, script, "--before", before, "--rounds", "2"],
                            capture_output=True, text=True)
    return script, result


class BenchCompareTest(unittest.TestCase):
    def test_each_case_ratio_slower_ones_first_over_interleaved_rounds(self):
        with tempfile.TemporaryDirectory() as root:
            log = os.path.join(root, "log")
            ms = {"time_unit": "ms", "run_type": "iteration"}
            this_cases = [
                dict(ms, name="BM_Fast", times=[10.0, 10.0]),
                dict(ms, name="BM_Slow", times=[13.0, 11.0]),          # median 12: 1.20x
                dict(ms, name="BM_Slower", times=[30.0, 30.0]),        # 1.50x
                dict(ms, name="BM_Failed", times=[1.0, 1.0], error_occurred=True),
                dict(ms, name="BM_Repeated", times=[4.0, 4.0]),
                dict(ms, name="BM_Repeated", times=[6.0, 6.0]),        # repetitions: median 5
                dict(ms, name="BM_Repeated_mean", run_name="BM_Repeated", times=[5.0, 5.0], run_type="aggregate"),
                dict(ms, name="BM_New", times=[1.0, 1.0]),
                # Reports only its repetitions' aggregates: the median's time counts.
                dict(ms, name="BM_Aggregated_mean", run_name="BM_Aggregated", run_type="aggregate",
                     aggregate_name="mean", times=[1.0, 1.0]),
                dict(ms, name="BM_Aggregated_median", run_name="BM_Aggregated", run_type="aggregate",
                     aggregate_name="median", times=[8.0, 8.0]),
            ]
            before_cases = [
                dict(ms, name="BM_Fast", times=[20.0, 20.0]),
                dict(ms, name="BM_Slow", times=[10.0, 10.0]),
                dict(ms, name="BM_Slower", times=[20.0, 20.0]),
                dict(ms, name="BM_Failed", times=[1.0, 1.0]),
                dict(ms, name="BM_Repeated", times=[5.0, 5.0]),
                dict(ms, name="BM_Gone", times=[1.0, 1.0]),
                dict(ms, name="BM_Aggregated_median", run_name="BM_Aggregated", run_type="aggregate",
                     aggregate_name="median", times=[4.0, 4.0]),
            ]
            _, result = compare(root, log, this_cases, before_cases)
            self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
            with open(log) as f:
                runs = [line.split() for line in f]
            # Each case in both trees at once, the order turned each case and
            # each round; BM_New is only in this tree, BM_Gone only in the other.
            first = [("this", "before"), ("before", "this"), ("this", "before"), ("before", "this"),
                     ("this", "before"), ("this",), ("this", "before"), ("before",)]
            second = [tuple(reversed(trees)) for trees in first]
            names = ["BM_Fast", "BM_Slow", "BM_Slower", "BM_Failed", "BM_Repeated", "BM_New", "BM_Aggregated",
                     "BM_Gone"]
            expected = [[tree, "^" + name + "$"] for order in (first, second)
                        for name, trees in zip(names, order) for tree in trees]
            self.assertEqual(runs, expected)
            rows = [line for line in result.stdout.splitlines() if line.startswith("| `")]
            names = [row.split("`")[1] for row in rows]
            self.assertEqual(names[:3], ["BM_Aggregated", "BM_Slower", "BM_Slow"], result.stdout)
            self.assertEqual(sorted(names[3:]), ["BM_Fast", "BM_Repeated"])
            ratio = {row.split("`")[1]: row.split("|")[-2].strip().strip("*") for row in rows}
            self.assertEqual(ratio, {"BM_Aggregated": "2.00", "BM_Slower": "1.50", "BM_Slow": "1.20", "BM_Fast": "0.50",
                                     "BM_Repeated": "1.00"})
            self.assertIn("Slower than 1.05x: 3", result.stdout)
            self.assertIn("Only in this: `BM_New`", result.stdout)
            self.assertIn("Only in before: `BM_Failed`, `BM_Gone`", result.stdout)

    def test_the_window_figures_run_only_where_the_filter_names_them(self):
        with tempfile.TemporaryDirectory() as root:
            log = os.path.join(root, "log")
            cases = [{"name": n, "times": [1.0, 1.0, 1.0, 1.0], "time_unit": "ns"}
                     for n in ("BM_Kept", "BM_Left", "BM_WindowFrameTimes/still")]
            script = copy_script(tree(root, "this", log, cases))
            before = tree(root, "before", log, cases)
            for pattern, expected in (("-BM_Left", ["BM_Kept"]),
                                      ("BM_Kept|BM_WindowFrameTimes", ["BM_Kept", "BM_WindowFrameTimes/still"])):
                result = subprocess.run([sys.executable, script, "--before", before, "--rounds", "1",
                                         "--filter=" + pattern], capture_output=True, text=True)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                rows = [line.split("`")[1] for line in result.stdout.splitlines() if line.startswith("| `")]
                self.assertEqual(sorted(rows), expected, pattern)

    def test_no_slower_case_is_status_zero_and_a_tree_without_a_build_is_named(self):
        with tempfile.TemporaryDirectory() as root:
            log = os.path.join(root, "log")
            case = [{"name": "BM_Same", "times": [1.0, 1.0], "time_unit": "ns"}]
            script, same = compare(root, log, case, case)
            self.assertEqual(same.returncode, 0, same.stdout + same.stderr)
            missing = subprocess.run([sys.executable, script, "--before", os.path.join(root, "none")],
                                     capture_output=True, text=True)
            self.assertNotEqual(missing.returncode, 0)
            self.assertIn("run make bench there first", missing.stderr)


if __name__ == "__main__":
    unittest.main()
