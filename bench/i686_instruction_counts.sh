#!/bin/sh
# i686 instructions per call: velmora's keygen, sign and verify beside i686
# OpenSSL's ECDSA on secp128r1, and the field's multiply and square mod p, from
# the 32-bit Linux build's instruction_counts. Counted by callgrind where this
# kernel runs 32-bit code, else by qemu-i386 with the counting plugin
# bench/qemu_instruction_count.c (built here with the host's cc); --qemu takes
# qemu's path on any machine. Load on the machine moves neither count.
#
# Usage: bench/i686_instruction_counts.sh [--qemu] [BUILD_DIR] [CALLS]
#          the table (defaults: build-linux-i686, 20 calls per operation)
#        bench/i686_instruction_counts.sh [--qemu] --one OPERATION [BUILD_DIR] [CALLS]
#          the count per call of one operation of instruction_counts
set -eu
method=auto
one=
while [ $# -gt 0 ]; do
  case $1 in
    --qemu) method=qemu; shift ;;
    --one) one=$2; shift 2 ;;
    *) break ;;
  esac
done
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-linux-i686}
calls=${2:-20}
program=$build/bin/instruction_counts
fail() { echo "i686_instruction_counts.sh: $*" >&2; exit 2; }
[ -x "$program" ] || fail "no $program; build the linux-i686 preset"
# The ELF class byte: 1 for a 32-bit program.
[ "$(od -An -tx1 -j4 -N1 "$program" | tr -d ' ')" = 01 ] || fail "$program is not a 32-bit program"

# callgrind where the kernel runs the program and valgrind starts it (it needs
# the i386 ld.so's symbols, Debian's libc6-dbg:i386).
if [ "$method" = auto ]; then
  method=qemu
  if command -v valgrind >/dev/null && "$program" field_square 1 2>/dev/null &&
    valgrind --tool=none "$program" field_square 1 >/dev/null 2>&1; then
    method=callgrind
  fi
fi
if [ "$method" = qemu ]; then
  qemu=${VELMORA_QEMU_I386:-qemu-i386}
  command -v "$qemu" >/dev/null || fail "no $qemu (Debian: qemu-user)"
  plugin=$build/qemu-plugin/libqemu_instruction_count.so
  source=$source_dir/bench/qemu_instruction_count.c
  if [ ! -e "$plugin" ] || [ "$source" -nt "$plugin" ]; then
    mkdir -p "$(dirname "$plugin")"
    ${HOST_CC:-cc} -O2 -shared -fPIC -o "$plugin" "$source" || fail "cannot build $plugin"
  fi
fi

# Instructions per call of operation $1.
count() {
  case $method in
    callgrind)
      total=$(valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=/dev/null \
        "$program" "$1" "$calls" 2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p' | tail -n 1) ;;
    qemu)
      out=$(mktemp)
      "$qemu" -plugin "$plugin,out=$out" "$program" "$1" "$calls" >/dev/null || { rm -f "$out"; fail "$1 failed under qemu"; }
      total=$(cat "$out")
      rm -f "$out" ;;
  esac
  [ -n "$total" ] || fail "no count for $1"
  awk -v t="$total" -v c="$calls" 'BEGIN { printf "%.0f\n", t / c }'
}

if [ -n "$one" ]; then
  count "$one"
  exit 0
fi

echo "i686 instructions per call ($method, $calls calls each)"
echo
printf "| %-7s | %12s | %12s | %8s |\n" '' velmora "OpenSSL i686" ratio
printf '|---------|-------------:|-------------:|---------:|\n'
for op in keygen sign verify; do
  ours=$(count "velmora_$op")
  openssl=$(count "openssl_$op")
  awk -v op="$op" -v v="$ours" -v o="$openssl" 'BEGIN {
    printf "| %-7s | %12.0f | %12.0f | %7.1fx |\n", op, v, o, o / v
  }'
done
echo
# instruction_counts makes 100 products a call.
multiply=$(count field_multiply)
square=$(count field_square)
awk -v m="$multiply" -v s="$square" 'BEGIN {
  printf "field mod p, per product: multiply %.0f, square %.0f\n", m / 100, s / 100
}'
