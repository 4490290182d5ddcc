"""Static checks of velmora.dll's two import libraries; runs on Linux.

Usage: import_libraries.py LIB_FOLDER i686|x86_64 OBJDUMP

A host's object files name the exports as its compiler decorates them: on i686
_ECDSA_Sign@16 (__stdcall), on x86_64 ECDSA_Sign. The DLL exports the plain
names. Each import library must bind every decorated name the host uses to the
plain export of velmora.dll:
- libvelmora.dll.a (GNU ld, mingw): a member defines SYMBOL and __imp_SYMBOL
  and its hint/name entry holds the plain name;
- velmora.lib (Microsoft's linker): a short import record for SYMBOL, code, of
  velmora.dll, for the build's machine, whose name type yields the plain name.
"""

import collections
import os
import re
import struct
import subprocess
import sys

EXPORTS = [("ECDSA_Keygen", 8), ("ECDSA_Sign", 16), ("ECDSA_Verify", 16)]
MACHINE = {"i686": 0x014C, "x86_64": 0x8664}
IMPORT_CODE = 0
NAME_TYPES = {0: "ordinal", 1: "name", 2: "noprefix", 3: "undecorate", 4: "exportas"}

failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what)
    if not condition:
        failures.append(what)


def decorated(name, argument_bytes, processor):
    return "_%s@%d" % (name, argument_bytes) if processor == "i686" else name


def archive_members(path):
    """[(member name, bytes)] of an ar archive."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(b"!<arch>\n"):
        return []
    members, at = [], 8
    while at + 60 <= len(data):
        header = data[at : at + 60]
        size = int(header[48:58].decode().strip())
        members.append((header[:16].decode(errors="replace").strip(), data[at + 60 : at + 60 + size]))
        at += 60 + size + (size & 1)
    return members


def imported_name(symbol, name_type, export_as):
    """The name the loader looks up for a short import record (Microsoft's PE format)."""
    if name_type == 1:
        return symbol
    stripped = symbol[1:] if symbol[:1] in "?@_" else symbol
    if name_type == 2:
        return stripped
    if name_type == 3:
        return stripped.split("@", 1)[0]
    if name_type == 4:
        return export_as
    return None


def short_imports(path):
    """{symbol: (machine, type, imported name, dll)} from the short import records of a .lib."""
    records = {}
    for _, data in archive_members(path):
        if len(data) < 20 or data[:4] != b"\0\0\xff\xff":
            continue
        machine, _, size, _, kinds = struct.unpack_from("<HIIHH", data, 6)
        strings = data[20 : 20 + size].split(b"\0")
        symbol, dll = strings[0].decode(), strings[1].decode()
        export_as = strings[2].decode() if len(strings) > 2 else ""
        name_type = (kinds >> 2) & 7
        records[symbol] = (machine, kinds & 3, imported_name(symbol, name_type, export_as), dll)
    return records


def gnu_imports(tool, path):
    """{symbol: hint/name of its member} from a GNU import library."""
    nm = tool.replace("objdump", "nm")
    symbols = collections.defaultdict(set)
    for line in subprocess.run([nm, "-A", path], capture_output=True, text=True, check=True).stdout.splitlines():
        match = re.match(r".*:(\S+):\s*[0-9a-f]*\s+\w\s+(\S+)$", line)
        if match:
            symbols[match.group(1)].add(match.group(2))
    names = {}
    dump = subprocess.run([tool, "-s", "-j", ".idata$6", path], capture_output=True, text=True, check=True).stdout
    for member, block in re.findall(r"^(\S+):\s+file format.*?\n(.*?)(?=^\S+:\s+file format|\Z)", dump, re.M | re.S):
        # Each dump line: offset, up to 16 bytes in four hex groups (columns 6-40), text.
        lines = re.findall(r"^ [0-9a-f]{4} .*$", block, re.M)
        raw = bytes.fromhex("".join(line[6:41].replace(" ", "") for line in lines))
        if len(raw) > 2:
            names[member] = raw[2:].split(b"\0", 1)[0].decode()
    found = {}
    for member, defined in symbols.items():
        for symbol in defined:
            if "__imp_" + symbol in defined and member in names:
                found[symbol] = names[member]
    return found


def main():
    folder, processor, tool = sys.argv[1], sys.argv[2], sys.argv[3]
    wanted = {decorated(n, b, processor): n for n, b in EXPORTS}

    gnu = os.path.join(folder, "libvelmora.dll.a")
    found = gnu_imports(tool, gnu) if os.path.exists(gnu) else {}
    for symbol, name in wanted.items():
        check(found.get(symbol) == name, "libvelmora.dll.a: %s imports %s: %r" % (symbol, name, found.get(symbol)))

    msvc = os.path.join(folder, "velmora.lib")
    check(os.path.exists(msvc), "velmora.lib exists")
    records = short_imports(msvc) if os.path.exists(msvc) else {}
    for symbol, name in wanted.items():
        record = records.get(symbol)
        check(
            record == (MACHINE[processor], IMPORT_CODE, name, "velmora.dll"),
            "velmora.lib: %s imports code %s from velmora.dll for %s: %r" % (symbol, name, processor, record),
        )
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
