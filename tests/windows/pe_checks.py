"""Static checks of the Windows files a build made; runs on Linux, no wine needed.

Usage: pe_checks.py BIN_FOLDER i686|x86_64 OBJDUMP HEADER

Symbols come from FILE.debug where the release files were stripped.

- every file is a PE image for the build's processor that claims Windows 7
  (OS and subsystem version 6.1), the DLL as subsystem GUI, the programs CUI;
- every file imports only DLLs of Windows itself (and velmora.exe velmora.dll);
- velmora.dll runs no code of a runtime: no TLS directory, no static
  constructors, its entry point is DllMain and DllMain only returns TRUE; it
  imports from KERNEL32, USER32 and bcrypt alone, none of the calls a runtime
  makes (heap, TLS, events, exception handlers, library loading);
- the i686 velmora.dll, stripped, is at most 64 KiB (65,536 bytes);
- velmora.dll exports exactly ECDSA_Keygen, ECDSA_Sign and ECDSA_Verify at
  ordinals 1, 2 and 3 (ordinal base 1);
- on i686 each export removes its own arguments: every return of ECDSA_Keygen
  is `ret $0x8`, of the other two `ret $0x10`; and each aligns the stack to 16
  bytes (`and $0xfffffff0,%esp`) before its first call and its first SSE
  instruction, as a caller guarantees only 4;
- the version resource of every file: the version HEADER (velmora.h) states,
  MAJOR.MINOR.PATCH, as file version MAJOR.MINOR.PATCH.0 ("MAJOR.MINOR", with
  ".PATCH" unless 0), product version MAJOR.0.0.0 ("MAJOR.0"), the file's own
  original name; the DLL's description names the library.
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
# velmora.dll: the pool's system samples (KERNEL32, USER32's GetCursorPos), the
# export lock (KERNEL32) and the system's random bytes (bcrypt); no C runtime.
DLL_IMPORTS = {"kernel32.dll", "user32.dll", "bcrypt.dll"}
# What the C and C++ runtimes' start-up, TLS and exception code call.
RUNTIME_CALLS = {
    "HeapAlloc", "RtlAllocateHeap", "malloc", "calloc", "realloc", "TlsAlloc", "CreateEventA",
    "AddVectoredExceptionHandler", "RtlAddVectoredExceptionHandler", "LoadLibraryA",
    "LoadLibraryW", "GetProcAddress", "InitializeCriticalSection", "_initterm", "atexit",
}
IMAGE_SUBSYSTEM_GUI, IMAGE_SUBSYSTEM_CUI = 2, 3
# The i686 DLL, stripped, fits in 64 KiB.
DLL_SIZE_LIMIT_I686 = 64 * 1024
EXPORTS = [(1, "ECDSA_Keygen", 8), (2, "ECDSA_Sign", 16), (3, "ECDSA_Verify", 16)]

failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what)
    if not condition:
        failures.append(what)


def objdump(tool, *arguments):
    return subprocess.run([tool, *arguments], check=True, capture_output=True, text=True).stdout


def headers(path):
    """The fields of the PE headers these checks read, or None for a file that is no PE image."""
    with open(path, "rb") as f:
        image = f.read(4096)
    (header,) = struct.unpack_from("<I", image, 0x3C)
    if image[:2] != b"MZ" or image[header : header + 4] != b"PE\0\0":
        return None
    optional = header + 24
    magic = struct.unpack_from("<H", image, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    tls_rva, tls_size = struct.unpack_from("<II", image, directories + 9 * 8)
    return {
        "machine": struct.unpack_from("<H", image, header + 4)[0],
        "entry": struct.unpack_from("<I", image, optional + 16)[0],
        "os_version": struct.unpack_from("<HH", image, optional + 40),
        "subsystem_version": struct.unpack_from("<HH", image, optional + 48),
        "subsystem": struct.unpack_from("<H", image, optional + 68)[0],
        "tls": (tls_rva, tls_size),
    }


def imports(tool, path):
    return [m.lower() for m in re.findall(r"DLL Name: (\S+)", objdump(tool, "-p", path))]


def imported_functions(tool, path):
    """{dll: [function names]} from objdump's view of the import table."""
    found = {}
    dll = None
    for line in objdump(tool, "-p", path).splitlines():
        named = re.match(r"\s*DLL Name: (\S+)", line)
        if named:
            dll = named.group(1).lower()
            found[dll] = []
        elif dll and re.match(r"\s+[0-9a-f]+\s+\d+\s+\S+$", line):
            found[dll].append(line.split()[-1])
        elif not line.strip():
            dll = None
    return found


def symbols(tool, path):
    """{name: address} of a file's symbols, from FILE.debug when the file was stripped."""
    nm = tool.replace("objdump", "nm")
    source = path + ".debug" if os.path.exists(path + ".debug") else path
    table = {}
    for line in objdump(nm, source).splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3:
            table[parts[2]] = int(parts[0], 16)
    return table


def disassembly(tool, path, start, end):
    """[(address, instruction text)] from start to end."""
    text = objdump(tool, "-d", "--start-address=%#x" % start, "--stop-address=%#x" % end, path)
    lines = re.findall(r"^\s*([0-9a-f]+):\t(?:[0-9a-f]{2} )+\s*\t(.*)$", text, re.M)
    return [(int(address, 16), instruction.strip()) for address, instruction in lines]


def function_end(table, start):
    return min(a for a in table.values() if a > start)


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


def returns(instructions):
    """The operands of every ret among the instructions."""
    return [m.group(1) for _, i in instructions for m in [re.match(r"ret\s*(\S*)", i)] if m]


def realigns_first(instructions):
    """(True when `and $0xfffffff0,%esp` comes before the first call and the first
    instruction on an xmm or ymm register, what came first)."""
    for _, instruction in instructions:
        if re.match(r"and\s+\$0xfffffff0,%esp$", instruction):
            return True, instruction
        if instruction.startswith("call") or re.search(r"%[xy]mm", instruction):
            return False, instruction
    return False, "(no realignment at all)"


def version_resource(path):
    raw = subprocess.run(
        ["wrestool", "-x", "--raw", "-t16", path], check=True, capture_output=True
    ).stdout
    at = raw.find(struct.pack("<I", 0xFEEF04BD))
    fixed = struct.unpack_from("<6I", raw, at) if at >= 0 else None
    text = raw.decode("utf-16-le", errors="replace")
    strings = dict(re.findall(r"(\w+)\x00+([^\x00]+)\x00", text))
    return fixed, strings


def header_version(header):
    """MAJOR, MINOR, PATCH from velmora.h's macros."""
    with open(header) as f:
        text = f.read()
    return tuple(
        int(re.search(r"^#define VELMORA_VERSION_%s (\d+)$" % part, text, re.M).group(1))
        for part in ("MAJOR", "MINOR", "PATCH")
    )


def main():
    folder, processor, tool, header = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
    major, minor, patch = header_version(header)
    file_text = "%d.%d" % (major, minor) + (".%d" % patch if patch else "")
    product_text = "%d.0" % major
    for name in DELIVERABLES + PROGRAMS:
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            check(False, name + " exists")
            continue
        pe = headers(path)
        check(pe and pe["machine"] == MACHINE[processor], "%s is a PE image for %s" % (name, processor))
        if not pe:
            continue
        check(pe["os_version"] == (6, 1), "%s: OS version 6.1: %d.%d" % ((name,) + pe["os_version"]))
        check(
            pe["subsystem_version"] == (6, 1),
            "%s: subsystem version 6.1: %d.%d" % ((name,) + pe["subsystem_version"]),
        )
        subsystem = IMAGE_SUBSYSTEM_GUI if name.endswith(".dll") else IMAGE_SUBSYSTEM_CUI
        check(pe["subsystem"] == subsystem, "%s: subsystem %d: %d" % (name, subsystem, pe["subsystem"]))
        if name == "velmora.dll":
            allowed = DLL_IMPORTS
        else:
            allowed = SYSTEM_DLLS | ({"velmora.dll"} if name in PROGRAMS else set())
        found = imports(tool, path)
        check(found and set(found) <= allowed, "%s imports only %s" % (name, ", ".join(found)))

    dll = os.path.join(folder, "velmora.dll")
    if not os.path.exists(dll):
        return 1
    pe = headers(dll)
    table = symbols(tool, dll)
    base, exports, image_base = export_table(tool, dll)

    check(pe["tls"] == (0, 0), "velmora.dll has no TLS directory: %#x, %d bytes" % pe["tls"])
    if processor == "i686":
        size = os.path.getsize(dll)
        check(
            size <= DLL_SIZE_LIMIT_I686,
            "velmora.dll is at most %d bytes: %d" % (DLL_SIZE_LIMIT_I686, size),
        )
    entry_name = "_DllMain@12" if processor == "i686" else "DllMain"
    entry = image_base + pe["entry"]
    check(table.get(entry_name) == entry, "velmora.dll's entry point is %s" % entry_name)
    if entry_name in table:
        body = [i for _, i in disassembly(tool, dll, entry, function_end(table, entry))]
        body = [i for i in body if i not in ("nop", "xchg   %ax,%ax") and not i.startswith(("lea ", "data16", "cs nop"))]
        expected = ["mov    $0x1,%eax", "ret    $0xc" if processor == "i686" else "ret"]
        check(body == expected, "DllMain only returns TRUE: %s" % "; ".join(body))
    pointer = 4 if processor == "i686" else 8
    constructors = table.get("___DTOR_LIST__", table.get("__DTOR_LIST__", 0)) - table.get(
        "___CTOR_LIST__", table.get("__CTOR_LIST__", 0)
    )
    check(
        constructors == 2 * pointer,
        "velmora.dll has no static constructors (its list holds %d bytes, 2 markers)" % constructors,
    )
    functions = imported_functions(tool, dll)
    runtime = sorted(f for names in functions.values() for f in names if f in RUNTIME_CALLS)
    check(not runtime, "velmora.dll imports none of a runtime's calls: %s" % ", ".join(runtime))
    check(
        {"kernel32.dll", "bcrypt.dll"} <= set(functions),
        "velmora.dll imports KERNEL32 and bcrypt: %s" % ", ".join(sorted(functions)),
    )

    check(base == 1, "velmora.dll: ordinal base 1")
    expected = {ordinal: name for ordinal, name, _ in EXPORTS}
    check(
        {o: n for o, (n, _) in exports.items()} == expected,
        "velmora.dll exports exactly %s" % expected,
    )

    if processor == "i686":
        for ordinal, name, argument_bytes in EXPORTS:
            symbol = "_%s@%d" % (name, argument_bytes)
            address = table.get(symbol)
            check(
                address is not None and address == image_base + exports[ordinal][1],
                "%s is the code at ordinal %d" % (symbol, ordinal),
            )
            if address is None:
                continue
            instructions = disassembly(tool, dll, address, function_end(table, address))
            rets = returns(instructions)
            check(
                rets and all(r == "$0x%x" % argument_bytes for r in rets),
                "%s returns with ret $0x%x (%d returns: %s)"
                % (name, argument_bytes, len(rets), " ".join(r or "(none)" for r in rets)),
            )
            aligned, first = realigns_first(instructions)
            check(aligned, "%s aligns the stack to 16 bytes first: %s" % (name, first))

    for name in DELIVERABLES + PROGRAMS:
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            continue
        fixed, strings = version_resource(path)
        check(fixed is not None, "%s has a fixed version record" % name)
        if fixed:
            check(
                fixed[2:4] == (major << 16 | minor, patch << 16),
                "%s: FILEVERSION %d,%d,%d,0" % (name, major, minor, patch),
            )
            check(fixed[4:6] == (major << 16, 0), "%s: PRODUCTVERSION %d,0,0,0" % (name, major))
        check(
            strings.get("FileVersion") == file_text,
            '%s: FileVersion "%s": %r' % (name, file_text, strings.get("FileVersion")),
        )
        check(
            strings.get("ProductVersion") == product_text,
            '%s: ProductVersion "%s": %r' % (name, product_text, strings.get("ProductVersion")),
        )
        check(
            strings.get("OriginalFilename") == name,
            "%s: OriginalFilename %r" % (name, strings.get("OriginalFilename")),
        )
    strings = version_resource(dll)[1]
    check(
        "velmora" in strings.get("FileDescription", ""),
        "velmora.dll: FileDescription names the library: %r" % strings.get("FileDescription"),
    )
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
