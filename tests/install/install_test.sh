#!/usr/bin/env bash
# Checks of an installed velmora tree, one per CTest test.
#
#   install_test.sh plain-build SOURCE WORK PREFIX   configure SOURCE with no test tools,
#                                                    build, install into PREFIX
#   install_test.sh demo-preset SOURCE WORK          the README's first command on a machine
#                                                    with only a compiler, CMake and Ninja
#   install_test.sh install BUILD PREFIX             install the build tree BUILD into PREFIX
#   install_test.sh layout PREFIX SOURCE             the installed files, soname and RUNPATHs
#   install_test.sh program PREFIX WORK              the installed programs, moved elsewhere
#   install_test.sh cmake-consumer PREFIX SOURCE WORK
#   install_test.sh pkg-config-consumer PREFIX SOURCE WORK
#   install_test.sh python-example-missing-library PYTHON SOURCE
#   install_test.sh python-package PREFIX PYTHON WORK  the Python package installed with the
#                                                    library, moved elsewhere
#
# The environment names the tools and the install folders (relative to the prefix):
# GENERATOR, TOOLCHAIN (the build's CMake toolchain file, or empty), C_COMPILER, CXX_COMPILER,
# CONSUMER_FLAGS (e.g. the sanitizer flags the library was built with, or -m32), PKG_CONFIG, VERSION, BINDIR, LIBDIR, INCLUDEDIR, DATADIR, MANDIR,
# and PYTHON_SITE_DIR: where the plain build installs the Python package (empty: it installs none).
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# fresh DIR: an empty folder, whatever a previous run left there.
fresh() {
  rm -rf "$1"
  mkdir -p "$1"
}

plain_build() {
  local source=$1 work=$2 prefix=$3
  fresh "$work"
  # A consumer's configure: no tests, no benchmarks, and none of the test tools
  # may even be looked for (a REQUIRED find_package of a disabled one fails).
  cmake -S "$source" -B "$work" -G "$GENERATOR" \
    -DCMAKE_C_COMPILER="$C_COMPILER" -DCMAKE_CXX_COMPILER="$CXX_COMPILER" \
    ${TOOLCHAIN:+-DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN"} -DBUILD_TESTING=OFF \
    ${PYTHON_SITE_DIR:+-DVELMORA_INSTALL_PYTHON=ON -DVELMORA_PYTHON_SITE_DIR="$PYTHON_SITE_DIR"} \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_OpenSSL=ON -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_Python=ON
  grep -q -- '-Wall' "$work/compile_commands.json" || fail "plain build compiles without -Wall"
  if grep -q -- '-Werror' "$work/compile_commands.json"; then
    fail "plain build compiles with -Werror"
  fi
  cmake --build "$work" --parallel 2
  install_tree "$work" "$prefix"
}

demo_preset() {
  local source=$1 work=$2
  fresh "$work"
  # The demo preset into WORK instead of build-demo/, with every test and
  # benchmark tool out of reach.
  (cd "$source" && cmake --preset demo -B "$work" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_OpenSSL=ON -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_Python=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON)
  local setting
  for setting in BUILD_TESTING:BOOL=OFF VELMORA_BUILD_BENCH:BOOL=OFF VELMORA_CONSTANT_TIME_CHECK:BOOL=OFF; do
    grep -qx "$setting" "$work/CMakeCache.txt" || fail "demo preset's cache lacks $setting"
  done
  if grep -q VELMORA_VALGRIND_CLIENT_REQUESTS "$work/compile_commands.json"; then
    fail "demo preset compiles valgrind's client requests into the library"
  fi
  cmake --build "$work" --target demo
}

install_tree() {
  local build=$1 prefix=$2
  fresh "$prefix"
  cmake --install "$build" --prefix "$prefix"
}

# elf_paths FILE: the RPATH and RUNPATH entries of FILE, one per line.
elf_paths() {
  readelf -d "$1" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]/\2/p'
}

layout() {
  local prefix=$1 source=$2
  local lib=$LIBDIR/libvelmora.so
  local expected
  expected=$(sort <<LIST
$BINDIR/rc4vectors
$BINDIR/sha1check_long
$BINDIR/sha1check_short
$BINDIR/velmora
$INCLUDEDIR/velmora.h
$LIBDIR/cmake/velmora/velmoraConfig.cmake
$LIBDIR/cmake/velmora/velmoraConfigVersion.cmake
$LIBDIR/cmake/velmora/velmoraTargets-CONFIG.cmake
$LIBDIR/cmake/velmora/velmoraTargets.cmake
$lib
$lib.${VERSION%%.*}
$lib.$VERSION
$LIBDIR/pkgconfig/velmora.pc
$MANDIR/man1/velmora.1
$DATADIR/velmora/SHA1LongMsg.txt
$DATADIR/velmora/SHA1ShortMsg.txt${PYTHON_SITE_DIR:+
$PYTHON_SITE_DIR/velmora/__init__.py
$PYTHON_SITE_DIR/velmora/_installed.py
$PYTHON_SITE_DIR/velmora/py.typed}
LIST
)
  local installed
  installed=$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' |
    sed 's|velmoraTargets-[a-z]*\.cmake$|velmoraTargets-CONFIG.cmake|' | sort)
  [[ $installed == "$expected" ]] || fail "installed files (>) differ from the expected list (<):
$(diff <(echo "$expected") <(echo "$installed") | grep '^[<>]')"

  cmp "$source/lib/velmora.h" "$prefix/$INCLUDEDIR/velmora.h" || fail "installed velmora.h differs"
  cmp "$source/testdata/nist/SHA1LongMsg.txt" "$prefix/$DATADIR/velmora/SHA1LongMsg.txt" ||
    fail "installed SHA1LongMsg.txt differs"

  # libvelmora.so -> libvelmora.so.1 -> libvelmora.so.1.1.0, whose soname is libvelmora.so.1.
  local major=libvelmora.so.${VERSION%%.*}
  [[ $(readlink "$prefix/$lib") == "$major" ]] || fail "libvelmora.so does not link to $major"
  [[ $(readlink "$prefix/$lib.${VERSION%%.*}") == "libvelmora.so.$VERSION" ]] ||
    fail "$major does not link to libvelmora.so.$VERSION"
  local soname
  soname=$(readelf -d "$prefix/$lib.$VERSION" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [[ $soname == "$major" ]] || fail "soname is '$soname', expected $major"
  readelf -d "$prefix/$BINDIR/velmora" | grep -q "(NEEDED).*\[$major\]" ||
    fail "the velmora program does not need $major"

  # Only the velmora program has a search path, relative to itself; nothing points
  # into the build folder.
  local file paths want
  for file in "$prefix/$BINDIR"/* "$prefix/$lib.$VERSION"; do
    paths=$(elf_paths "$file")
    want=
    [[ $file == */velmora ]] && want="\$ORIGIN/$(realpath -m --relative-to="/$BINDIR" "/$LIBDIR")"
    [[ $paths == "$want" ]] || fail "${file#"$prefix"/} has RPATH/RUNPATH '$paths', expected '$want'"
  done

  if command -v groff >/dev/null; then
    local warnings
    warnings=$(groff -mandoc -ww -z "$prefix/$MANDIR/man1/velmora.1" 2>&1)
    [[ -z $warnings ]] || fail "velmora.1: $warnings"
  else
    echo "groff not found: velmora.1 not rendered"
  fi
}

program() {
  local prefix=$1 work=$2
  fresh "$work"
  # A copy of the tree in another place: the programs must find everything
  # relative to themselves, with no LD_LIBRARY_PATH and nothing from the build.
  cp -a "$prefix" "$work/moved"
  local bin=$work/moved/$BINDIR
  unset LD_LIBRARY_PATH
  # The program's own dynamic loader lists what it loads (ldd would ask the
  # emulator instead, where one runs the program).
  local loader resolved
  loader=$(readelf -l "$bin/velmora" | sed -n 's/.*Requesting program interpreter: \(.*\)]$/\1/p')
  resolved=$("$loader" --list "$bin/velmora" |
    sed -n 's/^[[:space:]]*libvelmora\.so\.[0-9]* => \([^ ]*\).*/\1/p')
  [[ $(realpath "$resolved") == "$(realpath "$work/moved/$LIBDIR")"/libvelmora.so.* ]] ||
    fail "the moved velmora loads '$resolved'"

  mkdir "$work/keys"
  (
    cd "$work/keys"
    "$bin/velmora" keygen alice --no-passphrase
    printf 'Pay Bob 10 coins.\n' >order.txt
    "$bin/velmora" sign alice.key order.txt
    [[ $("$bin/velmora" verify alice.pub order.txt) == valid ]]
    printf 'Pay Bob 99 coins.\n' >order.txt
    status=0
    "$bin/velmora" verify alice.pub order.txt >/dev/null || status=$?
    ((status == 1))
  ) || fail "the installed velmora does not sign and verify"

  # The checkers read their vector files from the current folder: share/velmora.
  local checker
  for checker in sha1check_long sha1check_short; do
    (cd "$work/moved/$DATADIR/velmora" && "$bin/$checker") >"$work/$checker.out" ||
      fail "$checker in $DATADIR/velmora exits $?"
    [[ $(tail -n 1 "$work/$checker.out") == $'All hashes are valid.\r' ]] ||
      fail "$checker: $(tail -n 1 "$work/$checker.out")"
  done
}

cmake_consumer() {
  local prefix=$1 source=$2 work=$3
  fresh "$work"
  cmake -S "$source/examples/cmake" -B "$work" -G "$GENERATOR" \
    -DCMAKE_CXX_COMPILER="$CXX_COMPILER" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
    -DCMAKE_CXX_FLAGS="$CONSUMER_FLAGS" -DCMAKE_EXE_LINKER_FLAGS="$CONSUMER_FLAGS"
  local found
  found=$(sed -n 's/^velmora_DIR:PATH=//p' "$work/CMakeCache.txt")
  [[ $(realpath "$found") == "$(realpath "$prefix/$LIBDIR/cmake/velmora")" ]] ||
    fail "find_package(velmora) found '$found'"
  cmake --build "$work"
  "$work/sign_and_verify"
}

pkg_config_consumer() {
  local prefix=$1 source=$2 work=$3
  fresh "$work"
  # Only the installed tree's velmora.pc, none from the system.
  export PKG_CONFIG_LIBDIR=$prefix/$LIBDIR/pkgconfig
  unset PKG_CONFIG_PATH
  local version
  version=$("$PKG_CONFIG" --modversion velmora)
  [[ $version == "$VERSION" ]] || fail "pkg-config reports velmora $version"
  local cflags libs libdir
  cflags=$("$PKG_CONFIG" --cflags velmora)
  libs=$("$PKG_CONFIG" --libs velmora)
  libdir=$("$PKG_CONFIG" --variable=libdir velmora)
  [[ $(realpath "$libdir") == "$(realpath "$prefix/$LIBDIR")" ]] || fail "velmora.pc libdir is $libdir"
  # shellcheck disable=SC2086 # the flags are word lists
  "$C_COMPILER" -std=c99 -Wall -Wextra -Wpedantic -Werror $CONSUMER_FLAGS $cflags \
    "$source/examples/pkg-config/sign_and_verify.c" -o "$work/sign_and_verify" \
    $libs -Wl,-rpath,"$libdir"
  "$work/sign_and_verify"
}

# The Python example, handed a library that is not there, says so in one line
# and exits 2 (no traceback).
python_example_missing_library() {
  local python=$1 source=$2
  local status=0 error
  error=$("$python" "$source/examples/python/velmora_example.py" /nonexistent/libvelmora.so.1 2>&1 >/dev/null) ||
    status=$?
  ((status == 2)) || fail "the Python example exits $status without its library"
  [[ $(wc -l <<<"$error") == 1 &&
    $error == "velmora_example.py: cannot load the velmora library /nonexistent/libvelmora.so.1 named by VELMORA_LIBRARY ("* ]] ||
    fail "the Python example without its library says: $error"
}

# The Python package installed beside the library (VELMORA_INSTALL_PYTHON), in a
# copy of the tree elsewhere: it finds the library there, with neither
# VELMORA_LIBRARY nor the loader's search path pointing at it.
python_package() {
  local prefix=$1 python=$2 work=$3
  fresh "$work"
  cp -a "$prefix" "$work/moved"
  cd "$work"
  env -u VELMORA_LIBRARY -u LD_LIBRARY_PATH PYTHONPATH="$work/moved/$PYTHON_SITE_DIR" PYTHONDONTWRITEBYTECODE=1 \
    "$python" - "$work/moved/$LIBDIR" <<'PYTHON' || fail "the installed Python package does not work where it was moved"
import os, sys
import velmora
keys = velmora.generate_key_pair()
signature = velmora.sign(keys.private_key, b"installed with the library")
assert velmora.verify(keys.public_key, b"installed with the library", signature)
loaded = os.path.realpath(velmora._load()._name)
assert os.path.dirname(loaded) == os.path.realpath(sys.argv[1]), "loaded " + loaded
print("the installed package uses " + loaded)
PYTHON
}

command=$1
shift
case $command in
  plain-build) plain_build "$@" ;;
  demo-preset) demo_preset "$@" ;;
  install) install_tree "$@" ;;
  layout) layout "$@" ;;
  program) program "$@" ;;
  cmake-consumer) cmake_consumer "$@" ;;
  pkg-config-consumer) pkg_config_consumer "$@" ;;
  python-example-missing-library) python_example_missing_library "$@" ;;
  python-package) python_package "$@" ;;
  *) fail "unknown check $command" ;;
esac
