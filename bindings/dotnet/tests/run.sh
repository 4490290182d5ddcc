#!/usr/bin/env bash
# Compiles the binding into Velmora.dll (beside it the shipped Velmora.dll.config)
# and the tests against it, then runs them with mono, where only the library's
# soname is in the loader's reach, as on a machine with the library installed.
# Usage: run.sh MCS MONO BINDING_DIR LIBRARY WORK
set -euo pipefail
mcs=$1 mono=$2 binding=$3 library=$4 work=$5
rm -rf "$work"
mkdir -p "$work/lib"
flags=(-nologo -warn:4 -warnaserror -langversion:7.2)
"$mcs" "${flags[@]}" -target:library -doc:"$work/Velmora.xml" -out:"$work/Velmora.dll" "$binding/Velmora.cs"
cp "$binding/Velmora.dll.config" "$work/"
"$mcs" "${flags[@]}" -r:"$work/Velmora.dll" -r:System.Core.dll -out:"$work/VelmoraTests.exe" \
  "$binding/tests/VelmoraTests.cs"
ln -s "$(realpath "$library")" "$work/lib/libvelmora.so.1"
LD_LIBRARY_PATH=$work/lib "$mono" --debug "$work/VelmoraTests.exe"
