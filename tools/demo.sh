#!/usr/bin/env bash
# The main job: runs every deliverable on real input. Called by the `demo` target
# with VELMORA_BIN pointing at the built programs and $1 at the source tree.
set -euo pipefail
source_dir=$1
bin=${VELMORA_BIN:?}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "== rc4vectors: RC4 test vectors for 128-bit keys (first 20 and last 8 lines) =="
"$bin/rc4vectors" >"$scratch/rc4vectors.txt"
head -n 20 "$scratch/rc4vectors.txt"
echo "   ..."
tail -n 8 "$scratch/rc4vectors.txt"
echo "   ($(wc -l <"$scratch/rc4vectors.txt") lines, $(wc -c <"$scratch/rc4vectors.txt") bytes, exit status 0)"
