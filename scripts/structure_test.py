#!/usr/bin/env python3
"""Checks structure.py's count of repeated places on small trees made here."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "structure.py")

# Eight lines of three shapes; BLOCK_B has the same shapes with other names
# and literals.
BLOCK_A = """\
void fillA(Grid& grid)
{
    auto* label = new QLabel(tr("Name"), this);
    label->setObjectName("NameLabel");
    grid.addWidget(label, 0, 0);
    auto* edit = new QLineEdit(this);
    edit->setObjectName("NameEdit");
    grid.addWidget(edit, 0, 1);
}
"""
BLOCK_B = """\
void fillB(Layout& box)
{
    auto* caption = new QLabel(tr("Mail"), this);
    caption->setObjectName("MailLabel");
    box.addWidget(caption, 1, 0);
    auto* field = new QLineEdit(this);
    field->setObjectName("MailEdit");
    box.addWidget(field, 1, 1);
}
"""
# The same with a comment and blank lines put in.
BLOCK_B_COMMENTED = BLOCK_B.replace("    auto* field", "\n    // The address.\n    auto* field")
DECLARATIONS = "".join(f"    QLabel* Label{i} = nullptr;\n    QLineEdit* Edit{i};\n" for i in range(6))
HEADER = "struct Form {\n" + DECLARATIONS + "};\n"


class RepeatedPlaces(unittest.TestCase):
    def count(self, files):
        with tempfile.TemporaryDirectory() as root:
            for name, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(name)), exist_ok=True)
                with open(os.path.join(root, name), "w", encoding="utf-8") as f:
                    f.write(text)
            out = subprocess.run([sys.executable, SCRIPT, "--root", root],
                                 capture_output=True, text=True, check=True).stdout
        m = re.search(r"^Repeated places \(six or more lines of one shape\): "
                      r"(\d+) pairs \((\d+) exact copies\)$", out, re.M)
        self.assertIsNotNone(m, out)
        return int(m.group(1)), int(m.group(2))

    def test_counts(self):
        cases = [
            ("one shape, other names: one pair, however long the run",
             {"a/A.cpp": BLOCK_A, "b/B.cpp": BLOCK_B}, (1, 0)),
            ("comments and blank lines do not break a run",
             {"a/A.cpp": BLOCK_A, "b/B.cpp": BLOCK_B_COMMENTED}, (1, 0)),
            ("a copy in its own file, and one in a test, are exact copies",
             {"a/A.cpp": BLOCK_A + BLOCK_A.replace("fillA", "fillC"),
              "tests/ATest.cpp": BLOCK_A}, (3, 3)),
            ("three places make three pairs",
             {"a/A.cpp": BLOCK_A, "b/B.cpp": BLOCK_B, "c/C.h": BLOCK_B}, (3, 1)),
            ("lists of declarations are not repeated places",
             {"a/A.h": HEADER, "b/B.h": HEADER.replace("Form", "Other")}, (0, 0)),
            ("five lines are too few",
             {"a/A.cpp": "\n".join(BLOCK_A.splitlines()[2:7]) + "\n",
              "b/B.cpp": "\n".join(BLOCK_B.splitlines()[2:7]) + "\n"}, (0, 0)),
            ("files under build/ are left out",
             {"a/A.cpp": BLOCK_A, "build/B.cpp": BLOCK_A}, (0, 0)),
        ]
        for what, files, expected in cases:
            with self.subTest(what):
                self.assertEqual(self.count(files), expected)


if __name__ == "__main__":
    unittest.main()
