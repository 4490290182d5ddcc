#!/bin/sh
# Instructions per call of keygen, sign and verify: velmora beside OpenSSL's
# ECDSA on secp128r1 and libsodium's Ed25519, counted by callgrind, with the
# ratio of OpenSSL's count and of libsodium's to ours. Load on the machine does
# not move these figures, unlike times.
#
# Usage: bench/instruction_counts.sh [BUILD_DIR] [CALLS]   (defaults: build, 50)
set -eu
build=${1:-build}
calls=${2:-50}
program=$build/bin/instruction_counts
[ -x "$program" ] || { echo "instruction_counts.sh: no $program; build the target instruction_counts" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "instruction_counts.sh: valgrind is not installed" >&2; exit 2; }

count() {
  valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=/dev/null \
    "$program" "$1" "$calls" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' | tail -n 1
}

printf "| %-7s | %12s | %12s | %8s | %12s | %8s |\n" \
  '' velmora "OpenSSL" ratio "Ed25519" ratio
printf '|---------|-------------:|-------------:|---------:|-------------:|---------:|\n'
for op in keygen sign verify; do
  ours=$(count "velmora_$op")
  openssl=$(count "openssl_$op")
  sodium=$(count "sodium_$op")
  awk -v op="$op" -v c="$calls" -v v="$ours" -v o="$openssl" -v s="$sodium" 'BEGIN {
    printf "| %-7s | %12.0f | %12.0f | %7.1fx | %12.0f | %7.1fx |\n", op, v / c, o / c, o / v, s / c, s / v
  }'
done
