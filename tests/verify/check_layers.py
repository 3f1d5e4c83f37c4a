#!/usr/bin/env python3
"""Whether the rooms of verify/ include one another only downward.

usage: check_layers.py SOURCE_DIR

Each room (a subfolder of verify/ with its own library, verify_ROOM) may include the headers of
the rooms its library links, directly or through them, as its CMakeLists.txt names them in
target_link_libraries; every room may include the shared pieces at verify/'s root, and those
include no room at all. Prints each include against that direction and exits 1 when there is
one, 0 otherwise.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"verify/(?:([a-z_]+)/)?[A-Za-z0-9_]+\.h"', re.M)
LINKS = re.compile(r"target_link_libraries\(\s*verify_([a-z_]+)\b([^)]*)\)", re.S)


def rooms_linked(verify_dir):
    """{room: the rooms its library links directly}, from each room's CMakeLists.txt."""
    links = {}
    for room in sorted(os.listdir(verify_dir)):
        cmake = os.path.join(verify_dir, room, "CMakeLists.txt")
        if not os.path.isfile(cmake):
            continue
        with open(cmake, encoding="utf-8") as f:
            text = f.read()
        links[room] = set()
        for name, body in LINKS.findall(text):
            if name == room:
                links[room] |= set(re.findall(r"\bverify_([a-z_]+)\b", body)) - {"common"}
    return links


def below(room, links, seen=None):
    """The rooms `room` may include: those its library links, and theirs in turn."""
    seen = set() if seen is None else seen
    for other in links.get(room, ()):
        if other not in seen:
            seen.add(other)
            below(other, links, seen)
    return seen


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    verify_dir = os.path.join(argv[1], "verify")
    links = rooms_linked(verify_dir)
    if not links:
        print("no rooms found under " + verify_dir, file=sys.stderr)
        return 2
    against = []
    for folder, _, files in os.walk(verify_dir):
        relative = os.path.relpath(folder, verify_dir)
        room = None if relative == "." else relative.split(os.sep)[0]
        allowed = set() if room is None else below(room, links) | {room}
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                for included in INCLUDE.findall(f.read()):
                    if included and included not in allowed:
                        against.append(f"{os.path.relpath(path, argv[1])} includes a header of "
                                       f"verify/{included}/, which {room or 'the root'} does "
                                       "not stand over")
    for line in against:
        print(line)
    print(f"{len(links)} rooms, {len(against)} includes against the direction")
    return 1 if against else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
