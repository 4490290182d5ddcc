#!/usr/bin/env bash
# The whole performance table in one command: x86-64 times beside OpenSSL and
# libsodium (one process, interleaved, with the range and the machine's load),
# x86-64 and i686 instruction counts, and the Windows DLLs' rates under wine
# where they run. Builds what it needs first (the release, linux-i686, win32
# and win64 presets' folders, configured where missing, only the targets used).
# docs/performance.md shows its output.
#
# Usage: bench/performance_table.sh [REPETITIONS]   (default 15)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
cd "$source_dir"
repetitions=${1:-15}

# build PRESET FOLDER TARGET...: configures FOLDER from PRESET where it has no
# cache yet, then builds the targets; returns non-zero if either fails.
build() {
  local preset=$1 folder=$2
  shift 2
  if [[ ! -e $folder/CMakeCache.txt ]]; then
    cmake --preset "$preset" >/dev/null || return 1
  fi
  cmake --build "$folder" --target "$@" >/dev/null
}

echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores;" \
  "$(uname -sr); $(c++ --version | head -n 1); OpenSSL $(openssl version | cut -d' ' -f2);" \
  "commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
echo

build release build ecdsa_bench instruction_counts velmora_rate
echo "## x86-64: time per call"
echo
bench/ecdsa_ratios.sh build "$repetitions"
echo
echo "## x86-64: instructions per call (callgrind)"
echo
bench/instruction_counts.sh build
echo

echo "## i686: instructions per call"
echo
if build linux-i686 build-linux-i686 instruction_counts; then
  bench/i686_instruction_counts.sh build-linux-i686
else
  echo "left out: the linux-i686 preset does not build here"
fi
echo

echo "## Windows DLLs under wine: calls per second, beside the native library"
echo
for width in 32 64; do
  build win$width build-win$width velmora_rate >/dev/null 2>&1 ||
    echo "win$width: the preset does not build here"
done
bench/wine_rates.sh "$source_dir"
