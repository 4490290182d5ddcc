#!/bin/sh
# bench/i686_instruction_counts.sh counts alike both ways: callgrind's count and
# the qemu plugin's of the same operations agree within 3%.
#
# Usage: bench/i686_instruction_counts_test.sh BUILD_DIR
set -eu
tool=$(dirname "$0")/i686_instruction_counts.sh
build=$1
program=$build/bin/instruction_counts
command -v qemu-i386 >/dev/null || { echo "skipped: no qemu-i386 (Debian: qemu-user)"; exit 0; }
command -v valgrind >/dev/null || { echo "skipped: no valgrind"; exit 0; }
if ! "$program" field_square 1 2>/dev/null; then
  echo "skipped: this kernel runs no 32-bit code, so callgrind cannot count beside qemu"
  exit 0
fi
if ! valgrind --tool=none "$program" field_square 1 >/dev/null 2>&1; then
  echo "skipped: valgrind starts no 32-bit program here (Debian: libc6-dbg:i386)"
  exit 0
fi
status=0
for op in velmora_keygen velmora_sign field_multiply field_square; do
  callgrind=$("$tool" --one "$op" "$build" 5)
  qemu=$("$tool" --qemu --one "$op" "$build" 5)
  if awk -v a="$callgrind" -v b="$qemu" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 0.03 * a) }'; then
    verdict=agree
  else
    verdict="DIFFER by more than 3%"
    status=1
  fi
  echo "$op: callgrind $callgrind, qemu $qemu: $verdict"
done
exit $status
