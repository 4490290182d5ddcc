"""A host of velmora.dll built in Microsoft's style against the installed package.

Usage: msvc_consumer.py build BUILD_DIR SOURCE_DIR WORK TARGET VERSION OBJDUMP PKG_CONFIG
       msvc_consumer.py run WINE WORK

build: installs BUILD_DIR into WORK/prefix; checks that the installed velmora.pc
says VERSION; configures tests/windows/msvc_consumer/ with clang for TARGET
(i686-pc-windows-msvc or x86_64-pc-windows-msvc) and lld-link, finding velmora
through the installed CMake package, which must give it velmora.lib (on i686
the link uses /SAFESEH, which the GNU import library's members fail); builds it
and checks that it imports from velmora.dll and KERNEL32 alone.

run: runs the host under WINE beside the installed velmora.dll; it must print
"ok" and exit 0.
"""

import os
import re
import shutil
import subprocess
import sys

failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what, flush=True)
    if not condition:
        failures.append(what)


def run(command, **options):
    done = subprocess.run(command, capture_output=True, text=True, **options)
    if done.returncode != 0:
        print(done.stdout[-4000:], done.stderr[-4000:])
        sys.exit("FAIL  %s: exit status %d" % (" ".join(command), done.returncode))
    return done.stdout


def build(binary, source, work, target, version, objdump, pkg_config):
    if os.path.exists(work):
        shutil.rmtree(work)
    prefix = os.path.join(work, "prefix")
    run(["cmake", "--install", binary, "--prefix", prefix])

    environment = dict(os.environ, PKG_CONFIG_LIBDIR=os.path.join(prefix, "lib", "pkgconfig"))
    environment.pop("PKG_CONFIG_PATH", None)
    reported = run([pkg_config, "--modversion", "velmora"], env=environment).strip()
    check(reported == version, "pkg-config --modversion velmora: %s" % reported)

    consumer = os.path.join(source, "tests", "windows", "msvc_consumer")
    build_dir = os.path.join(work, "build")
    run(["cmake", "-S", consumer, "-B", build_dir, "-G", "Ninja",
         "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(consumer, "clang-msvc.cmake"),
         "-DVELMORA_MSVC_TARGET=" + target, "-DCMAKE_BUILD_TYPE=Release",
         "-DCMAKE_PREFIX_PATH=" + prefix, "-DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF",
         "-DVELMORA_VERSION=" + version])
    link = run(["cmake", "--build", build_dir, "--verbose"])
    check(os.path.join(prefix, "lib", "velmora.lib") in link and "libvelmora.dll.a" not in link,
          "the host links the installed velmora.lib")
    if target.startswith("i686"):
        check("/safeseh" in link, "the host links with /SAFESEH, as Visual Studio does on x86")

    host = os.path.join(build_dir, "consumer.exe")
    imports = set(re.findall(r"DLL Name: (\S+)", run([objdump, "-p", host])))
    check({i.lower() for i in imports} == {"velmora.dll", "kernel32.dll"},
          "the host imports from velmora.dll and KERNEL32 alone: %s" % ", ".join(sorted(imports)))
    shutil.copy(os.path.join(prefix, "bin", "velmora.dll"), build_dir)


def run_host(wine, work):
    build_dir = os.path.join(work, "build")
    done = subprocess.run([wine, "consumer.exe"], cwd=build_dir, capture_output=True, text=True,
                          stdin=subprocess.DEVNULL, timeout=300)
    check(done.returncode == 0 and done.stdout == "ok\n",
          "the host under wine: exit status %d, %r" % (done.returncode, done.stdout))


def main():
    if sys.argv[1:2] == ["build"] and len(sys.argv) == 9:
        build(*sys.argv[2:])
    elif sys.argv[1:2] == ["run"] and len(sys.argv) == 4:
        run_host(*sys.argv[2:])
    else:
        sys.exit(__doc__)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
