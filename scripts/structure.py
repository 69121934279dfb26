#!/usr/bin/env python3
"""Measures the source tree's structure; run from anywhere:
    python3 scripts/structure.py [-v] [--check]

What it reports, and how it counts:
- Include cycles between files. Every `#include "..."` line of every .h/.cpp
  file outside build/ is followed: a name is looked up beside the including
  file, then from the tree's root, then (if still not found) as the one file
  of that name in the tree. Each strongly connected group of two or more files
  is one cycle; it is listed with one closed path through it.
- Folders that include each other, at the granularity of data/*, client/*,
  views/*, platform/*, controls/* (any other top folder counts as a whole,
  tests/* and bench/ are left out). A pair is listed when each folder has a
  file that includes a file of the other; -v lists the include lines.
- Global reference names in headers: lines of the form
  `inline <Type>& <Name> = <owner>().<Member>;` (or `->`, or the owner's
  object itself: `= <owner>();`), i.e. a global name bound to state reached
  through a function.
- Long functions in the .cpp files outside tests/ and build/: comments, string
  and character literals are blanked, then braces are matched. A brace block
  at file or namespace level whose text before the `{` holds a `(` and is not
  a class, struct, union, enum or an initializer (`= {`) is a function; its
  length is the number of lines from the line of its name to the line of its
  closing brace, both included. Lambdas and local classes count as part of
  the function that holds them. Functions over 60 and over 120 lines are
  counted (-v lists them, longest first).
- The client's base, client/app, including files of the client's other
  folders (which build on it).

--check ends with status 1 when the layering is broken: an include cycle,
folders of one of data/, platform/, controls/, client/ or views/ that include
each other (directly or round a longer loop), or client/app including another
client folder (the test suite runs it so).
"""
import os
import re
import signal
import sys
from collections import defaultdict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SKIP_DIRS = {"build", ".git", ".cache"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
GLOBAL_REF = re.compile(
    r'^\s*inline\s+[^=;]*?&\s*(\w+)\s*=\s*[\w:]+\s*(?:<[^;=]*>)?\s*\(\s*\)\s*(?:(?:\.|->)\s*\w+\s*)?;')
NOT_FUNCTION = re.compile(r'\b(class|struct|union|enum|namespace)\b')


def source_files():
    for top, dirs, files in os.walk(ROOT):
        dirs[:] = sorted(d for d in dirs
                         if d not in SKIP_DIRS and not d.startswith("build")
                         and not d.endswith("_autogen"))
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                yield os.path.relpath(os.path.join(top, name), ROOT)


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
        return f.read()


def include_graph(files):
    by_name = defaultdict(list)
    for f in files:
        by_name[os.path.basename(f)].append(f)
    known = set(files)
    graph = {}
    for f in files:
        targets = []
        for line in read(f).splitlines():
            m = INCLUDE.match(line)
            if not m:
                continue
            name = m.group(1)
            beside = os.path.normpath(os.path.join(os.path.dirname(f), name))
            if beside in known:
                targets.append(beside)
            elif os.path.normpath(name) in known:
                targets.append(os.path.normpath(name))
            elif len(by_name[os.path.basename(name)]) == 1:
                targets.append(by_name[os.path.basename(name)][0])
        graph[f] = targets
    return graph


def strongly_connected(graph):
    """Tarjan's algorithm, iterative; returns the groups of two or more
    files, and files that include themselves."""
    index, low, on_stack, stack, groups = {}, {}, set(), [], []
    counter = [0]
    for start in graph:
        if start in index:
            continue
        work = [(start, iter(graph[start]))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter[0]
                    counter[0] += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(graph.get(child, []))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1 or node in graph.get(node, []):
                    groups.append(sorted(group))
    return groups


def closed_path(graph, group):
    """One path from the group's first file back to itself, inside the group."""
    members = set(group)
    start = group[0]
    previous = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for child in graph[node]:
            if child == start:
                path = [node]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return list(reversed(path)) + [start]
            if child in members and child not in previous:
                previous[child] = node
                queue.append(child)
    return group


def folder_of(path):
    parts = path.split(os.sep)
    if parts[0] in ("tests", "bench") or len(parts) < 2:
        return None
    if parts[0] in ("data", "client", "views", "platform", "controls") and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    return parts[0]


def blank_comments_and_literals(text):
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            if c == "'" and i > 0 and (text[i - 1].isalnum()) and text[i - 1] not in "uUL8":
                out.append(c)  # digit separator: 1'000
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * (j - i - 2) + c if j - i >= 2 else text[i:j])
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def functions(path):
    text = blank_comments_and_literals(read(path))
    # Preprocessor lines are not code of a function header.
    text = re.sub(r"(?m)^\s*#.*$", lambda m: " " * len(m.group(0)), text)
    found = []
    scopes = []          # for each open brace: True when it is a namespace/extern block
    header_start = 0     # offset where the current declaration began
    function_open = None
    member_init = 0      # depth inside a member's brace initializer in a constructor's list
    for i, c in enumerate(text):
        if member_init:
            member_init += {"{": 1, "}": -1}.get(c, 0)
        elif function_open is None:
            if c == "{":
                header = text[header_start:i]
                if re.search(r"\)[\s\w]*:[^:;]*\w\s*$", header) and \
                        not NOT_FUNCTION.search(header.split("(")[0]):
                    member_init = 1    # TFoo::TFoo() : member_{value} ...
                elif re.search(r"\b(namespace|extern\s*\"?\s*\"?)\s*[\w:]*\s*$", header) or \
                        re.match(r"\s*namespace\b", header):
                    scopes.append(True)
                    header_start = i + 1
                elif "(" in header and not NOT_FUNCTION.search(header.split("(")[0]) \
                        and not re.search(r"=\s*$", header):
                    function_open = (i, 1)
                    name = re.search(r"([~\w:]+)\s*\(", header)
                    first = header_start + len(header) - len(header.lstrip())
                    found.append([name.group(1) if name else "?", first, None])
                else:
                    scopes.append(False)
                    header_start = i + 1
            elif c in "};":
                if c == "}" and scopes:
                    scopes.pop()
                header_start = i + 1
        else:
            start, depth = function_open
            if c == "{":
                depth += 1
            elif c == "}":
                depth -= 1
            if depth == 0:
                found[-1][2] = i
                function_open = None
                header_start = i + 1
            else:
                function_open = (start, depth)
    result = []
    for name, first, last in found:
        if last is None:
            continue
        lines = text.count("\n", first, last) + 1
        result.append((lines, name, path, text.count("\n", 0, first) + 1))
    return result


def main():
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)   # quiet under | head
    verbose = "-v" in sys.argv[1:]
    check = "--check" in sys.argv[1:]
    files = list(source_files())
    graph = include_graph(files)

    cycles = strongly_connected(graph)
    print(f"Include cycles between files: {len(cycles)}")
    for group in cycles:
        print("  " + " -> ".join(closed_path(graph, group)))

    edges = defaultdict(list)
    for f, targets in graph.items():
        a = folder_of(f)
        for t in targets:
            b = folder_of(t)
            if a and b and a != b:
                edges[(a, b)].append(f"{f} -> {t}")
    pairs = sorted({tuple(sorted(p)) for p in edges if (p[1], p[0]) in edges})
    print(f"Folder pairs that include each other: {len(pairs)}")
    for a, b in pairs:
        print(f"  {a} <-> {b}  ({len(edges[(a, b)])} / {len(edges[(b, a)])} include lines)")
        if verbose:
            for line in edges[(a, b)] + edges[(b, a)]:
                print("      " + line)

    upward = [line for (a, b), lines in sorted(edges.items())
              if a == "client/app" and b.startswith("client/") for line in lines]
    print(f"Include lines from client/app to the client's other folders: {len(upward)}")
    for line in upward:
        print("  " + line)

    refs = []
    for f in files:
        if f.endswith(".h") and not f.startswith("tests" + os.sep):
            for number, line in enumerate(read(f).splitlines(), 1):
                m = GLOBAL_REF.match(line)
                if m:
                    refs.append((f, number, m.group(1)))
    headers = sorted({f for f, _, _ in refs})
    print(f"Global reference names in headers: {len(refs)} in {len(headers)} headers")
    if verbose:
        for f, number, name in refs:
            print(f"  {f}:{number}: {name}")

    long_ones = []
    for f in files:
        if f.endswith(".cpp") and not f.startswith("tests" + os.sep):
            long_ones.extend(x for x in functions(f) if x[0] > 60)
    long_ones.sort(key=lambda x: (-x[0], x[2], x[3]))
    over120 = sum(1 for x in long_ones if x[0] > 120)
    print(f"Functions over 60 lines: {len(long_ones)} (over 120 lines: {over120})")
    if verbose:
        for lines, name, f, number in long_ones:
            print(f"  {lines:4d}  {f}:{number}  {name}")

    if check:
        # Each of these is a stack of folders: a folder builds on the ones
        # below it, never on one that builds on it.
        stacked = ("data", "platform", "controls", "client", "views")
        inner = defaultdict(list)
        for a, b in edges:
            group = a.split("/")[0]
            if group in stacked and b.split("/")[0] == group:
                inner[a].append(b)
                inner.setdefault(b, [])
        folder_cycles = strongly_connected(inner)
        for group in folder_cycles:
            print("Folders that include each other: " + ", ".join(group))
        if cycles or folder_cycles or upward:
            print("Layering broken: include cycles, folders of " + "/, ".join(stacked) + "/ that include "
                  "each other, or client/app including another client folder.")
            sys.exit(1)


if __name__ == "__main__":
    main()
