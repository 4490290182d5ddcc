#!/bin/sh
# Time ratios of keygen, sign and verify: OpenSSL's ECDSA on secp128r1 and
# libsodium's Ed25519 over velmora, from one run of ecdsa_bench whose
# repetitions are interleaved at random, so load on a shared machine falls on
# all three alike. Each figure is the median of the repetitions' CPU times.
#
# Usage: bench/ecdsa_ratios.sh [BUILD_DIR] [REPETITIONS]   (defaults: build, 15)
set -eu
build=${1:-build}
repetitions=${2:-15}
program=$build/bin/ecdsa_bench
[ -x "$program" ] || { echo "ecdsa_ratios.sh: no $program; build the target ecdsa_bench" >&2; exit 2; }

"$program" --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_min_time=0.1 2>/dev/null |
  awk '
    function ns(value, unit) {
      return value * (unit == "us" ? 1e3 : unit == "ms" ? 1e6 : unit == "s" ? 1e9 : 1)
    }
    $1 ~ /_median$/ { name = $1; sub(/^BM_/, "", name); sub(/_median$/, "", name); cpu[name] = ns($4, $5) }
    END {
      printf "| %-7s | %12s | %12s | %8s | %12s | %8s |\n", "", "velmora ns", "OpenSSL ns", "ratio", "Ed25519 ns", "ratio"
      printf "|---------|-------------:|-------------:|---------:|-------------:|---------:|\n"
      n = split("Keygen Sign Verify", op, " ")
      for (i = 1; i <= n; ++i) {
        v = cpu["Velmora" op[i]]; o = cpu["OpenSsl" op[i]]; s = cpu["SodiumEd25519" op[i]]
        printf "| %-7s | %12.0f | %12.0f | %7.1fx | %12.0f | %7.1fx |\n", tolower(op[i]), v, o, o / v, s, s / v
      }
    }'
