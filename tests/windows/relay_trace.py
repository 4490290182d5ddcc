"""Everything velmora.dll calls in the system, traced by wine (WINEDEBUG=+relay).

Usage: relay_trace.py WINE RELAY_HOST

relay_host.exe loads the DLL, calls the three exports from two threads on
paths that succeed and fail, and frees it. Wine logs every call into its own
DLLs with the caller's return address; the calls whose return address lies in
velmora.dll are the DLL's. Checks:
- the host's calls all gave their expected results;
- the DLL calls nothing a runtime calls: no heap, no TLS, no event, no
  exception handler, no library loading;
- the trace did see the DLL's calls (the system's random bytes among them), so
  the check above is not vacuous;
- the entry point was called for loading, unloading and threads, and answered
  TRUE every time.
"""

import collections
import os
import re
import subprocess
import sys

FORBIDDEN = {
    "GetProcessHeap", "HeapCreate", "HeapAlloc", "HeapReAlloc", "HeapFree", "RtlAllocateHeap",
    "RtlReAllocateHeap", "RtlFreeHeap", "LocalAlloc", "GlobalAlloc", "VirtualAlloc",
    "NtAllocateVirtualMemory", "malloc", "calloc", "realloc", "free", "TlsAlloc", "TlsSetValue",
    "FlsAlloc", "FlsSetValue", "CreateEventA", "CreateEventW", "NtCreateEvent",
    "AddVectoredExceptionHandler", "RtlAddVectoredExceptionHandler", "LoadLibraryA",
    "LoadLibraryW", "LoadLibraryExA", "LoadLibraryExW", "LdrLoadDll",
}
CALL = re.compile(r"^[0-9a-f]+:Call (\w+)\.(\w+)\(.*\) ret=([0-9a-f]+)$")
ENTRY = re.compile(r'^[0-9a-f]+:(Call|Ret ) PE DLL \(.*L"velmora\.dll",reason=(\w+),.*\)(?: retval=(\S+))?$')

failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what)
    if not condition:
        failures.append(what)


def main():
    wine, host = sys.argv[1], sys.argv[2]
    environment = dict(os.environ, WINEDEBUG="+relay")
    done = subprocess.run(
        [wine, os.path.basename(host)],
        cwd=os.path.dirname(host),
        env=environment,
        capture_output=True,
        text=True,
        errors="replace",
        timeout=300,
    )
    print(done.stdout.strip())
    check(done.returncode == 0, "every call gave its expected result (exit status %d)" % done.returncode)
    where = re.search(r"velmora\.dll at ([0-9A-Fa-f]+) size ([0-9a-f]+)", done.stdout)
    check(where is not None, "the host names the DLL's addresses")
    if where is None:
        return 1
    base, size = int(where.group(1), 16), int(where.group(2), 16)

    calls = collections.Counter()
    entry_calls, entry_results = collections.Counter(), collections.Counter()
    for line in done.stderr.splitlines():
        call = CALL.match(line)
        if call and base <= int(call.group(3), 16) < base + size:
            calls["%s.%s" % (call.group(1), call.group(2))] += 1
            continue
        entry = ENTRY.match(line)
        if entry and entry.group(1) == "Call":
            entry_calls[entry.group(2)] += 1
        elif entry:
            entry_results[entry.group(3)] += 1

    print("velmora.dll called: " + ", ".join("%s x%d" % c for c in sorted(calls.items())))
    forbidden = sorted(c for c in calls if c.split(".", 1)[1] in FORBIDDEN)
    check(not forbidden, "no heap, TLS, event, handler or library loading: %s" % ", ".join(forbidden))
    check(
        any(c.endswith(".BCryptGenRandom") for c in calls),
        "the trace holds the DLL's calls of the system's random source",
    )
    print("entry point: " + ", ".join("%s x%d" % r for r in sorted(entry_calls.items())))
    check(
        {"PROCESS_ATTACH", "PROCESS_DETACH", "THREAD_ATTACH", "THREAD_DETACH"} <= set(entry_calls),
        "the entry point was called for loading, unloading and threads",
    )
    check(
        set(entry_results) == {"1"} and sum(entry_results.values()) == sum(entry_calls.values()),
        "the entry point answered TRUE every time: %s" % dict(entry_results),
    )
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
