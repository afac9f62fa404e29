#!/usr/bin/python3
"""Lists what a Wine prefix holds, one line each: every file and folder of drive C, every
registry key and every value, in a stable order, so that two listings taken before and after
an install or an uninstall can be compared with diff.

Usage: wine_snapshot.py PREFIX > LISTING
The registry is read from the hives Wine saves (system.reg, user.reg, userdef.reg): run it
after `wineserver -w`, when Wine has written them out. Their time stamps are left out.
"""
import os
import sys

HIVES = {"system.reg": "HKLM", "user.reg": "HKCU", "userdef.reg": "HKU\\.Default"}


def hive_lines(path, root):
    """Yields 'key ROOT\\path' and 'value ROOT\\path: name=data' for one saved hive."""
    with open(path, encoding="utf-8", errors="surrogateescape") as hive:
        text = hive.read()
    # A value's data may go on over several lines, each but the last ending in a backslash.
    text = text.replace("\\\n  ", "")
    key = None
    for line in text.splitlines():
        if line.startswith("["):
            # [Software\\Wine] 1702400000: the path with its backslashes doubled, then the time.
            key = root + "\\" + line[1:line.rindex("]")].replace("\\\\", "\\")
            # A hive holds only the keys that have values or no subkeys: the others are named
            # here too, so that a key left behind empty shows as much as one with values.
            parts = key.split("\\")
            for depth in range(2, len(parts) + 1):
                yield "key " + "\\".join(parts[:depth])
        elif key and line and not line.startswith("#"):
            yield "value " + key + ": " + line


def file_lines(drive):
    for folder, folders, files in os.walk(drive):
        for name in folders + files:
            path = os.path.join(folder, name)
            kind = "folder" if os.path.isdir(path) and not os.path.islink(path) else "file"
            yield kind + " C:\\" + os.path.relpath(path, drive).replace("/", "\\")


def main():
    prefix = sys.argv[1]
    lines = list(file_lines(os.path.join(prefix, "drive_c")))
    for name, root in HIVES.items():
        if os.path.exists(os.path.join(prefix, name)):
            lines.extend(hive_lines(os.path.join(prefix, name), root))
    sys.stdout.write("".join(line + "\n" for line in sorted(set(lines))))


if __name__ == "__main__":
    main()
