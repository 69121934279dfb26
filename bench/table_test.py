#!/usr/bin/env python3
"""A tiny sitting of bench/table.py over stand-ins for the benchmark
programs, each printing what its kind of program prints (google
benchmark's JSON with the ratio pairs in its context, the multi-writer
program's text tables, the grid's memory table, a list without plain
peers, the text document's table cut by its children's messages; sized
and fixed-size), so that a change of the tool that breaks
its reading or its table shows here and not at the end of a long sitting.
Every program the tool names gets a stand-in of its kind: a program or a
kind added to the tool without one fails here.
"""

import json
import os
import re
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import table  # noqa: E402

# One stand-in for every program; it learns its kind from its name. Its
# behaviour can be changed for one case by KEST_FAKE_FAIL=<program>:<how>:
# "exit" (fails), "short" (the multi-writer program leaves figures out),
# "check=<benchmark>" (that benchmark's output check fails in one run).
FAKE = textwrap.dedent('''\
    import json, os, re, sys
    name = os.path.basename(sys.argv[0])
    kind, sized = KINDS[name]
    fail = os.environ.get("KEST_FAKE_FAIL", "")
    how = fail.split(":", 1)[1] if fail.startswith(name + ":") else ""
    size = int(os.environ["KEST_BENCH_REQUESTS"]) if sized else None
    if how == "exit":
        print("cannot open the demo database")
        sys.exit(3)
    if kind == "multiuser":
        print("Posts per second, 500 posts per writer process, one transaction per post (median of 3 runs)")
        print("journal  writers          engine        plain    ratio")
        for journal in ("wal", "delete"):
            for writers in (1, 4, 8) if how != "short" else (1,):
                print("%-8s %-10d %12.0f %12.0f %8.2f" % (journal, writers, 900.0 / writers, 1000.0 / writers, 0.9))
        if os.environ.get("KEST_BENCH_PG") or os.environ.get("KEST_TEST_PG"):
            print()
            print("SQL mode (PostgreSQL), the same posts, 500 per writer (median of 3 runs)")
            print("writers          engine        plain    ratio    engine vs 1     plain vs 1")
            for writers in (1, 4, 8):
                print("%-10d %12.0f %12.0f %8.2f %14.2f %14.2f" % (writers, 2000.0, 2500.0, 0.8, 1.0, 1.0))
        print()
        print("Delay from a commit until another program's watcher hears of it (ms)")
        print("poll interval        mean        max")
        for interval in (10, 50, 100, 250):
            print("%-14d %10.1f %10.1f" % (interval, interval / 2.0, float(interval)))
        sys.exit(0)
    if kind == "text_document":
        print("%-62s %9s %9s %9s %6s %8s %8s %8s" % ("document", "KB", "est. s", "est. MB", "within", "read s",
                                                     "layout s", "peak MB"))
        for doc, kb, row in (("View All of 60 requests", 75, "     0.21         7    yes     0.03     0.22        4"),
                             ("200,000 nested div, one a line", 977, "     1.50       900     no stopped after 60 s")):
            sys.stdout.write("%-62s %9d " % (doc, kb))
            sys.stdout.flush()
            sys.stderr.write("QStandardPaths: XDG_RUNTIME_DIR not set\\n")
            sys.stderr.flush()
            print(row)
        sys.exit(0)
    args = dict(a[2:].split("=", 1) for a in sys.argv[1:] if a.startswith("--") and "=" in a)
    runs = int(args["benchmark_repetitions"])
    wanted = re.compile(args.get("benchmark_filter", ""))
    # Each benchmark with its time: the engine's twice the plain one's,
    # growing with the size; the runs take one, two and three ms longer.
    if kind == "plain_list":
        pairs, names = "", [("Load_Keys/158", 1), ("Load_Keys/5000", 1)]
    else:
        labels = [("open", "Ours_Open", "Plain_Open"), ("find, SQL mode", "Ours_FindPg/0", "Plain_FindPg/0")]
        if size is not None:
            labels.append(("page/%d" % size, "Ours_Page/%d" % size, "Plain_Page/%d" % size))
        else:
            labels.append(("SVG, 200 categories", "Save_Svg/200", "Draw_Image/200"))
        pairs = ";".join("|".join(p) for p in labels)
        names = [(n, factor) for p in labels for n, factor in ((p[1], 2), (p[2], 1))]
    benchmarks = []
    for n, factor in names:
        if not wanted.search(n):
            continue
        for r in range(runs):
            b = {"name": n, "run_name": n, "run_type": "iteration", "repetitions": runs, "repetition_index": r,
                 "iterations": 10, "real_time": factor * (size or 1000) / 1000.0 + r + 1, "time_unit": "ms"}
            if how == "check=" + n and r == 0:
                b.update(error_occurred=True, error_message="the picture lost its first series")
            benchmarks.append(b)
        benchmarks.append({"name": n + "_median", "run_name": n, "run_type": "aggregate", "real_time": 1.0,
                           "time_unit": "ms"})
    with open(args["benchmark_out"], "w") as f:
        json.dump({"context": {"ratio_pairs": pairs}, "benchmarks": benchmarks}, f)
    if name == "kest_grid_bench":
        print("memory          peak MB    at start MB")
        for contender, peak in (("grid", 50.0), ("lazy", 40.0), ("sqlmodel", 100.0)):
            print("%-12s %14.1f %14.1f" % (contender, peak, 20.0))
    ''')


class TableSitting(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="kest-table-test-")
        self.build = os.path.join(self.tmp.name, "build")
        bench = os.path.join(self.build, "bench")
        os.makedirs(bench)
        kinds = {p["name"]: (p["kind"], p["sized"]) for p in table.PROGRAMS}
        for name in kinds:
            path = os.path.join(bench, name)
            with open(path, "w") as f:
                f.write("#!%s -S\nKINDS = %r\n%s" % (sys.executable, kinds, FAKE))
            os.chmod(path, 0o755)
        self.out = os.path.join(self.tmp.name, "run.json")

    def tearDown(self):
        self.tmp.cleanup()

    def sit(self, fail="", extra=(), sizes="10k,100k"):
        env = dict(os.environ, KEST_BENCH_PG="host=127.0.0.1 port=1", KEST_FAKE_FAIL=fail)
        env.pop("KEST_TEST_PG", None)
        proc = subprocess.run([sys.executable, os.path.join(HERE, "table.py"), "--build", self.build, "--sizes",
                               sizes, "--runs", "3", "--json", self.out] + list(extra),
                              env=env, capture_output=True, text=True, timeout=120)
        with open(self.out) as f:
            return proc, json.load(f)

    def test_a_whole_sitting_prints_every_row_with_its_plain_peer_and_ratio(self):
        proc, result = self.sit()
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertEqual(result["failures"], [])
        lines = [l for l in proc.stdout.splitlines() if l.startswith("| ") and not l.startswith("| benchmark")]
        rows = {tuple(c.strip() for c in l.strip("|").split("|")[:2]): l for l in lines}
        # Each kind of program reaches the table, its size taken off its labels.
        for key in [("startup", "open"), ("startup", "page"), ("chart_picture (fixed size)", "SVG, 200 categories"),
                    ("grid", "memory peak, vs lazy"), ("pg", "find, SQL mode"),
                    ("db_multiuser (fixed size)", "8 writers, delete journal"),
                    ("db_multiuser (fixed size)", "8 writers, SQL mode"), ("iniload (fixed size)", "Load_Keys 5000 KB"),
                    ("detail_view (fixed size)", "Load_Keys/5000")]:
            self.assertIn(key, rows, proc.stdout)
        cells = lambda key: [c.strip() for c in rows[key].strip("|").split("|")]
        # engine, plain and ratio at 10k and 100k, then the growth.
        self.assertEqual(cells(("startup", "open"))[3:], ["22", "12", "1.83", "202", "102", "1.98", "9.18"])
        self.assertEqual(cells(("chart_picture (fixed size)", "SVG, 200 categories"))[3:6], ["4", "3", "1.33"])
        self.assertEqual(cells(("db_multiuser (fixed size)", "8 writers, SQL mode"))[3:6], ["2000", "2500", "0.8"])
        self.assertEqual(cells(("iniload (fixed size)", "Load_Keys 5000 KB"))[3:6], ["3", "—", "—"])
        # A document's reading and layout against the budget's estimate; a
        # stopped one at the time it was given.
        self.assertEqual(cells(("text_document (fixed size)", "View All of 60 requests"))[3:6], ["0.25", "0.21", "1.19"])
        self.assertEqual(cells(("text_document (fixed size)", "200,000 nested div, one a line (stopped)"))[3:6],
                         ["60", "1.5", "40"])
        self.assertRegex(proc.stdout, r"Estimated sitting at 10k,100k,1M, 3 runs: \d+ min")

    def test_a_failed_program_leaves_no_table_but_names_itself_in_the_json(self):
        cases = [("kest_chart_picture_bench:check=Save_Svg/200", r"kest_chart_picture_bench at its fixed sizes: the output check "
                                                     r"failed:\n  Save_Svg/200: the picture lost its first series"),
                 ("kest_db_multiuser_bench:short", r"kest_db_multiuser_bench printed 9 figures where 13 were wanted"),
                 ("kest_grid_bench:exit", r"kest_grid_bench --benchmark_repetitions=3 .* exited with 3:\n"
                                          r"cannot open the demo database")]
        for fail, message in cases:
            with self.subTest(fail):
                proc, result = self.sit(fail, sizes="10k")
                self.assertEqual(proc.returncode, 1, proc.stdout)
                self.assertNotIn("| benchmark", proc.stdout)
                self.assertEqual(len(result["failures"]), 1, result["failures"])
                self.assertRegex(result["failures"][0], re.compile(message, re.S))
                self.assertIn("No table: 1 failure(s)", proc.stderr)
                # The other programs' figures are kept.
                self.assertTrue(any(r["program"] == "kest_startup_bench" for r in result["rows"]))

    def test_a_program_the_tool_does_not_time_leaves_no_table(self):
        # The README promises every program in build/bench in the table.
        extra = os.path.join(self.build, "bench", "kest_new_bench")
        with open(extra, "w") as f:
            f.write("#!/bin/sh\nexit 0\n")
        os.chmod(extra, 0o755)
        proc, result = self.sit(sizes="10k")
        self.assertEqual(proc.returncode, 1, proc.stdout)
        self.assertNotIn("| benchmark", proc.stdout)
        self.assertEqual(len(result["failures"]), 1, result["failures"])
        self.assertRegex(result["failures"][0], r"^kest_new_bench is in .* but table.py does not time it")
        self.assertTrue(any(r["program"] == "kest_startup_bench" for r in result["rows"]))

    def test_the_larger_sizes_run_only_the_pairs_chosen(self):
        proc, result = self.sit(extra=["--only", "^startup: page"])
        self.assertEqual(proc.returncode, 0, proc.stderr)
        labels = {(r["program"], r["label"], r["size"]) for r in result["rows"]}
        self.assertEqual(labels, {("kest_startup_bench", "page", 10000), ("kest_startup_bench", "page", 100000)})


if __name__ == "__main__":
    unittest.main()
