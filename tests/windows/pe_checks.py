"""Static checks of the Windows files a build made; runs on Linux, no wine needed.

Usage: pe_checks.py BIN_FOLDER i686|x86_64 OBJDUMP

- every file is a PE image for the build's processor;
- every file imports only DLLs of Windows itself (and velmora.exe velmora.dll);
- velmora.dll exports exactly ECDSA_Keygen, ECDSA_Sign and ECDSA_Verify at
  ordinals 1, 2 and 3 (ordinal base 1);
- on i686 each export removes its own arguments: every return of ECDSA_Keygen
  is `ret $0x8`, of the other two `ret $0x10`;
- the version resource: file version 1.1.0.0 ("1.1"), product version 1.0.0.0,
  a description naming the library, original file name velmora.dll.
"""

import os
import re
import struct
import subprocess
import sys

DELIVERABLES = ["velmora.dll", "sha1check_long.exe", "sha1check_short.exe", "rc4vectors.exe"]
PROGRAMS = ["velmora.exe"]
MACHINE = {"i686": 0x014C, "x86_64": 0x8664}
# What Windows itself provides; bcrypt for the random pool's system random bytes.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "msvcrt.dll", "bcrypt.dll"}
EXPORTS = [(1, "ECDSA_Keygen", 8), (2, "ECDSA_Sign", 16), (3, "ECDSA_Verify", 16)]

failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what)
    if not condition:
        failures.append(what)


def objdump(tool, *arguments):
    return subprocess.run([tool, *arguments], check=True, capture_output=True, text=True).stdout


def machine(path):
    with open(path, "rb") as f:
        image = f.read(4096)
    (header,) = struct.unpack_from("<I", image, 0x3C)
    if image[:2] != b"MZ" or image[header : header + 4] != b"PE\0\0":
        return None
    return struct.unpack_from("<H", image, header + 4)[0]


def imports(tool, path):
    return [m.lower() for m in re.findall(r"DLL Name: (\S+)", objdump(tool, "-p", path))]


def export_table(tool, path):
    """(ordinal base, {ordinal: (name, rva)}) from objdump's view of the export table."""
    text = objdump(tool, "-p", path)
    base = int(re.search(r"Ordinal Base\s+(\d+)", text).group(1))
    rvas = {}
    for index, ordinal, rva in re.findall(r"\[\s*(\d+)\] \+base\[\s*(\d+)\]\s+([0-9a-f]+) Export RVA", text):
        rvas[int(ordinal)] = int(rva, 16)
    names = {}
    table = text.split("[Ordinal/Name Pointer] Table", 1)[1] if "[Ordinal/Name Pointer]" in text else ""
    for index, name in re.findall(r"\[\s*(\d+)\] (\S+)", table.split("\n\n", 1)[0]):
        names[int(index) + base] = name
    image_base = int(re.search(r"^ImageBase\s+([0-9a-f]+)", text, re.M).group(1), 16)
    return base, {o: (names.get(o), rvas[o]) for o in rvas}, image_base


def returns(tool, path, symbol):
    """(address of the symbol, [operands of every ret from there to the next symbol])."""
    nm = tool.replace("objdump", "nm")
    symbols = [line.split(None, 2) for line in objdump(nm, path).splitlines() if line[:1] != " "]
    addresses = sorted({int(address, 16) for address, _, _ in symbols})
    start = next((int(a, 16) for a, _, name in symbols if name == symbol), None)
    if start is None:
        return None, []
    end = next(a for a in addresses if a > start)
    text = objdump(tool, "-d", "--start-address=%#x" % start, "--stop-address=%#x" % end, path)
    return start, re.findall(r"\tret\s*(\S*)", text)


def version_resource(path):
    raw = subprocess.run(
        ["wrestool", "-x", "--raw", "-t16", path], check=True, capture_output=True
    ).stdout
    at = raw.find(struct.pack("<I", 0xFEEF04BD))
    fixed = struct.unpack_from("<6I", raw, at) if at >= 0 else None
    text = raw.decode("utf-16-le", errors="replace")
    strings = dict(re.findall(r"(\w+)\x00+([^\x00]+)\x00", text))
    return fixed, strings


def main():
    folder, processor, tool = sys.argv[1], sys.argv[2], sys.argv[3]
    for name in DELIVERABLES + PROGRAMS:
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            check(False, name + " exists")
            continue
        check(machine(path) == MACHINE[processor], "%s is a PE image for %s" % (name, processor))
        allowed = SYSTEM_DLLS | ({"velmora.dll"} if name in PROGRAMS else set())
        found = imports(tool, path)
        check(found and set(found) <= allowed, "%s imports only %s" % (name, ", ".join(found)))

    dll = os.path.join(folder, "velmora.dll")
    base, exports, image_base = export_table(tool, dll)
    check(base == 1, "velmora.dll: ordinal base 1")
    expected = {ordinal: name for ordinal, name, _ in EXPORTS}
    check(
        {o: n for o, (n, _) in exports.items()} == expected,
        "velmora.dll exports exactly %s" % expected,
    )

    if processor == "i686":
        for ordinal, name, argument_bytes in EXPORTS:
            symbol = "_%s@%d" % (name, argument_bytes)
            address, rets = returns(tool, dll, symbol)
            check(
                address is not None and address == image_base + exports[ordinal][1],
                "%s is the code at ordinal %d" % (symbol, ordinal),
            )
            check(
                rets and all(r == "$0x%x" % argument_bytes for r in rets),
                "%s returns with ret $0x%x (%d returns: %s)"
                % (name, argument_bytes, len(rets), " ".join(r or "(none)" for r in rets)),
            )

    fixed, strings = version_resource(dll)
    check(fixed is not None, "velmora.dll has a fixed version record")
    if fixed:
        check(fixed[2:4] == (0x00010001, 0), "FILEVERSION 1,1,0,0")
        check(fixed[4:6] == (0x00010000, 0), "PRODUCTVERSION 1,0,0,0")
    check(strings.get("FileVersion") == "1.1", 'FileVersion "1.1": %r' % strings.get("FileVersion"))
    check(
        "velmora" in strings.get("FileDescription", ""),
        "FileDescription names the library: %r" % strings.get("FileDescription"),
    )
    check(
        strings.get("OriginalFilename") == "velmora.dll",
        'OriginalFilename "velmora.dll": %r' % strings.get("OriginalFilename"),
    )
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
