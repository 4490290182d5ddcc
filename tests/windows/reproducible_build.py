"""Two builds of the same sources in two different folders give the same bytes.

Usage: reproducible_build.py SOURCE_DIR TOOLCHAIN WORK_DIR

Copies the sources (the files git knows or would add) into two folders of
different names and depths under WORK_DIR, builds the shipped files of a
release build in each (BUILD_TESTING off), packs each with cpack, and compares
the DLL, the programs, both import libraries and the release archive byte for
byte. TOOLCHAIN is the toolchain file's path inside the sources.
"""

import glob
import hashlib
import os
import shutil
import subprocess
import sys
import time

SHIPPED = [
    "bin/velmora.dll",
    "bin/velmora.exe",
    "bin/sha1check_long.exe",
    "bin/sha1check_short.exe",
    "bin/rc4vectors.exe",
    "lib/libvelmora.dll.a",
    "lib/velmora.lib",
]

failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what, flush=True)
    if not condition:
        failures.append(what)


def source_files(source):
    listed = subprocess.run(
        ["git", "-C", source, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
        capture_output=True,
    )
    if listed.returncode != 0:
        sys.exit("cannot list the sources with git: " + listed.stderr.decode(errors="replace"))
    return [n for n in listed.stdout.decode().split("\0") if n and os.path.isfile(os.path.join(source, n))]


def build(source, files, folder, toolchain):
    if os.path.exists(folder):
        shutil.rmtree(folder)
    for name in files:
        os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
        shutil.copy2(os.path.join(source, name), os.path.join(folder, name))
    binary = os.path.join(folder, "build")
    started = time.monotonic()
    for command in (
        ["cmake", "-S", folder, "-B", binary, "-G", "Ninja", "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(folder, toolchain),
         "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF", "-DVELMORA_BUILD_BENCH=OFF", "-DVELMORA_WERROR=ON"],
        ["cmake", "--build", binary],
        ["cpack", "--config", os.path.join(binary, "CPackConfig.cmake"), "-B", os.path.join(binary, "package")],
    ):
        done = subprocess.run(command, cwd=binary if os.path.exists(binary) else folder, capture_output=True, text=True)
        if done.returncode != 0:
            print(done.stdout[-4000:], done.stderr[-4000:])
            sys.exit("failed in %s: %s" % (folder, " ".join(command)))
    print("built %s in %.0f s" % (folder, time.monotonic() - started), flush=True)
    archives = glob.glob(os.path.join(binary, "package", "*.zip"))
    products = {name: os.path.join(binary, name) for name in SHIPPED}
    if len(archives) == 1:
        products["package/" + os.path.basename(archives[0])] = archives[0]
    return products


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def main():
    source, toolchain, work = sys.argv[1], sys.argv[2], sys.argv[3]
    files = source_files(source)
    first = build(source, files, os.path.join(work, "a"), toolchain)
    second = build(source, files, os.path.join(work, "second-folder", "velmora"), toolchain)
    check(any(n.startswith("package/") for n in first), "cpack wrote one archive")
    for name in sorted(set(first) | set(second)):
        a, b = first.get(name), second.get(name)
        if not (a and b and os.path.exists(a) and os.path.exists(b)):
            check(False, "%s was built twice" % name)
            continue
        da, db = digest(a), digest(b)
        check(da == db, "%s: %s%s" % (name, da[:16], "" if da == db else " and " + db[:16]))
    if not failures:
        shutil.rmtree(work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
