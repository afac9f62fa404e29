#!/usr/bin/python3
"""Reads a Windows shortcut (.lnk) and prints what a desktop takes from it:

  target=C:\\Program Files\\Quenmar\\quenmar.exe
  icon=C:\\Program Files\\Quenmar\\quenmar.exe,0
  working-dir=...        (where the shortcut sets one)
  arguments=...          (where the shortcut passes any)

Usage: shortcut.py FILE.lnk
The target is the local path the shortcut keeps beside its item list; the icon line is the
icon location and index, or absent when the shortcut shows its target's own first icon.
Only the parts of the shell link format a shortcut made by an installer uses are read.
"""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON_LOCATION, IS_UNICODE = 0x10, 0x20, 0x40, 0x80
LOCAL_BASE_PATH = 0x1
HEADER_SIZE = 0x4C
LINK_CLSID = bytes.fromhex("0114020000000000c000000000000046")


def c_string(data, offset, wide):
    if wide:
        end = offset
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[offset:end].decode("utf-16-le")
    return data[offset:data.index(b"\0", offset)].decode("cp1252")


def read_shortcut(data):
    size, clsid, flags = struct.unpack_from("<I16sI", data, 0)
    if size != HEADER_SIZE or clsid != LINK_CLSID:
        raise ValueError("not a shell link")
    (icon_index,) = struct.unpack_from("<i", data, 0x38)
    offset = HEADER_SIZE
    if flags & HAS_ID_LIST:
        (id_list_size,) = struct.unpack_from("<H", data, offset)
        offset += 2 + id_list_size
    fields = {}
    if flags & HAS_LINK_INFO:
        info_size, header_size, info_flags, _, base_offset = struct.unpack_from("<IIIII", data, offset)
        if info_flags & LOCAL_BASE_PATH:
            if header_size >= 0x24:
                (wide_offset,) = struct.unpack_from("<I", data, offset + 0x1C)
                fields["target"] = c_string(data, offset + wide_offset, True)
            else:
                fields["target"] = c_string(data, offset + base_offset, False)
        offset += info_size
    unit = 2 if flags & IS_UNICODE else 1
    for flag, name in ((HAS_NAME, "name"), (HAS_RELATIVE_PATH, "relative-path"),
                       (HAS_WORKING_DIR, "working-dir"), (HAS_ARGUMENTS, "arguments"),
                       (HAS_ICON_LOCATION, "icon")):
        if flags & flag:
            (count,) = struct.unpack_from("<H", data, offset)
            raw = data[offset + 2:offset + 2 + count * unit]
            # Some writers count the terminating null in, some do not.
            fields[name] = raw.decode("utf-16-le" if unit == 2 else "cp1252").rstrip("\0")
            offset += 2 + count * unit
    if "icon" in fields:
        fields["icon"] += ",%d" % icon_index
    return fields


def main():
    with open(sys.argv[1], "rb") as lnk:
        fields = read_shortcut(lnk.read())
    for name in ("target", "icon", "working-dir", "arguments"):
        if fields.get(name):
            print("%s=%s" % (name, fields[name]))


if __name__ == "__main__":
    main()
