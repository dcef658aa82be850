#!/usr/bin/env python3
"""The layers as the tree has them: every include of the product held to the
rooms its room may use (cmake/layers.txt).

  includeCheck.py SOURCE_DIR

Fails, naming the file and the line, on an include of a room the including
room does not name (a wrong-way include, or one that skips a layer), on a
folder of sources that is in no room, and on a table in which a room could
reach itself. Exit code 0 when the tree keeps to the table, 1 otherwise."""

import os
import re
import sys

# Folders that are not part of the product: the tests, the bench, the fuzz
# targets and what the build and the package are made from.
NOT_PRODUCT = {"tests", "bench", "fuzz", "share", "man", "packaging", "doc", "cmake"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_table(path):
    uses = {}
    for line in open(path, encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        room, _, rest = line.partition(":")
        uses[room.strip()] = rest.split()
    return uses


def table_faults(uses):
    faults = []
    for room, named in uses.items():
        for other in named:
            if other not in uses:
                faults.append(f"cmake/layers.txt: {room} names {other}, which is no room")
    # A room that reaches itself through the rooms it names.
    for room in uses:
        seen, todo = set(), list(uses[room])
        while todo:
            other = todo.pop()
            if other == room:
                faults.append(f"cmake/layers.txt: {room} reaches itself through the rooms it names")
                break
            if other in seen or other not in uses:
                continue
            seen.add(other)
            todo.extend(uses[other])
    return faults


def room_of(path, uses):
    """The room a path of the tree lies in: the longest room that holds its folder."""
    folder = os.path.dirname(path)
    best = None
    for room in uses:
        if folder == room or folder.startswith(room + "/"):
            if best is None or len(room) > len(best):
                best = room
    return best


def source_files(root):
    for top in sorted(os.listdir(root)):
        if top in NOT_PRODUCT or top.startswith((".", "build")) or not os.path.isdir(os.path.join(root, top)):
            continue
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith((".cc", ".h")):
                    yield os.path.relpath(os.path.join(folder, name), root)


def include_faults(root, uses):
    faults = []
    homeless = set()
    for path in source_files(root):
        room = room_of(path, uses)
        if room is None:
            homeless.add(os.path.dirname(path))
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                found = INCLUDE.match(line)
                if not found:
                    continue
                target = found.group(1)
                if "/" not in target:
                    faults.append(f"{path}:{number}: {target} is included without its folder")
                    continue
                used = room_of(target, uses)
                if used == room:
                    continue
                if used is None:
                    faults.append(f"{path}:{number}: {target} lies in no room of the product")
                elif used not in uses[room]:
                    faults.append(f"{path}:{number}: {room} includes {target}, but {room} may use only "
                                  f"{' '.join(uses[room]) or 'itself'}")
    for folder in sorted(homeless):
        faults.append(f"{folder}/: sources in no room of cmake/layers.txt")
    return faults


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = sys.argv[1]
    uses = read_table(os.path.join(root, "cmake", "layers.txt"))
    faults = table_faults(uses) + include_faults(root, uses)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layers")
        return 1
    print(f"the includes of {len(uses)} rooms keep to cmake/layers.txt")
    return 0


if __name__ == "__main__":
    sys.exit(main())
