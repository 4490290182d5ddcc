#!/usr/bin/env bash
# Compiles the unit and its test program with fpc (warnings are errors), linked
# against the library, and runs the program with only the library's soname in
# the loader's reach, as on a machine with the library installed.
# Usage: run.sh FPC BINDING_DIR LIBRARY WORK
set -euo pipefail
fpc=$1 binding=$2 library=$3 work=$4
rm -rf "$work"
mkdir -p "$work/link" "$work/lib"
# The link needs the development name; the program then asks for the soname.
ln -s "$(realpath "$library")" "$work/link/libvelmora.so"
ln -s "$(realpath "$library")" "$work/lib/libvelmora.so.1"
"$fpc" -Sew -vewn -FE"$work" -FU"$work" -Fu"$binding" -Fl"$work/link" "$binding/tests/velmora_test.pas"
LD_LIBRARY_PATH=$work/lib "$work/velmora_test"
