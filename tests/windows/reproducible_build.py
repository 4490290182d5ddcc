"""Two builds of the same sources in two different folders give the same bytes.

Usage: reproducible_build.py SOURCE_DIR BINARY_DIR TOOLCHAIN WORK_DIR

Copies the sources (the files git knows or would add) into a folder of another
name and depth under WORK_DIR and builds the shipped files of a release build
there (BUILD_TESTING off), packs it and the release build in BINARY_DIR with
cpack, and compares the DLL, the programs, both import libraries and the
release archive of the two byte for byte. The first is packed under umask 022,
the second built and packed under umask 002, so the archive cannot take a mode
from the umask. TOOLCHAIN is the toolchain file's path inside the sources. The archive must also hold every file under examples/
and bindings/ that README.md links to (a linked folder: at least one file in it).
"""

import glob
import hashlib
import os
import re
import shutil
import subprocess
import sys
import time
import zipfile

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


def copy(source, files, folder):
    if os.path.exists(folder):
        shutil.rmtree(folder)
    for name in files:
        os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
        shutil.copy2(os.path.join(source, name), os.path.join(folder, name))


def run(command, folder, environment=None):
    done = subprocess.run(command, cwd=folder, env=environment, capture_output=True, text=True)
    if done.returncode != 0:
        print(done.stdout[-4000:], done.stderr[-4000:])
        sys.exit("failed in %s: %s" % (folder, " ".join(command)))


def build(folder, toolchain, epoch):
    """Configures and builds the copy; its archive gets the time of the first
    build's (from its commit), as the copy has no history."""
    binary = os.path.join(folder, "build")
    started = time.monotonic()
    environment = dict(os.environ, SOURCE_DATE_EPOCH=epoch)
    run(["cmake", "-S", folder, "-B", binary, "-G", "Ninja", "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(folder, toolchain),
         "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF", "-DVELMORA_BUILD_BENCH=OFF", "-DVELMORA_WERROR=ON"],
        folder, environment)
    run(["cmake", "--build", binary], folder)
    print("built %s in %.0f s" % (folder, time.monotonic() - started), flush=True)
    return binary


def products(binary, package):
    run(["cpack", "--config", os.path.join(binary, "CPackConfig.cmake"), "-B", package], binary)
    archives = glob.glob(os.path.join(package, "*.zip"))
    products = {name: os.path.join(binary, name) for name in SHIPPED}
    if len(archives) == 1:
        products["package/" + os.path.basename(archives[0])] = archives[0]
    return products


def check_linked_files_shipped(archive, readme):
    with open(readme, encoding="utf-8") as f:
        links = set(re.findall(r"\]\(((?:examples|bindings)/[^)#]*)\)", f.read()))
    with zipfile.ZipFile(archive) as z:
        names = {n.split("/", 1)[1] for n in z.namelist() if "/" in n}
    for link in sorted(links):
        shipped = any(n.startswith(link) for n in names) if link.endswith("/") else link in names
        check(shipped, "the archive holds %s, which README.md links to" % link)


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def main():
    source, binary, toolchain, work = sys.argv[1:5]
    copied = os.path.join(work, "another-folder", "velmora")
    copy(source, source_files(source), copied)
    os.umask(0o022)
    first = products(binary, os.path.join(work, "package"))
    with open(os.path.join(binary, "CPackConfig.cmake")) as f:
        epoch = re.search(r'set\(CPACK_VELMORA_EPOCH "(\d+)"\)', f.read()).group(1)
    os.umask(0o002)
    second = products(build(copied, toolchain, epoch), os.path.join(copied, "build", "package"))
    check(any(n.startswith("package/") for n in first), "cpack wrote one archive")
    for name, path in first.items():
        if name.startswith("package/"):
            check_linked_files_shipped(path, os.path.join(source, "README.md"))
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
