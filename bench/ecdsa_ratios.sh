#!/bin/sh
# Time ratios of keygen, sign and verify: OpenSSL's ECDSA on secp128r1 and
# libsodium's Ed25519 over velmora, from one run of ecdsa_bench whose
# repetitions are interleaved at random, so load on a shared machine falls on
# all three alike. Each time is the median of the repetitions' CPU times; each
# ratio is the ratio of the medians, with beside it the lowest and highest of
# the repetitions' own ratios (the i-th repetition of one side over the i-th of
# the other). The machine's load average is printed before and after.
#
# Usage: bench/ecdsa_ratios.sh [BUILD_DIR] [REPETITIONS]   (defaults: build, 15)
set -eu
build=${1:-build}
repetitions=${2:-15}
program=$build/bin/ecdsa_bench
[ -x "$program" ] || { echo "ecdsa_ratios.sh: no $program; build the target ecdsa_bench" >&2; exit 2; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
results=$(mktemp)
trap 'rm -f "$results"' EXIT
"$program" --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.1 2>/dev/null >"$results"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

awk -v reps="$repetitions" '
  function ns(value, unit) {
    return value * (unit == "us" ? 1e3 : unit == "ms" ? 1e6 : unit == "s" ? 1e9 : 1)
  }
  function median(name,    n, i, j, t, v) {
    n = count[name]
    for (i = 1; i <= n; ++i) v[i] = run[name, i]
    for (i = 2; i <= n; ++i) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; --j) v[j + 1] = v[j]; v[j + 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  function ratio(theirs, ours,    i, r, low, high, n) {
    n = count[ours] < count[theirs] ? count[ours] : count[theirs]
    for (i = 1; i <= n; ++i) {
      r = run[theirs, i] / run[ours, i]
      if (i == 1 || r < low) low = r
      if (i == 1 || r > high) high = r
    }
    return sprintf("%5.1fx (%.1f-%.1f)", median(theirs) / median(ours), low, high)
  }
  $1 ~ /^BM_[A-Za-z0-9]+$/ && NF >= 5 { name = substr($1, 4); run[name, ++count[name]] = ns($4, $5) }
  END {
    printf "| %-7s | %10s | %10s | %-19s | %10s | %-19s |\n", "", "velmora µs", "OpenSSL µs", "ratio (range)", "Ed25519 µs", "ratio (range)"
    printf "|---------|-----------:|-----------:|---------------------|-----------:|---------------------|\n"
    n = split("Keygen Sign Verify", op, " ")
    for (i = 1; i <= n; ++i) {
      v = "Velmora" op[i]; o = "OpenSsl" op[i]; s = "SodiumEd25519" op[i]
      printf "| %-7s | %10.2f | %10.2f | %-19s | %10.2f | %-19s |\n", tolower(op[i]),
             median(v) / 1e3, median(o) / 1e3, ratio(o, v), median(s) / 1e3, ratio(s, v)
    }
  }' "$results"
echo
echo "$repetitions repetitions each, interleaved at random, CPU time; load average (1, 5, 15 min) $load_before before, $load_after after"
