#!/usr/bin/env python3
"""Measures the source tree's structure; run from anywhere:
    python3 scripts/structure.py [-v] [--check] [--root DIR]

--root DIR measures another checkout (by default the tree holding this script).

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
- Repeated places: pairs of places, in every .cpp/.h file outside build/
  (tests and benchmarks included), that share a run of six or more
  consecutive lines of the same shape. A line's shape is its tokens with
  comments and whitespace dropped, C++ keywords kept, and every other name
  and every literal (true, false and nullptr included) replaced by a
  placeholder, so `a = f(x);` and `b = g(y);` have one shape. Blank lines and
  `#include` lines are skipped; a literal over several lines sits on its
  first line. Runs are maximal (extended both ways as far as the shapes
  agree), two runs between the same two places (both sides overlapping) are
  one pair, and a place repeated in its own file or function counts as well;
  a run whose two places overlap does not. A run in which all but two lines
  have the shape of the line one or two above is a list (declarations, a
  table's rows, with the lines that open and close it) and is not counted.
  Every pair of places is counted, so a shape found in n places makes
  n(n-1)/2 pairs. Of the
  pairs, exact copies are those where six or more consecutive lines are the
  same text, whitespace aside. -v lists the pairs, longest run first.

--check ends with status 1 when the layering is broken: an include cycle,
folders of one of data/, platform/, controls/, client/ or views/ that include
each other (directly or round a longer loop), or client/app including another
client folder (the test suite runs it so).
"""
import argparse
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


TOKEN = re.compile(r'''
    (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<literal>(?:u8|[uUL])?R"(?P<delimiter>[^()\\\s]{0,16})\(.*?\)(?P=delimiter)"
      | (?:u8|[uUL])?"(?:[^"\\\n]|\\.)*"
      | (?:u8|[uUL])?'(?:[^'\\\n]|\\.)*'
      | \.?\d(?:[eEpP][+-]|[\w.'])*)
  | (?P<name>[A-Za-z_]\w*)
  | (?P<space>\s+|\\\n)
  | (?P<punctuation>::|->|\+\+|--|&&|\|\||<<=?|>>=?|[-+*/%&|^!=<>]=|.)
''', re.S | re.X)
KEYWORDS = set("""alignas alignof asm auto bool break case catch char char8_t char16_t
char32_t class concept const consteval constexpr constinit const_cast continue co_await
co_return co_yield decltype default delete do double dynamic_cast else enum explicit export
extern final float for friend goto if inline int long mutable namespace new noexcept operator
override private protected public register reinterpret_cast requires return short signed
sizeof static static_assert static_cast struct switch template this thread_local throw try
typedef typeid typename union unsigned using virtual void volatile wchar_t while""".split())
LITERAL_NAMES = {"true", "false", "nullptr"}
RUN = 6


def shaped_lines(text):
    """The file's code lines as (line number, shape, text), blank and
    #include lines left out."""
    lines = []
    shape, words, number = [], [], 1

    def end_line(lines_passed):
        nonlocal shape, words, number
        if shape and not (shape[0] == "#" and words[1:2] == ["include"]):
            lines.append((number, " ".join(shape), " ".join(words)))
        shape, words = [], []
        number += lines_passed

    for m in TOKEN.finditer(text):
        kind, token = m.lastgroup, m.group(0)
        if kind in ("space", "comment"):
            if "\n" in token:
                end_line(token.count("\n"))
            continue
        if kind == "literal" or kind == "delimiter":
            shape.append("L")
        elif kind == "name":
            shape.append(token if token in KEYWORDS else "L" if token in LITERAL_NAMES else "I")
        else:
            shape.append(token)
        words.append(token)
        if "\n" in token:     # a raw string over several lines
            end_line(token.count("\n"))
    end_line(0)
    return lines


def is_list(shapes):
    """Whether lines of these shapes are a list (declarations, a table's
    rows): all but two of them repeat the shape one or two lines above."""
    return any(sum(1 for k in range(period, len(shapes)) if shapes[k] != shapes[k - period]) <= 2
               for period in (1, 2))


def repeated_places(files):
    """Pairs of places sharing a run of RUN or more lines of one shape, as
    (longest run, exact copy, (file, first line, last line) twice), longest first."""
    shape_ids, shapes, texts, numbers = {}, [], [], []
    windows = defaultdict(list)
    for f in files:
        lines = shaped_lines(read(f))
        shapes.append([shape_ids.setdefault(s, len(shape_ids)) for _, s, _ in lines])
        texts.append([t for _, _, t in lines])
        numbers.append([n for n, _, _ in lines])
        ids = shapes[-1]
        for p in range(len(ids) - RUN + 1):
            windows[tuple(ids[p:p + RUN])].append((len(shapes) - 1, p))

    runs = defaultdict(list)    # (file a, file b) -> [a first, a last, b first, b last, exact]
    for places in windows.values():
        for i, (fa, pa) in enumerate(places):
            a = shapes[fa]
            for fb, pb in places[i + 1:]:
                b = shapes[fb]
                if pa and pb and a[pa - 1] == b[pb - 1]:
                    continue    # not where the run starts
                length = RUN
                while pa + length < len(a) and pb + length < len(b) \
                        and a[pa + length] == b[pb + length]:
                    length += 1
                if fa == fb and pb < pa + length:
                    continue    # the two places overlap
                if is_list(a[pa:pa + length]):
                    continue
                same, exact = 0, False
                for k in range(length):
                    same = same + 1 if texts[fa][pa + k] == texts[fb][pb + k] else 0
                    exact = exact or same >= RUN
                runs[(fa, fb)].append([pa, pa + length - 1, pb, pb + length - 1, exact, length])

    pairs = []
    for (fa, fb), found in runs.items():
        groups = []     # runs between the same two places merge into one pair
        for run in sorted(found):
            for group in groups:
                if run[0] <= group[1] and group[0] <= run[1] and \
                        run[2] <= group[3] and group[2] <= run[3]:
                    group[1], group[3] = max(group[1], run[1]), max(group[3], run[3])
                    group[2] = min(group[2], run[2])
                    group[4] = group[4] or run[4]
                    group[5] = max(group[5], run[5])
                    break
            else:
                groups.append(list(run))
        for a0, a1, b0, b1, exact, length in groups:
            pairs.append((length, exact, (files[fa], numbers[fa][a0], numbers[fa][a1]),
                          (files[fb], numbers[fb][b0], numbers[fb][b1])))
    pairs.sort(key=lambda x: (-x[0], x[2], x[3]))
    return pairs


def main():
    global ROOT
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)   # quiet under | head
    parser = argparse.ArgumentParser(description="Measures the source tree's structure.")
    parser.add_argument("-v", dest="verbose", action="store_true", help="list what is counted")
    parser.add_argument("--check", action="store_true", help="status 1 when the layering is broken")
    parser.add_argument("--root", default=ROOT, help="the checkout to measure")
    arguments = parser.parse_args()
    verbose, check, ROOT = arguments.verbose, arguments.check, os.path.abspath(arguments.root)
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

    pairs = repeated_places(files)
    exact = sum(1 for x in pairs if x[1])
    print(f"Repeated places (six or more lines of one shape): {len(pairs)} pairs "
          f"({exact} exact copies)")
    if verbose:
        for length, is_exact, (fa, a0, a1), (fb, b0, b1) in pairs:
            print(f"  {length:4d}  {fa}:{a0}-{a1}  {fb}:{b0}-{b1}" + ("  exact" if is_exact else ""))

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
