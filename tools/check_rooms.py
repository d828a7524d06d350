#!/usr/bin/env python3
"""Fails the build when a source includes a header of a room it does not link.

The build writes rooms.json: each room's library, its source folder and its
direct links. A file in a room may include headers of that room and of the
rooms it reaches through its links; anything else is a dependency the links
do not declare. Outside the game's group (whose libraries link each other by
design), the links themselves must form no cycle.
"""
import json
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def main():
    rooms_file, source_root = sys.argv[1], sys.argv[2]
    with open(rooms_file) as f:
        spec = json.load(f)
    group = set(spec["group"])
    rooms = spec["rooms"]
    dirs = {}
    links = {}
    for name, room in rooms.items():
        rel = os.path.relpath(room["dir"], source_root).replace(os.sep, "/")
        dirs[rel] = name
        links[name] = [l for l in room["links"].split(";") if l in rooms]

    def room_of(path):
        folder = os.path.dirname(path)
        while folder:
            if folder in dirs:
                return dirs[folder]
            folder = os.path.dirname(folder)
        return None

    reach = {}

    def reachable(name):
        if name not in reach:
            seen, todo = {name}, [name]
            while todo:
                for nxt in links[todo.pop()]:
                    if nxt not in seen:
                        seen.add(nxt)
                        todo.append(nxt)
            reach[name] = seen
        return reach[name]

    errors = []
    # Cycles among the rooms outside the group.
    for name in rooms:
        if name in group:
            continue
        for nxt in links[name]:
            if nxt not in group and name in reachable(nxt):
                errors.append(f"rooms {name} and {nxt} link each other in a cycle")
    for rel, name in sorted(dirs.items()):
        folder = os.path.join(source_root, rel)
        for entry in sorted(os.listdir(folder)):
            if not entry.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, entry)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for included in INCLUDE.findall(text):
                target = room_of(included)
                if target is None or target in reachable(name):
                    continue
                errors.append(f"{rel}/{entry}: includes \"{included}\" of room {target}, "
                              f"which {name} does not link")
    for e in errors:
        print("check_rooms: " + e, file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
