#!/usr/bin/env python3
"""Runs every benchmark program of a build at the sizes asked and prints one
markdown table: each pair's engine and plain times, their ratio at each size
(medians of the runs) and the engine side's growth from the smallest size to
the largest.

    python3 bench/table.py [--build build] [--sizes 10k,100k,1M] [--runs 3]
                           [--only REGEX] [--full] [--cache DIR] [--json OUT]
    python3 bench/table.py --compare before.json after.json
    python3 bench/table.py --estimate run.json [--sizes ...] [--runs ...]

The SQL-mode pairs need a PostgreSQL server (KEST_BENCH_PG, else
KEST_TEST_PG); --no-sql leaves them out. A benchmark whose output check
fails, a program that fails, or a pair that a run owes but did not measure
stops the table: the failures are printed instead and the exit code is 1.
"""

import argparse
import datetime
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

# Seconds google benchmark runs one repetition of a benchmark at least.
MIN_TIME = 0.5

# The benchmark programs. "sized": the requests come from KEST_BENCH_REQUESTS;
# else the program measures fixed sizes whatever is asked. "at1M": the
# pairs (a regex on the label) a sitting runs at 1,000,000 requests and
# more unless --full is given, None for none; every pair runs at the
# smaller sizes. Only the report is left out at 1M: it prints some 20,000
# pages there, and with the check of each PDF that takes longer than all
# the rest of a sitting. "label": how a
# plain list's benchmark names become its labels (a pattern and its
# replacement). The text document's rows hold the real reading and layout
# of each document as the engine's time and its budget's estimate as the
# plain one, so their ratio tells how well the budget guesses.
PROGRAMS = [
    {"name": "kest_startup_bench", "kind": "ratio", "sized": True, "at1M": ""},
    {"name": "kest_quickfind_bench", "kind": "ratio", "sized": True, "at1M": ""},
    {"name": "kest_report_bench", "kind": "ratio", "sized": True, "at1M": None},
    {"name": "kest_backup_bench", "kind": "ratio", "sized": True, "at1M": ""},
    {"name": "kest_crosstab_bench", "kind": "ratio", "sized": True, "at1M": ""},
    {"name": "kest_filter_bench", "kind": "ratio", "sized": True, "at1M": ""},
    {"name": "kest_grid_bench", "kind": "ratio", "sized": True, "at1M": ""},
    {"name": "kest_browse_bench", "kind": "ratio", "sized": True, "at1M": ""},
    {"name": "kest_tabopen_bench", "kind": "ratio", "sized": True, "at1M": ""},
    {"name": "kest_export_bench", "kind": "ratio", "sized": True, "at1M": ""},
    {"name": "kest_detail_save_bench", "kind": "ratio", "sized": True, "at1M": ""},
    {"name": "kest_db_bench", "kind": "ratio", "sized": True, "at1M": ""},
    {"name": "kest_pg_bench", "kind": "ratio", "sized": True, "at1M": "", "sql_only": True},
    {"name": "kest_db_multiuser_bench", "kind": "multiuser", "sized": False},
    {"name": "kest_iniload_bench", "kind": "plain_list", "sized": False, "label": (r"/(\d+)(/.*)?$", r" \1 KB")},
    {"name": "kest_chart_picture_bench", "kind": "ratio", "sized": False},
    {"name": "kest_chart_bench", "kind": "ratio", "sized": False},
    {"name": "kest_detail_view_bench", "kind": "plain_list", "sized": False, "label": (r"/iterations:.*$", "")},
    {"name": "kest_text_document_bench", "kind": "text_document", "sized": False},
]

UNIT_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}


class Failure(Exception):
    pass


def parse_size(text):
    text = text.strip().lower()
    scale = 1
    if text.endswith("k"):
        scale, text = 1000, text[:-1]
    elif text.endswith("m"):
        scale, text = 1000000, text[:-1]
    return int(float(text) * scale)


def size_name(n):
    if n % 1000000 == 0:
        return "%dM" % (n // 1000000)
    if n % 1000 == 0:
        return "%dk" % (n // 1000)
    return str(n)


def pg_server():
    return os.environ.get("KEST_BENCH_PG") or os.environ.get("KEST_TEST_PG") or ""


def child_env(args, size):
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    if size is not None:
        env["KEST_BENCH_REQUESTS"] = str(size)
    if args.cache:
        os.makedirs(args.cache, exist_ok=True)
        env["KEST_BENCH_CACHE"] = os.path.abspath(args.cache)
    # The detail save's client reads its server from KEST_TEST_PG alone.
    if pg_server() and not env.get("KEST_TEST_PG"):
        env["KEST_TEST_PG"] = pg_server()
    env["KEST_BENCH_RUNS"] = str(args.runs)
    return env


def run_program(path, argv, env, log, errors_apart=False):
    """Runs one program; its output goes to Log. Returns (stdout, seconds).
    Errors_apart: what it writes to stderr goes to Log alone, for a program
    whose table its children's messages would cut."""
    started = time.monotonic()
    proc = subprocess.run([path] + argv, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE if errors_apart else subprocess.STDOUT, text=True, errors="replace")
    seconds = time.monotonic() - started
    log.write("$ %s %s\n%s\n%s" % (path, " ".join(argv), proc.stdout, proc.stderr or ""))
    log.flush()
    if proc.returncode != 0:
        tail = "\n".join(proc.stdout.strip().splitlines()[-5:])
        raise Failure("%s %s exited with %d:\n%s" % (os.path.basename(path), " ".join(argv), proc.returncode, tail))
    return proc.stdout, seconds


def strip_size(text, size):
    """The label without the size the run gave it; a fixed-size program's
    labels (Size None) name their own sizes and stay as they are."""
    if size is None:
        return text
    suffix = "/%d" % size
    return text[: -len(suffix)] if text.endswith(suffix) else text


def is_sql(label):
    return "SQL mode" in label


def benchmark_filter(pairs):
    """A --benchmark_filter that runs the pairs' benchmarks and no other."""
    names = set()
    for _, ours, plain in pairs:
        for name in (ours, plain):
            names.add(re.escape(name.split("/")[0]))
    return "^(%s)(/|$)" % "|".join(sorted(names))


def read_results(prog, path):
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError):
        raise Failure("%s wrote no results" % prog["name"]) from None


def run_ratio(prog, path, size, args, wanted, log):
    """One run of a google-benchmark program with its ratio pairs at Size.
    Wanted: the pairs to run alone (as a smaller size's run gave them, their
    labels without the size), or None for all. Returns (rows, timing)."""
    with tempfile.TemporaryDirectory(prefix="kest-table-") as tmp:
        out = os.path.join(tmp, "out.json")
        argv = ["--benchmark_repetitions=%d" % args.runs, "--benchmark_out=" + out,
                "--benchmark_out_format=json"]
        if wanted is not None:
            argv.append("--benchmark_filter=" + benchmark_filter(wanted))
        stdout, seconds = run_program(path, argv, child_env(args, size), log)
        result = read_results(prog, out)
    pairs = []
    for item in filter(None, result["context"].get("ratio_pairs", "").split(";")):
        label, ours, plain = item.split("|")
        pairs.append((label, ours, plain))
    if not pairs:
        raise Failure("%s names no ratio pairs in its output" % prog["name"])
    keep = [p for p in pairs if selected(prog, p[0], args)]
    if wanted is not None:
        labels = {w[0] for w in wanted}
        keep = [p for p in keep if strip_size(p[0], size) in labels]
    kept_names = {n for p in keep for n in p[1:]}
    skipped_names = {n for p in pairs if p not in keep for n in p[1:]} - kept_names
    times, spent, errors = {}, {}, []
    for b in result["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        name = b["name"]
        if b.get("error_occurred"):
            if name not in skipped_names:
                errors.append("%s: %s" % (name, b.get("error_message", "failed")))
            continue
        times.setdefault(name, []).append(b["real_time"] * UNIT_MS[b["time_unit"]])
        spent.setdefault(name, []).append(b["real_time"] * UNIT_MS[b["time_unit"]] * b["iterations"] / 1000.0)
    if errors:
        raise Failure("%s at %s: the output check failed:\n  %s"
                      % (prog["name"], size_name(size) if size else "its fixed sizes", "\n  ".join(errors)))
    rows = []
    for label, ours, plain in keep:
        missing = [n for n in (ours, plain) if len(times.get(n, [])) < args.runs]
        if missing:
            raise Failure("%s at %s: pair '%s' is missing %s" % (prog["name"], size_name(size) if size else "its fixed sizes", label,
                                                                  ", ".join(missing)))
        rows.append({"label": strip_size(label, size), "unit": "ms",
                     "engine": times[ours], "plain": times[plain], "names": [ours, plain]})
    if prog["name"] == "kest_grid_bench":
        rows += grid_memory(stdout, prog, args)
    # What each benchmark's iteration and repetition took, for estimates.
    iteration = {name: [median(t) / 1000.0, median(spent[name])] for name, t in times.items()}
    return rows, {"wall": seconds, "iteration": iteration,
                  "pairs": [(strip_size(label, size), ours, plain) for label, ours, plain in keep]}


def grid_memory(stdout, prog, args):
    """The record list's peak memory against the lazy model's and
    QSqlQueryModel's, from the table the grid benchmark prints last."""
    peaks = {}
    for line in stdout.splitlines():
        m = re.match(r"^(grid|lazy|sqlmodel)\s+([\d.]+)\s+([\d.]+)\s*$", line)
        if m:
            peaks[m.group(1)] = float(m.group(2))
    rows = []
    for other in ("lazy", "sqlmodel"):
        label = "memory peak, vs %s" % other
        if not selected(prog, label, args):
            continue
        if peaks.get("grid", 0) <= 0 or peaks.get(other, 0) <= 0:
            raise Failure("kest_grid_bench printed no peak memory for grid and %s" % other)
        rows.append({"label": label, "unit": "MB", "engine": [peaks["grid"]], "plain": [peaks[other]]})
    return rows


def run_multiuser(prog, path, args, log):
    """Posts per second of 1, 4 and 8 writers against plain writers (the
    program takes the median of KEST_BENCH_RUNS runs itself), and the delay
    until another program hears of a change."""
    stdout, seconds = run_program(path, [], child_env(args, None), log)
    rows, section = [], None
    for line in stdout.splitlines():
        if line.startswith("Posts per second"):
            section = "sqlite"
        elif line.startswith("SQL mode"):
            section = "pg"
        elif line.startswith("Delay from a commit"):
            section = "delay"
        cells = line.split()
        if section == "sqlite" and len(cells) == 5 and cells[0] in ("wal", "delete") and cells[1].isdigit():
            label = "%s writers, %s journal" % (cells[1], cells[0])
            rows.append({"label": label, "unit": "posts/s", "engine": [float(cells[2])], "plain": [float(cells[3])]})
        elif section == "pg" and len(cells) == 6 and cells[0].isdigit():
            label = "%s writers, SQL mode" % cells[0]
            rows.append({"label": label, "unit": "posts/s", "engine": [float(cells[1])], "plain": [float(cells[2])]})
        elif section == "delay" and len(cells) == 3 and cells[0].isdigit():
            label = "change notice, poll %s ms (mean)" % cells[0]
            rows.append({"label": label, "unit": "ms", "engine": [float(cells[1])], "plain": None})
    wanted = 6 + 4 + (0 if args.no_sql else 3)
    if len(rows) != wanted:
        raise Failure("kest_db_multiuser_bench printed %d figures where %d were wanted" % (len(rows), wanted))
    rows = [r for r in rows if selected(prog, r["label"], args)]
    return rows, {"wall": seconds, "iteration": {}, "pairs": []}


def run_plain_list(prog, path, args, log):
    """A benchmark without a plain side: each benchmark's median alone."""
    with tempfile.TemporaryDirectory(prefix="kest-table-") as tmp:
        out = os.path.join(tmp, "out.json")
        argv = ["--benchmark_repetitions=%d" % args.runs, "--benchmark_out=" + out, "--benchmark_out_format=json"]
        _, seconds = run_program(path, argv, child_env(args, None), log)
        result = read_results(prog, out)
    times, errors = {}, []
    for b in result["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        if b.get("error_occurred"):
            errors.append("%s: %s" % (b["name"], b.get("error_message", "failed")))
            continue
        times.setdefault(b["run_name"], []).append(b["real_time"] * UNIT_MS[b["time_unit"]])
    if errors:
        raise Failure("%s: the output check failed:\n  %s" % (prog["name"], "\n  ".join(errors)))
    if not times:
        raise Failure("%s measured nothing" % prog["name"])
    pattern, replacement = prog["label"]
    rows = [{"label": re.sub(pattern, replacement, name), "unit": "ms", "engine": t, "plain": None}
            for name, t in times.items()]
    return [r for r in rows if selected(prog, r["label"], args)], {"wall": seconds, "iteration": {}, "pairs": []}


TEXT_DOCUMENT_ROW = re.compile(r"^(?P<name>\S.*?)\s+\d+\s+(?P<estimate>[\d.]+)\s+\d+\s+(?:yes|no)\s+"
                               r"(?:(?P<read>[\d.]+)\s+(?P<layout>[\d.]+)\s+-?\d+|stopped after (?P<stopped>\d+) s)\s*$")


def run_text_document(prog, path, args, log):
    """Each document's reading and layout (seconds) beside the budget's
    estimate of them. One run: each document is read in a process of its
    own, and one that would take minutes is stopped, its row saying so."""
    stdout, seconds = run_program(path, [], child_env(args, None), log, errors_apart=True)
    rows = []
    for line in stdout.splitlines():
        m = TEXT_DOCUMENT_ROW.match(line)
        if not m:
            continue
        if m.group("stopped"):
            label, real = "%s (stopped)" % m.group("name"), float(m.group("stopped"))
        else:
            label, real = m.group("name"), float(m.group("read")) + float(m.group("layout"))
        rows.append({"label": label, "unit": "s", "engine": [real], "plain": [float(m.group("estimate"))]})
    if not rows:
        raise Failure("%s printed no documents" % prog["name"])
    return [r for r in rows if selected(prog, r["label"], args)], {"wall": seconds, "iteration": {}, "pairs": []}


def unlisted(bench_dir):
    """The benchmark programs of a build that PROGRAMS does not name: a
    sitting would leave them out of the table."""
    try:
        names = os.listdir(bench_dir)
    except OSError:
        return []
    known = {p["name"] for p in PROGRAMS}
    return sorted(n for n in names if re.match(r"^kest_\w+_bench$", n) and n not in known
                  and os.access(os.path.join(bench_dir, n), os.X_OK))


def selected(prog, label, args):
    if args.no_sql and is_sql(label):
        return False
    return not args.only or re.search(args.only, "%s: %s" % (short(prog["name"]), label)) is not None


def short(name):
    return name[len("kest_"):-len("_bench")] if name.startswith("kest_") and name.endswith("_bench") else name


def median(values):
    return statistics.median(values) if values else None


def sitting(args):
    if not pg_server() and not args.no_sql:
        sys.exit("table.py: no PostgreSQL server for the SQL-mode pairs: set KEST_BENCH_PG (or KEST_TEST_PG), "
                 "or leave them out with --no-sql")
    bench_dir = os.path.join(args.build, "bench")
    sizes = sorted(args.sizes)
    log_path = (args.json or os.path.join(tempfile.gettempdir(), "kest-table")) + ".log"
    failures, rows, timing = [], [], {}
    # The tree as the sitting begins: the programs were built from it (a
    # commit made while the sitting runs is no part of them).
    commit = git_commit(args.build)
    started = time.monotonic()
    failures += ["%s is in %s but table.py does not time it: add it to PROGRAMS" % (name, bench_dir)
                 for name in unlisted(bench_dir)]
    with open(log_path, "w") as log:
        for prog in PROGRAMS:
            path = os.path.join(bench_dir, prog["name"])
            if prog.get("sql_only") and args.no_sql:
                continue
            if not os.access(path, os.X_OK):
                failures.append("%s is not built in %s" % (prog["name"], bench_dir))
                continue
            # The pairs the first size's run measured; the larger sizes run
            # those alone (--only, and at 1M what "at1M" keeps).
            learned = None
            for size in (sizes if prog["sized"] else [None]):
                if learned == []:
                    break
                if size is not None and size >= 1000000 and not args.full:
                    if prog["at1M"] is None:
                        continue
                    if learned is not None:
                        learned = [p for p in learned if re.search(prog["at1M"], p[0])]
                        if not learned:
                            continue
                where = "%s at %s" % (prog["name"], size_name(size) if size else "its fixed sizes")
                print("table.py: %s ..." % where, file=sys.stderr, flush=True)
                try:
                    if prog["kind"] == "ratio":
                        got, took = run_ratio(prog, path, size, args, learned, log)
                        learned = took["pairs"]
                    elif prog["kind"] == "multiuser":
                        got, took = run_multiuser(prog, path, args, log)
                    elif prog["kind"] == "text_document":
                        got, took = run_text_document(prog, path, args, log)
                    else:
                        got, took = run_plain_list(prog, path, args, log)
                except Failure as e:
                    failures.append(str(e))
                    print("table.py: FAILED %s" % e, file=sys.stderr, flush=True)
                    break
                print("table.py: %s took %.0f s" % (where, took["wall"]), file=sys.stderr, flush=True)
                timing.setdefault(prog["name"], {})[str(size or 0)] = dict(took, pairs=[list(p) for p in took["pairs"]])
                for r in got:
                    rows.append(dict(r, program=prog["name"], size=size, fixed=not prog["sized"]))
    result = {
        "meta": {"build": os.path.abspath(args.build), "sizes": sizes, "runs": args.runs,
                 "date": datetime.datetime.now().isoformat(timespec="seconds"),
                 "commit": commit, "seconds": time.monotonic() - started,
                 "full": args.full, "no_sql": args.no_sql, "only": args.only},
        "rows": rows, "timing": timing, "failures": failures,
    }
    if args.json:
        with open(args.json, "w") as f:
            json.dump(result, f, indent=1)
    if failures:
        print("\nNo table: %d failure(s) (the programs' output is in %s)" % (len(failures), log_path), file=sys.stderr)
        for f in failures:
            print("- " + f, file=sys.stderr)
        return 1
    print(render(result))
    print("\nThe sitting took %.1f min. A whole sitting, as this run's times let it be guessed:"
          % (result["meta"]["seconds"] / 60))
    full = [10000, 100000, 1000000]
    estimate(result, full, max(3, args.runs), False)
    print()
    estimate(result, full, max(3, args.runs), True)
    return 0


def git_commit(build):
    source = None
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            for line in f:
                if line.startswith("CMAKE_HOME_DIRECTORY:"):
                    source = line.split("=", 1)[1].strip()
        out = subprocess.run(["git", "-C", source or ".", "rev-parse", "--short", "HEAD"], capture_output=True,
                             text=True)
        dirty = subprocess.run(["git", "-C", source or ".", "status", "--porcelain", "--untracked-files=no"],
                               capture_output=True, text=True).stdout.strip()
        return out.stdout.strip() + (" (with local changes)" if dirty else "")
    except OSError:
        return "?"


def table_rows(result):
    """The rows by (program, label): unit, fixed, and per size the medians."""
    out = {}
    for r in result["rows"]:
        key = (short(r["program"]), r["label"])
        entry = out.setdefault(key, {"unit": r["unit"], "fixed": r["fixed"], "sizes": {}})
        engine = median(r["engine"])
        plain = median(r["plain"]) if r["plain"] else None
        entry["sizes"][r["size"] or 0] = (engine, plain, engine / plain if plain else None)
    return out


def fmt(value, digits=3):
    if value is None:
        return "—"
    if value == 0:
        return "0"
    if abs(value) >= 100:
        return "%.0f" % value
    return "%.*g" % (digits, value)


def growth(entry, sizes):
    if entry["fixed"]:
        return None
    measured = [s for s in sizes if s in entry["sizes"]]
    if len(measured) < 2:
        return None
    first, last = entry["sizes"][measured[0]][0], entry["sizes"][measured[-1]][0]
    return last / first if first else None


def header(sizes):
    cols = ["benchmark", "pair", "unit"]
    for s in sizes:
        cols += ["%s engine" % size_name(s), "%s plain" % size_name(s), "%s ratio" % size_name(s)]
    if len(sizes) > 1:
        cols.append("growth %s→%s" % (size_name(sizes[0]), size_name(sizes[-1])))
    return "| " + " | ".join(cols) + " |\n|" + "---|" * len(cols)


def cells(entry, sizes):
    """Engine, plain and ratio per size (a fixed-size row's figures stand
    under the first size), then the growth."""
    out = []
    for i, s in enumerate(sizes):
        key = 0 if entry["fixed"] else s
        if entry["fixed"] and i > 0:
            out += [None, None, None]
        else:
            out += list(entry["sizes"].get(key, (None, None, None)))
    return out + ([growth(entry, sizes)] if len(sizes) > 1 else [])


def render(result):
    sizes = result["meta"]["sizes"]
    meta = result["meta"]
    lines = ["Medians of %d runs; build %s at %s; %s. Ratio: engine / plain (for posts/s, higher is better for "
             "the engine); fixed-size rows measure their own sizes, shown under %s; growth: the engine side at %s "
             "over %s." % (meta["runs"], meta["build"], meta["commit"], meta["date"], size_name(sizes[0]),
                           size_name(sizes[-1]), size_name(sizes[0])), "", header(sizes)]
    for (program, label), entry in table_rows(result).items():
        name = program + (" (fixed size)" if entry["fixed"] else "")
        lines.append("| %s | %s | %s | %s |" % (name, label, entry["unit"],
                                                 " | ".join(fmt(c) for c in cells(entry, sizes))))
    return "\n".join(lines)


def compare(before_path, after_path):
    results = []
    for path in (before_path, after_path):
        with open(path) as f:
            result = json.load(f)
        if result["failures"]:
            sys.exit("table.py: %s holds a run that failed; no figures from it" % path)
        results.append(result)
    before, after = (table_rows(r) for r in results)
    sizes = sorted(set(results[0]["meta"]["sizes"]) | set(results[1]["meta"]["sizes"]))
    lines = ["Before: %s at %s (%s); after: %s at %s (%s). Each cell: before → after; medians of %d and %d runs."
             % (results[0]["meta"]["build"], results[0]["meta"]["commit"], results[0]["meta"]["date"],
                results[1]["meta"]["build"], results[1]["meta"]["commit"], results[1]["meta"]["date"],
                results[0]["meta"]["runs"], results[1]["meta"]["runs"]), "", header(sizes)]
    keys = list(before) + [k for k in after if k not in before]
    for key in keys:
        b, a = before.get(key), after.get(key)
        some = b or a
        width = 3 * len(sizes) + (1 if len(sizes) > 1 else 0)
        bc = cells(b, sizes) if b else [None] * width
        ac = cells(a, sizes) if a else [None] * width
        name = key[0] + (" (fixed size)" if some["fixed"] else "")
        joined = ["%s → %s" % (fmt(x), fmt(y)) if (x, y) != (None, None) else "—" for x, y in zip(bc, ac)]
        lines.append("| %s | %s | %s | %s |" % (name, key[1], some["unit"], " | ".join(joined)))
    print("\n".join(lines))
    return 0


def estimate(result, sizes, runs, full):
    """The time of a sitting at Sizes and Runs, from a run's result. Google
    benchmark repeats an iteration until a repetition has taken its time,
    so a repetition lasts what it lasted until one iteration outgrows that;
    the time outside the benchmarks (making data, checking output) is fitted
    to a line through the measured sizes (one size: taken as fixed, which
    underestimates). The fixed-size programs take what they took."""
    measured_runs = result["meta"]["runs"]
    per_pair, per_program = {}, {}
    for prog in PROGRAMS:
        timing = result["timing"].get(prog["name"])
        if not timing:
            continue
        measured = sorted(int(s) for s in timing)
        if not prog["sized"]:
            per_program[(prog["name"], 0)] = timing[str(measured[-1])]["wall"] * runs / measured_runs
            continue
        outside = {}
        for n in measured:
            t = timing[str(n)]
            outside[n] = max(0.0, t["wall"] - measured_runs * sum(x[1] for x in t["iteration"].values()))
        for size in sorted(sizes):
            keep = prog["at1M"] if not full and size >= 1000000 else ""
            if keep is None:
                continue
            # The timing of the largest size measured up to this one.
            base = max([n for n in measured if n <= size] or measured[:1])
            t = timing[str(base)]
            if len(measured) > 1:
                slope = (outside[measured[-1]] - outside[measured[0]]) / (measured[-1] - measured[0])
                seconds = max(0.0, outside[base] + slope * (size - base))
            else:
                seconds = outside[base]
            for label, ours, plain in t["pairs"]:
                if keep and not re.search(keep, label):
                    continue
                pair = 0.0
                for name in (ours, plain):
                    if name in t["iteration"]:
                        one, repetition = t["iteration"][name]
                        pair += runs * max(repetition, one * size / base)
                per_pair["%s: %s at %s" % (short(prog["name"]), label, size_name(size))] = pair
                seconds += pair
            per_program[(prog["name"], size)] = seconds
    total = sum(per_program.values())
    print("Estimated sitting at %s, %d runs%s: %.0f min (from the run at %s of %s)"
          % (",".join(size_name(s) for s in sorted(sizes)), runs, ", --full" if full else "", total / 60,
             ",".join(size_name(s) for s in result["meta"]["sizes"]), result["meta"]["date"]))
    print("By program and size (min):")
    for (name, size), seconds in sorted(per_program.items(), key=lambda kv: -kv[1])[:12]:
        print("  %-26s %-6s %6.1f" % (name, size_name(size) if size else "fixed", seconds / 60))
    print("The pairs that take longest, both sides and every run (min; a benchmark in two pairs counts in each):")
    for key, seconds in sorted(per_pair.items(), key=lambda kv: -kv[1])[:10]:
        print("  %-64s %6.1f" % (key, seconds / 60))
    return 0


def merged(paths):
    """Runs of one build at different sizes as one result, for estimates."""
    result = None
    for path in paths:
        with open(path) as f:
            one = json.load(f)
        if result is None:
            result = one
            continue
        result["meta"]["sizes"] = sorted(set(result["meta"]["sizes"]) | set(one["meta"]["sizes"]))
        for name, sized in one["timing"].items():
            result["timing"].setdefault(name, {}).update(sized)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="the build folder whose bench/ programs run (build)")
    parser.add_argument("--sizes", default="10k,100k,1M", help="work requests, comma-separated (10k,100k,1M)")
    parser.add_argument("--runs", type=int, default=3, help="runs of each benchmark; the table shows medians (3)")
    parser.add_argument("--only", help="a regex on 'program: pair' (program without kest_ and _bench); the first "
                        "size still runs each program whole, the larger ones only the pairs chosen")
    parser.add_argument("--full", action="store_true",
                        help="the report at 1M too, which alone takes longer than all the rest of a sitting")
    parser.add_argument("--no-sql", action="store_true", help="leave the SQL-mode pairs out (no server)")
    parser.add_argument("--cache", help="a folder keeping the demo data of each size between runs and trees")
    parser.add_argument("--json", help="write the figures (and their timing) to this file")
    parser.add_argument("--compare", nargs=2, metavar=("BEFORE", "AFTER"), help="print two runs' tables side by side")
    parser.add_argument("--estimate", nargs="+", metavar="RUN",
                        help="estimate the time of a sitting at --sizes and --runs from runs' --json files")
    args = parser.parse_args()
    args.sizes = [parse_size(s) for s in args.sizes.split(",") if s.strip()]
    if args.runs < 1 or not args.sizes:
        parser.error("--runs and --sizes need at least one")
    if args.compare:
        return compare(*args.compare)
    if args.estimate:
        return estimate(merged(args.estimate), args.sizes, args.runs, args.full)
    return sitting(args)


if __name__ == "__main__":
    sys.exit(main())
