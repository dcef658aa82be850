#!/usr/bin/env python3
"""The include check on small trees: one that keeps to its table passes, and
each kind of fault fails with the file and line it lies on.

  includeCheckTest.py CHECK_SCRIPT"""

import os
import subprocess
import sys
import tempfile

TABLE = "low:\nmiddle: low\ntop: middle low\nlone: low\n"
GOOD = {
    "low/a.h": "#pragma once\n",
    "middle/b.cc": '#include "middle/b.h"\n#include "low/a.h"\n',
    "middle/b.h": '#pragma once\n#include "low/a.h"\n',
    "top/c.cc": '#include "middle/b.h"\n#include "low/a.h"\n#include <string>\n',
    "lone/d.cc": '#include "low/a.h"\n',
    "tests/t.cc": '#include "top/c.h"\n',
}
# name: (files changed from the good tree, table or None, what the output names)
CASES = {
    "wrong way": ({"low/a.cc": '#include "low/a.h"\n\n#include "middle/b.h"\n'}, None,
                  "low/a.cc:3: low includes middle/b.h"),
    "skips a layer": ({"lone/d.cc": '#include "low/a.h"\n#include "middle/b.h"\n'}, None,
                      "lone/d.cc:2: lone includes middle/b.h"),
    "sideways": ({"middle/e.cc": '#include "lone/x.h"\n'}, None, "middle/e.cc:1: middle includes lone/x.h"),
    "room reaches itself": ({}, TABLE.replace("low:", "low: top"), "low reaches itself"),
    "unknown room named": ({}, TABLE + "other: nowhere\n", "other names nowhere"),
    "folder in no room": ({"extra/f.cc": "int f;\n"}, None, "extra/: sources in no room"),
    "include without its folder": ({"top/g.cc": '#include "b.h"\n'}, None, "top/g.cc:1: b.h is included"),
}


def run(check, files, table):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "cmake"))
        with open(os.path.join(root, "cmake", "layers.txt"), "w") as out:
            out.write(table)
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as out:
                out.write(text)
        done = subprocess.run([sys.executable, check, root], capture_output=True, text=True)
        return done.returncode, done.stdout


def main():
    check = sys.argv[1]
    failures = []
    code, output = run(check, GOOD, TABLE)
    if code != 0:
        failures.append(f"the good tree failed:\n{output}")
    for name, (changed, table, expected) in CASES.items():
        code, output = run(check, {**GOOD, **changed}, table or TABLE)
        if code != 1 or expected not in output:
            failures.append(f"{name}: exit {code}, expected a failure naming \"{expected}\":\n{output}")
    for failure in failures:
        print(failure)
    print(f"{len(CASES) + 1 - len(failures)} of {len(CASES) + 1} trees judged right")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
