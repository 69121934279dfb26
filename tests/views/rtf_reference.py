#!/usr/bin/env python3
"""Reads RTF cases apart from the program, as JSON on stdin:
[{"rtf": text, "bytes": [[hex, codec], ...]}, ...]. Prints, for each case,
the text its bytes are in their code pages (Python's codecs) and unrtf's
HTML reading of the RTF as plain text (tags dropped, character references
read, white space collapsed), as [{"text": ..., "unrtf": ...}, ...]."""
import html
import json
import os
import re
import subprocess
import sys
import tempfile

cases = json.load(sys.stdin)
out = []
with tempfile.TemporaryDirectory() as folder:
    for n, case in enumerate(cases):
        text = "".join(bytes.fromhex(h).decode(codec) for h, codec in case["bytes"])
        path = os.path.join(folder, "case%d.rtf" % n)
        with open(path, "w", encoding="ascii") as f:
            f.write(case["rtf"])
        page = subprocess.run(["unrtf", "--html", path], capture_output=True, text=True).stdout
        body = page.split("<body>", 1)[-1].split("</body>", 1)[0]
        read = html.unescape(re.sub(r"<[^>]*>", "", body))
        out.append({"text": text, "unrtf": " ".join(read.split())})
print(json.dumps(out))
